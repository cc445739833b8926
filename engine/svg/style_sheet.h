// The small CSS subset the normaliser understands: style sheets read into rules, declaration
// blocks read into the presentation properties the scene engine takes as attributes.
// Type, class, id and attribute selectors, the universal selector, and the descendant and child
// combinators; everything else is skipped with a counter and a warning, never an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgnorm {

struct Declaration {
  std::string name;        // lower case
  std::string value;       // as written, without surrounding space characters and "!important"
  bool important = false;  // declared "!important"
};

// An attribute selector: [name], [name=v], [name~=v], [name|=v], [name^=v], [name$=v], [name*=v].
struct AttributeSelector {
  std::string name;
  char op = 0;  // 0: present; '=', '~', '|', '^', '$', '*'
  std::string value;
};

// One step of a selector.
struct CompoundSelector {
  std::string type_name;             // empty for any element
  std::string id;                    // empty for none
  std::vector<std::string> classes;  // as written; a repeated class is listed twice
  std::vector<AttributeSelector> attributes;
  std::int32_t specificity = 0;  // 10000 for an id, 100 per class or attribute, 1 for a type
  char combinator = 0;           // what stood before: 0 (first), ' ' descendant, '>' child
};

struct Selector {
  std::vector<CompoundSelector> compounds;  // left to right
  std::int32_t specificity = 0;             // sum of the compounds' specificities
};

struct StyleRule {
  std::vector<Selector> selectors;        // the supported ones, in the order written
  std::vector<Declaration> declarations;  // the retained ones, in the order written
  std::int32_t order = 0;                 // position among all rules of the document
};

struct StyleSheetReport {
  std::int32_t rules_parsed = 0;
  std::int32_t rules_with_selectors = 0;
  std::int32_t rules_skipped = 0;
  std::vector<std::string> warnings;  // in the order of the rules
};

// Reads a style sheet. Every rule that is not an at-rule takes the next order number, starting
// at `first_order` (so the next sheet starts at first_order plus the rules_parsed it added).
// Returns the rules retained for matching: at least one supported selector and at least one
// retained declaration. Counts and warnings are added to `report`.
std::vector<StyleRule> parse_style_sheet(std::string_view css, std::int32_t first_order,
                                         StyleSheetReport& report);

// Reads a declaration block or a "style" attribute value; keeps only presentation properties.
// Comments are skipped and ";" inside quotes or brackets does not end a declaration; the
// "marker" shorthand gives marker-start, marker-mid and marker-end.
std::vector<Declaration> parse_declarations(std::string_view block);

// Reads one selector (no commas); false when it lies outside the subset.
bool parse_selector(std::string_view text, Selector& out);

// The presentation properties that sheets may set, in a fixed order ("transform" among them,
// written as the attribute in SVG's syntax).
inline constexpr int kPresentationPropertyCount = 57;
const std::vector<std::string>& presentation_properties();
// Index of `name` in presentation_properties(), -1 when it is not one of them.
int presentation_property_index(std::string_view name);

}  // namespace svgnorm
