#include "filter/filter_ops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>

#include "filter/effect_shader.h"

namespace svgscene {
namespace {

FilterImage make(int w, int h) { return *FilterImage::make(w, h); }

FilterImage random_image(int w, int h, unsigned seed, bool opaque = false) {
  FilterImage img = make(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t a = opaque ? 255 : rng() % 256;
      img.set(x, y, premultiply_argb(pack_argb(a, rng() % 256, rng() % 256, rng() % 256)));
    }
  }
  return img;
}

// Largest per-channel difference between two images.
int max_diff(const FilterImage& a, const FilterImage& b) {
  int d = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      for (int s = 0; s < 32; s += 8) {
        d = std::max(d, std::abs(int((a.at(x, y) >> s) & 0xFF) - int((b.at(x, y) >> s) & 0xFF)));
      }
    }
  }
  return d;
}

bool same_pixels(const FilterImage& a, const FilterImage& b) {
  return a.width() == b.width() && a.height() == b.height() &&
         std::equal(a.data(), a.data() + std::size_t(a.width()) * a.height(), b.data());
}

TEST(RowPool, CoversEveryRowOnceAndNests) {
  RowPool pool(3);
  std::vector<std::atomic<int>> hits(1000);
  pool.run(1000, [&](int b, int e) {
    for (int i = b; i < e; ++i) {
      hits[std::size_t(i)]++;
      if (i == 500) pool.run(10, [](int, int) {});  // nested runs stay on the calling thread
    }
  });
  for (auto& h : hits) EXPECT_EQ(h.load(), 1);
  RowPool none(0);
  int total = 0;
  none.run(7, [&](int b, int e) { total += e - b; });
  EXPECT_EQ(total, 7);
}

TEST(FilterImage, RectsAndBounds) {
  EXPECT_EQ(pixel_rect_covering(0.2, 0.5, 10.0000001, 3.9), (PixelRect{0, 0, 10, 4}));
  EXPECT_TRUE(pixel_rect_covering(NAN, 0, 1, 1).empty());
  EXPECT_TRUE(pixel_rect_covering(5, 0, 1, 1).empty());
  const PixelRect huge = pixel_rect_covering(-1e300, -1e300, 1e300, 1e300);
  EXPECT_EQ(huge.x0, -kPixelCoordLimit);
  EXPECT_EQ(huge.x1, kPixelCoordLimit);
  EXPECT_FALSE(FilterImage::make(0, 10));
  EXPECT_FALSE(
      FilterImage::make(100000, 100000));  // beyond the pixel bound: refused, not allocated
  EXPECT_EQ(premultiply_argb(0x80FF0000u), 0x80800000u);
  EXPECT_EQ(unpremultiply_argb(0x80800000u), 0x80FF0000u);
}

TEST(FilterColor, ConversionTables) {
  const std::uint8_t* lin = srgb_to_linear_table();
  const std::uint8_t* srgb = linear_to_srgb_table();
  EXPECT_EQ(lin[0], 0);
  EXPECT_EQ(lin[255], 255);
  EXPECT_EQ(lin[128], 55);  // 0.2158 of full scale
  EXPECT_EQ(srgb[55], 128);
  EXPECT_EQ(srgb[255], 255);
  FilterImage img = make(2, 1);
  img.set(0, 0, 0xFF808080u);
  img.set(1, 0, premultiply_argb(0x80808080u));
  convert_color_space(img, FilterColorSpace::sRGB, FilterColorSpace::linearRGB, img.bounds(),
                      nullptr);
  EXPECT_EQ(img.at(0, 0), 0xFF373737u);
  EXPECT_NEAR(double(unpremultiply_argb(img.at(1, 0)) & 0xFF), 55, 1);
  EXPECT_EQ(color_in_space(0x80FF8000u, FilterColorSpace::linearRGB), 0x80FF3700u);
}

