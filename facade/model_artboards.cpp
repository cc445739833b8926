// The model's artboards: the list for the application, argument checks in front of the engine's
// commands, the artwork hook that carries artwork along with moved and duplicated boards, and
// one board as SVG.
#include <cmath>
#include <unordered_set>

#include "document/artboard_edit.h"
#include "document/artboard_writer.h"
#include "document/artboards.h"
#include "document/clipboard.h"
#include "facade/deliverable_passes.h"
#include "facade/model.h"
#include "facade/node_helpers.h"
#include "facade/save_passes.h"
#include "facade/scene_passes.h"
#include "geometry/baking/paint_follow.h"
#include "scene/id_allocator.h"

namespace fenwa {

using svgscene::Node;

namespace {

void follow_paint(Node& root, svgscene::Transaction& tx, const std::vector<std::uint64_t>& moved,
                  double dx, double dy) {
  if (!moved.empty()) svgscene::follow_move_paint_servers(root, tx, moved, {dx, dy});
}

// Bake, else a translation in front of the transform; the baked nids join `moved`.
void carry_node(Node& root, svgscene::Transaction& tx, std::uint64_t nid, double dx, double dy,
                std::vector<std::uint64_t>& moved) {
  const svgscene::BakeResult r = svgscene::bake_translate(root, tx, nid, {dx, dy});
  moved.insert(moved.end(), r.baked.begin(), r.baked.end());
  if (r.baked.empty() && !r.live.empty()) {
    svgscene::prepend_translate(root, tx, nid, {dx, dy});
  }
}

}  // namespace

void fnwa_artboard_artwork_hook(Node& root, svgscene::Transaction& tx,
                                const std::vector<svgscene::ArtboardCarry>& carries) {
  std::unordered_set<std::uint64_t> taken;
  std::vector<std::vector<std::uint64_t>> lists;
  lists.reserve(carries.size());
  for (const svgscene::ArtboardCarry& carry : carries) {
    std::vector<std::uint64_t> list;
    for (std::uint64_t nid : fnwa_nids_centred_in_rect(root, carry.from)) {
      if (taken.insert(nid).second) list.push_back(nid);
    }
    lists.push_back(std::move(list));
  }
  svgscene::IdAllocator ids(root);
  for (std::size_t i = 0; i < carries.size(); ++i) {
    const svgscene::ArtboardCarry& carry = carries[i];
    const std::vector<std::uint64_t>& list = lists[i];
    if (list.empty()) continue;
    if (!carry.duplicate && carry.dx == 0 && carry.dy == 0) continue;
    std::vector<std::uint64_t> moved;
    if (!carry.duplicate) {
      for (std::uint64_t nid : list) carry_node(root, tx, nid, carry.dx, carry.dy, moved);
      follow_paint(root, tx, moved, carry.dx, carry.dy);
      continue;
    }
    RenameMap map;
    map.max_load_factor(1.0f);
    std::vector<std::pair<std::uint64_t, Node>> copies;
    for (std::uint64_t nid : list) {
      const Node* source = svgscene::find_node_indexed(root, nid);
      if (!source) continue;
      Node copy = svgscene::clipboard::clone_reid(*source, ids, &map);
      fnwa_strip_nid_attrs(copy);
      copies.emplace_back(nid, std::move(copy));
    }
    for (auto& [source_nid, copy] : copies) {
      // References inside the copy follow its fresh ids.
      svgscene::clipboard::rewrite_refs(copy, map);
      retarget_area_and_thread_links(copy, map);
      fnwa_clone_external_clip_defs(tx, root, ids, copy, map);
      std::size_t at = 0;
      const Node* parent = svgscene::locate_in_parent(root, source_nid, at);
      if (!parent) continue;
      const std::uint64_t inserted = tx.insert(parent->nid, at + 1, std::move(copy));
      if (inserted == 0) continue;
      carry_node(root, tx, inserted, carry.dx, carry.dy, moved);
    }
    follow_paint(root, tx, moved, carry.dx, carry.dy);
  }
}

nlohmann::json FNWASkiaModel::masterArtboards() const {
  nlohmann::json out = nlohmann::json::array();
  if (!master_) return out;
  try {
    const Node& root = master_->root();
    if (!svgscene::has_artboard_metadata(root)) return out;
    for (const svgscene::Artboard& b : svgscene::artboards(root)) {
      std::string asset;
      for (const auto& [name, value] : b.extra_attrs) {
        if (name == "data-fnwa-asset") {
          asset = value;
          break;
        }
      }
      out.push_back({{"id", fnwa_utf8_or_empty(b.id)},
                     {"name", fnwa_utf8_or_empty(b.name)},
                     {"x", b.x},
                     {"y", b.y},
                     {"width", b.width},
                     {"height", b.height},
                     {"current", b.current},
                     {"asset", fnwa_utf8_or_empty(asset)}});
    }
    return out;
  } catch (...) {
    return nlohmann::json::array();
  }
}

std::int64_t FNWASkiaModel::masterCurrentArtboardIndex() const {
  if (!master_) return 0;
  try {
    return static_cast<std::int64_t>(svgscene::current_artboard_index(master_->root()));
  } catch (...) {
    return 0;
  }
}

// Every artboard command first rolls back an open preview, so the change never lands inside
// (or underneath) a dialog's uncommitted edit.
#define FNWA_ARTBOARD_COMMAND(call) \
  if (!master_) return false;       \
  try {                             \
    closePreview();                 \
    return call;                    \
  } catch (...) {                   \
    return false;                   \
  }

bool FNWASkiaModel::masterAddArtboardRowLimit(double rowLimit) {
  FNWA_ARTBOARD_COMMAND(svgscene::artboard_add(*master_, rowLimit))
}

bool FNWASkiaModel::masterAddArtboardRectX(double x, double y, double width, double height) {
  FNWA_ARTBOARD_COMMAND(svgscene::artboard_add_rect(*master_, x, y, width, height))
}

bool FNWASkiaModel::masterDuplicateArtboard(std::int64_t index) {
  if (index < 0) return false;
  FNWA_ARTBOARD_COMMAND(svgscene::artboard_duplicate(*master_, static_cast<std::size_t>(index)))
}

bool FNWASkiaModel::masterDeleteArtboard(std::int64_t index) {
  if (index < 0) return false;
  FNWA_ARTBOARD_COMMAND(svgscene::artboard_delete(*master_, static_cast<std::size_t>(index)))
}

bool FNWASkiaModel::masterRearrangeArtboardsLayout(std::int64_t layout, bool rightToLeft,
                                                   std::int64_t count, double spacing,
                                                   bool moveArtwork) {
  if (static_cast<std::uint64_t>(layout) >= 4) return false;
  const std::size_t n = count < 2 ? 1 : static_cast<std::size_t>(count);
  if (!(spacing >= 0)) spacing = 0;
  FNWA_ARTBOARD_COMMAND(svgscene::artboard_rearrange(*master_,
                                                     static_cast<svgscene::ArtboardLayout>(layout),
                                                     rightToLeft, n, spacing, moveArtwork))
}

bool FNWASkiaModel::masterRenameArtboard(std::int64_t index, std::optional<std::string_view> name) {
  if (index < 0 || !name) return false;
  FNWA_ARTBOARD_COMMAND(
      svgscene::artboard_rename(*master_, static_cast<std::size_t>(index), std::string(*name)))
}

bool FNWASkiaModel::masterSetArtboardRect(std::int64_t index, double x, double y, double width,
                                          double height) {
  if (index < 0) return false;
  FNWA_ARTBOARD_COMMAND(
      svgscene::artboard_set_rect(*master_, static_cast<std::size_t>(index), x, y, width, height))
}

bool FNWASkiaModel::masterApplyArtboardOptions(std::int64_t index,
                                               std::optional<std::string_view> name, double x,
                                               double y, double width, double height,
                                               std::optional<std::string_view> label) {
  if (index < 0) return false;
  FNWA_ARTBOARD_COMMAND(svgscene::artboard_apply_options(
      *master_, static_cast<std::size_t>(index), name ? std::string(*name) : std::string(), x, y,
      width, height, label ? std::string(*label) : std::string("Artboard Options")))
}

namespace {

bool to_indices(const std::vector<std::int64_t>& in, std::vector<std::size_t>& out) {
  if (in.empty()) return false;
  for (std::int64_t i : in) {
    if (i < 0) return false;
    out.push_back(static_cast<std::size_t>(i));
  }
  return true;
}

}  // namespace

bool FNWASkiaModel::masterMoveArtboards(const std::vector<std::int64_t>& indices, double dx,
                                        double dy) {
  std::vector<std::size_t> list;
  if (!to_indices(indices, list)) return false;
  FNWA_ARTBOARD_COMMAND(svgscene::artboard_move_many(*master_, list, dx, dy))
}

bool FNWASkiaModel::masterDuplicateArtboards(const std::vector<std::int64_t>& indices, double dx,
                                             double dy) {
  std::vector<std::size_t> list;
  if (!to_indices(indices, list)) return false;
  FNWA_ARTBOARD_COMMAND(svgscene::artboard_duplicate_many(*master_, list, dx, dy))
}

bool FNWASkiaModel::masterSetCurrentArtboard(std::int64_t index) {
  if (index < 0) return false;
  FNWA_ARTBOARD_COMMAND(svgscene::artboard_set_current(*master_, static_cast<std::size_t>(index)))
}

bool FNWASkiaModel::masterMoveArtboard(std::int64_t index, std::int64_t delta) {
  if (index < 0) return false;
  FNWA_ARTBOARD_COMMAND(
      svgscene::artboard_move(*master_, static_cast<std::size_t>(index), static_cast<int>(delta)))
}

#undef FNWA_ARTBOARD_COMMAND

std::optional<std::string> FNWASkiaModel::masterArtboardExportSVG(std::int64_t index) const {
  if (!master_) return std::nullopt;
  try {
    return fnwa_artboard_export_svg(master_->doc, index);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterArtboardDeliverableSVG(std::int64_t index,
                                                                       bool includeEditorData,
                                                                       std::int64_t decimals,
                                                                       bool minify,
                                                                       std::int64_t styling) const {
  if (!master_) return std::nullopt;
  try {
    return fnwa_artboard_deliverable_svg(master_->doc, index,
                                         {includeEditorData, decimals, minify, styling});
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace fenwa
