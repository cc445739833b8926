// The shape builder's arrangement: its operands cut into regions that do not overlap, each
// knowing which operands cover it and which of those lies on top; the queries the gestures run
// on every pointer move; and the union of picked regions. Open operands (cut lines) divide the
// regions they cross and close off regions of their own. Values in, values out: nothing here
// touches a document. Region outlines are exact boolean results on the operands' own curves;
// flattening only measures areas and tests containment.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene {

struct ShapeBuilderRegion {
  PathData path;                       // outer subpath followed by its holes, or a piece whole
  std::vector<std::int32_t> operands;  // covering operands, ascending; empty: cut lines alone
  std::int32_t paint_operand = -1;     // last entry of `operands`, -1 when empty
  Rect bounds;
  double area = 0;  // outer area minus holes
};

// A region's outline flattened once at build time, so that the marquee can settle most regions
// without a boolean operation. Only single-outline regions whose flattened area agrees with
// `area` are usable; `margin` bounds the flattening's area error.
struct RegionOutline {
  Polyline points;  // empty: not usable, the marquee takes the boolean path
  double margin = 0;
};

struct ShapeBuilderArrangement {
  std::vector<ShapeBuilderRegion> regions;  // build order; the later region wins a tie
  std::vector<RegionOutline> outlines;      // one per region when cached, else empty
  bool valid = false;                       // something to build; when false there are no regions
  bool overflow = false;                    // a piece count passed 512, or the planar faces gave up
  // A boolean operation of the build failed: rather than offer regions with missing area, the
  // arrangement has none.
  bool failed = false;
};

// Operands 2 to 64; closed operands only (see shape_builder_arrangement for cut lines).
ShapeBuilderArrangement overlay_arrangement(const std::vector<PathData>& paths,
                                            const std::vector<bool>& even_odd, double min_area);

// The entry point: closed operands are overlaid, open ones (open flag true) cut.
ShapeBuilderArrangement shape_builder_arrangement(const std::vector<PathData>& paths,
                                                  const std::vector<bool>& even_odd,
                                                  const std::vector<bool>& open, double min_area);

// The last region whose outline holds the point (nonzero), or -1.
std::int32_t shape_builder_region_at(const ShapeBuilderArrangement& arr, const Point& p);

// The picked regions united; unusable picks are skipped. Empty when nothing usable was picked or
// a union failed.
PathData shape_builder_union(const ShapeBuilderArrangement& arr,
                             const std::vector<std::int32_t>& picks);

// Regions inside the rectangle, or overlapping it by more than `min_area`; ascending.
std::vector<std::int32_t> shape_builder_regions_in_rect(const ShapeBuilderArrangement& arr,
                                                        const Rect& rect, double min_area);

// One path per subpath; lone move-tos and segments before the first move-to are dropped.
std::vector<PathData> split_subpaths(const PathData& path);

// Sum of the absolute flattened areas of the subpaths (a hole adds).
double subpath_area(const PathData& path);

// --- The overlay's pieces, shared by the closed and the cut-line builds. ---

struct OverlayFragment {
  PathData path;
  std::vector<std::int32_t> operands;  // ascending
  Rect bounds;
};

// Successive overlay of the operands in `order`. Sets `overflow` past 512 fragments (the list
// built so far is returned) and `failed` when a boolean operation failed (nothing returned).
std::vector<OverlayFragment> overlay_fragments(const std::vector<PathData>& paths,
                                               const std::vector<bool>& even_odd,
                                               const std::vector<std::int32_t>& order,
                                               bool& overflow, bool& failed);

// Appends the regions of one fragment: each outer subpath with its holes.
void fragment_regions(const OverlayFragment& fragment, std::vector<ShapeBuilderRegion>& out,
                      double min_area);

// Fills `outlines` for the arrangement's regions (both builders call it last).
void cache_region_outlines(ShapeBuilderArrangement& arr);

}  // namespace svgscene
