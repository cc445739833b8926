// Clipboard fragments: copying selected objects as one self-contained SVG text (with the
// definitions and brushes they use) and pasting such text back with fresh ids and rewritten
// references. Also the least of the brush library and of the definition collector that the
// clipboard needs; their owners complete them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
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

// --- Brush library (the part the clipboard reads and writes)

namespace clipboard_brushes {

struct Brush {
  std::string id;
  nlohmann::json data;  // the whole brush record, id included
};

// Supplies the built-in default brushes; installed once at start-up by the brush library.
// Without one the defaults are an empty list.
using DefaultBrushes = std::vector<Brush> (*)();
void set_default_brushes(DefaultBrushes supplier);

// The node's `data-fnwa-brush` value; empty for non-elements.
std::string node_brush(const Node& node);
// The stored list, or the built-in defaults when the document stores none.
std::vector<Brush> library(const Node& root);
const Brush* find(const std::vector<Brush>& list, const std::string& id);
std::string library_to_json(const std::vector<Brush>& list);
// The text of the stored `fnwa:brushes` element, CDATA unwrapped and references decoded.
std::string library_text(const Node& root);
// Records without a string id, and text that is no JSON array, give nothing.
std::vector<Brush> library_from_json(const std::string& text);
// Replaces or creates the document's brushes element; true when it was written.
bool write_library(Scene& scene, Transaction& tx, const std::vector<Brush>& list);

}  // namespace clipboard_brushes

// --- Definitions referenced by markup

struct MarkupDefs {
  std::string markup;                 // the serialised definitions
  std::vector<std::string> left_out;  // ids found but not added: they would pass the budget
};

// The elements that `markup` references by url(#id) or by attribute values "#id", followed
// transitively, each once, never an svg or defs element, without data-fnwa-nid; an element
// that would take the total past `budget` bytes is left out and named in `left_out`.
MarkupDefs collect_markup_defs(const Node& root, const std::string& markup, std::size_t budget);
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

// Appends, in pre-order, each element's brush id not seen before.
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
