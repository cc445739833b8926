// Deleting anchors from "d" text (node indices as in path_cmd.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// Joining mode (`breaking` false): each anchor leaves its subpath and its neighbours are joined;
// refused (empty text, flag false) when an index is the last anchor before a Z. Breaking mode:
// the path is cut at every deleted anchor, the remaining runs of two or more anchors become open
// subpaths. The result is the editing notation, or the empty text; `nothing_left` (when given)
// is set when the path has nothing left and the element should go.
std::string path_delete_nodes(std::string_view d, const std::vector<std::int32_t>& anchors,
                              bool* nothing_left, bool breaking);

}  // namespace svgscene
