// Clipboard fragments: copying selected objects as one self-contained SVG text (with the
// definitions and brushes they use) and pasting such text back with fresh ids and rewritten
// references. Brushes travel as the brush library's JSON, keyed by name; also the least of the
// definition collector that the clipboard needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/id_allocator.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// --- Definitions referenced by markup

struct MarkupDefs {
  std::string markup;                 // the serialised definitions
  std::vector<std::string> left_out;  // ids found but not added: they would pass the budget
};

// The elements that `markup` references by url(#id) or by attribute values "#id", followed
// transitively, each once, never an svg or defs element, without data-fnwa-nid; an element
// that would take the total past `budget` bytes is left out and named in `left_out`.
// Ids in `present` (elements the markup already holds) are never collected.
MarkupDefs collect_markup_defs(const Node& root, const std::string& markup, std::size_t budget,
                               const std::unordered_set<std::string>* present = nullptr);
std::string brush_markup_defs(const Node& root, const std::string& markup, std::size_t budget);

// --- Copy

inline constexpr std::size_t kClipboardDefsBudget = 262144;

struct ClipboardHead {
  std::string text;                   // "<defs>...</defs>" and the brushes metadata, or empty
  std::vector<std::string> left_out;  // referenced definitions that the fragment does not hold
};

// The fragment's start tag: the svg element with the SVG, XLink and svg-edit namespaces.
std::string clipboard_start_tag();

// What goes between the start tag and the copied objects' markup (`body`). Definitions past the
// budget are reported, so the caller can tell that a paste elsewhere may lack them.
ClipboardHead copy_selection_svg_report(const Node& root, const std::vector<const Node*>& nodes,
                                        const std::string& body);
std::string copy_selection_svg(const Node& root, const std::vector<const Node*>& nodes,
                               const std::string& body);

// Appends, in pre-order, each element's brush name not seen before.
void collect_brush_ids(const Node& node, std::vector<std::string>& out,
                       std::unordered_set<std::string>& seen);

// --- Paste

using RenameMap = std::unordered_map<std::string, std::string>;

namespace clipboard {

// A copy with nids 0 and a fresh id for every element that had one; `map` (when given) learns
// old id -> new id. References are left for rewrite_refs.
Node clone_reid(const Node& node, IdAllocator& ids, RenameMap* map);

// Rewrites href="#id", data-fnwa-mask, data-fnwa-wrap-targets and url(#id) references through
// the map, in place.
void rewrite_refs(Node& node, const RenameMap& map);

}  // namespace clipboard

// Elements named defs, metadata, title or desc.
bool is_definition_element(const Node& node);

// Moves the definition elements out of `nodes` (returned in order); content stays behind.
std::vector<Node> split_definitions(std::vector<Node>& nodes);

struct PasteResult {
  std::vector<std::uint64_t> nids;
  std::size_t defs_added = 0;
  std::vector<std::string> brushes_added;
};

using PasteHook = std::function<void(Node&, const RenameMap&)>;

PasteResult paste_svg(Scene& scene, Transaction& tx, IdAllocator& ids,
                      const std::vector<Node>& definitions, const std::vector<Node>& content,
                      std::uint64_t parent, std::size_t index, const PasteHook& hook);

std::size_t merge_pasted_defs(Scene& scene, Transaction& tx, const Node& defs);
std::vector<std::string> merge_pasted_brushes(Scene& scene, Transaction& tx, const Node& metadata);

}  // namespace svgscene
