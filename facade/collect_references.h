// Ids a markup text refers to: after "url(#", "url('#", "url(\"#" and "href=" with a quote and
// "#" (so also "xlink:href"); each id runs to the first blank, quote, ")" or ">" or the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fenwa {

// Appends in text order, without de-duplication; empty ids are not appended.
void collect_references(std::string_view markup, std::vector<std::string>& out);

}  // namespace fenwa
