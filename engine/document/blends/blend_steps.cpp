#include "blends/blend_steps.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "appearance/colors.h"
#include "scene/commit_hooks.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

// The leading number of a text; 1 when there is none. A non-finite number counts as none, so no
// step ever carries "inf" or "nan" arithmetic.
double leading_number_or_one(std::string_view text) {
  double v = 0;
  if (text.empty() || read_c_double(text, v) == 0 || !std::isfinite(v)) return 1;
  return v;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

Point lerp(const Point& a, const Point& b, double t) {
  return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

bool differs_from_one(double v) { return std::fabs(v - 1) > 1e-9; }

std::vector<BlendContour> contours_of(const PathData& path) {
  std::vector<BlendContour> out;
  for (Polyline& line : path.flatten(0.1)) {
    if (line.size() < 2) continue;
    BlendContour c;
    if (line.back().dist(line.front()) <= 1e-9) {
      line.pop_back();
      c.closed = true;
    }
    if (line.size() < 2) continue;
    c.points = std::move(line);
    out.push_back(std::move(c));
  }
  return out;
}

// Rotates or reverses the contour nearest the source's start anchor so that its walk starts
// there. False when the anchor text names no usable segment.
bool apply_start_anchor(BlendSource& s, std::string_view value) {
  if (value.empty() || s.contours.empty()) return false;
  double k = 0;
  if (read_c_double(value, k) == 0 || !(k >= 0) || !(k < static_cast<double>(s.path.segs.size()))) {
    return false;
  }
  const PathSeg& seg = s.path.segs[static_cast<std::size_t>(std::floor(k))];
  if (seg.kind == SegKind::Close) return false;
  const Point anchor = seg.target();
  std::size_t best_contour = 0;
  std::size_t best_point = 0;
  double best = -1;
  for (std::size_t c = 0; c < s.contours.size(); ++c) {
    const auto& pts = s.contours[c].points;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const double d = pts[i].dist(anchor);
      if (best < 0 || d < best) {
        best = d;
        best_contour = c;
        best_point = i;
      }
    }
  }
  BlendContour& c = s.contours[best_contour];
  if (c.closed) {
    std::rotate(c.points.begin(), c.points.begin() + static_cast<std::ptrdiff_t>(best_point),
                c.points.end());
  } else if (anchor.dist(c.points.back()) < anchor.dist(c.points.front())) {
    std::reverse(c.points.begin(), c.points.end());
  }
  return true;
}

bool same_segment_shape(const PathData& a, const PathData& b) {
  if (a.segs.size() != b.segs.size()) return false;
  for (std::size_t i = 0; i < a.segs.size(); ++i) {
    const PathSeg& x = a.segs[i];
    const PathSeg& y = b.segs[i];
    if (x.kind != y.kind) return false;
    if (x.kind == SegKind::ArcTo && (x.large_arc != y.large_arc || x.sweep != y.sweep)) {
      return false;
    }
  }
  return true;
}

PathData step_geometry(const BlendSource& a, const BlendSource& b, double t) {
  PathData out;
  if (!a.start_applied && !b.start_applied && same_segment_shape(a.path, b.path)) {
    out.segs.reserve(a.path.segs.size());
    for (std::size_t i = 0; i < a.path.segs.size(); ++i) {
      PathSeg s = a.path.segs[i];
      const PathSeg& e = b.path.segs[i];
      for (std::size_t p = 0; p < s.pts.size(); ++p) s.pts[p] = lerp(s.pts[p], e.pts[p], t);
      s.rx = lerp(s.rx, e.rx, t);
      s.ry = lerp(s.ry, e.ry, t);
      s.rotation = lerp(s.rotation, e.rotation, t);
      out.segs.push_back(s);
    }
    return out;
  }
  if (a.contours.empty() || b.contours.empty()) return out;
  const std::size_t count = std::max(a.contours.size(), b.contours.size());
  for (std::size_t j = 0; j < count; ++j) {
    const BlendContour& ca = a.contours[std::min(j, a.contours.size() - 1)];
    const BlendContour& cb = b.contours[std::min(j, b.contours.size() - 1)];
    const std::size_t most = std::max(ca.points.size(), cb.points.size());
    const int n = static_cast<int>(
        std::clamp<std::size_t>(most, 16, static_cast<std::size_t>(kBlendMaxContourPoints)));
    const std::vector<Point> pa = resample_polyline(ca, n);
    const std::vector<Point> pb = resample_polyline(cb, n);
    for (int i = 0; i < n; ++i) {
      PathSeg seg;
      seg.kind = i == 0 ? SegKind::MoveTo : SegKind::LineTo;
      seg.pts[0] = lerp(pa[static_cast<std::size_t>(i)], pb[static_cast<std::size_t>(i)], t);
      out.segs.push_back(seg);
    }
    if (ca.closed || cb.closed) {
      PathSeg close;
      close.kind = SegKind::Close;
      out.segs.push_back(close);
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> step_attrs(const BlendSource& a,
                                                            const BlendSource& b, double t,
                                                            std::string d, std::string id) {
  const BlendSource& near = t < 0.5 ? a : b;
  std::vector<std::pair<std::string, std::string>> attrs;
  attrs.reserve(12);
  attrs.emplace_back("d", std::move(d));
  attrs.emplace_back("id", std::move(id));
  attrs.emplace_back("data-fnwa-blendobj-step", "1");
  attrs.emplace_back("fill", lerp_paint(a.fill, b.fill, t));
  if (!near.fill_rule.empty()) attrs.emplace_back("fill-rule", near.fill_rule);
  const double fill_opacity = lerp(a.fill_opacity, b.fill_opacity, t);
  if (differs_from_one(fill_opacity)) {
    attrs.emplace_back("fill-opacity", js_number_to_string(fill_opacity));
  }
  const bool both = stroke_is_painted(a) && stroke_is_painted(b);
  if (both || stroke_is_painted(near)) {
    const std::string stroke = both ? lerp_paint(a.stroke, b.stroke, t) : near.stroke;
    const double width = both ? lerp(a.stroke_width, b.stroke_width, t) : near.stroke_width;
    const double opacity = both ? lerp(a.stroke_opacity, b.stroke_opacity, t) : near.stroke_opacity;
    attrs.emplace_back("stroke", stroke);
    attrs.emplace_back("stroke-width", js_number_to_string(width));
    if (differs_from_one(opacity)) {
      attrs.emplace_back("stroke-opacity", js_number_to_string(opacity));
    }
    if (!near.linecap.empty()) attrs.emplace_back("stroke-linecap", near.linecap);
    if (!near.linejoin.empty()) attrs.emplace_back("stroke-linejoin", near.linejoin);
  }
  const double opacity = lerp(a.opacity, b.opacity, t);
  if (differs_from_one(opacity)) attrs.emplace_back("opacity", js_number_to_string(opacity));
  return attrs;
}

std::optional<std::size_t> child_index(const Node& parent, std::uint64_t nid) {
  for (std::size_t i = 0; i < parent.children.size(); ++i) {
    if (parent.children[i].nid == nid) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string blend_style_value(const Node& node, std::string_view property) {
  const std::string style = node.attr("style");
  if (const auto hit = scan_style_property(style, property)) {
    std::string value = trim_ascii_space(
        std::string_view(style).substr(hit->colon + 1, hit->value_end - hit->colon - 1));
    if (!value.empty()) return value;
  }
  std::string value = node.attr(property);
  if (!value.empty()) return value;
  if (property == "fill") return "#000000";
  if (property == "stroke") return "none";
  if (property == "stroke-width" || property == "opacity" || property == "fill-opacity" ||
      property == "stroke-opacity") {
    return "1";
  }
  return {};
}

BlendSource read_blend_source(const Node* node, std::uint64_t nid) {
  BlendSource s;
  s.nid = nid;
  if (!node) return s;
  s.path = node_geometry(*node);
  const Mat3 m = local_transform(*node);
  if (!m.isIdentity()) s.path.applyTransform(m);
  s.contours = contours_of(s.path);
  s.start_applied = apply_start_anchor(s, node->attr("data-fnwa-blendobj-start"));
  s.fill = blend_style_value(*node, "fill");
  s.stroke = blend_style_value(*node, "stroke");
  s.fill_rule = blend_style_value(*node, "fill-rule");
  s.linecap = blend_style_value(*node, "stroke-linecap");
  s.linejoin = blend_style_value(*node, "stroke-linejoin");
  s.stroke_width = leading_number_or_one(blend_style_value(*node, "stroke-width"));
  s.opacity = leading_number_or_one(blend_style_value(*node, "opacity"));
  s.fill_opacity = leading_number_or_one(blend_style_value(*node, "fill-opacity"));
  s.stroke_opacity = leading_number_or_one(blend_style_value(*node, "stroke-opacity"));
  return s;
}

bool stroke_is_painted(const BlendSource& source) {
  return !source.stroke.empty() && trim_lower(source.stroke) != "none";
}

std::string lerp_paint(std::string_view a, std::string_view b, double t) {
  const std::optional<RGB> ca = parse_paint(a);
  const std::optional<RGB> cb = parse_paint(b);
  if (ca && cb) {
    return rgb_to_hex(RGB{lerp(ca->r, cb->r, t), lerp(ca->g, cb->g, t), lerp(ca->b, cb->b, t)});
  }
  return std::string(t < 0.5 ? a : b);
}

std::vector<Point> resample_polyline(const BlendContour& contour, int n) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  if (contour.points.empty()) return std::vector<Point>(count, Point{});
  std::vector<Point> pts = contour.points;
  if (contour.closed) pts.push_back(pts.front());
  if (pts.size() < 2) return std::vector<Point>(count, pts.front());
  std::vector<double> acc(pts.size(), 0.0);
  for (std::size_t i = 1; i < pts.size(); ++i) acc[i] = acc[i - 1] + pts[i].dist(pts[i - 1]);
  const double total = acc.back();
  if (!(total >= 1e-12)) return std::vector<Point>(count, pts.front());
  std::vector<Point> out;
  out.reserve(count);
  std::size_t piece = 1;  // pieces run from pts[piece - 1] to pts[piece]
  for (std::size_t k = 0; k < count; ++k) {
    double u = 0;
    if (contour.closed) {
      u = static_cast<double>(k) / static_cast<double>(count);
    } else if (count > 1) {
      u = static_cast<double>(k) / static_cast<double>(count - 1);
    }
    const double s = u * total;
    // The targets only grow, so the search goes on from the last piece.
    while (piece < pts.size() - 1 && acc[piece] < s) ++piece;
    const double len = acc[piece] - acc[piece - 1];
    if (len < 1e-12) {
      out.push_back(pts[piece - 1]);
    } else {
      out.push_back(lerp(pts[piece - 1], pts[piece], (s - acc[piece - 1]) / len));
    }
  }
  return out;
}

int blend_smooth_steps(const BlendSource& a, const BlendSource& b) {
  double c = 0;
  const auto channel_gap = [](const RGB& x, const RGB& y) {
    return std::max({std::fabs(x.r - y.r), std::fabs(x.g - y.g), std::fabs(x.b - y.b)});
  };
  const std::optional<RGB> fa = parse_paint(a.fill);
  const std::optional<RGB> fb = parse_paint(b.fill);
  if (fa && fb) c = channel_gap(*fa, *fb);
  if (stroke_is_painted(a) && stroke_is_painted(b)) {
    const std::optional<RGB> sa = parse_paint(a.stroke);
    const std::optional<RGB> sb = parse_paint(b.stroke);
    if (sa && sb) c = std::max(c, channel_gap(*sa, *sb));
  }
  const double v = std::max({c, std::fabs(a.opacity - b.opacity) * 255,
                             std::fabs(a.fill_opacity - b.fill_opacity) * 255});
  double n = std::round(v);
  if (n < 1) {
    const Rect ba = a.path.bbox();
    const Rect bb = b.path.bbox();
    if (!ba.empty() && !bb.empty()) {
      n = std::round(0.25 * std::max({std::fabs(ba.x0 - bb.x0), std::fabs(ba.x1 - bb.x1),
                                      std::fabs(ba.y0 - bb.y0), std::fabs(ba.y1 - bb.y1)}));
    }
  }
  // NaN (boxes of unbounded geometry) falls to the low end.
  if (!(n >= 1)) return 1;
  return n > kBlendMaxSteps ? kBlendMaxSteps : static_cast<int>(n);
}

int blend_regenerate_steps(Scene& scene, Transaction& tx, std::uint64_t group_nid, int setting,
                           const BlendIdMaker& make_id) {
  if (!make_id) return 0;
  const Node* group = scene.find(group_nid);
  if (!group) return 0;

  std::vector<std::uint64_t> old_steps;
  for (const Node& child : group->children) {
    if (child.is_element() && is_blend_step(child)) old_steps.push_back(child.nid);
  }
  for (std::uint64_t nid : old_steps) tx.remove(nid);

  group = scene.find(group_nid);
  if (!group) return 0;
  std::vector<BlendSource> sources;
  for (const Node& child : group->children) {
    if (child.is_element()) sources.push_back(read_blend_source(&child, child.nid));
  }
  if (sources.size() < 2) return 0;

  const int fixed = setting == 0 ? 0 : std::clamp(setting, 1, kBlendMaxSteps);
  int created = 0;
  for (std::size_t p = 0; p + 1 < sources.size(); ++p) {
    const BlendSource& a = sources[p];
    const BlendSource& b = sources[p + 1];
    if (a.path.segs.empty() || b.path.segs.empty()) continue;
    const int n = fixed ? fixed : blend_smooth_steps(a, b);
    group = scene.find(group_nid);
    const std::optional<std::size_t> a_index = group ? child_index(*group, a.nid) : std::nullopt;
    if (!a_index) continue;
    std::size_t inserted = 0;
    for (int k = 1; k <= n; ++k) {
      const double t = static_cast<double>(k) / static_cast<double>(n + 1);
      std::string id = make_id();
      const PathData geometry = step_geometry(a, b, t);
      if (geometry.segs.empty()) continue;
      std::string d = geometry.toDString();
      if (d.empty()) continue;
      Node step = make_empty_element("path", step_attrs(a, b, t, std::move(d), std::move(id)));
      if (tx.insert(group_nid, *a_index + 1 + inserted, std::move(step)) != 0) {
        ++inserted;
        ++created;
      }
    }
  }
  return created;
}

}  // namespace svgscene
