// What pointer tools may pick: whether an element is hidden (display none on it or an ancestor),
// invisible (visibility hidden or collapse in effect) or locked (the editor's lock attributes on
// it or an ancestor; layers follow a rule of their own). Free functions over the tree: none uses
// a scene's index, none changes the tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"

namespace svgscene {

// The visibility state a node passes on to its children. The default, above the root, is
// neither hidden nor invisible.
struct HitVisibility {
  bool hidden = false;     // display "none" here or on an ancestor: never undone below
  bool invisible = false;  // visibility "hidden" or "collapse" in effect: "visible" undoes it

  // The state of `node` when its parent's state is this one.
  HitVisibility child(const Node& node) const;
};

enum class HitKind : std::uint32_t {
  none = 0,
  fill = 1,
  stroke = 2,
  bbox = 3,
  area = 4,
};

// "none", "fill", "stroke", "bbox", "area"; "?" for any other value.
const char* hitKindName(HitKind kind);

// A visibility property of the node: its inline style's declaration when it has one (even an
// empty one), else the attribute's value; trimmed and lower-cased.
std::optional<std::string> hit_style_value(const Node& node, std::string_view property);

// The state of the node with `nid` below (or at) `root`; false, leaving `out` alone, for nid 0
// or a nid not in the tree.
bool hit_visibility_of(const Node& root, std::uint64_t nid, HitVisibility& out);
// Hidden or invisible; false for nid 0 or a nid not in the tree.
bool hidden_for_hit(const Node& root, std::uint64_t nid);

// The node's own lock attributes. Layers (`layer` true) honour only "data-fnwa-locked" and
// "data-locked" with the value "true"; objects also "locked" with the value "1". Values compare
// exactly.
bool locked_for_hit_self(const Node& node, bool layer);
// Locked by itself or an ancestor; false for nid 0, the root itself and a nid not in the tree.
bool locked_for_hit(const Node& root, std::uint64_t nid);
// The given nids in their order without the locked ones, found in one walk. Nid 0 and nids not
// in the tree are kept.
std::vector<std::uint64_t> drop_locked_for_hit(const Node& root,
                                               const std::vector<std::uint64_t>& nids);

}  // namespace svgscene
