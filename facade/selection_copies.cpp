#include "facade/selection_copies.h"

#include <unordered_set>

#include "document/area_partners.h"
#include "document/clipboard.h"
#include "facade/save_passes.h"
#include "facade/scene_passes.h"
#include "scene/scene.h"

namespace fenwa {

using svgscene::Node;

CopiesInParents fnwa_copy_into_parents(const Node& root, svgscene::Transaction& tx,
                                       svgscene::IdAllocator& ids,
                                       const std::vector<std::uint64_t>& nids) {
  const std::unordered_set<std::uint64_t> given(nids.begin(), nids.end());
  struct Record {
    std::uint64_t parent;
    Node copy;
    bool given;
  };
  std::vector<Record> records;
  RenameMap map;
  for (const std::uint64_t nid : svgscene::fnwa_with_area_text_partners(root, nids)) {
    const Node* n = svgscene::find_node_indexed(root, nid);
    const Node* parent = n ? svgscene::find_parent_indexed(root, nid) : nullptr;
    if (!n || !parent) continue;
    Node copy = svgscene::clipboard::clone_reid(*n, ids, &map);
    fnwa_strip_nid_attrs(copy);
    records.push_back({parent->nid, std::move(copy), given.count(nid) > 0});
  }
  CopiesInParents out;
  for (Record& r : records) {
    retarget_area_and_thread_links(r.copy, map);
    fnwa_clone_external_clip_defs(tx, root, ids, r.copy, map);
    const Node* parent = svgscene::find_node_indexed(root, r.parent);
    if (!parent) continue;
    const std::uint64_t fresh = tx.insert(r.parent, parent->children.size(), std::move(r.copy));
    if (fresh == 0) continue;
    out.inserted.push_back(fresh);
    if (r.given) out.selected.push_back(fresh);
  }
  if (out.selected.empty()) out.selected = out.inserted;
  return out;
}

}  // namespace fenwa
