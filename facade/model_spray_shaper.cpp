// The spray stroke and the shaper's recognised shapes. The engine places the dots and writes
// them (geometry/freehand); these methods read the spray options, draw a seed and answer marks.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <random>

#include "document/cutting/cut_pieces.h"
#include "document/cutting/cutting_ops.h"
#include "document/cutting/new_shapes.h"
#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "facade/model_cutting_util.h"
#include "geometry/freehand/spray.h"
#include "geometry/freehand/spray_track.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"

namespace fenwa {

namespace {

// A finite number under `key`, if the options hold one.
std::optional<double> number_at(const nlohmann::json& params, const char* key) {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find(key);
  if (it == params.end() || !it->is_number()) return std::nullopt;
  const double v = it->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::string> text_at(const nlohmann::json& params, const char* key) {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find(key);
  if (it == params.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

int index_of(const std::optional<std::string>& text, std::initializer_list<const char*> names) {
  if (!text) return 0;
  int i = 1;
  for (const char* n : names) {
    if (*text == n) return i;
    ++i;
  }
  return 0;
}

}  // namespace

svgscene::SprayParams fnwa_spray_params(const nlohmann::json& params) {
  svgscene::SprayParams p;
  p.density = 20;
  if (auto v = number_at(params, "width"); v && *v > 0) p.width = *v;
  if (auto v = number_at(params, "density")) {
    // Clamped first: lround of a huge value is undefined, and every attempt is work per point.
    const long n = std::lround(std::clamp(*v, 1.0, 10000.0));
    p.density = n < 2 ? 1 : static_cast<int>(n);
  }
  if (auto v = number_at(params, "dotWidth")) p.dot_width = std::max(0.25, *v);
  if (auto v = number_at(params, "dotVariance")) p.dot_variance = std::max(0.0, *v);
  if (auto v = number_at(params, "opacity")) p.opacity = std::clamp(*v, 0.05, 1.0);
  if (auto v = number_at(params, "opacityVar")) p.opacity_var = std::clamp(*v, 0.0, 1.0);
  if (auto v = number_at(params, "edgeFade")) p.edge_fade = std::clamp(*v, 0.0, 1.0);
  if (auto v = number_at(params, "direction")) p.direction = *v;
  if (auto v = number_at(params, "spread")) p.spread = std::clamp(*v, 1.0, 360.0);
  p.shape = index_of(text_at(params, "shape"),
                     {"square", "triangle", "diamond", "star", "cross", "hexagon"});
  p.origin = index_of(text_at(params, "origin"), {"center", "edges"});
  p.rotate = index_of(text_at(params, "rotate"), {"random"});
  return p;
}

std::uint64_t fnwa_spray_seed(const nlohmann::json& params) {
  if (auto v = number_at(params, "seed"); v && *v > 0) {
    // 2^64 and above saturate rather than overflow the conversion.
    if (*v >= 18446744073709551616.0) return ~std::uint64_t{0};
    return static_cast<std::uint64_t>(*v);
  }
  std::random_device device("/dev/urandom");
  return device();
}

std::optional<std::string> FNWASkiaModel::masterSprayStroke(const nlohmann::json& points,
                                                            std::optional<std::string_view> layer) {
  return masterSprayStroke(points, layer, nlohmann::json());
}

std::optional<std::string> FNWASkiaModel::masterSprayStroke(const nlohmann::json& points,
                                                            std::optional<std::string_view> layer,
                                                            double width) {
  nlohmann::json params;
  if (width > 0) params["width"] = width;
  return masterSprayStroke(points, layer, params);
}

std::optional<std::string> FNWASkiaModel::masterSprayStroke(const nlohmann::json& points,
                                                            std::optional<std::string_view> layer,
                                                            const nlohmann::json& params) {
  if (!master_) return std::nullopt;
  try {
    closePreview();
    const std::vector<svgscene::Point> track = fnwa_points_from_json(points);
    if (track.empty()) return std::nullopt;
    const std::uint64_t target =
        fnwa_target_layer_nid(master_->root(), layer ? *layer : std::string_view(), currentLayer_);
    if (target == 0) return std::nullopt;
    const svgscene::SprayParams p = fnwa_spray_params(params);
    const double diameter = svgscene::spray_eff_width(p, 1);
    const std::string fill = svgscene::spray_fill(curShapeFill_, curShapeStroke_);
    const std::vector<svgscene::SprayDot> dots =
        svgscene::spray_track_dots(track, diameter, p, fnwa_spray_seed(params));
    if (dots.empty()) return std::nullopt;
    const svgscene::Node* parent = master_->find(target);
    const std::size_t index = parent != nullptr ? parent->children.size() : 0;
    svgscene::IdAllocator ids(master_->root());
    const svgscene::SprayResult r = svgscene::spray_commit_ex(
        *master_, target, index, dots, fill, p.opacity, static_cast<svgscene::SprayShape>(p.shape),
        [&ids]() { return ids.next(); }, svgscene::SprayEmit::by_opacity);
    if (!r.ok || r.nid == 0) return std::nullopt;
    const std::vector<std::string> marks = fnwa_nid_strings_for_nodes(*master_, {r.nid});
    if (marks.empty()) return std::nullopt;
    return marks.front();
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterShaperCreate(
    std::optional<std::string_view> kind, const std::vector<std::string>& geometry) {
  if (!master_ || !kind || kind->empty() || geometry.size() < 2 || geometry.size() % 2 != 0) {
    return std::nullopt;
  }
  const std::string_view k = *kind;
  if (k != "rect" && k != "ellipse" && k != "circle" && k != "polygon" && k != "line") {
    return std::nullopt;
  }
  try {
    closePreview();
    FnwaNewShape shape{std::string(k), {}, k == "line"};
    for (std::size_t i = 0; i < geometry.size(); i += 2) {
      if (geometry[i].empty() || geometry[i + 1].empty()) return std::nullopt;
      shape.geometry.emplace_back(geometry[i], geometry[i + 1]);
    }
    return fnwa_insert_new_shape(*master_, std::string_view(), currentLayer_, std::move(shape),
                                 currentShapePaint("1.5"), "Shaper", true);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace fenwa
