// File > Import of an SVG file as named artwork on top of the current layer.
#include <exception>

#include "document/svg_import.h"
#include "facade/model.h"
#include "facade/object_marks.h"
#include "facade/scene_passes.h"
#include "scene/svg_content.h"

namespace fenwa {

std::vector<std::string> FNWASkiaModel::masterImportSVGFile(
    std::string_view text, std::string_view name,
    std::optional<std::pair<double, double>> centerAt) {
  std::vector<std::string> out;
  if (!master_ || text.empty()) return out;
  try {
    closePreview();
    svgscene::Node& root = master_->root();
    std::uint64_t parent = fnwa_target_layer_nid(root, {}, currentLayer_);
    if (parent == 0) {
      const svgscene::Node* svg = svgscene::svg_content(root);
      if (!svg) return out;
      parent = svg->nid;
    }
    std::optional<svgscene::SvgImportPoint> centre;
    if (centerAt) centre = svgscene::SvgImportPoint{centerAt->first, centerAt->second};
    const std::vector<std::uint64_t> placed =
        svgscene::import_svg_file(*master_, text, name, parent, centre);
    if (placed.empty()) return out;
    std::uint64_t counter = fnwa_dedupe_nids(root, max_numeric_nid(root));
    for (const std::uint64_t nid : placed) {
      if (svgscene::Node* node = master_->find(nid)) out.push_back(fnwa_mark_of(*node, counter));
    }
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace fenwa
