// The clipboard fragment of selected elements: the fragment's svg start tag, the definitions and
// brushes the elements use, the elements' markup and "</svg>". Copies are written, never the
// scene's nodes, so copying changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// The AI console's overlay of an SVG text: every top-level element of its svg (or of the text
// itself) serialised inside one group that carries the viewBox mapping. Nothing is changed or
// renamed. None for an empty text or one without a top-level element.
std::optional<std::string> ai_preview_markup(std::string_view svg);

}  // namespace svgscene
