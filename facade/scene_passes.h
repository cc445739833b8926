// The passes and small helpers the model's style, geometry and object commands share: element
// marks to nids, selection units, bounds of artwork, mark seeding and de-duplication, paint that
// reaches through instances, links of copied area text, clip and mask definitions of copies,
// filter reach, and the text of a node. All walk with explicit stacks; none reports an error: a
// node that does not resolve or has the wrong kind is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/align.h"
#include "document/area_partners.h"
#include "document/object_state.h"
#include "scene/geometry.h"
#include "scene/id_allocator.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "text/editing/area_text.h"

namespace fenwa {

using RenameMap = std::unordered_map<std::string, std::string>;

// --- Element marks and units
// The nids of the elements bearing the given marks, in order; empty or unknown marks skipped.
std::vector<std::uint64_t> fnwa_nids_from_strings(const svgscene::Node& root,
                                                  const std::vector<std::string>& marks);
// One unit per nid: the nid and its area-text partner; a nid an earlier unit holds makes none.
std::vector<svgscene::AlignUnit> fnwa_selection_units(const svgscene::Node& root,
                                                      const std::vector<std::uint64_t>& nids);
// The frame shape of an area text, or the text of a frame shape; null when there is none.
using svgscene::fnwa_area_text_partner;

// --- Style values
std::string fnwa_style_or_attr(const svgscene::Node& node, std::string_view name);
std::string fnwa_attr_or_style(const svgscene::Node& node, std::string_view name);
// What an element declares itself (style first); empty for "inherit" and non-elements.
std::string fnwa_declared_style_value(const svgscene::Node& node, std::string_view name);

// --- Lookups and marks
const svgscene::Node* fnwa_find_node_by_id(const svgscene::Node& node, std::string_view id);
std::uint64_t fnwa_find_nid_by_id(const svgscene::Node& root, std::string_view id);
// Sets the first attribute with that local name in place, else appends one.
void fnwa_node_set_attr(svgscene::Node& node, std::string_view name, std::string_view value);
using svgscene::fnwa_ensure_nid_attr;
using svgscene::fnwa_nid_counter_value;
using svgscene::kMaxNidCounter;
using svgscene::max_numeric_nid;
// Later holders of a repeated mark get counter + 1, + 2, ...; the counter afterwards.
std::uint64_t fnwa_dedupe_nids(svgscene::Node& root, std::uint64_t counter);
// Marks unmarked drawables (and, inside defs, only elements with an id); the counter afterwards.
std::uint64_t fnwa_seed_unmarked_nids(svgscene::Node& root, std::uint64_t counter);

// --- Kinds
using svgscene::fnwa_is_selectable_content;
using svgscene::fnwa_is_selectable_kind;

// --- Bounds (document coordinates)
// Own outline with stroke; empty for groups and elements without geometry.
svgscene::Rect visual_bounds_with_stroke(const svgscene::Node& root, const svgscene::Node& node);
// With stroke, united with the descendants; definitions measure empty.
svgscene::Rect fnwa_visual_bounds(const svgscene::Node& root, const svgscene::Node& node);
using svgscene::fnwa_nids_centred_in_rect;

// The page box: visual bounds with stroke, groups through their children, cut to a clip path;
// definitions measure empty.
svgscene::Rect fnwa_page_box(const svgscene::Node& root, const svgscene::Node& node);
// The same walk over geometry without stroke.
svgscene::Rect fnwa_geometry_box(const svgscene::Node& root, const svgscene::Node& node);

// --- Copies
// Area-text and thread links of a copy that name a copied id follow it; others are removed.
void retarget_area_and_thread_links(svgscene::Node& copy, const RenameMap& map);
// Clip paths and masks that the copy references outside itself are cloned (through the
// transaction, beside their source) and the copy points at the clones.
void fnwa_clone_external_clip_defs(svgscene::Transaction& tx, const svgscene::Node& root,
                                   svgscene::IdAllocator& ids, svgscene::Node& copy,
                                   const RenameMap& map);
// Every id after "url(#", "url('#", "href=\"#" and the like in markup, in order.
void collect_references(std::string_view markup, std::vector<std::string>& out);

// --- Library items
// The definition items of a library file (the element children of its svg's defs, style
// elements left out), their ids given `prefix` (ids that already begin with it keep theirs) and
// references among them following; `symbol_id` follows its renaming. False when the file has no
// svg, no defs or no items.
bool kt5244_bundle_items(std::string_view library_svg, std::string_view prefix,
                         std::string& symbol_id, std::vector<svgscene::Node>& items);
// Appends the items to the document's defs (made when missing) in the transaction.
bool fnwa_insert_bundle_defs(svgscene::Scene& scene, svgscene::Transaction& tx,
                             std::vector<svgscene::Node> items);

// --- Moving
// The parent of the node with `nid` below `node`; null when none.
const svgscene::Node* fnwa_find_parent(const svgscene::Node& node, std::uint64_t nid);

// --- Paint and instances
// Visits allowed per question: nested instances of wide groups would otherwise take exponential
// time. Past it the answer is "reaches", which breaks nothing.
constexpr std::size_t kUsePaintReachBudget = 20000;
bool fnwa_use_paint_reaches(const svgscene::Node& root, const svgscene::Node& use,
                            std::string_view name, int depth);
// The `use` nids below the given nodes that some of the paint names would not reach.
std::vector<std::uint64_t> fnwa_instances_hiding_paint(svgscene::Scene& scene,
                                                       const std::vector<std::uint64_t>& nids,
                                                       const std::vector<std::string>& names);
bool fnwa_break_instances_hiding_paint(svgscene::Scene& scene,
                                       const std::vector<std::uint64_t>& nids,
                                       const std::vector<std::string>& names);

// --- Text and measuring
std::string fnwa_node_text_content(const svgscene::Node& node);
std::function<double(const std::string&, const svgscene::AreaFont&)> fnwa_area_measure();

// --- Filters and deliverables
struct FilterReach {
  double x = 0;
  double y = 0;
};
FilterReach fnwa_filter_reach(const svgscene::Node& filter);
// True for a symbol, clipPath or mask with an id that `referenced` does not hold.
bool fnwa_dv_gc_predicate(const svgscene::Node& node,
                          const std::unordered_set<std::string>& referenced);

}  // namespace fenwa
