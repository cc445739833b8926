#include "geometry/freehand/insert_step.h"

#include <utility>

#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

std::uint64_t insert_step(Scene& scene, const std::string& label, std::uint64_t parent,
                          std::size_t index, Node node, std::uint64_t replace, bool select) {
  Transaction tx = scene.begin(label, false);
  const std::uint64_t nid = tx.insert(parent, index, std::move(node));
  if (nid == 0) {
    // Nothing to hold it: whatever it would replace stays.
    scene.rollback(tx);
    return 0;
  }
  if (replace != 0) {
    tx.remove(replace);
    if (!scene.find(nid)) {
      scene.rollback(tx);
      return 0;
    }
  }
  if (select) tx.set_selection({nid});
  scene.commit(tx);
  return nid;
}

}  // namespace svgscene
