// Artboard thumbnails: the model records one artboard as a vector picture already scaled to the
// thumbnail's pixels (FNWAArtboardThumbRecording), rasterised later on any thread; per key it
// remembers the nids drawn and the rectangle covered, so the scene's change log tells which
// thumbnails went stale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "facade/preview_renderer.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace fenwa {

inline constexpr std::int64_t kFNWAABThumbMaxSide = 2048;
inline constexpr std::size_t kFNWAABThumbMaxKeys = 1024;
inline constexpr std::size_t kFNWAABThumbMaxChanged = 5000;
inline constexpr int kFNWAABThumbMeasureBudget = 4000;

class FNWAArtboardThumbRecording {
 public:
  // Takes the picture over; the caller's handle is left empty.
  FNWAArtboardThumbRecording(svgscene::Picture&& picture, std::int64_t pixel_width,
                             std::int64_t pixel_height);
  // A new bitmap of the recording's pixel size; null without a picture, for a size below 1 or
  // above the bitmap limit, or without memory. Reads only this object: any thread may call it.
  PreviewImagePtr renderImage() const;
  std::int64_t pixelWidth() const { return pixel_width_; }
  std::int64_t pixelHeight() const { return pixel_height_; }

 private:
  svgscene::Picture picture_;
  std::int64_t pixel_width_ = 0;
  std::int64_t pixel_height_ = 0;
};

struct FNWAABThumbTrack {
  std::vector<std::uint64_t> drawn;  // sorted, without repeats
  svgscene::Rect covered;            // the artboard rectangle in document coordinates
};

// Adds the node's bounds in its own coordinate space (its own transform not applied) to `out`.
// Each node entered costs one unit of `budget`; false when the budget runs out or a node cannot
// be measured (nested svg, tspan, use and other elements whose extent is not local). Definition
// and description elements add nothing. Walks with an explicit stack.
bool fnwa_local_bounds(const svgscene::Node& root, const svgscene::Node& node, svgscene::Rect& out,
                       int& budget);

}  // namespace fenwa