TEST(FilterCompositing, OperatorsMatchPorterDuff) {
  // fg: red at alpha 0.5 (premultiplied 0x80800000); bg: opaque blue.
  FilterImage fg = make(1, 1), bg = make(1, 1), out = make(1, 1);
  fg.set(0, 0, 0x80800000u);
  bg.set(0, 0, 0xFF0000FFu);
  struct Case {
    cairo_operator_t op;
    std::uint32_t want;
  } cases[] = {
      {CAIRO_OPERATOR_OVER, 0xFF80007Fu},  // fg + bg·(1 − 0.5)
      {CAIRO_OPERATOR_IN, 0x80800000u},    // fg·αbg
      {CAIRO_OPERATOR_OUT, 0x00000000u},   // fg·(1 − αbg)
      {CAIRO_OPERATOR_ATOP, 0xFF80007Fu},  // fg·αbg + bg·(1 − αfg)
      {CAIRO_OPERATOR_XOR, 0x7F00007Fu},   // fg·(1 − αbg) + bg·(1 − αfg)
  };
  for (const Case& c : cases) {
    out.clear();
    composite_with_operator(bg, fg, out, c.op, out.bounds(), nullptr);
    EXPECT_LE(max_diff(out,
                       [&] {
                         FilterImage w = make(1, 1);
                         w.set(0, 0, c.want);
                         return w;
                       }()),
              1)
        << "operator " << c.op << " gave " << std::hex << out.at(0, 0);
  }
  // Multiply of opaque colours: channel products.
  fg.set(0, 0, 0xFF808080u);
  bg.set(0, 0, 0xFFFF4000u);
  composite_with_operator(bg, fg, out, CAIRO_OPERATOR_MULTIPLY, out.bounds(), nullptr);
  EXPECT_LE(std::abs(int(pixel_r(out.at(0, 0))) - 128), 1);
  EXPECT_LE(std::abs(int(pixel_g(out.at(0, 0))) - 32), 1);
  EXPECT_EQ(pixel_b(out.at(0, 0)), 0u);
}

TEST(FilterCompositing, ArithmeticAndMerge) {
  const FilterImage a = random_image(8, 8, 1);
  const FilterImage b = random_image(8, 8, 2);
  FilterImage out = make(8, 8);
  composite_arithmetic(a, b, out, 0, 1, 0, 0, out.bounds(), nullptr);
  EXPECT_TRUE(same_pixels(out, a));
  // k1 alone: the product of the premultiplied channels.
  composite_arithmetic(a, b, out, 1, 0, 0, 0, out.bounds(), nullptr);
  for (int s = 0; s < 32; s += 8) {
    const double want = ((a.at(3, 4) >> s) & 0xFF) * ((b.at(3, 4) >> s) & 0xFF) / 255.0;
    EXPECT_LE(std::abs(double((out.at(3, 4) >> s) & 0xFF) - want), 1.0);
  }
  // k4 fills the area, and colour never exceeds alpha.
  composite_arithmetic(a, b, out, 0, 0, 0, 0.5, PixelRect{0, 0, 2, 2}, nullptr);
  EXPECT_EQ(out.at(1, 1), 0x80808080u);
  composite_arithmetic(a, b, out, 0, 2, 0, 0, out.bounds(), nullptr);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint32_t p = out.at(x, y);
      EXPECT_LE(pixel_r(p), pixel_a(p));
    }
  }
  FilterImage dst = make(1, 1), src = make(1, 1);
  dst.set(0, 0, 0xFF0000FFu);
  src.set(0, 0, 0x80800000u);
  merge_over(dst, src, dst.bounds(), nullptr);
  EXPECT_LE(max_diff(dst,
                     [&] {
                       FilterImage w = make(1, 1);
                       w.set(0, 0, 0xFF80007Fu);
                       return w;
                     }()),
            1);
}

