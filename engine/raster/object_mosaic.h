// Object Mosaic: a placed image cut into a grid of flat-coloured rectangles, each the average
// colour of the pixels beneath it, written as one group beneath the image in one undo step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/geometry.h"
#include "scene/id_allocator.h"
#include "scene/scene.h"

namespace svgscene {

struct MosaicParams {
  std::int32_t tiles_wide = 1;
  std::int32_t tiles_high = 1;
  double spacing_x = 0;  // in the image's own user units
  double spacing_y = 0;
  bool delete_raster = false;
};

struct MosaicResult {
  bool ok = false;
  std::uint64_t group = 0;
  std::vector<std::uint64_t> created;  // the group, then every rectangle
  std::int32_t tile_count = 0;
  bool raster_deleted = false;
};

// The image's x, y, width, height box in its own coordinates; empty (left above right) unless
// the sizes are positive and everything is finite.
Rect image_local_bounds(const Node& node);

// An image element with an href and a non-empty box; whether it decodes is not asked.
bool mosaic_eligible(const Scene& scene, std::uint64_t nid);

// The first eligible node of the selection and the size of its box in document space.
struct MosaicTarget {
  std::uint64_t nid = 0;
  double width = 0;
  double height = 0;
};
std::optional<MosaicTarget> mosaic_target(const Scene& scene,
                                          const std::vector<std::uint64_t>& selection);

// One colour text "#rrggbb" per tile, row by row, or empty where the tile lies off the drawn
// pixels or over fully transparent ones; nothing when the tiles do not fit or the image does
// not decode. Tile counts are clamped to 1..100.
std::optional<std::vector<std::string>> mosaic_tile_colors(const Scene& scene, std::uint64_t nid,
                                                           const MosaicParams& params,
                                                           bool grayscale);

// Writes the mosaic of the image `nid`: the group directly beneath the image (or in its place
// when the raster is deleted), selected, in one transaction labelled "Object Mosaic". A failure
// leaves the document unchanged.
MosaicResult object_mosaic(Scene& scene, std::uint64_t nid, const MosaicParams& params,
                           const std::vector<std::string>& colors, const IdSource& ids);

// Target, planning, sampling and writing together: what the mosaic command does for a selection.
MosaicResult make_object_mosaic(Scene& scene, const std::vector<std::uint64_t>& selection,
                                const MosaicParams& params, bool grayscale, const IdSource& ids);

}  // namespace svgscene
