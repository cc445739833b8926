#include "geometry/path_ops/outline_stroke.h"

#include <cfloat>
#include <cmath>

#include "geometry/float_path.h"
#include "geometry/path_boolean.h"
#include "geometry/path_effect_kernel.h"
#include "geometry/path_effects.h"
#include "scene/node_builders.h"
#include "scene/path_data.h"
#include "scene/shape_nodes.h"
#include "scene/shape_path_d.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

// Dashes past this many points are refused: the outline text would run to hundreds of megabytes.
constexpr std::size_t kMaxDashPoints = 400'000;

std::optional<std::vector<StrokeContour>> raw_contours(const Node& node) {
  std::vector<StrokeContour> out;
  if (!node.is_element()) return std::nullopt;
  const std::string_view name = localName(node.tag);
  if (name == "line") {
    out.push_back(
        {{{node.num("x1", 0), node.num("y1", 0)}, {node.num("x2", 0), node.num("y2", 0)}}, false});
  } else if (name == "polyline" || name == "polygon") {
    out.push_back({parse_points(node.attr("points")), name == "polygon"});
  } else if (name == "rect") {
    if (node.num("rx", 0) > 0 || node.num("ry", 0) > 0) return std::nullopt;
    const double x = node.num("x", 0), y = node.num("y", 0);
    const double w = node.num("width", 0), h = node.num("height", 0);
    out.push_back({{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, true});
  } else if (name == "path") {
    const PathData pd = parse_path_d(node.attr("d"));
    for (const PathSeg& s : pd.segs) {
      switch (s.kind) {
        case SegKind::MoveTo:
          out.push_back({{s.pts[0]}, false});
          break;
        case SegKind::LineTo:
          if (out.empty()) return std::nullopt;
          out.back().points.push_back(s.pts[0]);
          break;
        case SegKind::Close:
          if (!out.empty()) out.back().closed = true;
          break;
        default:
          return std::nullopt;
      }
    }
  } else {
    return std::nullopt;
  }
  return out;
}

// The element's own number for a property: inline style, then attribute.
double own_number(const Node& node, std::string_view property, bool& found) {
  std::string text = inline_style_value(node, property);
  if (text.empty()) text = trim_whitespace(node.attr(property));
  found = !text.empty();
  double v = 0;
  if (!found || read_c_double(text, v) == 0) found = false;
  return v;
}

// A length of a dash list in user units; NaN for what the renderer would not read (percentages,
// since no viewport is known here, and anything that is not a number with a known unit).
double dash_length(std::string_view token, double font_size) {
  double v = 0;
  const std::size_t used = read_c_double(token, v);
  if (used == 0 || !std::isfinite(v)) return std::nan("");
  std::string unit = lower_trimmed(token.substr(used));
  if (unit.empty() || unit == "px") return v;
  if (unit == "pt") return v * 4.0 / 3.0;
  if (unit == "pc") return v * 16;
  if (unit == "in") return v * 96;
  if (unit == "cm") return v * 96 / 2.54;
  if (unit == "mm") return v * 96 / 25.4;
  if (unit == "em") return v * font_size;
  if (unit == "ex") return v * font_size / 2;
  return std::nan("");
}

double own_font_size(const Node& node) {
  bool found = false;
  const double size = own_number(node, "font-size", found);
  return found && size > 0 && std::isfinite(size) ? size : 16;
}

// An open contour turning back sharper than the miter cut-off: both of its offset sides take the
// incoming normal there, so the band twists and the even-odd fill cuts holes into the stroke.
bool has_sharp_turn(const StrokeContour& c) {
  if (c.closed) return false;
  const std::vector<Point>& p = c.points;
  Point prev_dir;
  bool have_prev = false;
  for (std::size_t i = 1; i < p.size(); ++i) {
    const double dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y;
    const double len = std::hypot(dx, dy);
    if (!(len >= 1e-9)) continue;
    const Point dir{dx / len, dy / len};
    if (have_prev && 1 + prev_dir.x * dir.x + prev_dir.y * dir.y < 0.15) return true;
    prev_dir = dir;
    have_prev = true;
  }
  return false;
}

// The contour as path data: a move, lines, and a close when it is closed.
PathData contour_path(const StrokeContour& c) {
  PathData path;
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    PathSeg seg;
    seg.kind = i == 0 ? SegKind::MoveTo : SegKind::LineTo;
    seg.pts[0] = c.points[i];
    path.segs.push_back(seg);
  }
  if (c.closed) {
    PathSeg close;
    close.kind = SegKind::Close;
    path.segs.push_back(close);
  }
  return path;
}

