// The symbols palette's rows and the self-contained preview SVG of one symbol.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/node.h"

namespace fenwa {

struct FNWASymRow {
  std::uint64_t nid = 0;
  std::string id;
  std::string name;
  std::int32_t uses = 0;
  std::uint64_t version = 0;  // the rows' revision when this symbol's preview last changed
  std::string vb;
  bool component = false;

  bool operator==(const FNWASymRow&) const = default;
};

// The first "title" element below the node, depth first in document order; null when none.
const svgscene::Node* fnwa_symbol_title(const svgscene::Node& node);
// The title's text trimmed of blanks, tabs and line breaks, references decoded; else the id.
std::string fnwa_symbol_name(const svgscene::Node& symbol, const std::string& id);
// Every id an attribute of the symbol or below it names after a "#".
void fnwa_symbol_ref_ids(const svgscene::Node& symbol, std::unordered_set<std::string>& out);
nlohmann::json fnwa_sym_row_json(const FNWASymRow& row);

// Every symbol with a non-empty id, in document order, with the use counts of its id and the ids
// the symbols refer to. Versions are left 0 for the caller.
void fnwa_collect_symbol_rows(const svgscene::Node& root, std::vector<FNWASymRow>& rows,
                              std::unordered_set<std::string>& ref_ids);

// The preview index: every id to the nid of its first element in document order, and the markup
// of every style element inside a defs element.
void fnwa_symbol_preview_index(const svgscene::Node& root,
                               std::unordered_map<std::string, std::uint64_t>& by_id,
                               std::string& styles);
// The standalone SVG of the symbol: its content without its title, the definitions it refers to
// (looked up through `lookup`, ancestors of the symbol left out) and the style sheets.
std::string fnwa_symbol_preview(
    const svgscene::Node& symbol, const std::string& id,
    const std::vector<const svgscene::Node*>& ancestors,
    const std::function<const svgscene::Node*(const std::string&)>& lookup,
    const std::string& styles);

}  // namespace fenwa
