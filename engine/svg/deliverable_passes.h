// The deliverable writer's passes: number rounding, minification and CSS class styling. The
// pipeline in write_deliverable_svg decides when each runs; they are public so that each can be
// exercised alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "svg/deliverable.h"

namespace svgnorm {

// ---- Number rounding -------------------------------------------------------------------------

struct PathSegment {
  char command = 0;        // the letter as written
  std::uint8_t count = 0;  // numbers the command takes (arcs: 7)
  std::array<double, 7> args{};
};

struct TransformFunction {
  std::string name;  // as written
  std::vector<double> args;
};

// Output of path data and transform lists; `minify` decides the separators.
struct NumberText {
  std::string text;
  bool minify = false;
};

void rewrite_deliverable_numbers(svgscene::Node& node, int decimals, bool minify);
std::string fixed_decimals_text(int decimals, double x);
// x rounded half away from zero to `decimals` places (x itself when that overflows).
double round_decimals(double x, int decimals);
std::string rewrite_number_list(std::string_view text, int decimals);
std::string rewrite_path_data(std::string_view text, int decimals, bool minify);
std::string rewrite_transform_list(std::string_view text, int decimals, bool minify);
void append_number_text(NumberText& out, std::string_view number_text, char separator);
const NameSet& numeric_attribute_names();
bool is_opacity_name(std::string_view name);

// ---- Minification ----------------------------------------------------------------------------

using InheritedValues = std::map<std::string, std::string, std::less<>>;

void collect_referenced_ids(const svgscene::Node& node, NameSet& ids);
void remove_unreferenced_ids(svgscene::Node& node, const NameSet& ids);
void collect_use_targets(const svgscene::Node& node, NameSet& targets);
// `top` is set for the call on the svg element only, `reuse` inside content drawn elsewhere.
void remove_default_presentation(svgscene::Node& node, const InheritedValues& inherited, bool top,
                                 bool reuse, const NameSet& use_targets);
std::string canonical_presentation_value(const svgscene::Attr& attr);
std::string canonical_presentation_value(std::string_view value);
bool style_declares(bool parsed, const std::vector<StyleDeclaration>& declarations,
                    std::string_view name);
bool uses_xlink_names(const svgscene::Node& node);
// Comments and blank text among the root's own children.
void strip_top_level_nodes(svgscene::Node& root);
void strip_whitespace_nodes(svgscene::Node& element, bool preserve);
void normalize_tag_spacing(svgscene::Node& element);

// ---- CSS class styling -----------------------------------------------------------------------

struct ClassDeclaration {
  svgscene::Node* element = nullptr;
  std::string text;
};

bool is_class_movable(const svgscene::Attr& attr);
void collect_class_declarations(svgscene::Node& node, std::vector<ClassDeclaration>& list,
                                bool top);
void append_font_family(std::string& family, std::string& out);
std::string base36(std::uint64_t value, std::size_t min_width);
// The whole class step, started at the svg element.
void apply_css_class_styling(svgscene::Node& svg, bool minify);

}  // namespace svgnorm