TEST(FilterColorOps, MatrixAndTransfer) {
  FilterImage in = make(2, 1), out = make(2, 1);
  in.set(0, 0, 0xFFFFFFFFu);
  in.set(1, 0, 0);
  ColorMatrix l2a{};
  l2a[15] = 0.2126;
  l2a[16] = 0.7152;
  l2a[17] = 0.0722;
  color_matrix(in, out, l2a, out.bounds(), nullptr);
  EXPECT_EQ(out.at(0, 0), 0xFF000000u);
  EXPECT_EQ(out.at(1, 0), 0u);
  // An alpha offset turns transparent pixels into opaque ones, as the matrix says.
  ColorMatrix m{};
  m[0] = m[6] = m[12] = 1;
  m[19] = 1;
  color_matrix(in, out, m, out.bounds(), nullptr);
  EXPECT_EQ(out.at(1, 0), 0xFF000000u);
  // A half-transparent pixel is matrixed unpremultiplied.
  in.set(0, 0, premultiply_argb(0x80FF0000u));
  ColorMatrix swap{};
  swap[2] = 1;  // red output from blue
  swap[5] = 1;  // green output from red
  swap[18] = 1;
  color_matrix(in, out, swap, out.bounds(), nullptr);
  EXPECT_EQ(unpremultiply_argb(out.at(0, 0)), 0x8000FF00u);

  TransferTables t{};
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i < 256; ++i)
      t[std::size_t(c)][std::size_t(i)] = std::uint8_t(c == 0 ? 255 - i : i);
  }
  in.set(0, 0, 0xFF204060u);
  component_transfer(in, out, t, out.bounds(), nullptr);
  EXPECT_EQ(out.at(0, 0), 0xFFDF4060u);
}

TEST(FilterGeometryOps, OffsetAndTile) {
  const FilterImage in = random_image(6, 5, 3);
  FilterImage out = make(6, 5);
  offset_image(in, out, 2, -1, out.bounds());
  EXPECT_EQ(out.at(2, 0), in.at(0, 1));
  EXPECT_EQ(out.at(5, 3), in.at(3, 4));
  EXPECT_EQ(out.at(1, 2), 0u);
  EXPECT_EQ(out.at(4, 4), 0u);
  out.clear();
  tile_image(in, PixelRect{1, 1, 3, 3}, out, out.bounds());
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const int sx = 1 + (((x - 1) % 2) + 2) % 2;
      const int sy = 1 + (((y - 1) % 2) + 2) % 2;
      EXPECT_EQ(out.at(x, y), in.at(sx, sy)) << x << "," << y;
    }
  }
}

// The blur of the filter model, computed plainly in doubles: three box passes per axis for a
// deviation of 2 or more, else a normalised Gaussian kernel.
std::vector<double> reference_blur_line(const std::vector<double>& v, double sigma) {
  const int n = int(v.size());
  auto box = [&](const std::vector<double>& s, int lo, int hi) {
    std::vector<double> o(s.size());
    for (int i = 0; i < n; ++i) {
      double sum = 0;
      for (int k = i - lo; k <= i + hi; ++k) {
        if (k >= 0 && k < n) sum += s[std::size_t(k)];
      }
      o[std::size_t(i)] = sum / (lo + hi + 1);
    }
    return o;
  };
  if (sigma >= 2) {
    const int d = int(std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5));
    if (d % 2) return box(box(box(v, d / 2, d / 2), d / 2, d / 2), d / 2, d / 2);
    return box(box(box(v, d / 2, d / 2 - 1), d / 2 - 1, d / 2), d / 2, d / 2);
  }
  const int r = std::max(1, int(std::ceil(3 * sigma)));
  std::vector<double> o(v.size());
  double total = 0;
  for (int k = -r; k <= r; ++k) total += std::exp(-double(k * k) / (2 * sigma * sigma));
  for (int i = 0; i < n; ++i) {
    for (int k = -r; k <= r; ++k) {
      if (i + k >= 0 && i + k < n)
        o[std::size_t(i)] +=
            v[std::size_t(i + k)] * std::exp(-double(k * k) / (2 * sigma * sigma)) / total;
    }
  }
  return o;
}

