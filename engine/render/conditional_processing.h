// Conditional processing: systemLanguage, requiredExtensions and requiredFeatures decide whether
// an element is drawn, and a `switch` draws only its first child whose conditions hold.
#pragma once

#include <string_view>

#include "scene/node.h"

namespace svgscene {

// True when the element's conditional attributes all hold. requiredFeatures always holds (SVG 2
// dropped it, and browsers ignore it); requiredExtensions never holds when present, since no
// extension is supported; systemLanguage holds when one of its tags matches the user's language.
bool conditions_hold(const Node& element);

// The child a `switch` draws: its first element child whose conditions hold and that the
// renderer can draw (a foreignObject cannot be, so its fallback is drawn); null when none.
const Node* switch_choice(const Node& switch_element);

// systemLanguage against a given user language ("en", "de-CH"): true when a listed tag equals it
// or one of the two is a prefix of the other followed by "-". Empty lists never match.
bool system_language_matches(std::string_view list, std::string_view user_language);

}  // namespace svgscene
