// The marker pass: vertices and their angles, orientation, marker viewports and clipping, and
// the marker content drawn through the node walk with a context of its own.
#include "render/markers.h"

#include <algorithm>
#include <cmath>

#include "render/style_values.h"
#include "render/view_box.h"
#include "scene/shapes.h"

namespace svgscene {
namespace {

constexpr double kPi = 3.141592653589793;

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

bool is_zero(const Point& v) { return v.x * v.x + v.y * v.y <= 1e-18; }
Point sub(const Point& a, const Point& b) { return Point{a.x - b.x, a.y - b.y}; }
double angle(const Point& v) { return std::atan2(v.y, v.x); }

// The first vector that is not zero, else (1, 0).
Point first_nonzero(std::initializer_list<Point> vs) {
  for (const Point& v : vs)
    if (!is_zero(v)) return v;
  return Point{1, 0};
}

double marker_number(const Node& marker, std::string_view name, double fallback) {
  const Attr* a = marker.find(name);
  if (a == nullptr || !a->has_value) return fallback;
  double v = 0;
  if (read_c_double(trim_whitespace(a->value), v) == 0) return fallback;
  return v;
}

}  // namespace

std::vector<MarkerVertex> marker_vertices(const PathData& path) {
  std::vector<MarkerVertex> list;
  Point P{0, 0}, S{0, 0};
  auto set_prev_out = [&](double a) {
    if (!list.empty() && !list.back().has_out) {
      list.back().out_angle = a;
      list.back().has_out = true;
    }
  };
  auto append_in = [&](const Point& p, double a) {
    MarkerVertex v;
    v.x = p.x;
    v.y = p.y;
    v.in_angle = a;
    v.has_in = true;
    list.push_back(v);
  };
  for (const PathSeg& seg : path.segs) {
    switch (seg.kind) {
      case SegKind::MoveTo: {
        MarkerVertex v;
        v.x = seg.pts[0].x;
        v.y = seg.pts[0].y;
        list.push_back(v);
        S = P = seg.pts[0];
        break;
      }
      case SegKind::LineTo: {
        const double a = angle(sub(seg.pts[0], P));
        set_prev_out(a);
        append_in(seg.pts[0], a);
        P = seg.pts[0];
        break;
      }
      case SegKind::QuadTo: {
        const Point c = seg.pts[0], p = seg.pts[1];
        set_prev_out(angle(first_nonzero({sub(c, P), sub(p, P)})));
        append_in(p, angle(first_nonzero({sub(p, c), sub(p, P)})));
        P = p;
        break;
      }
      case SegKind::CubicTo: {
        const Point c1 = seg.pts[0], c2 = seg.pts[1], p = seg.pts[2];
        set_prev_out(angle(first_nonzero({sub(c1, P), sub(c2, P), sub(p, P)})));
        append_in(p, angle(first_nonzero({sub(p, c2), sub(p, c1), sub(p, P)})));
        P = p;
        break;
      }
      case SegKind::ArcTo: {
        const Point p = seg.pts[0];
        std::vector<Cubic> cubics;
        arc_to_cubics(P, seg.rx, seg.ry, seg.rotation, seg.large_arc, seg.sweep, p, cubics);
        if (cubics.empty()) {
          const double a = angle(first_nonzero({sub(p, P)}));
          set_prev_out(a);
          append_in(p, a);
        } else {
          const Cubic& f = cubics.front();
          const Cubic& l = cubics.back();
          set_prev_out(angle(first_nonzero({sub(f.c1, f.p0), sub(f.c2, f.p0), sub(f.p3, f.p0)})));
          append_in(p, angle(first_nonzero({sub(l.p3, l.c2), sub(l.p3, l.c1), sub(l.p3, l.p0)})));
        }
        P = p;
        break;
      }
      case SegKind::Close: {
        const Point d = sub(S, P);
        if (!is_zero(d)) {
          const double a = angle(d);
          set_prev_out(a);
          append_in(S, a);
        }
        P = S;
        break;
      }
    }
  }
  return list;
}

const Node* findMarker(const Ctx& ctx, const std::string& id, bool stroked) {
  if (id.empty() || ctx.id_map == nullptr) return nullptr;
  if (!stroked && id.rfind("fnwa_marker_", 0) == 0) return nullptr;
  auto it = ctx.id_map->find(id);
  if (it == ctx.id_map->end()) return nullptr;
  const Node* m = it->second;
  return lowercase_copy(std::string(localName(m->tag))) == "marker" ? m : nullptr;
}

void drawMarkers(Ctx& ctx, const Node& node, const ComputedStyle& style) {
  const bool stroked = style.strokeWidth > 0 && !style.strokeNone;
  const Node* start = findMarker(ctx, style.markerStart, stroked);
  const Node* mid = findMarker(ctx, style.markerMid, stroked);
  const Node* end = findMarker(ctx, style.markerEnd, stroked);
  if (start == nullptr && mid == nullptr && end == nullptr) return;
  const std::vector<MarkerVertex> vertices = marker_vertices(node_geometry(node));
  const std::size_t n = vertices.size();
  Canvas& canvas = *ctx.canvas;
  for (std::size_t j = 0; j < n; ++j) {
    const Node* marker = j == 0 ? start : j == n - 1 ? end : mid;
    if (marker == nullptr) continue;
    ++ctx.stats->markers_drawn;
    // A marker whose content (through its own shapes' markers, `use`, patterns, clips or masks)
    // leads back to itself draws nothing there.
    if (ctx.refs_in_progress.count(marker) != 0) continue;
    // Markers on marker content multiply: every instance counts against the instance budget.
    if (!charge_budget(ctx, *marker)) return;
    const MarkerVertex& v = vertices[j];

    const std::string orient = trimmed_lower(marker->attr("orient"));
    double theta = 0;
    if (orient == "auto" || orient == "auto-start-reverse") {
      if (v.has_in && v.has_out) {
        const double cx = std::cos(v.in_angle) + std::cos(v.out_angle);
        const double cy = std::sin(v.in_angle) + std::sin(v.out_angle);
        theta = cx * cx + cy * cy >= 1e-18 ? std::atan2(cy, cx) : v.in_angle;
      } else if (v.has_in) {
        theta = v.in_angle;
      } else if (v.has_out) {
        theta = v.out_angle;
      }
      if (orient == "auto-start-reverse" && j == 0) theta += kPi;
    } else {
      double deg = 0;
      if (read_c_double(orient, deg) != 0) theta = deg * kPi / 180;
    }
    const double mw = marker_number(*marker, "markerWidth", 3);
    const double mh = marker_number(*marker, "markerHeight", 3);
    if (!(mw > 0) || !(mh > 0)) continue;
    const bool user_units = trimmed_lower(marker->attr("markerUnits")) == "userspaceonuse";
    const double units = user_units ? 1 : style.strokeWidth;
    const double ref_x = marker_number(*marker, "refX", 0),
                 ref_y = marker_number(*marker, "refY", 0);

    double vb[4];
    const bool has_vb = read_view_box(marker->attr("viewBox"), vb);
    Mat3 content;  // the viewBox placed in the marker's viewport
    double rx = ref_x, ry = ref_y;
    if (has_vb) {
      content = view_box_matrix(vb, mw, mh,
                                parse_preserve_aspect_ratio(marker->attr("preserveAspectRatio")));
      rx = content.a * ref_x + content.e;
      ry = content.d * ref_y + content.f;
    }
    const std::optional<std::string_view> ov = style_property(*marker, "overflow");
    const std::string overflow = ov ? trimmed_lower(*ov) : std::string();
    const bool clipped = overflow != "visible" && overflow != "auto";

    canvas.save();
    canvas.translate(v.x, v.y);
    canvas.rotate(theta * 180 / kPi);
    if (!user_units) canvas.scale(units, units);
    canvas.translate(-rx, -ry);
    if (clipped) canvas.clip_rect(Rect{0, 0, mw, mh}, false);
    if (has_vb) canvas.concat(content);
    Ctx child = derive_render_context(ctx);
    child.world_bounds = nullptr;
    child.selection_ids = nullptr;
    child.selection_mode = 0;
    child.paint_order = nullptr;
    child.visited_output = nullptr;
    child.cull_test_on = false;
    child.indirect_content = true;
    child.recording_unit_id = 0;
    child.offscreen_layers.clear();
    child.refs_in_progress.insert(marker);
    ComputedStyle initial;
    set_context_paints(initial, style);
    for (const Node& c : marker->children)
      if (c.is_element()) drawNode(child, c, initial, Mat3{}, 0);
    if (child.pending_image) ctx.pending_image = true;
    ctx.use_budget = child.use_budget;
    canvas.restore();
  }
}

}  // namespace svgscene
