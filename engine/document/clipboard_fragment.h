// The clipboard fragment of selected elements: the fragment's svg start tag, the definitions and
// brushes the elements use, the elements' markup and "</svg>". Copies are written, never the
// scene's nodes, so copying changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scene/node.h"

namespace svgscene {

// Changes a copy before it is written (marks stripped, text-on-path positions dropped).
using FragmentPrepare = std::function<void(Node&)>;

// The fragment of the elements the nids name, in their order (nids naming nothing skipped);
// none when no element remains.
std::optional<std::string> clipboard_fragment(const Node& root,
                                              const std::vector<std::uint64_t>& nids,
                                              const FragmentPrepare& prepare);

}  // namespace svgscene
