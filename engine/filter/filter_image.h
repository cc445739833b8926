// The pixel side of the filter engine: integer pixel rectangles, the premultiplied image every
// filter primitive reads and writes, and the map from user space to filter pixels.
//
// Pixels use cairo's ARGB32 layout (one native-endian 32-bit word, alpha in the top byte,
// premultiplied, rows packed with no padding), so the renderer can wrap an image as a cairo
// image surface, or copy one in, without converting.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace svgscene {

// Half-open integer rectangle [x0, x1) x [y0, y1). Empty when x0 >= x1 or y0 >= y1.
struct PixelRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  bool empty() const { return x0 >= x1 || y0 >= y1; }
  int width() const { return empty() ? 0 : x1 - x0; }
  int height() const { return empty() ? 0 : y1 - y0; }
  std::int64_t area() const { return std::int64_t(width()) * height(); }
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }

  PixelRect intersect(const PixelRect& o) const {
    PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.empty() ? PixelRect{} : r;
  }
  PixelRect unite(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  // Grows by the given margins (negative shrinks), saturating instead of overflowing.
  PixelRect inflate(std::int64_t left, std::int64_t top, std::int64_t right,
                    std::int64_t bottom) const;
  PixelRect translate(std::int64_t dx, std::int64_t dy) const { return inflate(-dx, -dy, dx, dy); }
  bool operator==(const PixelRect&) const = default;
};

// Smallest pixel rectangle covering the real rectangle (x0, y0)-(x1, y1); coordinates beyond the
// pixel limit are clamped, and NaN or an inverted rectangle gives the empty rectangle. Edges
// within 1/1000 of a pixel line snap to it, so rounding noise does not add a column.
PixelRect pixel_rect_covering(double x0, double y0, double x1, double y1);

// The largest pixel coordinate the engine uses; beyond it rectangles are clamped.
constexpr int kPixelCoordLimit = 1 << 24;
// Most pixels one image may hold (a 8192 x 4096 image, 128 MiB). Larger requests fail.
constexpr std::int64_t kMaxFilterPixels = std::int64_t(8192) * 4096;

class FilterImage {
 public:
  FilterImage() = default;
  FilterImage(const FilterImage& o);
  FilterImage& operator=(const FilterImage& o);
  FilterImage(FilterImage&& o) noexcept { *this = std::move(o); }
  FilterImage& operator=(FilterImage&& o) noexcept {
    px_ = std::move(o.px_);
    w_ = std::exchange(o.w_, 0);
    h_ = std::exchange(o.h_, 0);
    return *this;
  }
  // A transparent image, or nothing when the size is not positive or above kMaxFilterPixels.
  static std::optional<FilterImage> make(int width, int height);

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ <= 0 || h_ <= 0; }
  PixelRect bounds() const { return {0, 0, w_, h_}; }
  std::size_t pixel_count() const { return std::size_t(w_) * std::size_t(h_); }
  std::size_t byte_size() const { return pixel_count() * sizeof(std::uint32_t); }
  // Bytes between rows: always 4 x width, as cairo wants for ARGB32.
  int stride() const { return w_ * 4; }

  std::uint32_t* data() { return px_.get(); }
  const std::uint32_t* data() const { return px_.get(); }
  std::uint32_t* row(int y) { return px_.get() + std::size_t(y) * std::size_t(w_); }
  const std::uint32_t* row(int y) const { return px_.get() + std::size_t(y) * std::size_t(w_); }
  std::uint32_t at(int x, int y) const { return row(y)[x]; }
  void set(int x, int y, std::uint32_t p) { row(y)[x] = p; }

  void clear() { std::fill(data(), data() + pixel_count(), 0u); }
  // Makes every pixel outside `keep` transparent.
  void clear_outside(const PixelRect& keep);

  // Copies rows from premultiplied ARGB32 memory (a cairo image surface's data and stride).
  void copy_from(const unsigned char* data, int stride);
  void copy_to(unsigned char* data, int stride) const;

 private:
  struct Free {
    void operator()(std::uint32_t* p) const { std::free(p); }
  };
  int w_ = 0;
  int h_ = 0;
  // calloc: large images arrive as fresh zero pages, cleared lazily by whichever thread first
  // writes them instead of by one long memset.
  std::unique_ptr<std::uint32_t[], Free> px_;
};

// Pixel helpers for the ARGB32 layout.
constexpr std::uint32_t pack_argb(std::uint32_t a, std::uint32_t r, std::uint32_t g,
                                  std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr std::uint32_t pixel_a(std::uint32_t p) { return p >> 24; }
constexpr std::uint32_t pixel_r(std::uint32_t p) { return (p >> 16) & 0xFF; }
constexpr std::uint32_t pixel_g(std::uint32_t p) { return (p >> 8) & 0xFF; }
constexpr std::uint32_t pixel_b(std::uint32_t p) { return p & 0xFF; }

// A double as a float, saturating at the float range (NaN gives 0): casting a double outside
// that range is undefined.
inline float saturate_float(double v) {
  constexpr double m = 3.4e38;
  if (!(v == v)) return 0;
  return static_cast<float>(v < -m ? -m : (v > m ? m : v));
}

// A non-premultiplied ARGB colour premultiplied, rounding to nearest.
std::uint32_t premultiply_argb(std::uint32_t argb);
// A premultiplied pixel back to non-premultiplied ARGB (transparent gives 0).
std::uint32_t unpremultiply_argb(std::uint32_t p);

// The colour space in which a filter result's pixels are expressed.
enum class FilterColorSpace : int { sRGB = 0, linearRGB = 1 };

// User space to filter pixels: pixel = user x scale + offset, per axis. A renderer with a
// rotating or skewing matrix runs the filter in an axis-aligned space and maps the result.
struct FilterSpace {
  double sx = 1;
  double sy = 1;
  double tx = 0;
  double ty = 0;

  double to_px_x(double ux) const { return ux * sx + tx; }
  double to_px_y(double uy) const { return uy * sy + ty; }
  double to_user_x(double px) const { return (px - tx) / sx; }
  double to_user_y(double py) const { return (py - ty) / sy; }
  // A length along no particular axis (light heights, diagonal reaches).
  double diag() const;
};

}  // namespace svgscene
