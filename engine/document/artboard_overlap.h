// Keeps artboards apart: a moved board slides clear of the others, a resized one has its moved
// edges trimmed back, always with a 40-unit margin. Pure functions, safe on any thread.
#pragma once

#include <vector>

#include "scene/geometry.h"

namespace svgscene {

// `want` moved clear of the obstacles (same size); `from` when no free place is found within
// the step budget (a new board, `from` empty, goes 40 units right of everything instead).
Rect artboard_resolve_move(const std::vector<Rect>& obstacles, const Rect& want, const Rect& from);
// `want` with its outward-moved edges trimmed back to the obstacles; `from` when an overlap
// cannot be removed by trimming.
Rect artboard_resolve_resize(const std::vector<Rect>& obstacles, const Rect& want,
                             const Rect& from);

}  // namespace svgscene
