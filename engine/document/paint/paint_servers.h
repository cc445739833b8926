// The vocabulary that gradients, stops, axes and patterns share: the number text of paint-server
// attributes, finding paint servers, reusing an equal one, inserting new ones into defs, pointing
// a paint at one, and the elements a selection's paint edit reaches. None of these opens or ends a
// transaction.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

// Rounded to 4 decimals, halves away from zero, trailing zeros dropped: 0.5 -> "0.5", 2 -> "2",
// 1.23456 -> "1.2346". "0" for zero, for anything that rounds to zero and for NaN and infinities.
// Values too large to carry decimals are written whole.
std::string fmt_num4(double x);

// x to 4 decimals, halves away from zero, as fmt_num4 rounds; values too large to carry decimals,
// and NaN and infinities, unchanged.
double round4(double x);

// Appends every element of `kind` in the subtree (the root first, pre-order) to `out`.
void collect_elements_of_kind(const Node& root, ElementKind kind, std::vector<const Node*>& out);

// The (local name, value) pairs of every attribute but "id", sorted.
std::vector<std::pair<std::string, std::string>> attribute_signature(const Node& element);

// The first element of the document of the candidate's kind that has the same attribute signature
// and the same stops (offset, colour, opacity as written); null when there is none.
const Node* find_equal_paint_server(const Scene& scene, const Node& candidate);

// Appends id=`id` to the node and inserts it as the last child of the root element's first defs
// (made as the root's first child when missing). The inserted node's nid; 0 when the document has
// no root element.
std::uint64_t insert_paint_server_def(Scene& scene, Transaction& tx, Node node,
                                      const std::string& id);

// Sets "fill" or "stroke" and removes the same property from the node's inline style, so the
// attribute is what paints the node.
void set_paint_attr(Transaction& tx, Scene& scene, std::uint64_t nid, const std::string& name,
                    const std::string& value);

// The elements whose paint an edit of the selection reaches: a group gives every non-group element
// below it, any other element itself, except a line or polyline selected directly for the fill.
std::vector<std::uint64_t> expand_paint_targets(const Scene& scene,
                                                const std::vector<std::uint64_t>& nids,
                                                PaintTarget target);

// The given ids, in order and with repetitions, whose node exists and is an element.
std::vector<std::uint64_t> existing_elements(const Scene& scene,
                                             const std::vector<std::uint64_t>& nids);

// Adds every non-empty "id" of the subtree to `ids`.
void collect_ids(const Node& node, std::set<std::string>& ids);

// The id to use after `previous`: its trailing number (1 to 15 digits) counted up, else
// `previous` + "_2", "_3", ...; the first that no element of the document carries.
std::string next_derived_id(const Node& root, const std::string& previous);

}  // namespace svgscene
