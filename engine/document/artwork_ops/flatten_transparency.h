// Partial transparency replaced by opaque colours: every plain-colour fill and stroke drawn with
// an effective opacity between 0 and 1 becomes the colour it shows over a flat background, and
// the opacities on the way become "1". An object is changed only when all of its transparency
// can go that way. One transaction, "Flatten Transparency".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appearance/colors.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct FlattenEdit {
  std::uint64_t nid = 0;
  std::string name;   // opacity, fill, fill-opacity, stroke or stroke-opacity
  std::string value;  // "#RRGGBB" or "1"
  bool in_style = false;
};

struct FlattenResult {
  bool committed = false;
  std::int32_t flattened = 0;  // selected objects that qualified
  std::int32_t paints = 0;     // fills and strokes composited in them
  std::string label = "Flatten Transparency";
};

// The opacity an element declares itself (style first), 0..1; 1 when absent or unreadable.
double own_opacity(const Node& element);

// Whether the object qualifies over the background; its edits and composited paint count.
bool collect_flatten_edits(const Scene& scene, std::uint64_t nid, const RGB& background,
                           std::vector<FlattenEdit>& edits, std::int32_t& paints);
bool can_flatten_element(const Scene& scene, std::uint64_t nid);
bool can_flatten_transparency(const Scene& scene, const std::vector<std::uint64_t>& nids);

// The background is a colour text; anything that is no plain colour flattens against white.
FlattenResult flatten_transparency(Scene& scene, const std::vector<std::uint64_t>& nids,
                                   std::string_view background);

}  // namespace svgscene
