// Replacing a `use` element by a plain copy of what it shows: the symbol break-link command and
// the expansion of stamped brush strokes both turn instances into artwork this way.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"

namespace svgscene {

// Finds the element a reference names (the text after "#"); null when there is none or the
// caller refuses it (a budget spent).
using UseTargetLookup = std::function<const Node*(std::string_view id)>;
// Writes one number of the transform text.
using UseNumberText = std::string (*)(double);

// A `g` that shows what `use` shows: the use's attributes made anew except x, y, width, height,
// href and transform; "transform" = the use's transform, then its x/y translation, then for a
// symbol or svg target the viewBox placement (preserveAspectRatio honoured); its content is a
// copy of the target without nids or "id" attributes (a viewport target's element children,
// title and desc left out, under a `g` carrying its remaining attributes, or directly when it has
// none). Nothing for a reference that is not "#id", a missing target, the use itself, or a
// viewport without element content. Nested uses are copied as they are.
std::optional<Node> use_replacement(const Node& use, const UseTargetLookup& lookup,
                                    UseNumberText number);

// The numbers of a list such as a viewBox: white space and commas between them, read until the
// first text that is no number.
std::vector<double> read_number_list(std::string_view text);

}  // namespace svgscene
