// Transform baking: a move or an axis-aligned scale written into the elements' own geometry
// attributes instead of their "transform", wherever the element kind and its surroundings allow.
// Nodes that cannot be baked are handed back in `live`; the caller transforms them otherwise
// (prepend_translate, or a matrix of its own). Everything writes through the caller's open
// transaction. No walk here recurses on document depth.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/transaction.h"

namespace svgscene {

struct BakeResult {
  std::vector<std::uint64_t> baked;  // geometry attributes rewritten
  std::vector<std::uint64_t> live;   // left untouched
};

// True when the element, or an element below it, is a blend object (a g with a non-empty
// "data-fnwa-blendobj") or has a "clip-path" or "mask" url(#id) naming an element that exists.
// Such a node keeps its transform live. False for non-elements.
bool node_must_stay_live(const Node& root, const Node& node);
// node_must_stay_live of the node with `nid`; false when there is none.
bool transform_must_stay_live(const Node& root, std::uint64_t nid);

// Puts "translate(lx,ly)" in front of the node's transform, the document offset mapped into its
// parent's coordinates (unchanged under a singular parent). Nothing for a zero or non-finite
// offset or a missing or non-element node.
void prepend_translate(const Node& root, Transaction& tx, std::uint64_t nid, const Point& offset);

// Bakes the scale by (sx, sy) about (ox, oy), in document coordinates. Only nodes whose absolute
// transform is the identity and that carry no "transform" are baked; groups bake their element
// children and go to `live` themselves when none baked. Non-finite input bakes nothing.
BakeResult bake_scale(const Node& root, Transaction& tx, std::uint64_t nid, double sx, double sy,
                      double ox, double oy);

// Bakes a translation by a document offset under any transform (the offset is mapped into each
// node's coordinates). Absent position attributes receive the shifted default; every number of
// an "x"/"y" list of text, tspan and use moves, and the tspans of a text move with it.
BakeResult bake_translate(const Node& root, Transaction& tx, std::uint64_t nid,
                          const Point& offset);

// The offset in the coordinates under the linear part of `m` (its translation plays no role);
// the offset itself when |det| < 1e-12.
Point local_offset(const Mat3& m, const Point& offset);

// The node at or below `node` whose direct child carries `nid`; null when none.
const Node* parent_by_nid(const Node& node, std::uint64_t nid);

std::string read_d_attr(const Node& node);
std::string read_points_attr(const Node& node);

// True when the text holds exactly one number, with only blanks and commas around it.
bool is_single_number(std::string_view text);

}  // namespace svgscene
