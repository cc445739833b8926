#include "document/paint/gradient_read.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "document/paint/paint_servers.h"
#include "scene/paint_ref.h"
#include "scene/path_data.h"

namespace svgscene {
namespace {

constexpr double kDegPerRad = 180.0 / 3.141592653589793;
// Links of an href chain followed for stops, the gradient itself included.
constexpr int kMaxChain = 16;

std::vector<GradientStopInfo> own_stops(const Node& gradient) {
  std::vector<GradientStopInfo> out;
  for (const Node& c : gradient.children) {
    if (!c.is_element() || localName(c.tag) != "stop") continue;
    GradientStopInfo s;
    s.offset = parse_gradient_number(c.attr("offset"), 0);
    s.color = c.attr("stop-color");
    if (s.color.empty()) s.color = "#000000";
    s.opacity = parse_gradient_number(c.attr("stop-opacity"), 1);
    out.push_back(std::move(s));
  }
  return out;
}

// The stops of the first gradient along the href chain that has any.
std::vector<GradientStopInfo> chain_stops(const std::vector<const Node*>& candidates,
                                          const Node& gradient) {
  std::vector<const Node*> seen;
  const Node* at = &gradient;
  for (int n = 0; at != nullptr && n < kMaxChain; ++n) {
    if (std::find(seen.begin(), seen.end(), at) != seen.end()) break;
    seen.push_back(at);
    std::vector<GradientStopInfo> stops = own_stops(*at);
    if (!stops.empty()) return stops;
    const std::string href = at->href();
    if (href.size() < 2 || href.front() != '#') break;
    at = find_gradient(candidates, std::string_view(href).substr(1));
  }
  return {};
}

double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

void read_radial(const Node& g, GradientInfo& info) {
  info.cx = parse_gradient_number(g.attr("cx"), 0.5);
  info.cy = parse_gradient_number(g.attr("cy"), 0.5);
  info.r = parse_gradient_number(g.attr("r"), 0.5);
  info.fx = parse_gradient_number(g.attr("fx"), info.cx);
  info.fy = parse_gradient_number(g.attr("fy"), info.cy);
  if (g.attr("data-fnwa-gradient-type") != "conical") return;
  info.kind = kGradientConical;
  const std::vector<double> v = gradient_number_list(g.attr("data-fnwa-conical"));
  const double defaults[6] = {info.fx, info.fy, 0, info.cx, info.cy, info.r};
  double c[6];
  for (std::size_t i = 0; i < 6; ++i) c[i] = i < v.size() ? v[i] : defaults[i];
  info.cx = c[3];
  info.cy = c[4];
  info.r = c[5];
  info.fx = c[0];
  info.fy = c[1];
  info.startRadius = round4(std::max(c[2], 0.0));
  info.endRadius = round4(std::max(c[5], 0.0));
  // hypot keeps the distance finite wherever it fits a double.
  info.focusOffset = finite_or(round4(std::hypot(c[0] - c[3], c[1] - c[4])), 0);
  info.angle =
      info.focusOffset > 0 ? round4(std::atan2(-(c[1] - c[4]), c[0] - c[3]) * kDegPerRad) : 0;
}

void read_linear(const Node& g, GradientInfo& info) {
  const double x1 = parse_gradient_number(g.attr("x1"), 0);
  const double y1 = parse_gradient_number(g.attr("y1"), 0);
  const double x2 = parse_gradient_number(g.attr("x2"), 1);
  const double y2 = parse_gradient_number(g.attr("y2"), 0);
  info.angle = round4(std::atan2(-(y2 - y1), x2 - x1) * kDegPerRad);
  if (g.attr("data-fnwa-gradient-type") != "sweep") return;
  info.kind = kGradientSweep;
  const std::vector<double> s = gradient_number_list(g.attr("data-fnwa-sweep"));
  info.cx = !s.empty() ? s[0] : 0.5;
  info.cy = s.size() >= 2 ? s[1] : 0.5;
  const double start = s.size() >= 3 ? s[2] : 0;
  const double end = s.size() >= 4 ? s[3] : s.size() == 3 ? start + 360 : 360;
  info.angle = round4(-start);
  const double span = end - start;
  info.sweep = span > 0 && std::isfinite(span) ? round4(span) : 360;
}

}  // namespace

double parse_gradient_number(std::string_view text, double fallback) {
  std::size_t pos = 0;
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])) != 0) ++pos;
  // The number must stand at the start: read_number would step over one comma.
  if (pos >= text.size() || text[pos] == ',') return fallback;
  double v = 0;
  if (!read_number(text, pos, v) || !std::isfinite(v)) return fallback;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && text[pos] == '%') v /= 100;
  return v;
}

std::vector<double> gradient_number_list(std::string_view text) {
  std::vector<double> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char ch = static_cast<unsigned char>(text[pos]);
    if (std::isspace(ch) != 0 || ch == ',') {
      ++pos;
      continue;
    }
    double v = 0;
    if (!read_number(text, pos, v) || !std::isfinite(v)) break;
    out.push_back(v);
  }
  return out;
}

std::vector<const Node*> gradient_candidates(const Node& root) {
  std::vector<const Node*> out;
  collect_elements_of_kind(root, ElementKind::linearGradient, out);
  collect_elements_of_kind(root, ElementKind::radialGradient, out);
  return out;
}

const Node* find_gradient(const std::vector<const Node*>& candidates, std::string_view id) {
  if (id.empty()) return nullptr;
  for (const Node* g : candidates) {
    const Attr* a = g->find("id");
    if (a != nullptr && a->value == id) return g;
  }
  return nullptr;
}

GradientInfo read_gradient(const Scene& scene, std::uint64_t nid, PaintTarget target) {
  GradientInfo info;
  const Node* node = scene.find(nid);
  if (node == nullptr || !node->is_element()) return info;
  const std::string id = paint_ref_id(node->attr(paintTargetName(target)));
  if (id.empty()) return info;
  const std::vector<const Node*> candidates = gradient_candidates(scene.root());
  const Node* g = find_gradient(candidates, id);
  if (g == nullptr) return info;
  const bool radial = g->kind == ElementKind::radialGradient;
  info.kind = radial ? kGradientRadial : kGradientLinear;
  info.spread = g->attr("spreadMethod");
  if (info.spread.empty()) info.spread = "pad";
  info.stops = chain_stops(candidates, *g);
  if (radial)
    read_radial(*g, info);
  else
    read_linear(*g, info);
  info.found = true;
  return info;
}

}  // namespace svgscene
