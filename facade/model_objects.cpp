// Hide, show, lock, unlock and name objects; select-all and element ids to marks.
#include <charconv>
#include <exception>
#include <unordered_set>

#include "document/object_state.h"
#include "document/select_criteria.h"
#include "facade/fnwa_nids_from_strings.h"
#include "facade/model.h"
#include "facade/object_marks.h"
#include "facade/scene_passes.h"
#include "scene/scene.h"

namespace fenwa {

using svgscene::Node;

namespace {

// The first element in document order whose "id" is exactly the text; 0 when none.
std::vector<std::uint64_t> nids_for_ids(const Node& root, const std::vector<std::string>& ids) {
  std::vector<std::uint64_t> out;
  for (const std::string& id : ids) {
    if (id.empty()) continue;
    if (const std::uint64_t nid = fnwa_find_nid_by_id(root, id)) out.push_back(nid);
  }
  return out;
}

// Commits a transaction that recorded a change; rolls back one that did not.
bool finish(svgscene::Scene& scene, svgscene::Transaction& tx) {
  if (tx.set.empty()) {
    scene.rollback(tx);
    return false;
  }
  scene.commit(tx);
  return true;
}

void apply_show(svgscene::Transaction& tx, const svgscene::ShowEdit& edit) {
  if (edit.remove_visibility) tx.set_attr(edit.nid, "visibility", std::nullopt);
  if (edit.remove_display) tx.set_attr(edit.nid, "display", std::nullopt);
  if (edit.style) {
    tx.set_attr(edit.nid, "style",
                edit.style->empty() ? std::nullopt : std::optional<std::string>(*edit.style));
  }
}

}  // namespace

// The element's mark, stamped with the next counter value when absent or empty (an empty mark
// names nothing, so it gets a fresh one as an absent one does).
std::string fnwa_mark_of(Node& node, std::uint64_t& counter) {
  for (svgscene::Attr& a : node.attrs) {
    if (a.name != "data-fnwa-nid") continue;
    if (!a.value.empty()) return a.value;
    a.value = std::to_string(++counter);
    a.raw.clear();
    a.rebuild = true;
    return a.value;
  }
  const std::string text = std::to_string(++counter);
  fnwa_ensure_nid_attr(node, text);
  return text;
}

bool FNWASkiaModel::masterHideSelection(const std::vector<std::string>& marks) {
  if (!master_) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(marks, master_->root());
    if (nids.empty()) return false;
    svgscene::Transaction tx = master_->begin("Hide");
    for (const std::uint64_t nid : nids) tx.set_attr(nid, "visibility", std::string("hidden"));
    if (tx.set.empty()) return finish(*master_, tx);
    tx.set_selection({});
    return finish(*master_, tx);
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterShowAll() {
  if (!master_) return false;
  try {
    closePreview();
    const std::vector<svgscene::ShowEdit> edits = svgscene::show_all_edits(master_->root());
    if (edits.empty()) return false;
    svgscene::Transaction tx = master_->begin("Show All");
    for (const svgscene::ShowEdit& edit : edits) apply_show(tx, edit);
    return finish(*master_, tx);
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterSetElementsVisible(const std::vector<std::string>& ids, bool visible) {
  if (!master_ || ids.empty()) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = nids_for_ids(master_->root(), ids);
    if (nids.empty()) return false;
    svgscene::Transaction tx = master_->begin(visible ? "Show" : "Hide");
    for (const std::uint64_t nid : nids) {
      if (!visible) {
        tx.set_attr(nid, "visibility", std::string("hidden"));
        continue;
      }
      tx.set_attr(nid, "visibility", std::nullopt);
      if (const Node* node = master_->find(nid)) {
        svgscene::ShowEdit edit = svgscene::show_edit(*node);
        edit.remove_visibility = false;
        apply_show(tx, edit);
      }
    }
    return finish(*master_, tx);
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterLockSelection(const std::vector<std::string>& marks) {
  if (!master_) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(marks, master_->root());
    if (nids.empty()) return false;
    svgscene::Transaction tx = master_->begin("Lock");
    for (const std::uint64_t nid : nids) tx.set_attr(nid, "se:locked", std::string("1"));
    if (tx.set.empty()) return finish(*master_, tx);
    tx.set_selection({});
    return finish(*master_, tx);
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterUnlockAll() {
  if (!master_) return false;
  try {
    closePreview();
    std::vector<std::uint64_t> by_flag;
    std::vector<std::uint64_t> by_data;
    svgscene::locked_elements(master_->root(), by_flag, by_data);
    if (by_flag.empty() && by_data.empty()) return false;
    svgscene::Transaction tx = master_->begin("Unlock All");
    for (const std::uint64_t nid : by_flag) {
      tx.set_attr(nid, "se:locked", std::nullopt);
      tx.set_attr(nid, "pointer-events", std::nullopt);
    }
    for (const std::uint64_t nid : by_data) {
      tx.set_attr(nid, "data-fnwa-locked", std::nullopt);
      tx.set_attr(nid, "data-locked", std::nullopt);
    }
    return finish(*master_, tx);
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterSetElementsLocked(const std::vector<std::string>& ids, bool locked) {
  if (!master_ || ids.empty()) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = nids_for_ids(master_->root(), ids);
    if (nids.empty()) return false;
    svgscene::Transaction tx = master_->begin(locked ? "Lock" : "Unlock");
    for (const std::uint64_t nid : nids) {
      if (locked) {
        tx.set_attr(nid, "se:locked", std::string("1"));
      } else {
        for (const char* name :
             {"se:locked", "pointer-events", "data-fnwa-locked", "data-locked"}) {
          tx.set_attr(nid, name, std::nullopt);
        }
      }
    }
    if (locked && !tx.set.empty()) {
      // What now lies inside a locked element leaves the selection.
      const std::vector<std::uint64_t> current = master_->selection;
      std::vector<std::uint64_t> kept;
      for (const std::uint64_t sel : current) {
        bool inside = false;
        for (const std::uint64_t nid : nids) {
          const Node* node = master_->find(nid);
          if (sel == nid || (node && svgscene::find_node_indexed(*node, sel))) {
            inside = true;
            break;
          }
        }
        if (!inside) kept.push_back(sel);
      }
      if (kept.size() < current.size()) tx.set_selection(kept);
    }
    return finish(*master_, tx);
  } catch (const std::exception&) {
    return false;
  }
}

bool FNWASkiaModel::masterSetElementName(std::string_view id,
                                         std::optional<std::string_view> name) {
  if (!master_ || id.empty()) return false;
  try {
    closePreview();
    const std::uint64_t nid = fnwa_find_nid_by_id(master_->root(), id);
    const Node* node = nid ? master_->find(nid) : nullptr;
    if (!node) return false;
    const std::string trimmed = fnwa_trimmed_utf8(name).value_or(std::string());
    const std::optional<std::string> present = node->attr_opt("data-name");
    if (trimmed.empty() ? !present : present == trimmed) return false;
    svgscene::Transaction tx = master_->begin("Rename");
    tx.set_attr(nid, "data-name",
                trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed));
    return finish(*master_, tx);
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<std::string> FNWASkiaModel::masterSelectAllNids(std::optional<std::string_view> layer) {
  std::vector<std::string> out;
  if (!master_) return out;
  try {
    Node& root = master_->root();
    const std::uint64_t layer_nid =
        fnwa_target_layer_nid(root, layer.value_or(std::string_view()), currentLayer_);
    std::uint64_t counter = fnwa_dedupe_nids(root, svgscene::max_numeric_nid(root));
    for (const std::uint64_t nid : svgscene::select_all_candidates(root, layer_nid)) {
      if (Node* node = master_->find(nid)) out.push_back(fnwa_mark_of(*node, counter));
    }
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterNidsForElementIds(
    const std::vector<std::string>& ids) {
  std::vector<std::string> out;
  if (!master_ || ids.empty()) return out;
  try {
    Node& root = master_->root();
    std::uint64_t counter = fnwa_dedupe_nids(root, svgscene::max_numeric_nid(root));
    std::unordered_set<std::string> seen;
    for (const std::string& id : ids) {
      if (id.empty()) continue;
      const std::uint64_t nid = svgscene::fnwa_selectable_nid_for_id(root, id);
      Node* node = nid ? master_->find(nid) : nullptr;
      if (!node) continue;
      std::string mark = fnwa_mark_of(*node, counter);
      if (seen.insert(mark).second) out.push_back(std::move(mark));
    }
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::uint64_t> fnwa_current_or_scene_selection(const Node& root,
                                                           const std::vector<std::string>& marks,
                                                           const svgscene::Scene& scene) {
  std::vector<std::uint64_t> nids = fnwa_nids_from_strings(marks, root);
  return nids.empty() ? scene.selection : nids;
}

std::optional<std::vector<std::string>> FNWASkiaModel::masterSelectAdvanced(
    std::optional<std::string_view> criterion, const std::vector<std::string>& currentNids) {
  if (!master_ || !criterion) return std::nullopt;
  try {
    Node& root = master_->root();
    const std::vector<std::uint64_t> current =
        fnwa_current_or_scene_selection(root, currentNids, *master_);
    const std::optional<std::vector<std::uint64_t>> picked = svgscene::select_by_criterion(
        root, *criterion, current,
        [&root](const Node& node) { return fnwa_area_text_partner(root, node); });
    if (!picked) return std::nullopt;
    std::uint64_t counter = svgscene::max_numeric_nid(root);
    std::vector<std::string> out;
    out.reserve(picked->size());
    for (const std::uint64_t nid : *picked) {
      if (Node* node = master_->find(nid)) out.push_back(fnwa_mark_of(*node, counter));
    }
    return out;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fenwa