// The kernel's stroke outline of one open contour (miter joins, limit 4), simplified so that its
// rings never overlap and the even-odd fill covers the stroke.
std::string kernel_outline_d(const StrokeContour& c, std::string_view cap, double h) {
  const PathData outline = stroke_outline(contour_path(c), 2 * h, cap, "miter", 4);
  return outline.segs.empty() ? std::string() : outline.toDString();
}

StrokeContour& append_contour(std::vector<StrokeContour>& out, const Point& start) {
  out.push_back({{start}, false});
  return out.back();
}

}  // namespace

std::optional<std::vector<StrokeContour>> straight_contours(const Node& node, bool in_parent) {
  std::optional<std::vector<StrokeContour>> contours = raw_contours(node);
  if (!contours) return std::nullopt;
  std::vector<StrokeContour> kept;
  for (StrokeContour& c : *contours) {
    if (c.points.size() < 2) continue;
    if (c.closed && c.points.size() > 2) {
      const Point& a = c.points.front();
      const Point& b = c.points.back();
      if (std::abs(a.x - b.x) <= 1e-6 && std::abs(a.y - b.y) <= 1e-6) c.points.pop_back();
    }
    kept.push_back(std::move(c));
  }
  if (kept.empty()) return std::nullopt;
  if (in_parent) {
    const Mat3 m = local_transform(node);
    if (!m.isIdentity())
      for (StrokeContour& c : kept)
        for (Point& p : c.points) p = m.apply(p);
  }
  return kept;
}

std::vector<Point> offset_polyline(const std::vector<Point>& pts, bool closed, double distance) {
  const std::size_t n = pts.size();
  if (distance == 0 || n < 2) return pts;
  double delta = distance;
  if (closed) {
    double s = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = pts[i];
      const Point& b = pts[(i + 1) % n];
      s += a.x * b.y - b.x * a.y;
    }
    if (s < 0) delta = -delta;
  }
  auto normal = [](const Point& a, const Point& b, Point& out) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (!(len >= 1e-9)) return false;
    out = {dy / len, -dx / len};
    return true;
  };
  std::vector<Point> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool has_prev = i > 0 || closed;
    const bool has_next = i + 1 < n || closed;
    Point n1, n2;
    const bool h1 = has_prev && normal(pts[i == 0 ? n - 1 : i - 1], pts[i], n1);
    const bool h2 = has_next && normal(pts[i], pts[i + 1 == n ? 0 : i + 1], n2);
    if (!h1 && !h2) {
      out[i] = pts[i];
      continue;
    }
    if (!h1) n1 = n2;
    if (!h2) n2 = n1;
    const double c = 1 + n1.x * n2.x + n1.y * n2.y;
    if (c < 0.15) {
      out[i] = {pts[i].x + delta * n1.x, pts[i].y + delta * n1.y};
    } else {
      out[i] = {pts[i].x + delta * (n1.x + n2.x) / c, pts[i].y + delta * (n1.y + n2.y) / c};
    }
  }
  return out;
}

std::string format_point3(const Point& p) {
  return format_js_number_3(p.x) + "," + format_js_number_3(p.y);
}

std::string simplified_polyline_d(const std::vector<Point>& pts, bool closed) {
  const std::size_t n = pts.size();
  if (n < 2) return std::string();
  std::vector<char> keep(n, 0);
  keep.front() = keep.back() = 1;
  // Douglas-Peucker over spans, with an explicit stack so long polylines cannot overflow.
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, n - 1}};
  while (!spans.empty()) {
    const auto [a, b] = spans.back();
    spans.pop_back();
    if (b <= a + 1) continue;
    const Point& pa = pts[a];
    const Point& pb = pts[b];
    const double cx = pb.x - pa.x, cy = pb.y - pa.y;
    const double chord = std::hypot(cx, cy);
    double best = -1;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      const double dist = chord < 1e-9
                              ? std::hypot(pts[i].x - pa.x, pts[i].y - pa.y)
                              : std::abs(cx * (pts[i].y - pa.y) - cy * (pts[i].x - pa.x)) / chord;
      if (dist > best) {
        best = dist;
        at = i;
      }
    }
    if (best > 0.6) {
      keep[at] = 1;
      spans.push_back({at, b});
      spans.push_back({a, at});
    }
  }
  std::string d;
  bool first = true;
  for (std::size_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    d += first ? "M" : "L";
    d += format_point3(pts[i]);
    first = false;
  }
  if (closed) d += "Z";
  return d;
}

