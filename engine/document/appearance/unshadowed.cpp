#include "document/appearance/unshadowed.h"

#include "scene/attr_labels.h"
#include "scene/style_decl.h"

namespace svgscene {

EditResult commit_edit(Scene& scene, Transaction& tx) {
  EditResult r;
  r.ok = true;
  r.count = tx.set.changes.size();
  r.changed = r.count > 0;
  scene.commit(tx);
  return r;
}

EditResult set_attr_unshadowed(Scene& scene, const std::vector<std::uint64_t>& nids,
                               const std::string& name, const std::optional<std::string>& value) {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t nid : nids)
    if (scene.find(nid)) kept.push_back(nid);
  if (kept.empty()) return {};
  return set_attr_unshadowed_labeled(scene, kept, name, value, attr_change_label(name));
}

EditResult set_attr_unshadowed_labeled(Scene& scene, const std::vector<std::uint64_t>& nids,
                                       const std::string& name,
                                       const std::optional<std::string>& value,
                                       const std::string& label) {
  if (nids.empty()) return {};
  Transaction tx = scene.begin(label, false);
  for (std::uint64_t nid : nids)
    if (const Node* n = scene.find(nid)) tx_set_attr_unshadowed(tx, *n, name, value);
  return commit_edit(scene, tx);
}

}  // namespace svgscene
