// The deliverable SVG writer: turns a copy of a document tree into the clean SVG that export hands
// to the user (style declarations as presentation attributes or shared classes, numbers with a
// chosen count of decimals, layer groups unwrapped, optional minification). It works in place on
// the tree and produces no text itself; svgscene::serialize writes the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"

namespace svgnorm {

using NameSet = std::set<std::string, std::less<>>;

enum class DeliverableStyling : std::uint32_t {
  keep_style = 0,               // style attributes stay
  presentation_attributes = 1,  // style declarations become attributes
  css_classes = 2,              // as 1, then shared attribute sets become classes
};

struct DeliverableOptions {
  // Decimals of rewritten numbers: 0 or less leaves numbers as written, above 6 acts as 6.
  std::int32_t decimals = 0;
  bool minify = false;
  DeliverableStyling styling = DeliverableStyling::keep_style;
  // True when the user did not ask for editor data.
  bool strip_editor_data = false;
  // The nid of every layer of the document; only the layer-group unwrapping reads it.
  std::set<std::uint64_t> layer_nids;
};

struct StyleDeclaration {
  std::string name;   // trimmed, ASCII lower-case
  std::string value;  // trimmed, letter case as written, "!important" kept
  bool important = false;
};

// Rewrites the tree in place (root node or an element). A tree without an svg element stays
// unchanged.
void write_deliverable_svg(svgscene::Node& root, const DeliverableOptions& options);

// The svg element of a document: the node itself when it is one, else the first element child
// when that is one; later children are not looked at.
svgscene::Node* find_svg_element(svgscene::Node& node);
const svgscene::Node* find_svg_element(const svgscene::Node& node);

bool has_style_sheet_text(const svgscene::Node& node);
void collect_sheet_property_names(const svgscene::Node& node, NameSet& names);
void strip_pointer_events_inherit(svgscene::Node& node);
void styles_to_presentation_attributes(svgscene::Node& node, const NameSet& sheet_names);
const NameSet& presentation_attribute_names();
bool is_pointer_events_inherit(const StyleDeclaration& declaration);

// Replaces every attribute-less layer `g` among the svg element's children by its children.
void unwrap_layer_groups(svgscene::Node& svg, const std::set<std::uint64_t>& layer_nids);

// Helpers shared by the writer's passes.
bool parse_style_attribute(std::string_view text, std::vector<StyleDeclaration>& out);
std::string join_style_declarations(const std::vector<StyleDeclaration>& list);
void set_attr_value(svgscene::Attr& attr, std::string_view value);
void set_or_append_attr(svgscene::Node& node, std::string_view name, std::string_view value);
std::size_t number_token_length(std::string_view text, std::size_t pos);
// Removes the first attribute whose name equals `name` byte for byte.
void remove_attr(svgscene::Node& node, std::string_view name);

// What the export path does to its copy before the writer runs. Returns the nids of the layers
// (top-level `g` elements with a title child), found before anything is removed. The guides layer
// never reaches a deliverable. With `strip_editor_data`: elements in the editor's namespaces
// ("se:", "fnwa:") go, attributes whose names begin with "se:", "fnwa:" or "data-fnwa-" go, the
// declarations "xmlns:se" and "xmlns:fnwa" go, and layers lose their title and their "layer"
// class token.
std::set<std::uint64_t> prepare_deliverable_copy(svgscene::Node& root, bool strip_editor_data);

// Document text in, deliverable text out: reads the text, prepares the copy, fills
// `layer_nids` itself (the caller's set is ignored), runs the writer and serialises.
std::string deliverable_svg_text(std::string_view document_text, DeliverableOptions options);

}  // namespace svgnorm
