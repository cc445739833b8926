// Putting a described gradient on the fill or stroke of a selection: one shape gets a gradient in
// its bounding-box units; several shapes share one gradient across their union box, in user-space
// units, one element per distinct coordinate system; an equal element already in the document is
// reused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "document/paint/gradient_write.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// The result of every operation that puts a paint server on nodes.
struct SetGradientResult {
  bool ok = false;
  std::uint64_t nid = 0;  // the server the first painted node refers to
  std::string id;
  bool reused = false;  // an equal server already in the document was taken
  std::string error;    // "empty selection", "insertDef failed", ...
};

// Inside the caller's transaction (neither committed nor rolled back here). `first_id` names the
// first new element; later ones get ids derived from it. Fails with "insertDef failed" when the
// document has no root element to hold defs.
SetGradientResult set_gradient_in_tx(Scene& scene, Transaction& tx,
                                     const std::vector<std::uint64_t>& nids, PaintTarget target,
                                     const GradientDefSpec& spec, const std::string& first_id);

// One undo step, "Fill Color" or "Stroke Color"; the kept nodes end selected.
SetGradientResult set_gradient(Scene& scene, const std::vector<std::uint64_t>& nids,
                               PaintTarget target, const GradientDefSpec& spec,
                               const std::string& first_id);

// A gradient definition that paints nothing (an equal one is reused).
SetGradientResult author_gradient_def_in_tx(Scene& scene, Transaction& tx,
                                            const GradientDefSpec& spec, const std::string& id);

// Grows `box` by the geometry box of every shape in the subtree, mapped by `m` and the local
// transforms below the node, and counts those shapes. Strokes are not included.
void accumulate_shape_bbox(const Node& node, const Mat3& m, Rect& box, int& shapes);

}  // namespace svgscene