std::string contour_outline_d(const std::vector<Point>& pts, bool closed, std::string_view cap,
                              double h) {
  const std::size_t n = pts.size();
  if (n < 2) return std::string();
  if (closed) {
    return simplified_polyline_d(offset_polyline(pts, true, h), true) +
           simplified_polyline_d(offset_polyline(pts, true, -h), true);
  }
  const std::vector<Point> left = offset_polyline(pts, false, h);
  const std::vector<Point> right = offset_polyline(pts, false, -h);
  auto unit = [](const Point& from, const Point& to) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    double len = std::hypot(dx, dy);
    if (len == 0) len = 1;
    return Point{dx / len, dy / len};
  };
  const Point ed = unit(pts[n - 2], pts[n - 1]);
  const Point sd = unit(pts[1], pts[0]);
  const Point e{h * ed.x, h * ed.y};
  const Point s{h * sd.x, h * sd.y};
  auto plus = [](const Point& a, const Point& b) { return Point{a.x + b.x, a.y + b.y}; };
  const std::string r = format_js_number(h);
  const std::string arc = "A" + r + "," + r + " 0 0,1 ";
  std::string d = "M" + format_point3(left[0]);
  for (std::size_t i = 1; i < n; ++i) d += "L" + format_point3(left[i]);
  if (cap == "round") {
    d += arc + format_point3(right[n - 1]);
  } else if (cap == "square") {
    d += "L" + format_point3(plus(left[n - 1], e)) + "L" + format_point3(plus(right[n - 1], e)) +
         "L" + format_point3(right[n - 1]);
  } else {
    d += "L" + format_point3(right[n - 1]);
  }
  for (std::size_t i = n - 1; i-- > 0;) d += "L" + format_point3(right[i]);
  if (cap == "round") {
    d += arc + format_point3(left[0]);
  } else if (cap == "square") {
    d += "L" + format_point3(plus(right[0], s)) + "L" + format_point3(plus(left[0], s));
  }
  d += "Z";
  return d;
}

Node make_path_element(const AttrList& attrs) { return make_empty_element("path", attrs); }

Node make_group_element(const AttrList& attrs) { return make_element("g", attrs); }

std::vector<double> stroke_dash_intervals(const Node& node) {
  std::string value = inline_style_value(node, "stroke-dasharray");
  if (value.empty()) value = node.attr("stroke-dasharray");
  const std::string key = lower_trimmed(value);
  if (key.empty() || key == "none") return {};
  const double font_size = own_font_size(node);
  auto separator = [](char c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  std::vector<double> out;
  bool any_nonzero = false;
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && separator(value[i])) ++i;
    std::size_t j = i;
    while (j < value.size() && !separator(value[j])) ++j;
    if (j == i) break;
    const double v = dash_length(std::string_view(value).substr(i, j - i), font_size);
    if (std::isnan(v) || v < 0) return {};
    // Judged as the renderer's single-precision intervals: what narrows to zero is zero.
    const float f = static_cast<float>(v > FLT_MAX ? FLT_MAX : v);
    if (f != 0) any_nonzero = true;
    out.push_back(f);
    i = j;
  }
  if (!any_nonzero) return {};
  if (out.size() % 2 == 1) {
    const std::size_t n = out.size();
    for (std::size_t k = 0; k < n; ++k) out.push_back(out[k]);
  }
  return out;
}

double stroke_dash_offset(const Node& node) {
  std::string value = inline_style_value(node, "stroke-dashoffset");
  if (value.empty()) value = node.attr("stroke-dashoffset");
  const double v = dash_length(trim_whitespace(value), own_font_size(node));
  return std::isfinite(v) ? v : 0;
}

std::vector<StrokeContour> dash_contours(const std::vector<StrokeContour>& contours,
                                         const std::vector<double>& intervals, double offset) {
  if (intervals.empty()) return contours;
  const PathEffectRef effect = make_dash_effect(intervals, offset);
  if (!effect) return contours;
  std::vector<StrokeContour> out;
  std::size_t points = 0;
  for (const StrokeContour& c : contours) {
    const PathData dashed = apply_path_effect(effect, to_float_path(contour_path(c), false));
    for (const PathSeg& s : dashed.segs) {
      if (s.kind == SegKind::MoveTo) {
        append_contour(out, s.pts[0]);
      } else if (s.kind == SegKind::Close) {
        if (!out.empty()) out.back().closed = true;
      } else if (!out.empty()) {
        out.back().points.push_back(s.target());
      }
      if (++points > kMaxDashPoints) return {};
    }
  }
  return out;
}

std::string stroke_outline_d(const Node& node, const std::vector<StrokeContour>& contours,
                             std::string_view cap, double h) {
  const std::vector<StrokeContour> pieces =
      dash_contours(contours, stroke_dash_intervals(node), stroke_dash_offset(node));
  std::string d;
  for (const StrokeContour& c : pieces)
    d += has_sharp_turn(c) ? kernel_outline_d(c, cap, h)
                           : contour_outline_d(c.points, c.closed, cap, h);
  return d;
}

