// Filter primitives as pixel operations over premultiplied images of one size. Every operation
// writes only the pixels of `area` in its output (an image of the input's size whose other pixels
// the caller keeps transparent), reads its inputs anywhere (pixels beyond an image's edge count
// as transparent), and takes its lengths in pixels. A non-null pool spreads rows over threads;
// the pixels are the same either way.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <vector>

#include "filter/filter_image.h"
#include "filter/row_pool.h"

namespace svgscene {

// ---- colour spaces ----

// 256-entry tables between sRGB-encoded and linear-light 8-bit values (one-time tables).
const std::uint8_t* srgb_to_linear_table();
const std::uint8_t* linear_to_srgb_table();
// Converts the pixels of `area` in place (unpremultiplied for the lookup, then premultiplied).
void convert_color_space(FilterImage& img, FilterColorSpace from, FilterColorSpace to,
                         const PixelRect& area, RowPool* pool);
// dst = src converted, over `area` (dst's other pixels untouched).
void convert_color_space_into(const FilterImage& src, FilterImage& dst, FilterColorSpace from,
                              FilterColorSpace to, const PixelRect& area, RowPool* pool);
// A non-premultiplied ARGB colour, given in sRGB, expressed in `space`.
std::uint32_t color_in_space(std::uint32_t argb, FilterColorSpace space);

// ---- colour and compositing ----

void fill_rect(FilterImage& out, const PixelRect& area, std::uint32_t premultiplied);
void copy_area(const FilterImage& in, FilterImage& out, const PixelRect& area);
// out = fg `op` bg over `area` (fg is the source, bg the destination), using cairo's operators:
// OVER, IN, OUT, ATOP, XOR and the separable and non-separable blend modes.
void composite_with_operator(const FilterImage& bg, const FilterImage& fg, FilterImage& out,
                             cairo_operator_t op, const PixelRect& area, RowPool* pool);
// out = k1·i1·i2 + k2·i1 + k3·i2 + k4 per premultiplied channel, clamped to [0, 1] and to alpha.
void composite_arithmetic(const FilterImage& i1, const FilterImage& i2, FilterImage& out, double k1,
                          double k2, double k3, double k4, const PixelRect& area, RowPool* pool);
// dst = src over dst within `area`.
void merge_over(FilterImage& dst, const FilterImage& src, const PixelRect& area, RowPool* pool);
// Four rows (red, green, blue, alpha outputs) of five (r, g, b, a, offset) over unpremultiplied
// colour in [0, 1].
using ColorMatrix = std::array<double, 20>;
void color_matrix(const FilterImage& in, FilterImage& out, const ColorMatrix& m,
                  const PixelRect& area, RowPool* pool);
// Tables in the order red, green, blue, alpha, over unpremultiplied 8-bit values.
using TransferTables = std::array<std::array<std::uint8_t, 256>, 4>;
void component_transfer(const FilterImage& in, FilterImage& out, const TransferTables& tables,
                        const PixelRect& area, RowPool* pool);
// out(x, y) = in(x - dx, y - dy).
void offset_image(const FilterImage& in, FilterImage& out, int dx, int dy, const PixelRect& area);
// Repeats the pixels of `tile` (within in's bounds) over `area`, aligned so the tile keeps its
// place.
void tile_image(const FilterImage& in, const PixelRect& tile, FilterImage& out,
                const PixelRect& area);

// ---- blur, shadow, morphology, convolution, displacement ----

// Gaussian blur with the box-blur approximation of the SVG filter model for deviations of 2 or
// more (three box passes) and an exact kernel below 2. Deviations are in pixels; 0 leaves that
// axis alone. Non-finite or negative deviations are the caller's to refuse.
void gaussian_blur(const FilterImage& in, FilterImage& out, double sigma_x, double sigma_y,
                   const PixelRect& area, RowPool* pool);
// Pixels a blur of `sigma` reaches on each side.
int blur_reach(double sigma);
// The input drawn over its blurred, offset alpha painted in `color` (premultiplied).
void drop_shadow(const FilterImage& in, FilterImage& out, int dx, int dy, double sigma_x,
                 double sigma_y, std::uint32_t color, const PixelRect& area, RowPool* pool);
// Minimum (erode) or maximum (dilate) of each channel over a (2rx+1) x (2ry+1) window.
void morphology(const FilterImage& in, FilterImage& out, bool dilate, int rx, int ry,
                const PixelRect& area, RowPool* pool);

struct ConvolveParams {
  enum class Edge { duplicate, wrap, none };
  int cols = 3;
  int rows = 3;
  std::vector<double> kernel;  // cols x rows values in document order (row by row)
  double divisor = 1;          // not 0
  double bias = 0;             // in [0, 1] units, scaled by alpha
  int target_x = 1;
  int target_y = 1;
  Edge edge = Edge::duplicate;
  bool preserve_alpha = false;
  PixelRect edge_rect;  // the input's extent that edge modes extend
};
void convolve_matrix(const FilterImage& in, FilterImage& out, const ConvolveParams& p,
                     const PixelRect& area, RowPool* pool);

// Channel selectors: 0 red, 1 green, 2 blue, 3 alpha.
// out(x, y) = in(x + sx·(X(x, y) − ½), y + sy·(Y(x, y) − ½)), X and Y read unpremultiplied from
// `map`, nearest pixel.
void displacement_map(const FilterImage& in, const FilterImage& map, FilterImage& out,
                      double scale_x, double scale_y, int x_channel, int y_channel,
                      const PixelRect& area, RowPool* pool);

// ---- turbulence ----

struct TurbulenceParams {
  double base_freq_x = 0;
  double base_freq_y = 0;
  int octaves = 1;
  long seed = 0;  // already truncated towards zero
  bool fractal_noise = false;
  bool stitch = false;
  // The stitching tile in user space.
  double tile_x = 0;
  double tile_y = 0;
  double tile_w = 0;
  double tile_h = 0;
};
// Fills `area` with the noise of the SVG reference Perlin code, sampled at each pixel's user-space
// position; (origin_x, origin_y) is the filter-pixel position of the image's top-left pixel.
// The values are colour channels of the space the caller tags the image with.
void turbulence(FilterImage& out, const TurbulenceParams& p, const FilterSpace& space, int origin_x,
                int origin_y, const PixelRect& area, RowPool* pool);
// The reference noise value of one channel (0 red ... 3 alpha) at a user-space point, for tests.
double turbulence_value(const TurbulenceParams& p, int channel, double x, double y);

// ---- lighting ----

struct LightSource {
  enum class Kind { distant, point, spot };
  Kind kind = Kind::distant;
  std::array<double, 3> direction{1, 0, 0};  // distant: unit vector towards the light
  std::array<double, 3> position{0, 0, 0};   // point and spot, in image pixels
  std::array<double, 3> target{0, 0, 0};     // spot, in image pixels
  double spot_exponent = 1;
  double cone_degrees = 180;  // 180 or more: no cone
};

struct LightingParams {
  bool specular = false;
  double surface_scale = 1;
  double constant = 1;               // kd or ks
  double exponent = 1;               // specular only
  std::uint32_t color = 0xFFFFFFFF;  // non-premultiplied, already in the working colour space
  LightSource light;
};
void lighting(const FilterImage& in, FilterImage& out, const LightingParams& p,
              const PixelRect& area, RowPool* pool);

}  // namespace svgscene
