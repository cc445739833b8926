// FNWAAssetPicture: one symbol or library asset parsed and recorded once as a vector picture,
// played back into bitmaps of any size for the assets palette's cells and its large preview. It
// holds no model and never changes after it is made, so pictures are made and played back on any
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "canvas/canvas.h"
#include "facade/preview_renderer.h"

namespace fenwa {

// CGRect's shape: origin and size.
struct FNWAViewBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class FNWAAssetPicture {
 public:
  // The longer side of the view box spans this many picture units where the range of k allows.
  static constexpr double kRecordSpan = 2048;

  // Null for an empty text, a missing or unusable view box, or any failure. Relative image
  // references resolve against `base_dir` only; without one (absent or empty) they are refused,
  // as everywhere else: assets are outside input and the working directory means nothing here.
  static std::shared_ptr<FNWAAssetPicture> pictureWithSVG(std::string_view svg,
                                                          std::optional<std::string_view> base_dir);

  // Takes the picture over (the caller's handle is left empty). A record scale that is not above
  // 0 becomes 1. `approximate_bytes` below 0 asks for the fixed estimate of a bare picture.
  FNWAAssetPicture(svgscene::Picture&& picture, const FNWAViewBox& view_box, double record_scale,
                   std::int64_t approximate_bytes = -1);

  // A bitmap of the given size in which user-space (u, v) lands on pixel
  // ((u - origin_x) * scale, (v - origin_y) * scale); null for sizes outside 1..8192, a scale not
  // finite and above 0, a non-finite origin, no picture, or no memory.
  PreviewImagePtr renderImage(std::int64_t pixel_width, std::int64_t pixel_height, double scale,
                              double origin_x, double origin_y) const;

  const FNWAViewBox& viewBox() const { return view_box_; }
  std::int64_t approximateBytes() const { return approximate_bytes_; }
  double recordScale() const { return k_; }
  const svgscene::Picture& picture() const { return picture_; }

 private:
  svgscene::Picture picture_;
  double k_ = 1;
  std::int64_t approximate_bytes_ = 0;
  FNWAViewBox view_box_;
};

// The size estimate of a recorded picture: a fixed part, a part per drawn node and a part per
// drawn image (the recording keeps the decoded image alive). Grows with the recorded content.
std::int64_t fnwa_picture_bytes_estimate(std::int64_t nodes_drawn, std::int64_t images_drawn);

}  // namespace fenwa