TEST(FilterBlur, MatchesTheModelPerAxis) {
  for (double sigma : {0.6, 1.5, 2.0, 3.0, 5.3, 12.0}) {
    // A horizontal blur of a row holding a bar and a ramp.
    const int n = 80;
    FilterImage in = make(n, 3), out = make(n, 3);
    std::vector<double> line(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
      const std::uint32_t a =
          (x >= 20 && x < 30) ? 255 : (x >= 50 ? std::uint32_t((x - 50) * 8) : 0);
      line[std::size_t(x)] = a;
      for (int y = 0; y < 3; ++y) in.set(x, y, pack_argb(a, a / 2, 0, a));
    }
    gaussian_blur(in, out, sigma, 0, out.bounds(), nullptr);
    const auto want = reference_blur_line(line, sigma);
    for (int x = 0; x < n; ++x) {
      EXPECT_LE(std::abs(double(pixel_a(out.at(x, 1))) - want[std::size_t(x)]), 2.0)
          << "sigma " << sigma << " x " << x;
      EXPECT_LE(pixel_r(out.at(x, 1)), pixel_a(out.at(x, 1)));
    }
    // The same on the vertical axis, through the transposed fixture.
    FilterImage vin = make(3, n), vout = make(3, n);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < 3; ++x) vin.set(x, y, in.at(y, 0));
    }
    gaussian_blur(vin, vout, 0, sigma, vout.bounds(), nullptr);
    for (int y = 0; y < n; ++y) EXPECT_EQ(vout.at(2, y), out.at(y, 2)) << "sigma " << sigma;
  }
}

TEST(FilterBlur, ThreadsGiveTheSamePixelsAndAreasAreHonoured) {
  const FilterImage in = random_image(300, 200, 7);
  FilterImage one = make(300, 200), many = make(300, 200);
  RowPool pool(4);
  const PixelRect area{10, 20, 290, 170};
  gaussian_blur(in, one, 4.5, 2.5, area, nullptr);
  gaussian_blur(in, many, 4.5, 2.5, area, &pool);
  EXPECT_TRUE(same_pixels(one, many));
  EXPECT_EQ(one.at(5, 5), 0u);  // outside the area nothing is written
  // A huge deviation neither hangs nor allocates by its size: the mean of the whole image is tiny.
  FilterImage huge = make(300, 200);
  gaussian_blur(in, huge, 1e9, 1e9, huge.bounds(), &pool);
  EXPECT_EQ(huge.at(150, 100), 0u);
}

TEST(FilterShadowAndMorphology, MatchPlainFormulas) {
  const FilterImage in = random_image(40, 30, 11);
  FilterImage out = make(40, 30);
  for (bool dilate : {false, true}) {
    morphology(in, out, dilate, 2, 1, out.bounds(), nullptr);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        for (int s = 0; s < 32; s += 8) {
          int v = dilate ? 0 : 255;
          for (int j = y - 1; j <= y + 1; ++j) {
            for (int i = x - 2; i <= x + 2; ++i) {
              const int c =
                  (i >= 0 && i < 40 && j >= 0 && j < 30) ? int((in.at(i, j) >> s) & 0xFF) : 0;
              v = dilate ? std::max(v, c) : std::min(v, c);
            }
          }
          ASSERT_EQ(int((out.at(x, y) >> s) & 0xFF), v) << x << "," << y;
        }
      }
    }
  }
  // Radii larger than the image: erode empties it, dilate spreads the maximum.
  morphology(in, out, false, 1000000, 1000000, out.bounds(), nullptr);
  EXPECT_EQ(out.at(20, 15), 0u);

  // Drop shadow of an opaque square with no blur: black copy offset by (3, 2) under the square.
  FilterImage sq = make(20, 20), sh = make(20, 20);
  fill_rect(sq, PixelRect{4, 4, 8, 8}, 0xFFFF0000u);
  drop_shadow(sq, sh, 3, 2, 0, 0, 0xFF000000u, sh.bounds(), nullptr);
  EXPECT_EQ(sh.at(5, 5), 0xFFFF0000u);
  EXPECT_EQ(sh.at(10, 9), 0xFF000000u);
  EXPECT_EQ(sh.at(10, 5), 0u);
}

