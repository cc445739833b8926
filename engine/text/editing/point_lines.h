// Other programs' multi-line point text (one positioned tspan per line) brought into the
// editor's form on load and paste: uniform lines become one text with its leading recorded;
// drawn texts whose lines are not uniform are split into one text per line. Works on a detached
// tree, before it becomes a scene.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scene/node.h"

namespace svgscene {

using StyleOverrides = std::vector<std::pair<std::string, std::string>>;

// Rewrites the imported multi-line texts below `root`; returns how many texts it changed.
int normalize_imported_point_lines(Node& root);

// The largest nid in the tree; 0 for a tree without nids.
std::uint64_t max_nid(const Node& root);
// A number with an optional "px", the whole trimmed text read; false when it does not read.
bool parse_px_number(std::string_view value, double& out);
// `style`'s declarations without those `overrides` name, then the overrides, each ending ";".
std::string merge_style_overrides(std::string_view style, const StyleOverrides& overrides);
void set_style_override(StyleOverrides& overrides, const std::string& name,
                        const std::string& value);
bool is_presentation_property(std::string_view name);
bool is_relative_font_size(std::string_view value);
bool is_hoistable_attr(const Attr& attr);
// Every character data below `element`, decoded, holds only blanks.
bool is_blank_text(const Node& element);
// Some element at or below `node` points at `ref` by href or by url(ref).
bool references_id(const Node& node, std::string_view ref);
// Sets or (without a value) removes the attribute named exactly `name`, on the node itself.
void set_node_attr(Node& node, const std::string& name, const std::optional<std::string>& value);

}  // namespace svgscene
