// Where generated markup goes: a standalone preview document, the group pasted into a
// document, and the scene operations that insert, replace and read back generator groups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generators/generator.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {
class Scene;
}

namespace svgscene::gen {

// A complete SVG document of the definition's size, drawn at the origin; empty when the run
// draws nothing.
std::string generator_preview_svg(const GeneratorDef& def);
// The same document with the generated elements clipped by `clip` (shapes in user space); the
// plain preview when `clip` is empty.
std::string generator_preview_masked_svg(const GeneratorDef& def, std::string_view clip);
// The `g` carrying the display name and the normalised definition; empty when nothing is drawn.
std::string generator_group_markup(const GeneratorDef& def);
// The definition text stored on a generator group, decoded exactly once; empty for anything else.
std::string generator_def_attr(const Node& node);

// The preview of a palette definition at a size; empty when the text does not read, the size is
// below 1 or nothing is drawn.
std::string generator_preview_from_text(std::string_view def_text, double width, double height);

// Inserts the pattern of `def_text` over `rect` as one undo step labelled `label` ("Create
// Pattern" when empty). When `replacing` names a generator group, the new group goes just above
// it and the old one goes, with its mask's clip path; otherwise the group goes on top of
// `parent` (the outermost svg element when 0). Answers the new group's node id, or nothing.
std::vector<std::uint64_t> generator_insert(Scene& scene, std::string_view def_text,
                                            const Rect& rect, std::uint64_t replacing,
                                            std::uint64_t parent, std::string_view label);

// The normalised definition of a generator group; an object-mode group with a clip path takes its
// position and size from the clip region. Empty for anything that is not a generator group.
std::string generator_def_for_node(const Scene& scene, std::uint64_t nid);

}  // namespace svgscene::gen
