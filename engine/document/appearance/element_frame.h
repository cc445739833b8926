// The element objects and frames of the selection panel: an element's tag and main attributes
// with its geometry box, and its frame in document coordinates.
#pragma once

#include <string>
#include <string_view>

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// {"tag":...,"attributes":{...}} with the listed attributes present on the element, then its
// geometry box as "boundingBox".
void write_element_json(std::string& out, const Node& element);
// The same with the element's geometry box already known.
void write_element_json(std::string& out, const Node& element, const Rect& geometry_box);
// One attributes entry when the attribute is present (even empty); a comma first unless `first`.
void write_attr_entry(std::string& out, bool& first, const Node& element, std::string_view key,
                      std::string_view name);
// The element's frame in document coordinates (text box, area text, use box, geometry with its
// stroke reach, or its content's frames clipped); empty when it has none.
Rect element_frame(const Node& root, const Node& element);
// The same with the element's document matrix (and, when given, its geometry box) known.
Rect element_frame(const Node& root, const Node& element, const Mat3& matrix,
                   const Rect* geometry_box = nullptr);
// The box of the element's outline as drawn (live corners applied), in its own coordinates.
Rect geometry_box(const Node& element);
// {"x":..,"y":..,"width":..,"height":..}; width and height 0 for an empty rectangle.
void write_rect_json(std::string& out, const Rect& rect);

}  // namespace svgscene