TEST(FilterConvolve, MatchesTheModelFormula) {
  const FilterImage in = random_image(12, 10, 5);
  FilterImage out = make(12, 10);
  ConvolveParams p;
  p.cols = 3;
  p.rows = 2;
  p.kernel = {1, 2, 0, -1, 3, 1};
  p.divisor = 4;
  p.target_x = 1;
  p.target_y = 1;
  p.edge = ConvolveParams::Edge::none;
  p.edge_rect = in.bounds();
  convolve_matrix(in, out, p, out.bounds(), nullptr);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 12; ++x) {
      double s[4] = {0, 0, 0, 0};
      for (int i = 0; i < p.rows; ++i) {
        for (int j = 0; j < p.cols; ++j) {
          const int sx = x - p.target_x + j, sy = y - p.target_y + i;
          const std::uint32_t q = (sx >= 0 && sx < 12 && sy >= 0 && sy < 10) ? in.at(sx, sy) : 0;
          const double k = p.kernel[std::size_t((p.rows - 1 - i) * p.cols + (p.cols - 1 - j))];
          for (int c = 0; c < 4; ++c) s[c] += k * ((q >> (8 * c)) & 0xFF);
        }
      }
      const double a = std::clamp(s[3] / 4, 0.0, 255.0);
      EXPECT_LE(std::abs(double(pixel_a(out.at(x, y))) - a), 1.0);
      EXPECT_LE(std::abs(double(pixel_b(out.at(x, y))) - std::clamp(s[0] / 4, 0.0, a)), 1.0);
    }
  }
  // Duplicate edges: a 3x3 box on a flat image stays flat up to the border.
  FilterImage flat = make(5, 5);
  fill_rect(flat, flat.bounds(), 0xFF406080u);
  p = ConvolveParams{};
  p.kernel.assign(9, 1);
  p.divisor = 9;
  p.edge_rect = flat.bounds();
  convolve_matrix(flat, out, p, PixelRect{0, 0, 5, 5}, nullptr);
  EXPECT_EQ(out.at(0, 0), 0xFF406080u);
  p.edge = ConvolveParams::Edge::wrap;
  convolve_matrix(flat, out, p, PixelRect{0, 0, 5, 5}, nullptr);
  EXPECT_EQ(out.at(4, 4), 0xFF406080u);
}

TEST(FilterDisplacement, ShiftsByTheMap) {
  const FilterImage in = random_image(10, 10, 9);
  FilterImage map = make(10, 10), out = make(10, 10);
  // Mid grey: no displacement.
  fill_rect(map, map.bounds(), 0xFF808080u);
  displacement_map(in, map, out, 10, 10, 0, 1, out.bounds(), nullptr);
  EXPECT_TRUE(same_pixels(in, out));
  // Red 255: x moves by scale·0.5 = +2; green 0: y by −2.
  fill_rect(map, map.bounds(), 0xFFFF0000u);
  displacement_map(in, map, out, 4, 4, 0, 1, out.bounds(), nullptr);
  EXPECT_EQ(out.at(3, 5), in.at(5, 3));
  EXPECT_EQ(out.at(9, 5), 0u);  // reads beyond the image: transparent
}

