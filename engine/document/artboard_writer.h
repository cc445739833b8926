// The one writer of the artboard list: repairs ids and names, keeps changed boards clear of the
// others, rewrites the list element, lets artwork and comments follow moved boards, and commits
// it all as one undo step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/artboards.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

enum class ArtboardResolve : std::int32_t {
  Auto = 0,       // moved boards slide clear, resized boards are trimmed
  Move = 1,       // every changed board slides clear
  MoveGroup = 2,  // the changed boards slide clear together
  None = 3,
};

// Moves (or, for duplicates, copies) the artwork lying on each carried board, inside the
// writer's transaction.
using ArtboardArtworkHook =
    std::function<void(Node& root, Transaction& tx, const std::vector<ArtboardCarry>& carries)>;
// Adds its own edits to the writer's transaction; false aborts the whole edit.
using ArtboardCallback =
    std::function<bool(Node& root, Transaction& tx, const std::vector<Artboard>& boards)>;

// Process-wide slot, empty at start. The model facade sets it once when its class initialises;
// a later call replaces it.
void set_artboard_artwork_hook(ArtboardArtworkHook hook);

bool artboard_set_all(Scene& scene, std::vector<Artboard> boards, std::size_t current,
                      const std::string& label, ArtboardResolve resolve, bool carry,
                      const ArtboardCallback& callback = {});

}  // namespace svgscene
