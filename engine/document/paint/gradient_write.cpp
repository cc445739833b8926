#include "document/paint/gradient_write.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/paint/paint_servers.h"
#include "scene/node_builders.h"

namespace svgscene {
namespace {

constexpr double kRadPerDeg = 3.141592653589793 / 180;

using AttrList = std::vector<std::pair<std::string, std::string>>;

void write_radial(const GradientDefSpec& spec, AttrList& attrs) {
  const bool conical = spec.kind == kGradientConical;
  const double cx = spec.cx.value_or(0.5);
  const double cy = spec.cy.value_or(0.5);
  const double r = spec.r.value_or(0.5);
  double fx = spec.fx.value_or(cx);
  double fy = spec.fy.value_or(cy);
  double start = 0;
  double end = 0;
  if (conical) {
    start = std::max(spec.startRadius.value_or(0), 0.0);
    end = std::max(spec.endRadius.value_or(0.5), 0.0);
    const double d = spec.focusOffset.value_or(0);
    const double theta = spec.angle * kRadPerDeg;
    fx = cx + std::cos(theta) * d;
    fy = cy - std::sin(theta) * d;  // up on screen for positive angles
  }
  attrs.emplace_back("cx", fmt_num4(cx));
  attrs.emplace_back("cy", fmt_num4(cy));
  attrs.emplace_back("r", fmt_num4(conical ? end : r));
  if (fmt_num4(fx) != fmt_num4(cx) || fmt_num4(fy) != fmt_num4(cy)) {
    attrs.emplace_back("fx", fmt_num4(fx));
    attrs.emplace_back("fy", fmt_num4(fy));
  }
  if (!conical) return;
  attrs.emplace_back("data-fnwa-gradient-type", "conical");
  attrs.emplace_back("data-fnwa-conical", fmt_num4(fx) + "," + fmt_num4(fy) + "," +
                                              fmt_num4(start) + "," + fmt_num4(cx) + "," +
                                              fmt_num4(cy) + "," + fmt_num4(end));
}

void write_linear(const GradientDefSpec& spec, AttrList& attrs) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (spec.x1 && spec.y1 && spec.x2 && spec.y2) {
    x1 = *spec.x1;
    y1 = *spec.y1;
    x2 = *spec.x2;
    y2 = *spec.y2;
  } else {
    const double theta = spec.angle * kRadPerDeg;
    x1 = 0.5 - 0.5 * std::cos(theta);
    y1 = 0.5 + 0.5 * std::sin(theta);
    x2 = 0.5 + 0.5 * std::cos(theta);
    y2 = 0.5 - 0.5 * std::sin(theta);
  }
  attrs.emplace_back("x1", fmt_num4(x1));
  attrs.emplace_back("y1", fmt_num4(y1));
  attrs.emplace_back("x2", fmt_num4(x2));
  attrs.emplace_back("y2", fmt_num4(y2));
  if (spec.kind != kGradientSweep) return;
  const double cx = spec.cx.value_or(0.5);
  const double cy = spec.cy.value_or(0.5);
  double span = spec.sweep.value_or(360);
  if (!(span > 0)) span = 360;
  attrs.emplace_back("data-fnwa-gradient-type", "sweep");
  attrs.emplace_back("data-fnwa-sweep", fmt_num4(cx) + "," + fmt_num4(cy) + "," +
                                            fmt_num4(-spec.angle) + "," +
                                            fmt_num4(span - spec.angle));
}

std::vector<GradientStopInfo> written_stops(const GradientDefSpec& spec) {
  std::vector<GradientStopInfo> stops = spec.stops;
  if (stops.empty()) {
    stops = {{0, "#000000", 1}, {1, "#000000", 1}};
    return stops;
  }
  for (GradientStopInfo& s : stops)
    s.offset = std::isnan(s.offset) ? 1 : std::clamp(s.offset, 0.0, 1.0);
  if (stops.size() == 1) {
    stops.push_back(stops.front());
    stops.back().offset = 1;
  }
  std::stable_sort(
      stops.begin(), stops.end(),
      [](const GradientStopInfo& a, const GradientStopInfo& b) { return a.offset < b.offset; });
  return stops;
}

}  // namespace

Node build_gradient_element(const GradientDefSpec& spec) {
  const bool radial = spec.kind == kGradientRadial || spec.kind == kGradientConical;
  AttrList attrs;
  attrs.emplace_back("gradientUnits", spec.userSpace ? "userSpaceOnUse" : "objectBoundingBox");
  if (!spec.spread.empty()) attrs.emplace_back("spreadMethod", spec.spread);
  if (!spec.transform.empty()) attrs.emplace_back("gradientTransform", spec.transform);
  if (radial)
    write_radial(spec, attrs);
  else
    write_linear(spec, attrs);
  Node element = make_element(radial ? "radialGradient" : "linearGradient", attrs);
  for (const GradientStopInfo& s : written_stops(spec)) {
    AttrList stop = {{"offset", fmt_num4(s.offset)}, {"stop-color", s.color}};
    if (s.opacity != 1) stop.emplace_back("stop-opacity", fmt_num4(s.opacity));
    element.children.push_back(make_empty_element("stop", stop));
  }
  return element;
}

}  // namespace svgscene
