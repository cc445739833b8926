// Drop shadows turned into plain artwork: an element whose "filter" names a filter holding a lone
// feDropShadow becomes a group of a recoloured, offset, faded (and, with a blur, blurred) copy
// behind the element without its filter. The drop-shadow filter goes once nothing refers to it.
// One transaction, "Expand Appearance".
//
// This is the filter stage of the expand-appearance command; the command's other stages (brush
// strokes, live effects, live distortions) are separate and the facade runs them beside it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

using ArtworkIdMaker = std::function<std::string()>;

struct ExpandableDropShadow {
  double dx = 0;
  double dy = 0;
  double std_deviation = 0;  // no blur unless above 0
  std::string flood_color = "#000000";
  double flood_opacity = 1;  // 0..1
  std::uint64_t filter_nid = 0;
  std::string filter_id;
};

struct ExpandAppearanceResult {
  bool committed = false;
  std::int32_t count = 0;
  std::vector<std::uint64_t> groups;     // one per expanded element, in document order
  std::vector<std::uint64_t> selection;  // equal to groups when committed
};

// Whether the element's "filter" attribute names an expandable drop shadow; fills `spec`.
bool read_drop_shadow(const Scene& scene, const Node& element, ExpandableDropShadow& spec);
bool has_drop_shadow(const Scene& scene, std::uint64_t nid);
bool can_expand_drop_shadows(const Scene& scene, const std::vector<std::uint64_t>& nids);

// Refused (nothing opened) without an id maker.
ExpandAppearanceResult expand_appearance(Scene& scene, const std::vector<std::uint64_t>& nids,
                                         const ArtworkIdMaker& make_id);

// Prepares a detached copy: nids 0, no data-fnwa-nid, a fresh id for every element that has one.
void refresh_copy_ids(Node& copy, const ArtworkIdMaker& make_id);
// Paints fills and strokes of the copy in the shadow colour.
void recolor_shadow_copy(Node& copy, const std::string& color);

// How this command writes numbers: eight significant digits, then the shortest text; "0" when
// not finite.
std::string shadow_number(double v);

}  // namespace svgscene
