// Filter chains: a `filter` element read into a description of its primitives (units, region,
// subregions, colour spaces, inputs and parameters, the editor effect on top), and that
// description run over a source image.
//
// Reading needs no pixels; running takes the node's drawing as a premultiplied sRGB image over
// the pixels a plan names and gives back the filtered pixels over the same rectangle. The plan
// clamps the work to what the output shows plus the reach of the primitives, so a huge region, a
// huge deviation or a huge kernel never allocates without bound.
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

#include "render/filter_image.h"
#include "render/filter_layer_readers.h"
#include "render/filter_ops.h"
#include "render/row_pool.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

// What an `in` or `in2` attribute names.
struct FilterInput {
  enum class Kind : int {
    implicit = 0,
    source_graphic = 1,
    source_alpha = 2,
    background_image = 3,
    background_alpha = 4,
    fill_paint = 5,
    stroke_paint = 6,
    named = 7,
  };
  Kind kind = Kind::implicit;
  std::string name;  // named results only
};

// Trimmed; the six keywords are case-sensitive; any other non-empty text is a result name.
FilterInput parseFilterInput(std::string_view text);

enum class FilterPrimitiveKind : int {
  gaussian_blur,
  offset,
  flood,
  color_matrix,
  blend,
  composite,
  merge,
  component_transfer,
  tile,
  convolve_matrix,
  drop_shadow,
  morphology,
  displacement_map,
  turbulence,
  diffuse_lighting,
  specular_lighting,
  passthrough,  // a primitive the engine does not know: its `in`, unchanged and uncropped
};

// One primitive, with its parameters in user units (primitive units already applied).
struct FilterPrimitive {
  FilterPrimitiveKind kind = FilterPrimitiveKind::passthrough;
  std::string name;                 // lower-cased local name, for reports
  std::vector<FilterInput> inputs;  // `in` first, then `in2`; merge: one per merge node
  Rect subregion;                   // user space, float precision
  FilterColorSpace space = FilterColorSpace::linearRGB;        // the space its result is in
  FilterColorSpace input_space = FilterColorSpace::linearRGB;  // the space its inputs are read in
  std::string result;  // "result" attribute, empty when none
  bool valid = true;   // false: the primitive yields nothing (reads as the source)

  // flood, drop shadow: non-premultiplied sRGB ARGB
  std::uint32_t color = 0xFF000000u;
  // blend, composite
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
  bool arithmetic = false;
  double k1 = 0, k2 = 0, k3 = 0, k4 = 0;
  // color matrix
  ColorMatrix matrix{};
  // component transfer; all-identity tables only crop
  TransferTables tables{};
  bool transfer_identity = true;
  // offset, drop shadow
  double dx = 0, dy = 0;
  // blur, drop shadow
  double std_x = 0, std_y = 0;
  // morphology
  bool dilate = false;
  double radius_x = 0, radius_y = 0;
  // convolve matrix (edge_rect is filled in when run)
  ConvolveParams convolve;
  // displacement map
  double scale = 0;
  int x_channel = 3, y_channel = 3;
  // turbulence (tile in user space)
  TurbulenceParams turbulence;
  // lighting (light positions in user space)
  LightingParams lighting;
};

struct FilterChain {
  Rect region;  // user space, float precision
  bool primitive_units_bbox = false;
  Rect box;  // the filtered node's bounding box
  std::vector<FilterPrimitive> primitives;
  SkslEffect effect;
  bool partly_unsupported = false;  // something in the filter could not be honoured
  bool in_error = false;  // a primitive's attributes are in error: the node is not rendered

  // False when there is nothing to apply: the node draws unfiltered.
  bool has_output() const { return !primitives.empty() || effect.kind != 0; }
};

// feColorMatrix's "saturate" and "hueRotate" matrices (also the CSS filter functions').
ColorMatrix saturate_matrix(double s);
ColorMatrix hue_rotate_matrix(double degrees);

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

// The pixels a run covers, in filter pixels (user space through a FilterSpace).
struct FilterPlan {
  PixelRect region;   // the filter region's pixels
  PixelRect working;  // the pixels the run reads and writes: the source must cover these
  bool ok = false;    // false: nothing to draw, or the work would exceed the engine's bounds
};

// Plans a run whose result is wanted over `visible` (filter pixels; the output's clip).
FilterPlan plan_filter_chain(const FilterChain& chain, const FilterSpace& space,
                             const PixelRect& visible);

enum class FilterRunStatus {
  filtered,    // `image` holds the result over the plan's working rectangle
  unfiltered,  // the chain yields nothing: draw the node without its filter
  failed,      // a bad plan or source, or the memory bound was reached: draw nothing filtered
};

struct FilterRunResult {
  FilterRunStatus status = FilterRunStatus::failed;
  FilterImage image;
};

// Most bytes of images one run may hold at once.
constexpr std::size_t kMaxFilterRunBytes = std::size_t(1) << 30;

// Runs the chain. `source` is the node drawn over plan.working (premultiplied sRGB, the plan's
// working size). A null pool runs on the calling thread; the pixels are the same.
FilterRunResult run_filter_chain(const FilterChain& chain, const FilterSpace& space,
                                 const FilterPlan& plan, const FilterImage& source,
                                 RowPool* pool = &RowPool::shared());

}  // namespace svgscene
