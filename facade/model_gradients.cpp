// The model's gradients: apply one to the fill or stroke of marked nodes, preview one live in the
// one preview slot, commit or discard that preview, read a node's gradient back, and recolour (or
// preview recolouring) one stop. The gradient authoring is the paint-server engine's.
#include <algorithm>
#include <cmath>
#include <limits>

#include "document/paint/gradient_authoring.h"
#include "document/paint/gradient_read.h"
#include "document/paint/gradient_stops.h"
#include "document/paint/gradient_write.h"
#include "facade/model.h"
#include "facade/paint_args.h"
#include "facade/scene_passes.h"
#include "scene/id_allocator.h"

namespace fenwa {

namespace {

constexpr const char* kGradientPreviewLabel = "gradient-preview";
constexpr const char* kStopPreviewLabel = "gradient-stop-preview";

svgscene::PaintTarget paint_target(std::string_view word) {
  return word == "stroke" ? svgscene::PaintTarget::stroke : svgscene::PaintTarget::fill;
}

}  // namespace

std::int32_t fnwa_saturate_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::optional<double> fnwa_json_double(const nlohmann::json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_string()) {
    // A numeric text reads as its leading number, anything else as 0.
    double out = 0;
    if (svgscene::read_c_double(v.get_ref<const std::string&>(), out) == 0) out = 0;
    return out;
  }
  return std::nullopt;
}

std::optional<std::int32_t> fnwa_json_i32(const nlohmann::json& v) {
  if (v.is_number_unsigned()) {
    const std::uint64_t u = v.get<std::uint64_t>();
    return u > 0x7fffffffULL ? std::numeric_limits<std::int32_t>::max()
                             : static_cast<std::int32_t>(u);
  }
  if (v.is_number_integer()) return fnwa_saturate_i32(v.get<std::int64_t>());
  const std::optional<double> d = fnwa_json_double(v);
  if (!d || std::isnan(*d)) return std::nullopt;
  return static_cast<std::int32_t>(std::clamp(*d, -2147483648.0, 2147483647.0));
}

namespace {

std::optional<svgscene::GradientDefSpec> gradient_spec(std::optional<std::string_view> kind,
                                                       double angle,
                                                       std::optional<std::string_view> spread,
                                                       const nlohmann::json& stops,
                                                       const nlohmann::json& params) {
  svgscene::GradientDefSpec spec;
  const std::string_view k = kind.value_or("");
  spec.kind = k == "radial"    ? svgscene::kGradientRadial
              : k == "sweep"   ? svgscene::kGradientSweep
              : k == "conical" ? svgscene::kGradientConical
                               : svgscene::kGradientLinear;
  spec.angle = angle;
  if (params.is_object()) {
    const auto number = [&](const char* key) -> std::optional<double> {
      const auto it = params.find(key);
      if (it == params.end() || !it->is_number()) return std::nullopt;
      return it->get<double>();
    };
    spec.startRadius = number("startRadius");
    spec.endRadius = number("endRadius");
    spec.focusOffset = number("focusOffset");
  }
  if (spread == "reflect" || spread == "repeat") spec.spread = std::string(*spread);
  if (!stops.is_array() || stops.size() < 2) return std::nullopt;
  for (const nlohmann::json& entry : stops) {
    // A stop that is no dictionary, or a colour that is no text, refuses the whole gradient.
    if (!entry.is_object()) return std::nullopt;
    svgscene::GradientStopInfo stop;
    stop.color = "#000000";
    if (const auto it = entry.find("offset"); it != entry.end()) {
      const std::optional<double> v = fnwa_json_double(*it);
      if (!v) return std::nullopt;
      stop.offset = *v;
    }
    if (const auto it = entry.find("opacity"); it != entry.end()) {
      const std::optional<double> v = fnwa_json_double(*it);
      if (!v) return std::nullopt;
      stop.opacity = *v;
    }
    if (const auto it = entry.find("color"); it != entry.end()) {
      if (!it->is_string()) return std::nullopt;
      stop.color = it->get<std::string>();
    }
    spec.stops.push_back(std::move(stop));
  }
  return spec;
}

}  // namespace

