// Keeps a shaped area text and its frame shape together at commit: a moved or resized text box
// carries the shape along, then the box is set to the shape's bounds and the text flowed again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scene/commit_hooks.h"
#include "scene/geometry.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "text/editing/area_text.h"

namespace svgscene {

// |a - 1|, |b|, |c|, |d - 1| below 1e-9 and |e|, |f| below 1e-6.
bool near_identity(const Mat3& m);
// "matrix(a,b,c,d,e,f)", each number with eight significant digits; locale-free.
std::string matrix_attr(const Mat3& m);

struct AreaSize {
  double w = 0;
  double h = 0;
};
// "w,h" as stored in "data-fnwa-area": both finite and above 0, or nothing.
std::optional<AreaSize> parse_area_size(std::string_view text);

// Brings one linked text and frame shape together inside `tx` (the committing transaction);
// re-flows the text with `measure` when anything changed and a measurer is given. True when it
// changed anything.
bool area_shape_sync(Scene& scene, Transaction& tx, const AreaShapeSyncJob& job,
                     const AreaMeasure& measure);

// Re-flows area text `text_nid` into its own box inside `tx` with `measure`; false when it did not
// run (no area text, no measurer).
bool area_rewrap(Scene& scene, Transaction& tx, std::uint64_t text_nid, const AreaMeasure& measure);

// Fills the scene's area-shape-sync and area-wrap-reflow hook slots with the callables above,
// measuring with `measure`. Called once at start-up.
void install_area_text_commit_hooks(AreaMeasure measure);

}  // namespace svgscene
