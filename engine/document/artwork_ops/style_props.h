// A property read from, and written back to, the place an element declares it: its inline
// "style" (the plain scan of scene/style_decl.h) or its attribute. The appearance-to-artwork
// commands edit detached copies and plan edits with these.
#pragma once

#include <string>
#include <string_view>

#include "scene/node.h"

namespace svgscene {

struct StyleOrAttr {
  std::string value;
  bool from_style = false;  // the value came from a "style" declaration
};

// The first "style" declaration of the property, trimmed, when it is not blank; else the
// attribute as written.
StyleOrAttr read_style_or_attr(const Node& node, std::string_view name);
// The same, with an attribute value trimmed too.
StyleOrAttr read_style_or_attr_trimmed(const Node& node, std::string_view name);

// The style text with the property set: the first declaration of it gets the value right after
// its ":", the rest kept from its ";"; else "name:value;" is appended (after a ";" that a
// non-empty text not ending in one receives).
std::string style_with_property(std::string_view style, std::string_view name,
                                std::string_view value);

// Writes the value back where it was read, outside any transaction.
void write_style_or_attr(Node& node, const std::string& name, const std::string& value,
                         bool from_style);

// The leading number of a text; nothing when it does not start with a finite number.
bool read_leading_number(std::string_view text, double& out);

}  // namespace svgscene