bool FNWASkiaModel::masterSetGradient(const std::vector<std::string>& marks,
                                      std::optional<std::string_view> target,
                                      std::optional<std::string_view> kind, double angle,
                                      std::optional<std::string_view> spread,
                                      const nlohmann::json& stops, const nlohmann::json& params) {
  if (!master_ || !target) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    const auto spec = gradient_spec(kind, angle, spread, stops, params);
    if (!spec) return false;
    svgscene::IdAllocator ids(master_->root());
    return svgscene::set_gradient(*master_, nids, paint_target(*target), *spec, ids.next()).ok;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetGradientPreview(const std::vector<std::string>& marks,
                                             std::optional<std::string_view> target,
                                             std::optional<std::string_view> kind, double angle,
                                             std::optional<std::string_view> spread,
                                             const nlohmann::json& stops,
                                             const nlohmann::json& params) {
  if (!master_ || !target) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    const auto spec = gradient_spec(kind, angle, spread, stops, params);
    if (!spec) return false;
    svgscene::IdAllocator ids(master_->root());
    const std::string id = ids.next();
    svgscene::Transaction* tx = openPreview(kGradientPreviewLabel);
    if (tx == nullptr) return false;
    if (!svgscene::set_gradient_in_tx(*master_, *tx, nids, paint_target(*target), *spec, id).ok) {
      closePreview();
      return false;
    }
    return true;
  } catch (...) {
    closePreview();
    return false;
  }
}

std::int64_t FNWASkiaModel::masterCommitGradientPreview(std::optional<std::string_view> target) {
  if (!master_ || !previewTx_ || !previewTx_->is_open()) return 0;
  // Only the gradient palette's own previews become a paint step: a distortion or text preview
  // left open here stays as it is.
  const std::string& label = previewTx_->set.label;
  if (label != kGradientPreviewLabel && label != kStopPreviewLabel) return 0;
  try {
    const bool changed = !previewTx_->set.changes.empty();
    master_->commit_as(*previewTx_, target == "stroke" ? "Stroke Color" : "Fill Color");
    previewTx_.reset();
    return changed ? 1 : 2;
  } catch (...) {
    closePreview();
    return 0;
  }
}

void FNWASkiaModel::masterClearGradientPreview() {
  try {
    closePreview();
  } catch (...) {
    previewTx_.reset();
  }
}

std::optional<nlohmann::json> FNWASkiaModel::masterGetGradient(
    const std::vector<std::string>& marks, std::optional<std::string_view> target) {
  if (!master_ || !target) return std::nullopt;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return std::nullopt;
    const svgscene::GradientInfo g =
        svgscene::read_gradient(*master_, nids.front(), paint_target(*target));
    if (!g.found) return std::nullopt;
    nlohmann::json out = nlohmann::json::object();
    out["target"] = std::string(*target);
    out["type"] = g.kind == svgscene::kGradientRadial    ? "radial"
                  : g.kind == svgscene::kGradientSweep   ? "sweep"
                  : g.kind == svgscene::kGradientConical ? "conical"
                                                         : "linear";
    out["spreadMethod"] = g.spread.empty() ? "pad" : g.spread;
    nlohmann::json stops = nlohmann::json::array();
    for (const auto& s : g.stops)
      stops.push_back({{"offset", s.offset}, {"color", s.color}, {"opacity", s.opacity}});
    out["stops"] = std::move(stops);
    if (g.kind != svgscene::kGradientRadial) out["angle"] = g.angle;
    if (g.kind == svgscene::kGradientConical) {
      out["startRadius"] = g.startRadius;
      out["endRadius"] = g.endRadius;
      out["focusOffset"] = g.focusOffset;
    }
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

bool FNWASkiaModel::masterSetGradientStopColor(const std::vector<std::string>& marks,
                                               std::optional<std::string_view> target,
                                               std::int64_t stopIndex,
                                               std::optional<std::string_view> value) {
  if (!master_ || !target || !value) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    return svgscene::set_gradient_stop_color(*master_, nids, paint_target(*target),
                                             fnwa_saturate_i32(stopIndex), std::string(*value));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetGradientStopColorPreview(const std::vector<std::string>& marks,
                                                      std::optional<std::string_view> target,
                                                      std::int64_t stopIndex,
                                                      std::optional<std::string_view> value) {
  if (!master_ || !target || !value) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    // An empty colour is refused here as the committed edit refuses it.
    if (nids.empty() || value->empty()) return false;
    svgscene::Transaction* tx = openPreview(kStopPreviewLabel);
    if (tx == nullptr) return false;
    if (!svgscene::set_gradient_stop_color_in_tx(*master_, *tx, nids, paint_target(*target),
                                                 fnwa_saturate_i32(stopIndex),
                                                 std::string(*value))) {
      closePreview();
      return false;
    }
    return true;
  } catch (...) {
    closePreview();
    return false;
  }
}

}  // namespace fenwa
