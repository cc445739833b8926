// The one fill and one stroke the panels show for a selection, or their mixed state: every
// element the selection paints (the content of selected groups and of what selected `use`
// elements show included) with the paint it is drawn with, folded into two accumulators.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "document/appearance/panel_text.h"
#include "scene/node.h"

namespace svgscene {

struct PaintFold {
  std::string value;  // the first paint added, as written
  std::string key;    // its comparison form: white space dropped, lower-cased
  bool has_value = false;
  bool mixed = false;
  void add(std::string_view text);
};

// At most this many elements are visited by one summary, whatever `use` chains multiply.
inline constexpr std::size_t kPaintSummaryVisitCap = 200000;

// The element's own fill or stroke: style declaration, else attribute; trimmed of blanks, tabs
// and line breaks; "inherit" reads as "".
std::string paint_value(const Node& element, std::string_view name);
// Finds the element with `nid` below `node` (not inside defs, symbols, masks, markers, patterns
// or clip paths) and sets the fill and stroke it inherits from its nearest ancestors.
bool inherited_paints(const Node& node, std::uint64_t nid, std::string& fill, std::string& stroke);
// Fills the folds (passed in empty) from the resolved selection.
void selection_painted(const Node& root, const std::vector<const Node*>& elements, PaintFold& fill,
                       PaintFold& stroke);
// `chain`, when given, is the path from the root's child down to the one selected element.
void selection_painted(IdLookup& ids, const Node& root, const std::vector<const Node*>& elements,
                       PaintFold& fill, PaintFold& stroke,
                       const std::vector<const Node*>* chain = nullptr);
// A text element whose character styles differ in fill.
bool text_fill_mixed(const Node& element);

// The character-style report of a text element over its whole text; only "fill" is reported:
// the one fill every character shows, or " mixed". No entry when the text has no character.
std::map<std::string, std::string> text_fill_style_report(const Node& element);

}  // namespace svgscene
