// The paint-server reference of a paint value: the id named by "url(#id)" as the paint servers
// and the baking follow-ups read it.
#pragma once

#include <string>
#include <string_view>

namespace svgscene {

// The id of a paint value that begins with exactly "url(" (no leading blank, lower case): the
// text after the first '#' up to the first ')' after it (or the end), with trailing blanks and
// quotes removed; leading characters are kept. "" for any other value. url(#p1), url('#p1') and
// an unclosed url(#p1 all give "p1"; " url(#p1)", URL(#p1) and #p1 give "".
std::string paint_ref_id(std::string_view value);

}  // namespace svgscene