TEST(FilterTurbulence, PixelsFollowTheNoiseValues) {
  TurbulenceParams p;
  p.base_freq_x = 0.05;
  p.base_freq_y = 0.07;
  p.octaves = 3;
  p.seed = 4;
  FilterImage out = make(16, 16);
  FilterSpace space{2, 2, 10, 0};  // user x = (px − 10) / 2
  for (bool fractal : {false, true}) {
    p.fractal_noise = fractal;
    turbulence(out, p, space, 5, 3, out.bounds(), nullptr);
    const double ux = (5 + 7 - 10) / 2.0, uy = (3 + 4) / 2.0;
    std::uint32_t ch[4];
    for (int c = 0; c < 4; ++c) {
      const double v = turbulence_value(p, c, ux, uy);
      ch[c] = std::uint32_t(std::clamp(fractal ? (v * 255 + 255) / 2 : v * 255, 0.0, 255.0));
    }
    EXPECT_EQ(out.at(7, 4), premultiply_argb(pack_argb(ch[3], ch[0], ch[1], ch[2])));
  }
  // Pixels of the reference noise (seed 3, base frequency 0.05 0.08, two octaves of fractal
  // noise, sRGB), as an independent implementation of the published algorithm renders them.
  TurbulenceParams r;
  r.base_freq_x = 0.05;
  r.base_freq_y = 0.08;
  r.octaves = 2;
  r.seed = 3;
  r.fractal_noise = true;
  FilterImage ref = make(64, 64);
  turbulence(ref, r, FilterSpace{}, 0, 0, ref.bounds(), nullptr);
  const struct {
    int x, y;
    std::uint32_t want;
  } known[] = {{0, 0, 0x80404040u},
               {10, 10, 0x9367432Du},
               {37, 5, 0x7C483141u},
               {63, 63, 0x5F2F2E3Cu},
               {20, 45, 0x3F192026u}};
  for (const auto& k : known) {
    for (int sh = 0; sh < 32; sh += 8) {
      EXPECT_NEAR(double((ref.at(k.x, k.y) >> sh) & 0xFF), double((k.want >> sh) & 0xFF), 2)
          << k.x << "," << k.y;
    }
  }
  // Noise is zero on lattice points: at the origin every channel of turbulence is 0.
  EXPECT_EQ(turbulence_value(p, 0, 0, 0), 0.0);
  // Different seeds, different noise; a seed is reduced into the generator's range.
  TurbulenceParams q = p;
  q.seed = 5;
  EXPECT_NE(turbulence_value(p, 0, 3.3, 4.4), turbulence_value(q, 0, 3.3, 4.4));
  q.seed = -3;
  EXPECT_TRUE(std::isfinite(turbulence_value(q, 0, 3.3, 4.4)));
  // Stitching makes the tile's left and right borders meet.
  TurbulenceParams s = p;
  s.fractal_noise = true;
  s.octaves = 1;
  s.stitch = true;
  s.tile_x = 0;
  s.tile_y = 0;
  s.tile_w = 100;
  s.tile_h = 100;
  for (double y : {3.0, 17.0, 60.0}) {
    EXPECT_NEAR(turbulence_value(s, 1, 0, y), turbulence_value(s, 1, 100, y), 1e-9);
  }
  // Absurd frequencies and octave counts stay finite and bounded.
  TurbulenceParams z = p;
  z.base_freq_x = 1e300;
  z.octaves = 255;
  EXPECT_TRUE(std::isfinite(turbulence_value(z, 2, 7, 7)));
  RowPool pool(3);
  FilterImage a = make(64, 64), b = make(64, 64);
  turbulence(a, p, FilterSpace{}, 0, 0, a.bounds(), nullptr);
  turbulence(b, p, FilterSpace{}, 0, 0, b.bounds(), &pool);
  EXPECT_TRUE(same_pixels(a, b));
}

