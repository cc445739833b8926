// User-visible undo labels for edits that change one attribute.
#pragma once

#include <string>
#include <string_view>

namespace svgscene {

// A fixed name for well-known presentation attributes, otherwise the name turned into words
// ("data-fnwa-corner-src" -> "Corner Src"); "Change" when nothing usable is left.
std::string attr_change_label(std::string_view name);

}  // namespace svgscene
