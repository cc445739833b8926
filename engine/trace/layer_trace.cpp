#include "trace/layer_trace.h"

#include <limits>

#include "trace/contour_walk.h"
#include "trace/fit.h"

namespace svgtrace {
namespace {

struct RegionContours {
  bool has_outer = false;
  std::vector<IntPoint> outer;
  std::vector<std::vector<IntPoint>> holes;
  std::vector<std::int64_t> hole_areas;
};

// Region ids need 64 bits only past 2^32 - 1 pixels; below that 32 bits keep each worker small.
template <class Id>
void trace_mask(LayerResult& result, TraceContext& context, const std::vector<std::uint8_t>& mask,
                const Rgb& color) {
  const std::size_t width = static_cast<std::size_t>(context.width);
  const std::size_t height = static_cast<std::size_t>(context.height);
  std::vector<Id> region;
  std::vector<std::uint64_t> counts;
  label_regions<Id>(mask.data(), width, height, region, counts);
  std::vector<RegionContours> regions(counts.size());
  walk_contours(mask.data(), width, height,
                [&](std::vector<IntPoint>& points, std::int64_t area, std::size_t start_pixel) {
                  RegionContours& r = regions[region[start_pixel]];
                  if (area > 0) {
                    r.has_outer = true;
                    r.outer = points;
                  } else {
                    r.holes.push_back(points);
                    r.hole_areas.push_back(area);
                  }
                });
  region = {};  // the fits below no longer need the per-pixel ids

  const std::uint32_t noise = context.params->noise;
  for (std::size_t id = 0; id < regions.size(); ++id) {
    RegionContours& r = regions[id];
    if (!r.has_outer) continue;
    std::optional<TracePath> outer = fit_contour(r.outer.data(), r.outer.size(), context.fit);
    if (!outer) continue;
    TracedShape shape;
    shape.paths.push_back(std::move(*outer));
    for (std::size_t h = 0; h < r.holes.size(); ++h) {
      const std::uint64_t pixels = static_cast<std::uint64_t>(-r.hole_areas[h]) / 2;
      if (noise != 0 && pixels < noise) continue;
      std::optional<TracePath> hole =
          fit_contour(r.holes[h].data(), r.holes[h].size(), context.fit);
      if (hole) shape.paths.push_back(std::move(*hole));
    }
    std::uint64_t anchors = 0;
    for (const TracePath& p : shape.paths) anchors += p.nodes.size();
    const std::uint64_t before = context.anchors.fetch_add(anchors);
    const std::uint64_t total = before > std::numeric_limits<std::uint64_t>::max() - anchors
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : before + anchors;
    if (total > context.anchor_limit) {
      result.ok = false;
      result.shapes.clear();
      return;
    }
    shape.pixel_count = counts[id];
    shape.color = color;
    result.shapes.push_back(std::move(shape));
    r = RegionContours{};
  }
}

}  // namespace

std::uint64_t layer_trace_bytes_per_pixel(std::uint64_t pixels) {
  // mask + region id + edge map, and the flood-fill stack's share.
  return 1 + (pixels < std::numeric_limits<std::uint32_t>::max() ? 4 : 8) + 1;
}

void trace_layer(LayerResult& result, TraceContext& context, std::uint64_t rank,
                 std::uint64_t label) {
  result = LayerResult{};
  const QuantizedImage& image = *context.image;
  const std::size_t n = static_cast<std::size_t>(context.width * context.height);
  if (n == 0 || image.labels.size() != n || label >= image.palette.size()) return;
  std::vector<std::uint8_t> mask(n, 0);
  if (context.params->overlapping) {
    const std::size_t ranks = context.ranks.size();
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint16_t l = image.labels[i];
      mask[i] = l != kNoLabel && l < ranks && static_cast<std::uint64_t>(context.ranks[l]) >= rank;
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) mask[i] = image.labels[i] == label;
  }
  const Rgb color = image.palette[label];
  if (n < std::numeric_limits<std::uint32_t>::max())
    trace_mask<std::uint32_t>(result, context, mask, color);
  else
    trace_mask<std::uint64_t>(result, context, mask, color);
}

}  // namespace svgtrace