bool outline_eligible(const Node& node) {
  if (!node.is_element()) return false;
  const std::string stroke = effective_style_value(node, "stroke");
  if (stroke.empty() || stroke == "none" || stroke.starts_with("url(")) return false;
  double width = 0;
  read_c_double(effective_style_value(node, "stroke-width"), width);
  return width > 0 && straight_contours(node).has_value();
}

SelectionEditResult outline_stroke(Scene& scene, const std::vector<std::uint64_t>& ids,
                                   const IdSource& next_id) {
  SelectionEditResult r;
  if (!next_id) return r;  // every new element needs an id
  const std::vector<std::uint64_t> sorted = sort_in_document_order(scene, ids);
  Transaction tx = scene.begin("Outline Stroke", false);
  for (const std::uint64_t nid : sorted) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) {
      ++r.unchanged;
      continue;
    }
    const std::string stroke = effective_style_value(*node, "stroke");
    double width = 0;
    read_c_double(effective_style_value(*node, "stroke-width"), width);
    // Outlined in the shape's own coordinates: the outline then takes the shape's transform, so
    // a scaled shape keeps its scaled stroke.
    const auto contours = straight_contours(*node, false);
    if (stroke.empty() || stroke == "none" || stroke.starts_with("url(") || !(width > 0) ||
        !contours) {
      ++r.unchanged;
      continue;
    }
    std::string cap = node->attr("stroke-linecap");
    if (cap.empty()) cap = effective_style_value(*node, "stroke-linecap");
    if (cap.empty()) cap = "butt";
    const std::string d = stroke_outline_d(*node, *contours, cap, width * 0.5);
    if (d.empty()) {
      ++r.unchanged;
      continue;
    }
    const std::string fill = effective_style_value(*node, "fill");
    std::string fill_rule = node->attr("fill-rule");
    if (fill_rule.empty()) fill_rule = node->attr("clip-rule");
    const std::string transform = node->attr("transform");
    const std::string opacity = node->attr("opacity");
    const std::string id = node->attr("id");
    const std::string diffuse = node->attr("data-fnwa-diffuse");
    const bool has_fill = !fill.empty() && fill != "none";
    std::optional<Node> kept;
    if (has_fill && !diffuse.empty()) kept = *node;
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!parent_and_index(scene, *node, parent, index)) {
      ++r.unchanged;
      continue;
    }
    const std::string fill_d = has_fill ? shape_to_path_d(*node) : std::string();
    auto put_if = [](AttrList& list, const char* name, const std::string& value) {
      if (!value.empty()) list.emplace_back(name, value);
    };
    std::optional<Node> fill_path;
    if (!fill_d.empty()) {
      AttrList attrs{{"d", fill_d}, {"id", next_id()}, {"stroke", "none"}, {"fill", fill}};
      put_if(attrs, "fill-opacity", node->attr("fill-opacity"));
      put_if(attrs, "fill-rule", fill_rule);
      put_if(attrs, "transform", transform);
      put_if(attrs, "data-fnwa-diffuse", diffuse);
      fill_path = make_path_element(attrs);
    }
    AttrList outline_attrs{{"d", d},
                           {"id", next_id()},
                           {"fill-rule", "evenodd"},
                           {"fill", stroke},
                           {"stroke", "none"}};
    put_if(outline_attrs, "fill-opacity", node->attr("stroke-opacity"));
    put_if(outline_attrs, "transform", transform);
    Node outline = make_path_element(outline_attrs);
    std::uint64_t created = 0;
    if (!fill_path) {
      if (!id.empty()) node_put_attr(outline, "id", id);
      if (!opacity.empty()) node_put_attr(outline, "opacity", opacity);
      created = tx.insert(parent, index, std::move(outline));
    } else {
      AttrList group_attrs{{"id", next_id()}};
      put_if(group_attrs, "opacity", opacity);
      Node group = make_group_element(group_attrs);
      group.children.push_back(std::move(*fill_path));
      group.children.push_back(std::move(outline));
      created = tx.insert(parent, index, std::move(group));
      if (kept) {
        const Node* inserted = scene.find(created);
        if (inserted && !inserted->children.empty())
          tx.derive_geometry(inserted->children.front().nid, std::move(*kept));
      }
    }
    tx.remove(nid);
    r.ids.push_back(created);
    ++r.changed;
  }
  if (r.ids.empty()) {
    scene.commit(tx);  // holds no change: no undo step
    return r;
  }
  tx.set_selection(r.ids);
  scene.commit(tx);
  r.ok = true;
  return r;
}

}  // namespace svgscene
