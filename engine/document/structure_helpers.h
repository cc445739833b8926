// Small helpers shared by the structure edits (groups, compound paths, symbols, clipping
// groups): presentation values read from attributes and inline
// `style`, and references of the form url(#id).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene/use_bounds.h"  // is_non_rendering: the structure edits use the scene's rule

namespace svgscene {

// The ids of `nids` that resolve to element nodes, in the given order, each once.
std::vector<std::uint64_t> resolved_elements(const Scene& scene,
                                             const std::vector<std::uint64_t>& nids);

// A `g` element whose clip-path or mask names a definition by url(#id).
bool is_clip_or_mask_group(const Node& node);

// The value the node itself declares: its `style` declaration when that is not empty, else the
// attribute trimmed of blanks, tabs, line feeds and carriage returns.
std::string presentation_value(const Node& node, std::string_view name);

// The value of the first declaration of `name` (case-sensitive) in a `style` text, trimmed;
// "" when there is none.
std::string style_property(std::string_view style, std::string_view name);

// `style` with the declarations of `name` replaced by one "name: value" (value given) or
// removed (no value); other declarations are trimmed and joined with "; ".
std::string style_set_property(std::string_view style, std::string_view name,
                               const std::optional<std::string>& value);

// The id named by a reference "url(#id)" (quotes and blanks allowed); "" when there is none.
std::string url_ref_id(std::string_view value);
std::string clip_path_ref(const Node& node);
std::string mask_ref(const Node& node);

}  // namespace svgscene
