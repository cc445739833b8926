#include "filter/filter_image.h"

#include <cmath>
#include <cstring>

namespace svgscene {
namespace {

int clamp_coord(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -kPixelCoordLimit, kPixelCoordLimit));
}

std::int64_t snap_floor(double v) {
  if (!(v > -double(kPixelCoordLimit))) return -kPixelCoordLimit;
  if (!(v < double(kPixelCoordLimit))) return kPixelCoordLimit;
  return static_cast<std::int64_t>(std::floor(v + 1e-3));
}

std::int64_t snap_ceil(double v) {
  if (!(v > -double(kPixelCoordLimit))) return -kPixelCoordLimit;
  if (!(v < double(kPixelCoordLimit))) return kPixelCoordLimit;
  return static_cast<std::int64_t>(std::ceil(v - 1e-3));
}

}  // namespace

PixelRect PixelRect::inflate(std::int64_t left, std::int64_t top, std::int64_t right,
                             std::int64_t bottom) const {
  if (empty()) return {};
  PixelRect r{clamp_coord(std::int64_t(x0) - left), clamp_coord(std::int64_t(y0) - top),
              clamp_coord(std::int64_t(x1) + right), clamp_coord(std::int64_t(y1) + bottom)};
  return r.empty() ? PixelRect{} : r;
}

PixelRect pixel_rect_covering(double x0, double y0, double x1, double y1) {
  if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1)) return {};
  if (x0 > x1 || y0 > y1) return {};
  PixelRect r{static_cast<int>(snap_floor(x0)), static_cast<int>(snap_floor(y0)),
              static_cast<int>(snap_ceil(x1)), static_cast<int>(snap_ceil(y1))};
  return r.empty() ? PixelRect{} : r;
}

std::optional<FilterImage> FilterImage::make(int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  if (std::int64_t(width) * height > kMaxFilterPixels) return std::nullopt;
  auto* p = static_cast<std::uint32_t*>(std::calloc(std::size_t(width) * std::size_t(height), 4));
  if (!p) return std::nullopt;
  FilterImage img;
  img.w_ = width;
  img.h_ = height;
  img.px_.reset(p);
  return img;
}

FilterImage::FilterImage(const FilterImage& o) { *this = o; }

FilterImage& FilterImage::operator=(const FilterImage& o) {
  if (this == &o) return *this;
  px_.reset();
  w_ = h_ = 0;
  if (o.empty()) return *this;
  auto* p = static_cast<std::uint32_t*>(std::malloc(o.byte_size()));
  if (!p) return *this;  // out of memory: an empty image, which callers treat as failure
  std::memcpy(p, o.data(), o.byte_size());
  px_.reset(p);
  w_ = o.w_;
  h_ = o.h_;
  return *this;
}

void FilterImage::clear_outside(const PixelRect& keep) {
  const PixelRect k = keep.intersect(bounds());
  if (k.empty()) {
    clear();
    return;
  }
  for (int y = 0; y < h_; ++y) {
    std::uint32_t* r = row(y);
    if (y < k.y0 || y >= k.y1) {
      std::fill(r, r + w_, 0u);
      continue;
    }
    std::fill(r, r + k.x0, 0u);
    std::fill(r + k.x1, r + w_, 0u);
  }
}

void FilterImage::copy_from(const unsigned char* data, int stride) {
  for (int y = 0; y < h_; ++y)
    std::memcpy(row(y), data + std::size_t(y) * stride, std::size_t(w_) * 4);
}

void FilterImage::copy_to(unsigned char* data, int stride) const {
  for (int y = 0; y < h_; ++y)
    std::memcpy(data + std::size_t(y) * stride, row(y), std::size_t(w_) * 4);
}

std::uint32_t premultiply_argb(std::uint32_t argb) {
  const std::uint32_t a = pixel_a(argb);
  auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return pack_argb(a, mul(pixel_r(argb)), mul(pixel_g(argb)), mul(pixel_b(argb)));
}

std::uint32_t unpremultiply_argb(std::uint32_t p) {
  const std::uint32_t a = pixel_a(p);
  if (a == 0) return 0;
  if (a == 255) return p;
  auto div = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return pack_argb(a, div(pixel_r(p)), div(pixel_g(p)), div(pixel_b(p)));
}

double FilterSpace::diag() const { return std::sqrt((sx * sx + sy * sy) / 2); }

}  // namespace svgscene
