#include "geometry/baking/transform_ops.h"

#include <cmath>

#include "geometry/baking/paint_follow.h"
#include "geometry/baking/transform_bake.h"
#include "scene/boxes.h"
#include "scene/path_data.h"
#include "scene/scene.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool finite(const Mat3& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.e) && std::isfinite(m.f);
}

Mat3 translation(double x, double y) { return Mat3{1, 0, 0, 1, x, y}; }

Mat3 about(const Mat3& m, double px, double py) {
  return translation(px, py).mul(m).mul(translation(-px, -py));
}

}  // namespace

std::optional<Point> fnwa_transform_anchor_point(const Node& root,
                                                 const std::vector<std::uint64_t>& nids,
                                                 std::int64_t anchor, const ElementBox& box) {
  Rect r;
  for (const std::uint64_t nid : nids) {
    if (const Node* n = find_node_indexed(root, nid)) r.unite(box(root, *n));
  }
  if (r.empty() || !std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) ||
      !std::isfinite(r.y1)) {
    return std::nullopt;
  }
  const double hx = (r.x1 - r.x0) / 2;
  const double hy = (r.y1 - r.y0) / 2;
  if (anchor >= 0 && anchor <= 8) {
    return Point{r.x0 + hx * static_cast<double>(anchor % 3),
                 r.y0 + hy * static_cast<double>(anchor / 3)};
  }
  return Point{r.x0 + hx, r.y0 + hy};
}

std::string fnwa_transform_matrix_for(std::string_view kind, std::string_view axis, double sx,
                                      double sy, double angle, double px, double py) {
  if (!std::isfinite(px) || !std::isfinite(py)) return {};
  Mat3 m;
  if (kind == "scale") {
    m = Mat3{sx / 100, 0, 0, sy / 100, 0, 0};
  } else if (kind == "rotate") {
    m = Mat3::rotate(-angle);
  } else if (kind == "reflect") {
    const Mat3 flip_y{1, 0, 0, -1, 0, 0};
    if (axis == "horizontal") {
      m = flip_y;
    } else if (axis == "free") {
      m = Mat3::rotate(-angle).mul(flip_y).mul(Mat3::rotate(angle));
    } else {
      m = Mat3{-1, 0, 0, 1, 0, 0};
    }
  } else if (kind == "shear") {
    m = axis == "vertical" ? Mat3::skewY(angle) : Mat3::skewX(angle);
  } else {
    return {};
  }
  const Mat3 centred = about(m, px, py);
  // A non-finite factor or angle would be written as a number that reads back as 0.
  if (!finite(m) || !finite(centred) || centred.isIdentity()) return {};
  return matrix_string(centred);
}

void fnwa_prepend_transform(const Node& root, Transaction& tx,
                            const std::vector<std::uint64_t>& nids, std::string_view text) {
  if (text.empty()) return;
  for (const std::uint64_t nid : nids) {
    const Node* n = find_node_indexed(root, nid);
    const std::string old = n ? n->attr("transform") : std::string();
    std::string value(text);
    if (!old.empty()) value += " " + old;
    tx.set_attr(nid, "transform", value);
  }
}

std::vector<std::uint64_t> scale_bake_or_prepend(const Node& root, Transaction& tx,
                                                 const std::vector<std::uint64_t>& targets,
                                                 double sx_percent, double sy_percent, double px,
                                                 double py) {
  std::vector<std::uint64_t> baked;
  const std::string fallback =
      fnwa_transform_matrix_for("scale", "", sx_percent, sy_percent, 0, px, py);
  if (fallback.empty()) return baked;  // identity or not finite
  const double sx = sx_percent / 100;
  const double sy = sy_percent / 100;
  for (const std::uint64_t nid : targets) {
    const BakeResult r = bake_scale(root, tx, nid, sx, sy, px, py);
    if (!r.baked.empty()) {
      baked.insert(baked.end(), r.baked.begin(), r.baked.end());
    } else if (!r.live.empty()) {
      fnwa_prepend_transform(root, tx, {nid}, fallback);
    }
  }
  if (baked.empty()) return baked;
  if (scale_strokes_enabled())
    scale_strokes_on_baked(root, tx, baked, std::sqrt(std::abs(sx * sy)));
  if (transform_pattern_tiles_enabled()) {
    transform_pattern_tiles_on_baked(root, tx, baked, about(Mat3{sx, 0, 0, sy, 0, 0}, px, py));
  }
  return baked;
}

