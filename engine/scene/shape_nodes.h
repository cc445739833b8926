// Helpers for the operations that turn shapes into paths: editing a detached copy before it is
// inserted, and reading one element's own paint and stroke properties.
#pragma once

#include <string>
#include <string_view>

#include "scene/node.h"

namespace svgscene {

// The attributes that describe a basic shape's geometry, which a path must not carry.
inline constexpr std::string_view kShapeGeometryAttrs[] = {
    "x", "y", "width", "height", "rx", "ry", "cx", "cy", "r", "x1", "y1", "x2", "y2", "points"};

// Turns a detached copy of an element into an empty "path" element: geometry attributes,
// children and end tag dropped; every other attribute kept in order.
void make_path_node(Node& node);
// Removes every attribute whose whole name equals `name`.
void node_erase_attr(Node& node, std::string_view name);
// The first attribute named exactly `name` takes the value (double quotes, written from its
// parts); otherwise a new one is appended.
void node_put_attr(Node& node, const std::string& name, const std::string& value);
// The value the element's own "style" declares for `property` (lower case), trimmed; the first
// declaration wins; empty when there is none.
std::string inline_style_value(const Node& node, std::string_view property);
// The property as read for this one element: inline style, then attribute, then its default;
// trimmed and lower-cased; paints written as rgb(...) where they are colours, "opacity" and
// "stroke-width" as their leading number.
std::string effective_style_value(const Node& node, std::string_view property);

}  // namespace svgscene
