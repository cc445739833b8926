#include "geometry/freehand/pencil.h"

#include <cmath>

#include "geometry/brushes/pressure.h"
#include "geometry/freehand/curve_fit.h"
#include "geometry/freehand/fit_core.h"
#include "geometry/freehand/insert_step.h"
#include "scene/node_builders.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

bool is_paint_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

double sign_of(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

}  // namespace

bool paint_is_none(const std::string& paint) {
  std::size_t b = 0, e = paint.size();
  while (b < e && is_paint_space(paint[b])) ++b;
  while (e > b && is_paint_space(paint[e - 1])) --e;
  if (b == e) return true;
  std::string v = paint.substr(b, e - b);
  for (char& c : v) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return v == "none" || v == "transparent";
}

PencilPaint resolve_pencil_paint(const CurShapePaint& paint) {
  PencilPaint out;
  if (!paint_is_none(paint.stroke)) {
    out.color = paint.stroke;
  } else if (!paint_is_none(paint.fill)) {
    out.color = paint.fill;
  } else {
    out.color = "#000000";
  }
  // An infinite width would be written as "0": it falls back like NaN does.
  out.stroke_width =
      paint.stroke_width > 0 && std::isfinite(paint.stroke_width) ? paint.stroke_width : 1;
  out.stroke_opacity =
      paint.stroke_opacity > 0 && paint.stroke_opacity <= 1 ? paint.stroke_opacity : 1;
  out.opacity = paint.opacity > 0 ? std::min(paint.opacity, 1.0) : 1;
  return out;
}

Node pencil_path_node(const std::string& id, const std::string& d, const PencilPaint& paint) {
  Node n = make_element("path", {{"id", id},
                                 {"d", d},
                                 {"fill", "none"},
                                 {"stroke", paint.color},
                                 {"stroke-width", format_js_number(paint.stroke_width)},
                                 {"stroke-opacity", format_js_number(paint.stroke_opacity)},
                                 {"stroke-linecap", "round"},
                                 {"stroke-linejoin", "round"},
                                 {"opacity", format_js_number(paint.opacity)},
                                 {"style", "pointer-events:inherit"}});
  make_self_closing(n);
  return n;
}

std::string pencil_path_d(const std::vector<BrushPt>& points, double zoom, double width) {
  if (points.size() < 2) return {};
  std::vector<BrushPt> kept;
  if (points.size() == 2) {
    kept = points;
  } else {
    const double t = zoom != 0 ? (0.4 / zoom) * (0.4 / zoom) : 0.16;
    kept.push_back(points.front());
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      const double dx = points[i].x - kept.back().x, dy = points[i].y - kept.back().y;
      if (dx * dx + dy * dy >= t) kept.push_back(points[i]);
    }
    kept.push_back(points.back());
  }
  const double eps = width > 0 ? width / 1000 : 0.001;
  const std::size_t n = kept.size();
  double sx = 1, sy = 0, ex = 1, ey = 0;
  if (n >= 3) {
    sx = sign_of(kept[2].x - kept[1].x);
    sy = sign_of(kept[2].y - kept[1].y);
    ex = sign_of(kept[n - 1].x - kept[n - 2].x);
    ey = sign_of(kept[n - 1].y - kept[n - 2].y);
  }

  std::string d = "M";
  append_r3_xy(d, kept[0].x - sx * eps, kept[0].y - sy * eps);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const BrushPt a = kept[i], b = kept[i + 1];
    if (a.x == b.x && a.y == b.y) continue;
    d += " Q";
    append_r3_xy(d, a.x, a.y);
    d += ' ';
    append_r3_xy(d, (a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
  }
  d += " L";
  append_r3_xy(d, kept[n - 1].x + ex * eps, kept[n - 1].y + ey * eps);
  return d;
}

PencilResult pencil_stroke(Scene& scene, std::uint64_t parent, std::size_t index,
                           const std::vector<BrushPt>& points, double zoom,
                           const CurShapePaint& paint, const std::function<std::string()>& make_id,
                           bool select, const PencilRedraw* redraw,
                           const PencilPressure* pressure) {
  PencilResult result;
  // Without an id source, or a parent to hold the path, nothing can be written.
  if (!make_id) return result;
  const Node* parent_node = scene.find(parent);
  if (!parent_node || !parent_node->is_element()) return result;

  const PencilPaint resolved = resolve_pencil_paint(paint);
  std::vector<FitPoint> fit_pts;
  fit_pts.reserve(points.size());
  for (const BrushPt& p : points) fit_pts.push_back({p.x, p.y});
  const std::vector<CubicSeg> segs = fit_curve_incremental(fit_pts, zoom != 0 ? 2.5 / zoom : 2.5);
  const std::string d = cubics_d(segs);
  if (d.empty()) return result;

  Node node = pencil_path_node(make_id(), d, resolved);
  if (redraw) node_set_attrs(node, redraw->attrs);

  if (pressure && pressure->values.size() == points.size() && !segs.empty()) {
    std::vector<Point> samples, anchors;
    samples.reserve(points.size());
    for (const BrushPt& p : points) samples.push_back({p.x, p.y});
    anchors.reserve(segs.size() + 1);
    anchors.push_back({segs.front().p0.x, segs.front().p0.y});
    for (const CubicSeg& s : segs) anchors.push_back({s.p3.x, s.p3.y});
    const std::vector<double> widths = pressure::from_samples(samples, pressure->values, anchors);
    if (!pressure::all_full(widths)) {
      node_set_attrs(node, {{pressure::kPressureAttr, pressure::format(widths)}});
      if (pressure->width_off) node_set_attrs(node, {{pressure::kWidthAttr, "off"}});
    }
  }

  const std::string label =
      redraw && !redraw->label.empty() ? redraw->label : std::string("Pencil Stroke");
  const std::uint64_t nid =
      insert_step(scene, label, parent, index, std::move(node), redraw ? redraw->nid : 0, select);
  if (nid == 0) return result;
  result.ok = true;
  result.nid = nid;
  result.d = d;
  result.label = label;
  return result;
}

}  // namespace svgscene
