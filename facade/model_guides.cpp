// Guides: create, move, delete, make from the selection, clear and release, through the guide
// routines of the document module.
#include <cmath>
#include <exception>

#include "document/guides.h"
#include "facade/fnwa_nids_from_strings.h"
#include "facade/model.h"
#include "facade/object_marks.h"
#include "facade/scene_passes.h"
#include "scene/id_allocator.h"
#include "scene/svg_content.h"

namespace fenwa {

using svgscene::Node;

namespace {

struct Page {
  double width = 0;
  double height = 0;
};

bool page_of(const Node& root, Page& page) {
  const Node* svg = svgscene::svg_content(root);
  if (!svg) return false;
  page.width = svg->num("width", 0);
  page.height = svg->num("height", 0);
  return true;
}

}  // namespace

bool FNWASkiaModel::masterCreateGuide(std::optional<std::string_view> orientation, double coord) {
  // A coordinate that is not finite would be written as "0" or worse: refused.
  if (!master_ || !orientation || !std::isfinite(coord)) return false;
  try {
    Page page;
    if (!page_of(master_->root(), page)) return false;
    auto ids = std::make_shared<svgscene::IdAllocator>(master_->root());
    return svgscene::create_guide(*master_, *orientation, coord, page.width, page.height,
                                  [ids] { return ids->next(); }) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterMoveGuideId(std::optional<std::string_view> id, double coord) {
  if (!master_ || !id || !std::isfinite(coord)) return false;
  try {
    const std::uint64_t nid = fnwa_find_nid_by_id(master_->root(), *id);
    return nid != 0 && svgscene::guide_move(*master_, nid, coord);
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterDeleteGuideId(std::optional<std::string_view> id) {
  if (!master_ || !id || id->empty()) return false;
  try {
    const std::uint64_t nid = fnwa_find_nid_by_id(master_->root(), *id);
    return nid != 0 && svgscene::guide_delete(*master_, nid);
  } catch (const std::exception&) {
    return false;
  }
}

std::int64_t FNWASkiaModel::masterMakeGuidesFromSelection(const std::vector<std::string>& marks) {
  if (!master_) return 0;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(marks, master_->root());
    Page page;
    if (nids.empty() || !page_of(master_->root(), page)) return 0;
    auto ids = std::make_shared<svgscene::IdAllocator>(master_->root());
    return svgscene::make_guides_from_selection(*master_, nids, page.width, page.height,
                                                [ids] { return ids->next(); });
  } catch (const std::exception&) {
    return 0;
  }
}

bool FNWASkiaModel::masterCanMakeGuides(const std::vector<std::string>& marks) const {
  if (!master_) return false;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(marks, master_->root());
    return !nids.empty() && svgscene::can_make_guides(*master_, nids);
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterClearGuides() {
  if (!master_) return false;
  try {
    return svgscene::guide_clear(*master_);
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<std::string> FNWASkiaModel::masterReleaseGuidesInLayer(
    std::optional<std::string_view> layer) {
  std::vector<std::string> out;
  if (!master_) return out;
  try {
    closePreview();
    Node& root = master_->root();
    Page page;
    if (!page_of(root, page)) return out;
    const std::uint64_t target =
        fnwa_target_layer_nid(root, layer.value_or(std::string_view()), currentLayer_);
    if (target == 0) return out;
    auto ids = std::make_shared<svgscene::IdAllocator>(root);
    const std::vector<std::uint64_t> lines = svgscene::guide_release(
        *master_, target, page.width, page.height, [ids] { return ids->next(); });
    if (lines.empty()) return out;
    std::uint64_t counter = fnwa_dedupe_nids(root, max_numeric_nid(root));
    for (const std::uint64_t nid : lines) {
      if (Node* node = master_->find(nid)) out.push_back(fnwa_mark_of(*node, counter));
    }
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace fenwa
