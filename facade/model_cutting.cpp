// The cutting tools of the model: shape builder, eraser, path eraser and knife. The engine does
// the document work (document/cutting); these methods end an open preview, turn marks and JSON
// points into nids and points, and answer marks, numbering new elements in creation order.
#include <cmath>
#include <string>

#include "document/cutting/cutting_ops.h"
#include "document/object_state.h"
#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "facade/model_cutting_util.h"
#include "facade/scene_passes.h"
#include "geometry/shape_builder/operands.h"
#include "scene/writer.h"

namespace fenwa {

using svgscene::Node;

std::vector<svgscene::Point> fnwa_points_from_json(const nlohmann::json& points) {
  std::vector<svgscene::Point> out;
  if (!points.is_array()) return out;
  const double nan = std::nan("");
  for (const nlohmann::json& p : points) {
    svgscene::Point q{nan, nan};
    if (p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number()) {
      q = {p[0].get<double>(), p[1].get<double>()};
    }
    out.push_back(q);
  }
  return out;
}

svgscene::ShapePaint FNWASkiaModel::currentShapePaint(const char* fallback_width) const {
  svgscene::ShapePaint p;
  p.fill = curShapeFill_;
  p.stroke = curShapeStroke_;
  p.width = curShapeStrokeWidth_ ? svgscene::js_number_to_string(*curShapeStrokeWidth_)
                                 : std::string(fallback_width);
  return p;
}

std::vector<std::string> FNWASkiaModel::masterShapeBuilder(
    std::optional<std::string_view> region, const std::vector<std::string>& sources, bool remove,
    std::optional<std::string_view> paintFrom, std::optional<std::string_view> label) {
  if (!master_ || !region || region->empty() || sources.empty()) return {};
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), sources);
    if (nids.empty()) return {};
    std::uint64_t from = 0;
    if (paintFrom && !paintFrom->empty()) {
      const std::vector<std::uint64_t> f =
          fnwa_nids_from_strings(master_->root(), {std::string(*paintFrom)});
      if (!f.empty()) from = f.front();
    }
    const std::string undo = label ? std::string(*label) : std::string("Shape Builder");
    const svgscene::CutOpResult r = svgscene::shape_builder_apply(
        *master_, *region, nids, remove, from, currentShapePaint("1.5"), undo);
    if (!r.changed) return {};
    fnwa_nid_strings_for_nodes(*master_, r.created);
    return fnwa_nid_strings_for_nodes(*master_, r.selection);
  } catch (...) {
    return {};
  }
}

std::int64_t FNWASkiaModel::masterShapeBuilderOperands() const {
  if (!master_) return 0;
  try {
    const std::vector<std::uint64_t> sel(master_->selection.begin(), master_->selection.end());
    return static_cast<std::int64_t>(svgscene::shape_builder_operands(master_->root(), sel).size());
  } catch (...) {
    return 0;
  }
}

bool FNWASkiaModel::masterEraseStroke(const nlohmann::json& points, double width) {
  if (!master_) return false;
  try {
    closePreview();
    const svgscene::CutOpResult r =
        svgscene::erase_stroke(*master_, fnwa_points_from_json(points), width);
    if (r.changed) fnwa_nid_strings_for_nodes(*master_, r.created);
    return r.changed;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterPathErase(const nlohmann::json& points, double width,
                                    const std::vector<std::string>& targets) {
  if (!master_ || targets.empty()) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), targets);
    if (nids.empty()) return false;
    const svgscene::CutOpResult r =
        svgscene::path_erase_stroke(*master_, fnwa_points_from_json(points), width, nids);
    if (r.changed) fnwa_nid_strings_for_nodes(*master_, r.created);
    return r.changed;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterKnifeCut(const nlohmann::json& points,
                                   const std::vector<std::string>& targets) {
  if (!master_) return false;
  try {
    closePreview();
    std::vector<std::uint64_t> nids;
    if (!targets.empty()) {
      nids = fnwa_nids_from_strings(master_->root(), targets);
      // Targets were named but none is left: nothing to cut, rather than everything.
      if (nids.empty()) return false;
    }
    const svgscene::CutOpResult r =
        svgscene::knife_cut_stroke(*master_, fnwa_points_from_json(points), nids);
    if (r.changed) fnwa_nid_strings_for_nodes(*master_, r.created);
    return r.changed;
  } catch (...) {
    return false;
  }
}

}  // namespace fenwa
