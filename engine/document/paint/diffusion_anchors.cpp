#include "document/paint/diffusion_anchors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "scene/live_corners.h"
#include "scene/shapes.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

std::int32_t read_index(const std::string& text) {
  if (text.empty() || text.size() > 9) return -1;
  std::int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

double round3(double v) { return std::round(v * 1000) / 1000; }

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

const char* diffusion_attr_name(int target) {
  return target == 1 ? kDiffuseStrokeAttr : kDiffuseFillAttr;
}

bool parse_hex_rgb(const std::string& text, double& r, double& g, double& b) {
  const std::string t = trim_whitespace(text);
  if (t.empty() || t[0] != '#' || (t.size() != 4 && t.size() != 7)) return false;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (hex_digit_value(t[i]) < 0) return false;
  int v[3];
  for (int k = 0; k < 3; ++k) {
    if (t.size() == 4) {
      v[k] = hex_digit_value(t[1 + k]) * 17;
    } else {
      v[k] = hex_digit_value(t[1 + 2 * k]) * 16 + hex_digit_value(t[2 + 2 * k]);
    }
  }
  r = v[0] / 255.0;
  g = v[1] / 255.0;
  b = v[2] / 255.0;
  return true;
}

std::string hex_from_rgb(double r, double g, double b) {
  auto channel = [](double v) {
    if (!(v == v)) return 0;
    double f = std::floor(v);
    if (v - f >= 0.5) f += 1;
    return static_cast<int>(std::clamp(f, 0.0, 255.0));
  };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", channel(r), channel(g), channel(b));
  return buf;
}

std::vector<DiffusionAnchor> diffusion_parse(const std::string& value) {
  std::map<std::int32_t, DiffusionAnchor> by_index;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    const std::string piece = trim_whitespace(std::string_view(value).substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    const std::size_t c1 = piece.find(':');
    if (c1 == std::string::npos) continue;
    const std::size_t c2 = piece.find(':', c1 + 1);
    const std::int32_t index = read_index(trim_whitespace(piece.substr(0, c1)));
    if (index < 0) continue;
    const std::string color = trim_whitespace(
        piece.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1));
    double r, g, b;
    if (!parse_hex_rgb(color, r, g, b)) continue;
    double opacity = 1;
    if (c2 != std::string::npos) {
      const std::string part = trim_whitespace(piece.substr(c2 + 1));
      double v = 0;
      if (!part.empty() && read_c_double(part, v) > 0 && std::isfinite(v)) opacity = clamp01(v);
    }
    by_index[index] = DiffusionAnchor{index, hex_from_rgb(r * 255, g * 255, b * 255), opacity};
  }
  std::vector<DiffusionAnchor> out;
  out.reserve(by_index.size());
  for (auto& [i, a] : by_index) out.push_back(std::move(a));
  return out;
}

std::string diffusion_serialize(std::vector<DiffusionAnchor> anchors) {
  std::map<std::int32_t, DiffusionAnchor> by_index;
  for (DiffusionAnchor& a : anchors) {
    double r, g, b;
    if (a.index < 0 || !parse_hex_rgb(a.color, r, g, b)) continue;
    a.color = hex_from_rgb(r * 255, g * 255, b * 255);
    // NaN opacity reads as opaque, like a value without one.
    a.opacity = a.opacity == a.opacity ? round3(clamp01(a.opacity)) : 1;
    by_index[a.index] = std::move(a);
  }
  std::string out;
  for (const auto& [i, a] : by_index) {
    if (!out.empty()) out += ',';
    out += std::to_string(i);
    out += ':';
    out += a.color;
    if (a.opacity < 1) {
      out += ':';
      out += format_js_number(a.opacity);
    }
  }
  return out;
}

PathData diffusion_outline(const Node& element) {
  if (element.attr("data-fnwa-corner-src").empty()) return corner_sharp_geometry(element);
  PathData applied;
  if (evaluate_corner_model(element, applied)) return corner_sharp_geometry(element);
  return node_geometry(element);
}

std::vector<Point> diffusion_anchor_points(const Node& element) {
  std::vector<Point> out;
  if (!element.is_element()) return out;
  for (const auto& ring : corner_anchor_rings(diffusion_outline(element)))
    out.insert(out.end(), ring.begin(), ring.end());
  return out;
}

std::string diffusion_reanchor(const std::string& value, const std::vector<Point>& old_points,
                               const std::vector<Point>& new_points) {
  const std::vector<DiffusionAnchor> listed = diffusion_parse(value);
  if (listed.empty() || new_points.empty()) return "";
  auto better = [](double d, double best) {
    return d < best - (std::max(std::abs(best), std::abs(d)) * 1e-9 + 1e-12);
  };
  auto same = [](double d, double best) {
    return std::abs(d - best) <= std::max(std::abs(best), std::abs(d)) * 1e-9 + 1e-12;
  };
  struct Claim {
    std::int32_t old_index;
    double dist;
    const DiffusionAnchor* anchor;
  };
  std::map<std::size_t, Claim> claims;
  for (const DiffusionAnchor& a : listed) {
    if (a.index < 0 || static_cast<std::size_t>(a.index) >= old_points.size()) continue;
    const Point& p = old_points[static_cast<std::size_t>(a.index)];
    std::size_t best_i = 0;
    double best = 0;
    for (std::size_t i = 0; i < new_points.size(); ++i) {
      const double dx = new_points[i].x - p.x, dy = new_points[i].y - p.y;
      const double d = dx * dx + dy * dy;
      if (i == 0 || better(d, best)) {
        best = d;
        best_i = i;
      }
    }
    auto it = claims.find(best_i);
    if (it == claims.end()) {
      claims.emplace(best_i, Claim{a.index, best, &a});
    } else if (better(best, it->second.dist) ||
               (same(best, it->second.dist) && a.index < it->second.old_index)) {
      it->second = Claim{a.index, best, &a};
    }
  }
  std::vector<DiffusionAnchor> out;
  for (const auto& [i, c] : claims)
    out.push_back(
        DiffusionAnchor{static_cast<std::int32_t>(i), c.anchor->color, c.anchor->opacity});
  return diffusion_serialize(std::move(out));
}

}  // namespace svgscene