Mat3 transform_each_matrix(const Point& centre, double dx, double dy, double angle, double sx,
                           double sy) {
  return translation(dx, dy)
      .mul(translation(centre.x, centre.y))
      .mul(Mat3::rotate(-angle))
      .mul(Mat3{sx, 0, 0, sy, 0, 0})
      .mul(translation(-centre.x, -centre.y));
}

Rect local_box_before_transform(const Node& root, const Node& node) {
  Rect box = node_geometry(node).bbox();
  if (box.empty()) {
    for (const Node& child : node.children) {
      if (!child.is_element()) continue;
      const Rect b = node_geometry(child).bbox();
      if (b.empty()) continue;
      const Mat3 m = parse_transform(child.attr("transform"));
      box.add(m.apply({b.x0, b.y0}));
      box.add(m.apply({b.x1, b.y0}));
      box.add(m.apply({b.x0, b.y1}));
      box.add(m.apply({b.x1, b.y1}));
    }
  }
  if (!node.attr("clip-path").empty()) box = clip_visible_box(root, node, Mat3{}, box);
  return box;
}

std::optional<std::string> rotation_angle_transform(std::string_view transform, const Point& centre,
                                                    double angle) {
  constexpr std::string_view kLead = " \t\n\r,";
  constexpr std::string_view kBlanks = " \t\n\r";
  std::string_view rest = transform;
  const std::size_t start = transform.find_first_not_of(kLead);
  if (start != std::string_view::npos) {
    const std::string_view body = transform.substr(start);
    const std::size_t open = body.find('(');
    if (open != std::string_view::npos) {
      std::string_view name = body.substr(0, open);
      name = name.substr(0, name.find_last_not_of(kBlanks) + 1);
      const std::size_t close = body.find(')', open);
      if (name == "rotate" && close != std::string_view::npos) {
        rest = body.substr(close + 1);
        const std::size_t a = rest.find_first_not_of(kLead);
        rest = a == std::string_view::npos ? std::string_view() : rest.substr(a);
        rest = rest.substr(0, rest.find_last_not_of(kBlanks) + 1);
      }
    }
  }
  const Point p = parse_transform(transform).apply(centre);
  const Mat3 rm = parse_transform(rest);
  const Point q = rm.apply(centre);
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) {
    return std::nullopt;
  }
  auto translate_text = [](double x, double y) {
    return "translate(" + js_number_to_string(x) + " " + js_number_to_string(y) + ")";
  };
  std::string s(rest);
  Point d{p.x - q.x, p.y - q.y};
  if (std::abs(d.x) > 1e-6 || std::abs(d.y) > 1e-6) {
    const bool pure = std::abs(rm.a - 1) < 1e-12 && std::abs(rm.b) < 1e-12 &&
                      std::abs(rm.c) < 1e-12 && std::abs(rm.d - 1) < 1e-12;
    if (pure) {
      d.x += rm.e;
      d.y += rm.f;
      s = std::abs(d.x) < 1e-6 && std::abs(d.y) < 1e-6 ? std::string() : translate_text(d.x, d.y);
    } else {
      s = translate_text(d.x, d.y) + (s.empty() ? "" : " " + s);
    }
  }
  if (angle == 0) return s;
  std::string out = "rotate(" + js_number_to_string(angle) + " " + js_number_to_string(p.x) + " " +
                    js_number_to_string(p.y) + ")";
  if (!s.empty()) out += " " + s;
  return out;
}

}  // namespace svgscene
