// Nudge, delete and duplicate of the selection. Each is one undo step; a committing edit first
// ends an open preview, so no previewed state outlives it.
#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <unordered_map>

#include "document/area_partners.h"
#include "document/clipboard.h"
#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "facade/save_passes.h"
#include "facade/scene_passes.h"
#include "facade/selection_copies.h"
#include "geometry/baking/offset_move.h"
#include "scene/id_allocator.h"
#include "scene/scene.h"

namespace fenwa {

using svgscene::Node;

namespace {

bool commit_if_changed(svgscene::Scene& scene, svgscene::Transaction& tx) {
  if (tx.set.empty()) {
    scene.rollback(tx);
    return false;
  }
  scene.commit(tx);
  return true;
}

// A copy with fresh ids and no marks; the map learns old id -> new id.
Node fresh_copy(const Node& node, svgscene::IdAllocator& ids, RenameMap& map) {
  Node copy = svgscene::clipboard::clone_reid(node, ids, &map);
  fnwa_strip_nid_attrs(copy);
  return copy;
}

}  // namespace

bool FNWASkiaModel::masterNudgeSelection(const std::vector<std::string>& marks, double dx,
                                         double dy) {
  if (!master_) return false;
  // A non-finite offset would reach the geometry as text and collapse it.
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return false;
  try {
    closePreview();
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return false;
    std::vector<std::uint64_t> work = nids;
    svgscene::fnwa_append_area_text_partners(root, work);
    svgscene::Transaction tx = master_->begin("Move");
    svgscene::move_by_offset(root, tx, work, {dx, dy}, svgscene::OffsetFrame::kPage);
    tx.set_selection(nids);
    return commit_if_changed(*master_, tx);
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterDeleteSelection(const std::vector<std::string>& marks) {
  if (!master_) return false;
  try {
    closePreview();
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return false;
    const std::vector<std::uint64_t> work = svgscene::fnwa_with_area_text_partners(root, nids);
    svgscene::Transaction tx = master_->begin("Delete Elements");
    for (const std::uint64_t nid : work) tx.remove(nid);
    tx.set_selection({});
    return commit_if_changed(*master_, tx);
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<std::string> FNWASkiaModel::masterDuplicateSelection(
    const std::vector<std::string>& marks) {
  return masterDuplicateSelectionOffsetX(marks, 20.0, 20.0);
}

std::vector<std::string> FNWASkiaModel::masterDuplicateSelectionOffsetX(
    const std::vector<std::string>& marks, double dx, double dy) {
  if (!master_ || !std::isfinite(dx) || !std::isfinite(dy)) return {};
  try {
    closePreview();
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return {};
    svgscene::IdAllocator ids(root);
    svgscene::Transaction tx = master_->begin("Clone Elements");
    const std::vector<std::uint64_t> work = svgscene::fnwa_with_area_text_partners(root, nids);
    fnwa_copy_into_parents(root, tx, ids, nids);
    svgscene::move_by_offset(root, tx, work, {dx, dy}, svgscene::OffsetFrame::kParent);
    tx.set_selection(nids);
    if (!commit_if_changed(*master_, tx)) return {};
    masterSeedUnmarkedNids();
    return fnwa_nid_strings_for_nodes(*master_, nids);
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterDuplicateInPlace(
    const std::vector<std::string>& marks) {
  if (!master_) return {};
  try {
    closePreview();
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return {};
    svgscene::IdAllocator ids(root);
    svgscene::Transaction tx = master_->begin("Duplicate");
    const std::vector<std::uint64_t> work = svgscene::fnwa_with_area_text_partners(root, nids);
    struct Record {
      std::uint64_t source;
      Node copy;
    };
    std::vector<Record> records;
    RenameMap map;
    for (const std::uint64_t nid : work) {
      if (const Node* n = svgscene::find_node_indexed(root, nid)) {
        records.push_back({nid, fresh_copy(*n, ids, map)});
      }
    }
    // Parent nid -> record indices; positions come from one scan of each parent's children.
    std::map<std::uint64_t, std::vector<std::size_t>> by_parent;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (const Node* parent = svgscene::find_parent_indexed(root, records[i].source)) {
        by_parent[parent->nid].push_back(i);
      }
    }
    std::unordered_map<std::uint64_t, std::uint64_t> copy_of;
    for (const auto& [parent_nid, indices] : by_parent) {
      const Node* parent = master_->find(parent_nid);
      if (!parent) continue;
      std::unordered_map<std::uint64_t, std::size_t> wanted;
      for (const std::size_t i : indices) wanted.emplace(records[i].source, 0);
      for (std::size_t p = 0; p < parent->children.size(); ++p) {
        if (auto it = wanted.find(parent->children[p].nid); it != wanted.end()) it->second = p;
      }
      std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (position, record index)
      for (const std::size_t i : indices) pairs.push_back({wanted[records[i].source], i});
      std::sort(pairs.begin(), pairs.end());
      // The copies form one block directly above the topmost selected element.
      std::size_t at = pairs.back().first;
      for (const auto& [position, index] : pairs) {
        Record& r = records[index];
        retarget_area_and_thread_links(r.copy, map);
        fnwa_clone_external_clip_defs(tx, root, ids, r.copy, map);
        const std::uint64_t fresh = tx.insert(parent_nid, at + 1, std::move(r.copy));
        if (fresh == 0) break;
        copy_of[r.source] = fresh;
        ++at;
      }
    }
    std::vector<std::uint64_t> selection;
    for (const std::uint64_t nid : nids) {
      if (auto it = copy_of.find(nid); it != copy_of.end()) selection.push_back(it->second);
    }
    if (selection.empty()) {
      master_->rollback(tx);
      return {};
    }
    tx.set_selection(selection);
    if (!commit_if_changed(*master_, tx)) return {};
    masterSeedUnmarkedNids();
    return fnwa_nid_strings_for_nodes(*master_, selection);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace fenwa
