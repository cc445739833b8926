// Reading a `filter` element into a filter chain: units, region, subregions, colour spaces,
// inputs and parameters of its primitives, and the editor effect on top. Reading needs no pixels;
// the filter engine (filter/filter_chain.h) runs what it gives.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "filter/filter_chain.h"
#include "render/filter_layer_readers.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// Trimmed; the six keywords are case-sensitive; any other non-empty text is a result name.
FilterInput parseFilterInput(std::string_view text);

// The number list of the primitives: white space and commas separate; a character where no
// number can be read is skipped and the walk goes on ("1, 2 x 3" reads 1, 2, 3).
std::vector<double> filter_number_list(std::string_view text);

// The 256-entry table of one feFuncR/G/B/A element, or nothing for the identity.
std::optional<std::array<std::uint8_t, 256>> componentTransferTable(const Node& func);

// The state one buildFilterChain call shares with its primitives.
struct FilterChainState {
  Rect region;  // the filter region, float precision
  bool primitive_units_bbox = false;
  Rect box;                     // the filtered node's bounding box
  double W = 0, H = 0;          // its size; both 0 when the box is empty
  double ref_w = 0, ref_h = 0;  // reference size for user-space percentages
  struct Entry {
    Rect subregion;
    FilterColorSpace space = FilterColorSpace::sRGB;
    bool valid = true;  // false: the result is empty and reads as the source graphic
  };
  std::unordered_map<std::string, Entry> results;  // by "result" name
  bool has_previous = false;
  Entry previous;
  const std::function<const Node*(std::string_view id)>* lookup = nullptr;  // ids of the document
};

// feColorMatrix's "saturate" and "hueRotate" matrices (also the CSS filter functions').
ColorMatrix saturate_matrix(double s);
ColorMatrix hue_rotate_matrix(double degrees);

// Reads one primitive element with the colour space it runs in (updated when the primitive
// changes it), its subregion and the chain state. Sets `partly_unsupported` for an unknown
// primitive or blend mode.
FilterPrimitive buildFilterPrimitive(const Node& primitive, FilterColorSpace& space,
                                     const Rect& subregion, const FilterChainState& state,
                                     bool& partly_unsupported);

// "in", "out", "atop", "xor" (trimmed, any case) to their operators; anything else: over.
cairo_operator_t compositeBlendMode(std::string_view op);
// "R", "G", "B" (trimmed, case-sensitive) to 0, 1, 2; anything else: 3 (alpha).
int channelSelector(std::string_view text);
// The primitive's "lighting-color" (style declaration first): white when empty, currentColor or
// unreadable. Non-premultiplied sRGB ARGB.
std::uint32_t lightingColor(const Node& primitive);
// (cos az · cos el, sin az · cos el, sin el) from "azimuth" and "elevation" in degrees.
std::array<double, 3> distantLightDirection(const Node& light);
// A light position through the primitive units.
std::array<double, 3> primitivePoint(const FilterChainState& state, double x, double y, double z);

// Finds an element by id (the renderer's id map); null when there is none.
using FilterIdLookup = std::function<const Node*(std::string_view id)>;

// True when the node's filter cannot be resolved, or its region or primitives are measured in
// the node's bounding box (so the caller must compute the box before building the chain).
bool filterDependsOnBox(const Node& node, const FilterIdLookup& lookup);

// Reads `filter` (a `filter` element) for a node with bounding box `box`; percentages of
// user-space regions refer to the reference width and height (the viewport). href chains of at
// most 16 elements are followed through `lookup` (may be empty): the nearest element wins
// attribute by attribute, and the primitives are those of the nearest element that has any.
FilterChain buildFilterChain(const Node& filter, const Rect& box, double reference_width,
                             double reference_height, const FilterIdLookup& lookup = {});

}  // namespace svgscene
