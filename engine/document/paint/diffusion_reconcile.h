// Keeps diffusion paints on their corners through outline edits: run by the scene's commit, it
// re-numbers the anchor colours to follow the edited outline and rebakes the mesh gradient inside
// the committing transaction, so the edit and its follow-up are one undo step.
#pragma once

#include <cstdint>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// `previous` is the element as it was before the transaction, or null. True when it changed the
// document through the transaction.
bool tx_reconcile_diffusion_host(Scene& scene, Transaction& tx, std::uint64_t nid,
                                 const Node* previous);
// Fills the scene's diffusion refresh slot; installing again replaces it by an equal hook.
void install_diffusion_commit_hook();

}  // namespace svgscene