TEST(FilterLighting, FlatSurfaces) {
  FilterImage flat = make(9, 9), out = make(9, 9);
  fill_rect(flat, flat.bounds(), 0xFF000000u);
  LightingParams p;
  p.color = 0xFFFF8000u;
  p.constant = 0.5;
  p.light.direction = {0, 0, 1};  // straight above
  lighting(flat, out, p, out.bounds(), nullptr);
  EXPECT_EQ(out.at(4, 4), pack_argb(255, 128, 64, 0));
  EXPECT_EQ(out.at(0, 0), pack_argb(255, 128, 64, 0));  // edge kernels on a flat surface
  p.light.direction = {1, 0, 0};                        // grazing: no light on a flat surface
  lighting(flat, out, p, out.bounds(), nullptr);
  EXPECT_EQ(out.at(4, 4), 0xFF000000u);
  // Point light above pixel (4, 4) at height 10 with surface height surfaceScale·alpha = 1.
  p.light.kind = LightSource::Kind::point;
  p.light.position = {4, 4, 10};
  p.color = 0xFFFFFFFFu;
  p.constant = 1;
  lighting(flat, out, p, out.bounds(), nullptr);
  EXPECT_EQ(pixel_r(out.at(4, 4)), 255u);
  const double l = 9 / std::sqrt(9 * 9 + 2.0 * 2);  // to pixel (6, 4)
  EXPECT_NEAR(double(pixel_r(out.at(6, 4))), l * 255, 1.0);
  // Specular: light straight above gives ks·color with alpha the largest channel.
  p = LightingParams{};
  p.specular = true;
  p.constant = 1;
  p.exponent = 20;
  p.color = 0xFF8040FFu;
  p.light.direction = {0, 0, 1};
  lighting(flat, out, p, out.bounds(), nullptr);
  EXPECT_EQ(out.at(4, 4), 0xFF8040FFu);
  // A slope: alpha ramps left to right, so normals lean left and a light from the right is weaker
  // than one from the left.
  FilterImage ramp = make(9, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) ramp.set(x, y, pack_argb(std::uint32_t(x * 30), 0, 0, 0));
  }
  LightingParams d;
  d.surface_scale = 5;
  d.light.direction = {std::cos(M_PI / 4), 0, std::sin(M_PI / 4)};
  lighting(ramp, out, d, out.bounds(), nullptr);
  const std::uint32_t from_right = pixel_r(out.at(4, 4));
  d.light.direction = {-std::cos(M_PI / 4), 0, std::sin(M_PI / 4)};
  lighting(ramp, out, d, out.bounds(), nullptr);
  EXPECT_GT(pixel_r(out.at(4, 4)), from_right);
  // Spot light: outside its cone nothing is lit.
  d = LightingParams{};
  d.light.kind = LightSource::Kind::spot;
  d.light.position = {0, 0, 5};
  d.light.target = {0, 0, 0};
  d.light.cone_degrees = 10;
  lighting(flat, out, d, out.bounds(), nullptr);
  EXPECT_GT(pixel_r(out.at(0, 0)), 200u);
  EXPECT_EQ(pixel_r(out.at(8, 8)), 0u);
}

TEST(EffectShaders, DuotoneGrainHalftone) {
  FilterImage img = make(3, 1);
  img.set(0, 0, 0xFFFF0000u);
  img.set(1, 0, premultiply_argb(0x8000FF00u));
  img.set(2, 0, 0);
  apply_duotone(img, 0xFF000000u, 0xFFFFFFFFu, img.bounds(), nullptr);
  EXPECT_EQ(img.at(0, 0), 0xFF363636u);  // 0.2126 of white
  EXPECT_EQ(unpremultiply_argb(img.at(1, 0)) >> 24, 0x80u);
  EXPECT_NEAR(double(pixel_g(unpremultiply_argb(img.at(1, 0)))), 0.7152 * 255, 2);
  EXPECT_EQ(img.at(2, 0), 0u);

  FilterImage g = random_image(8, 8, 3);
  const FilterImage before = g;
  apply_grain(g, 0, 1, FilterSpace{}, 0, 0, g.bounds(), nullptr);
  EXPECT_LE(max_diff(g, before), 1);
  FilterImage white = make(4, 4);
  fill_rect(white, white.bounds(), 0xFFFFFFFFu);
  apply_grain(white, 0.35, 2, FilterSpace{}, 0, 0, white.bounds(), nullptr);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const float n = grain_noise(x + 0.5f, y + 0.5f, 2);
      if (n >= 0.5f)
        EXPECT_EQ(white.at(x, y), 0xFFFFFFFFu);
      else
        EXPECT_LT(pixel_r(white.at(x, y)), 255u);
    }
  }

  // Halftone defaults: black (radius 1) fully inked near cell centres; white only a faint dot.
  EXPECT_FLOAT_EQ(halftone_coverage(3, 3, 6, 0, 0), 1.0f);  // d = 0
  EXPECT_FLOAT_EQ(halftone_coverage(3, 3, 6, 0, 1), 0.5f);  // white: coverage 0.5 at the centre
  EXPECT_FLOAT_EQ(halftone_coverage(3 + 0.6f, 3, 6, 0, 1), 0.0f);   // d = 0.2 ≥ 0.12
  EXPECT_FLOAT_EQ(halftone_coverage(0.01f, 0.01f, 6, 0, 0), 0.0f);  // cell corner, d ≈ 1.41
}

}  // namespace
}  // namespace svgscene
