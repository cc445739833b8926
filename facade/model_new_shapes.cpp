// New paths and shapes of the model: a path from path data, a shape outline fitted to the page,
// lines, polygons, stars and rounded rectangles. Each goes on top of the target layer in the
// current shape paint, as one undo step; the answer is the new element's mark.
#include <algorithm>
#include <cmath>

#include "document/cutting/cut_pieces.h"
#include "document/cutting/cutting_ops.h"
#include "document/cutting/new_shapes.h"
#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "facade/model_cutting_util.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"
#include "scene/writer.h"

namespace fenwa {

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;
using NewShape = FnwaNewShape;

std::string num(double v) { return svgscene::js_number_to_string(v); }

std::optional<std::string> insert_shape(svgscene::Scene& scene,
                                        std::optional<std::string_view> layer,
                                        const std::string& current, NewShape shape,
                                        const svgscene::ShapePaint& paint, const std::string& label,
                                        bool select) {
  return fnwa_insert_new_shape(scene, layer ? *layer : std::string_view(), current,
                               std::move(shape), paint, label, select);
}

}  // namespace

std::optional<std::string> fnwa_insert_new_shape(svgscene::Scene& scene, std::string_view layer,
                                                 const std::string& current, FnwaNewShape shape,
                                                 const svgscene::ShapePaint& paint,
                                                 const std::string& label, bool select) {
  const std::uint64_t target = fnwa_target_layer_nid(scene.root(), layer, current);
  if (target == 0) return std::nullopt;
  svgscene::IdAllocator ids(scene.root());
  Attrs attrs = std::move(shape.geometry);
  attrs.emplace_back("id", ids.next());
  if (shape.line) {
    const bool stroke = !svgscene::is_no_paint(paint.stroke);
    if (stroke) attrs.emplace_back("stroke", paint.stroke);
    attrs.emplace_back("stroke-width", paint.width);
    if (stroke) {
      attrs.emplace_back("stroke-linejoin", "round");
      attrs.emplace_back("stroke-linecap", "round");
    }
    attrs.emplace_back("fill", "none");
  } else {
    for (auto& kv : svgscene::new_shape_style_attrs(paint, true)) attrs.push_back(std::move(kv));
  }
  attrs.emplace_back("style", "pointer-events:inherit");
  const std::uint64_t nid = svgscene::insert_new_shape(
      scene, target, svgscene::make_empty_element(shape.tag, attrs), label, select);
  if (nid == 0) return std::nullopt;
  const std::vector<std::string> marks = fnwa_nid_strings_for_nodes(scene, {nid});
  if (marks.empty()) return std::nullopt;
  return marks.front();
}

std::optional<std::string> FNWASkiaModel::masterCreatePath(std::optional<std::string_view> d,
                                                           std::optional<std::string_view> layer,
                                                           bool select) {
  if (!master_ || !d || d->empty()) return std::nullopt;
  try {
    closePreview();
    return insert_shape(*master_, layer, currentLayer_, {"path", {{"d", std::string(*d)}}, false},
                        currentShapePaint("1"), "Create path", select);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterPlaceShapePath(
    std::optional<std::string_view> d, double size, double pageWidth, double pageHeight,
    std::optional<std::string_view> layer) {
  if (!master_ || !d || d->empty()) return std::nullopt;
  try {
    closePreview();
    svgscene::PathData path = svgscene::parse_path_d(*d);
    if (path.segs.empty()) return std::nullopt;
    const svgscene::Rect box = path.bbox();
    if (box.empty()) return std::nullopt;
    path.applyTransform(svgscene::fit_and_centre(box, size, pageWidth, pageHeight));
    std::string placed = path.toDString();
    if (placed.empty()) return std::nullopt;
    return insert_shape(*master_, layer, currentLayer_, {"path", {{"d", std::move(placed)}}, false},
                        currentShapePaint("1"), "Place Symbol", true);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterCreateLine(std::optional<std::string_view> layer,
                                                           double x1, double y1, double x2,
                                                           double y2) {
  if (!master_) return std::nullopt;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return std::nullopt;
  }
  if (std::fabs(x2 - x1) < 0.0001 && std::fabs(y2 - y1) < 0.0001) return std::nullopt;
  try {
    closePreview();
    NewShape s{"line", {{"x1", num(x1)}, {"y1", num(y1)}, {"x2", num(x2)}, {"y2", num(y2)}}, true};
    return insert_shape(*master_, layer, currentLayer_, std::move(s), currentShapePaint("1.5"),
                        "Create line", true);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterCreatePolygon(std::optional<std::string_view> layer,
                                                              double cx, double cy, double r,
                                                              double rot) {
  return masterCreatePolygon(layer, cx, cy, r, curShapeSides_.value_or(6), rot);
}

std::optional<std::string> FNWASkiaModel::masterCreatePolygon(std::optional<std::string_view> layer,
                                                              double cx, double cy, double r,
                                                              std::int64_t sides, double rot) {
  if (!master_ || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || r <= 0 ||
      !std::isfinite(rot)) {
    return std::nullopt;
  }
  const std::int64_t n = std::max<std::int64_t>(3, sides);
  if (n > svgscene::kMaxShapeVertices) return std::nullopt;
  try {
    closePreview();
    std::string d = svgscene::polygon_path_d(cx, cy, r, n, rot);
    if (d.empty()) return std::nullopt;
    return insert_shape(*master_, layer, currentLayer_, {"path", {{"d", std::move(d)}}},
                        currentShapePaint("1.5"), "Create polygon", true);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterCreateStar(std::optional<std::string_view> layer,
                                                           double cx, double cy, double r,
                                                           double rot) {
  return masterCreateStar(layer, cx, cy, r, 0.5 * r, curShapeStarPoints_.value_or(5), rot);
}

std::optional<std::string> FNWASkiaModel::masterCreateStar(std::optional<std::string_view> layer,
                                                           double cx, double cy, double r1,
                                                           double r2, std::int64_t points,
                                                           double rot) {
  if (!master_ || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r1) ||
      !std::isfinite(r2) || r1 <= 0 || !std::isfinite(rot)) {
    return std::nullopt;
  }
  const std::int64_t n = std::max<std::int64_t>(3, points);
  if (n > svgscene::kMaxShapeVertices) return std::nullopt;
  if (r2 <= 0) r2 = 0.5 * r1;
  try {
    closePreview();
    std::string d = svgscene::star_path_d(cx, cy, r1, r2, n, rot);
    if (d.empty()) return std::nullopt;
    return insert_shape(*master_, layer, currentLayer_, {"path", {{"d", std::move(d)}}},
                        currentShapePaint("1.5"), "Create star", true);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterCreateRoundedRect(
    std::optional<std::string_view> layer, double x, double y, double w, double h, double rx) {
  if (!master_ || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) ||
      !std::isfinite(h) || !std::isfinite(rx) || w <= 0 || h <= 0) {
    return std::nullopt;
  }
  const double r = std::max(0.0, std::min(rx, std::min(w, h) / 2));
  try {
    closePreview();
    NewShape s{"rect",
               {{"x", num(x)},
                {"y", num(y)},
                {"width", num(w)},
                {"height", num(h)},
                {"rx", num(r)},
                {"ry", num(r)}}};
    return insert_shape(*master_, layer, currentLayer_, std::move(s), currentShapePaint("1.5"),
                        "Create rounded rect", true);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace fenwa
