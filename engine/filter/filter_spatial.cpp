// Blur, drop shadow, morphology, convolution and displacement.
#include <cmath>
#include <cstring>

#include "filter/filter_ops.h"

namespace svgscene {
namespace {

constexpr int kStrip = 16;  // columns handled together by the vertical passes

inline std::uint8_t to_byte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(v + 0.5);
}

// The box size of the SVG filter model for a deviation of 2 or more.
std::int64_t box_size(double sigma) {
  const double d = std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5);
  return d < 1e12 ? static_cast<std::int64_t>(d) : std::int64_t(1e12);
}

// The mean of a window as a byte: the sum times a float reciprocal, rounded. Sums stay below
// 2^24 (windows of at most 65793 pixels; longer ones go through double), so this is exact to
// well under a step, and the line and strip passes share it so both axes round alike.
inline std::uint32_t box_mean(std::int32_t sum, float inv) {
  return static_cast<std::uint32_t>(
      static_cast<std::int32_t>(static_cast<float>(sum) * inv + 0.5f));
}

// Windows longer than this use the double path (a float would no longer hold every sum).
constexpr std::int64_t kFloatBox = 65793;

// Four channel sums in one vector; the lanes compute exactly what box_mean does.
typedef std::int32_t V4i __attribute__((vector_size(16)));
typedef float V4f __attribute__((vector_size(16)));

inline V4i unpack4(std::uint32_t p) {
  return V4i{std::int32_t(p & 0xFF), std::int32_t((p >> 8) & 0xFF), std::int32_t((p >> 16) & 0xFF),
             std::int32_t(p >> 24)};
}

// One box pass over `n` pixels: dst[i] = mean of src[i - lo .. i + hi] (outside: transparent),
// always divided by the full window lo + hi + 1.
void box_pass(const std::uint32_t* src, std::uint32_t* dst, int n, std::int64_t lo,
              std::int64_t hi) {
  const std::int64_t d = lo + hi + 1;
  lo = std::min<std::int64_t>(lo, n);
  hi = std::min<std::int64_t>(hi, n);
  if (d <= kFloatBox) {
    const float inv = 1.0f / static_cast<float>(d);
    const V4f vinv = {inv, inv, inv, inv};
    const V4f half = {0.5f, 0.5f, 0.5f, 0.5f};
    V4i sum = {0, 0, 0, 0};
    for (std::int64_t j = 0; j <= hi && j < n; ++j) sum += unpack4(src[j]);
    for (int i = 0; i < n; ++i) {
      const V4i m = __builtin_convertvector(__builtin_convertvector(sum, V4f) * vinv + half, V4i);
      dst[i] = std::uint32_t(m[0]) | std::uint32_t(m[1]) << 8 | std::uint32_t(m[2]) << 16 |
               std::uint32_t(m[3]) << 24;
      const std::int64_t add = i + hi + 1;
      if (add < n) sum += unpack4(src[add]);
      const std::int64_t sub = i - lo;
      if (sub >= 0) sum -= unpack4(src[sub]);
    }
    return;
  }
  // Longer windows: 64-bit sums divided in double.
  const double dinv = 1.0 / static_cast<double>(d);
  std::uint64_t s[4] = {0, 0, 0, 0};
  auto add_px = [&](std::uint32_t p, int sign) {
    for (int c = 0; c < 4; ++c) {
      const std::uint64_t v = (p >> (8 * c)) & 0xFF;
      s[c] = sign > 0 ? s[c] + v : s[c] - v;
    }
  };
  for (std::int64_t j = 0; j <= hi && j < n; ++j) add_px(src[j], 1);
  for (int i = 0; i < n; ++i) {
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      out |= std::min<std::uint32_t>(255, static_cast<std::uint32_t>(double(s[c]) * dinv + 0.5))
             << (8 * c);
    }
    dst[i] = out;
    if (i + hi + 1 < n) add_px(src[i + hi + 1], 1);
    if (i - lo >= 0) add_px(src[i - lo], -1);
  }
}

// Integer Gaussian weights (sum 65536) for a deviation below 2.
std::vector<std::uint32_t> gauss_weights(double sigma) {
  const int r = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<double> w(std::size_t(2 * r + 1));
  double total = 0;
  for (int k = -r; k <= r; ++k) {
    w[std::size_t(k + r)] = std::exp(-double(k) * k / (2 * sigma * sigma));
    total += w[std::size_t(k + r)];
  }
  std::vector<std::uint32_t> iw(w.size());
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    iw[i] = static_cast<std::uint32_t>(std::lround(w[i] / total * 65536));
    sum += iw[i];
  }
  iw[std::size_t(r)] += 65536 - sum;  // the centre absorbs the rounding
  return iw;
}

void gauss_pass(const std::uint32_t* src, std::uint32_t* dst, int n,
                const std::vector<std::uint32_t>& w) {
  const int r = static_cast<int>(w.size() / 2);
  for (int i = 0; i < n; ++i) {
    std::uint32_t s0 = 32768, s1 = 32768, s2 = 32768, s3 = 32768;
    const int k0 = std::max(-r, -i);
    const int k1 = std::min(r, n - 1 - i);
    for (int k = k0; k <= k1; ++k) {
      const std::uint32_t p = src[i + k];
      if (!p) continue;
      const std::uint32_t wk = w[std::size_t(k + r)];
      s0 += (p & 0xFF) * wk;
      s1 += ((p >> 8) & 0xFF) * wk;
      s2 += ((p >> 16) & 0xFF) * wk;
      s3 += (p >> 24) * wk;
    }
    dst[i] = std::min(255u, s0 >> 16) | std::min(255u, s1 >> 16) << 8 |
             std::min(255u, s2 >> 16) << 16 | std::min(255u, s3 >> 16) << 24;
  }
}

// Blurs a line of `n` pixels in place along one axis; `tmp` has room for n pixels.
struct LineBlur {
  double sigma = 0;
  std::int64_t d = 0;
  std::vector<std::uint32_t> weights;

  explicit LineBlur(double s) : sigma(s) {
    if (sigma <= 0) return;
    if (sigma < 2) {
      weights = gauss_weights(sigma);
    } else {
      d = box_size(sigma);
    }
  }
  bool active() const { return sigma > 0; }
  std::int64_t reach() const {
    if (sigma <= 0) return 0;
    if (!weights.empty()) return std::int64_t(weights.size() / 2);
    return 3 * (d / 2) + 1;
  }
  // src -> dst (distinct buffers); `tmp` has room for n pixels.
  void apply_from(const std::uint32_t* src, std::uint32_t* dst, std::uint32_t* tmp, int n) const {
    if (sigma <= 0) {
      std::memcpy(dst, src, std::size_t(n) * 4);
    } else if (!weights.empty()) {
      gauss_pass(src, dst, n, weights);
    } else if (d % 2 == 1) {
      const std::int64_t h = (d - 1) / 2;
      box_pass(src, dst, n, h, h);
      box_pass(dst, tmp, n, h, h);
      box_pass(tmp, dst, n, h, h);
    } else {
      const std::int64_t h = d / 2;
      box_pass(src, dst, n, h, h - 1);
      box_pass(dst, tmp, n, h - 1, h);
      box_pass(tmp, dst, n, h, h);
    }
  }
  void apply(std::uint32_t* line, std::uint32_t* tmp, int n) const {
    if (sigma <= 0) return;
    if (!weights.empty()) {
      gauss_pass(line, tmp, n, weights);
      std::memcpy(line, tmp, std::size_t(n) * 4);
      return;
    }
    if (d % 2 == 1) {
      const std::int64_t h = (d - 1) / 2;
      box_pass(line, tmp, n, h, h);
      box_pass(tmp, line, n, h, h);
      box_pass(line, tmp, n, h, h);
    } else {
      // Even size: two boxes centred on the pixel boundaries left and right of the output
      // pixel, then one of size d + 1 centred on it.
      const std::int64_t h = d / 2;
      box_pass(line, tmp, n, h, h - 1);
      box_pass(tmp, line, n, h - 1, h);
      box_pass(line, tmp, n, h, h);
    }
    std::memcpy(line, tmp, std::size_t(n) * 4);
  }
};

// Vertical passes over a strip of kVS columns stored row by row (kVB bytes a row): each output
// row is a sum over input rows, so the inner loops run across the strip's bytes and vectorise.
// The arithmetic is the same as the line passes', so both axes round alike.
constexpr int kVS = 64;
constexpr int kVB = kVS * 4;

void vbox_pass(const std::uint8_t* src, std::uint8_t* dst, int n, std::int64_t lo,
               std::int64_t hi) {
  const std::int64_t d = lo + hi + 1;
  if (d == 1) {
    std::memcpy(dst, src, std::size_t(n) * kVB);
    return;
  }
  const float inv = 1.0f / static_cast<float>(d);
  lo = std::min<std::int64_t>(lo, n);
  hi = std::min<std::int64_t>(hi, n);
  std::int32_t sums[kVB] = {};
  for (std::int64_t j = 0; j <= hi && j < n; ++j) {
    const std::uint8_t* r = src + j * kVB;
    for (int c = 0; c < kVB; ++c) sums[c] += r[c];
  }
  for (int i = 0; i < n; ++i) {
    std::uint8_t* o = dst + std::size_t(i) * kVB;
    for (int c = 0; c < kVB; ++c) o[c] = static_cast<std::uint8_t>(box_mean(sums[c], inv));
    const std::int64_t add = i + hi + 1;
    if (add < n) {
      const std::uint8_t* r = src + add * kVB;
      for (int c = 0; c < kVB; ++c) sums[c] += r[c];
    }
    const std::int64_t sub = i - lo;
    if (sub >= 0) {
      const std::uint8_t* r = src + sub * kVB;
      for (int c = 0; c < kVB; ++c) sums[c] -= r[c];
    }
  }
}

void vgauss_pass(const std::uint8_t* src, std::uint8_t* dst, int n,
                 const std::vector<std::uint32_t>& w) {
  const int r = static_cast<int>(w.size() / 2);
  for (int i = 0; i < n; ++i) {
    std::uint32_t acc[kVB];
    for (int c = 0; c < kVB; ++c) acc[c] = 32768;
    const int k0 = std::max(-r, -i);
    const int k1 = std::min(r, n - 1 - i);
    for (int k = k0; k <= k1; ++k) {
      const std::uint8_t* row = src + std::size_t(i + k) * kVB;
      const std::uint32_t wk = w[std::size_t(k + r)];
      for (int c = 0; c < kVB; ++c) acc[c] += wk * row[c];
    }
    std::uint8_t* o = dst + std::size_t(i) * kVB;
    for (int c = 0; c < kVB; ++c) o[c] = static_cast<std::uint8_t>(std::min(255u, acc[c] >> 16));
  }
}

// The three passes (or the Gaussian) over a strip; the result ends in `a`.
void blur_strip(const LineBlur& b, std::uint8_t* a, std::uint8_t* t, int n) {
  if (!b.active()) return;
  if (!b.weights.empty()) {
    vgauss_pass(a, t, n, b.weights);
    std::memcpy(a, t, std::size_t(n) * kVB);
    return;
  }
  const std::int64_t d = b.d;
  if (d % 2 == 1) {
    const std::int64_t h = (d - 1) / 2;
    vbox_pass(a, t, n, h, h);
    vbox_pass(t, a, n, h, h);
    vbox_pass(a, t, n, h, h);
  } else {
    const std::int64_t h = d / 2;
    vbox_pass(a, t, n, h, h - 1);
    vbox_pass(t, a, n, h - 1, h);
    vbox_pass(a, t, n, h, h);
  }
  std::memcpy(a, t, std::size_t(n) * kVB);
}

}  // namespace

int blur_reach(double sigma) {
  if (!(sigma > 0)) return 0;
  if (sigma < 2) return std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  const std::int64_t r = 3 * (box_size(sigma) / 2) + 1;
  return static_cast<int>(std::min<std::int64_t>(r, kPixelCoordLimit));
}

void gaussian_blur(const FilterImage& in, FilterImage& out, double sigma_x, double sigma_y,
                   const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  if (area.empty()) return;
  const int w = in.width();
  const LineBlur bx(sigma_x);
  const LineBlur by(sigma_y);
  // Rows the vertical pass reads.
  const PixelRect rows = area.inflate(0, by.reach(), 0, by.reach()).intersect(in.bounds());
  // Horizontal passes over whole rows (the box passes need the row beyond the area), written
  // into a temporary of the rows' height.
  auto tmp_img = FilterImage::make(w, rows.height());
  if (!tmp_img) return;
  FilterImage& tmp = *tmp_img;
  run_rows(
      pool, rows.height(),
      [&](int b, int e) {
        std::vector<std::uint32_t> scratch(static_cast<std::size_t>(w));
        for (int i = b; i < e; ++i)
          bx.apply_from(in.row(rows.y0 + i), tmp.row(i), scratch.data(), w);
      },
      8);
  const int n = rows.height();
  // The strip passes hold sums in floats: windows up to kFloatBox pixels.
  if (!by.active() || !by.weights.empty() || by.d <= kFloatBox) {
    const int strips = (area.width() + kVS - 1) / kVS;
    run_rows(pool, strips, [&](int b, int e) {
      std::vector<std::uint8_t> a(std::size_t(n) * kVB), t(std::size_t(n) * kVB);
      for (int s = b; s < e; ++s) {
        const int x0 = area.x0 + s * kVS;
        const int sw = std::min(kVS, area.x1 - x0);
        if (sw < kVS) std::fill(a.begin(), a.end(), 0);
        for (int i = 0; i < n; ++i)
          std::memcpy(a.data() + std::size_t(i) * kVB, tmp.row(i) + x0, std::size_t(sw) * 4);
        blur_strip(by, a.data(), t.data(), n);
        for (int y = area.y0; y < area.y1; ++y) {
          std::memcpy(out.row(y) + x0, a.data() + std::size_t(y - rows.y0) * kVB,
                      std::size_t(sw) * 4);
        }
      }
    });
    return;
  }
  // Very tall images: column-major lines through the line passes.
  const int strips = (area.width() + kStrip - 1) / kStrip;
  run_rows(pool, strips, [&](int b, int e) {
    std::vector<std::uint32_t> cols(std::size_t(n) * kStrip);
    std::vector<std::uint32_t> scratch(static_cast<std::size_t>(n));
    for (int s = b; s < e; ++s) {
      const int x0 = area.x0 + s * kStrip;
      const int sw = std::min(kStrip, area.x1 - x0);
      for (int i = 0; i < n; ++i) {
        const std::uint32_t* r = tmp.row(i) + x0;
        for (int c = 0; c < sw; ++c) cols[std::size_t(c) * n + i] = r[c];
      }
      for (int c = 0; c < sw; ++c) by.apply(cols.data() + std::size_t(c) * n, scratch.data(), n);
      for (int y = area.y0; y < area.y1; ++y) {
        std::uint32_t* o = out.row(y) + x0;
        const int i = y - rows.y0;
        for (int c = 0; c < sw; ++c) o[c] = cols[std::size_t(c) * n + i];
      }
    }
  });
}

void drop_shadow(const FilterImage& in, FilterImage& out, int dx, int dy, double sigma_x,
                 double sigma_y, std::uint32_t color, const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  if (area.empty()) return;
  auto alpha_img = FilterImage::make(in.width(), in.height());
  auto blurred = FilterImage::make(in.width(), in.height());
  if (!alpha_img || !blurred) return;
  const PixelRect need =
      area.translate(-std::int64_t(dx), -std::int64_t(dy)).intersect(in.bounds());
  const PixelRect src = need.inflate(blur_reach(sigma_x), blur_reach(sigma_y), blur_reach(sigma_x),
                                     blur_reach(sigma_y))
                            .intersect(in.bounds());
  for (int y = src.y0; y < src.y1; ++y) {
    const std::uint32_t* s = in.row(y);
    std::uint32_t* d = alpha_img->row(y);
    for (int x = src.x0; x < src.x1; ++x) d[x] = s[x] & 0xFF000000u;
  }
  gaussian_blur(*alpha_img, *blurred, sigma_x, sigma_y, need, pool);
  offset_image(*blurred, out, dx, dy, area);
  // Colour the shadow by its alpha, then draw the input over it.
  const std::uint32_t ca = pixel_a(color), cr = pixel_r(color), cg = pixel_g(color),
                      cb = pixel_b(color);
  run_rows(
      pool, area.height(),
      [&](int b, int e) {
        for (int y = area.y0 + b; y < area.y0 + e; ++y) {
          std::uint32_t* o = out.row(y);
          for (int x = area.x0; x < area.x1; ++x) {
            const std::uint32_t a = pixel_a(o[x]);
            o[x] = a ? pack_argb((ca * a + 127) / 255, (cr * a + 127) / 255, (cg * a + 127) / 255,
                                 (cb * a + 127) / 255)
                     : 0;
          }
        }
      },
      16);
  merge_over(out, in, area, pool);
}

namespace {

inline std::uint32_t bytewise(std::uint32_t a, std::uint32_t b, bool dilate) {
  std::uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) {
    const std::uint32_t x = (a >> s) & 0xFF;
    const std::uint32_t y = (b >> s) & 0xFF;
    r |= (dilate ? std::max(x, y) : std::min(x, y)) << s;
  }
  return r;
}

// Running minimum or maximum over windows of 2r + 1 pixels (van Herk / Gil-Werman: three
// comparisons per pixel whatever the radius); pixels beyond the line count as transparent.
void morph_line(const std::uint32_t* src, std::uint32_t* dst, int n, int r, bool dilate,
                std::vector<std::uint32_t>& g, std::vector<std::uint32_t>& hbuf) {
  if (r <= 0) {
    std::memcpy(dst, src, std::size_t(n) * 4);
    return;
  }
  r = std::min(r, n);
  const int k = 2 * r + 1;
  const int len = n + 2 * r;  // padded line: r transparent pixels on each side
  g.resize(std::size_t(len));
  hbuf.resize(std::size_t(len));
  auto at = [&](int i) { return (i >= r && i < r + n) ? src[i - r] : 0u; };
  for (int i = 0; i < len; ++i) {
    const std::uint32_t v = at(i);
    g[std::size_t(i)] = (i % k == 0) ? v : bytewise(g[std::size_t(i - 1)], v, dilate);
  }
  for (int i = len - 1; i >= 0; --i) {
    const std::uint32_t v = at(i);
    hbuf[std::size_t(i)] =
        (i == len - 1 || (i + 1) % k == 0) ? v : bytewise(hbuf[std::size_t(i + 1)], v, dilate);
  }
  // Window of output i in padded coordinates: [i, i + 2r].
  for (int i = 0; i < n; ++i)
    dst[i] = bytewise(hbuf[std::size_t(i)], g[std::size_t(i + 2 * r)], dilate);
}

}  // namespace

void morphology(const FilterImage& in, FilterImage& out, bool dilate, int rx, int ry,
                const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  if (area.empty()) return;
  const int w = in.width();
  rx = std::clamp(rx, 0, w);
  ry = std::clamp(ry, 0, in.height());
  const PixelRect rows = area.inflate(0, ry, 0, ry).intersect(in.bounds());
  auto tmp_img = FilterImage::make(w, rows.height());
  if (!tmp_img) return;
  FilterImage& tmp = *tmp_img;
  run_rows(
      pool, rows.height(),
      [&](int b, int e) {
        std::vector<std::uint32_t> g, hb;
        for (int i = b; i < e; ++i)
          morph_line(in.row(rows.y0 + i), tmp.row(i), w, rx, dilate, g, hb);
      },
      8);
  const int n = rows.height();
  const int strips = (area.width() + kStrip - 1) / kStrip;
  run_rows(pool, strips, [&](int b, int e) {
    std::vector<std::uint32_t> cols(std::size_t(n) * kStrip), res(static_cast<std::size_t>(n)), g,
        hb;
    for (int s = b; s < e; ++s) {
      const int x0 = area.x0 + s * kStrip;
      const int sw = std::min(kStrip, area.x1 - x0);
      for (int i = 0; i < n; ++i) {
        const std::uint32_t* r = tmp.row(i) + x0;
        for (int c = 0; c < sw; ++c) cols[std::size_t(c) * n + i] = r[c];
      }
      for (int c = 0; c < sw; ++c) {
        morph_line(cols.data() + std::size_t(c) * n, res.data(), n, ry, dilate, g, hb);
        std::memcpy(cols.data() + std::size_t(c) * n, res.data(), std::size_t(n) * 4);
      }
      for (int y = area.y0; y < area.y1; ++y) {
        std::uint32_t* o = out.row(y) + x0;
        const int i = y - rows.y0;
        for (int c = 0; c < sw; ++c) o[c] = cols[std::size_t(c) * n + i];
      }
    }
  });
}

void convolve_matrix(const FilterImage& in, FilterImage& out, const ConvolveParams& p,
                     const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  const PixelRect edge = p.edge_rect.intersect(in.bounds());
  if (area.empty() || p.cols < 1 || p.rows < 1 ||
      p.kernel.size() != std::size_t(p.cols) * std::size_t(p.rows)) {
    return;
  }
  const int ew = edge.width();
  const int eh = edge.height();
  // Fetches the source pixel at (x, y) under the edge mode.
  auto fetch = [&](int x, int y) -> std::uint32_t {
    if (edge.contains(x, y)) return in.row(y)[x];
    if (edge.empty()) return 0;
    switch (p.edge) {
      case ConvolveParams::Edge::duplicate:
        return in.row(std::clamp(y, edge.y0, edge.y1 - 1))[std::clamp(x, edge.x0, edge.x1 - 1)];
      case ConvolveParams::Edge::wrap: {
        int mx = (x - edge.x0) % ew;
        int my = (y - edge.y0) % eh;
        if (mx < 0) mx += ew;
        if (my < 0) my += eh;
        return in.row(edge.y0 + my)[edge.x0 + mx];
      }
      case ConvolveParams::Edge::none:
        return 0;
    }
    return 0;
  };
  const double gain = 1.0 / p.divisor;
  run_rows(
      pool, area.height(),
      [&](int b, int e) {
        for (int y = area.y0 + b; y < area.y0 + e; ++y) {
          std::uint32_t* o = out.row(y);
          for (int x = area.x0; x < area.x1; ++x) {
            double s[4] = {0, 0, 0, 0};
            for (int i = 0; i < p.rows; ++i) {
              for (int j = 0; j < p.cols; ++j) {
                // The kernel is applied rotated by 180 degrees, as the filter model defines it.
                const double k = p.kernel[std::size_t(p.rows - 1 - i) * p.cols + (p.cols - 1 - j)];
                if (k == 0) continue;
                std::uint32_t q = fetch(x - p.target_x + j, y - p.target_y + i);
                if (p.preserve_alpha) q = unpremultiply_argb(q);
                s[0] += k * pixel_r(q);
                s[1] += k * pixel_g(q);
                s[2] += k * pixel_b(q);
                s[3] += k * pixel_a(q);
              }
            }
            const double bias = p.bias * 255;
            if (p.preserve_alpha) {
              const std::uint32_t a = pixel_a(fetch(x, y));
              const std::uint32_t u =
                  pack_argb(a, to_byte(s[0] * gain + bias), to_byte(s[1] * gain + bias),
                            to_byte(s[2] * gain + bias));
              o[x] = premultiply_argb(u);
            } else {
              const std::uint32_t a = to_byte(s[3] * gain + bias);
              o[x] = pack_argb(a, std::min<std::uint32_t>(a, to_byte(s[0] * gain + bias)),
                               std::min<std::uint32_t>(a, to_byte(s[1] * gain + bias)),
                               std::min<std::uint32_t>(a, to_byte(s[2] * gain + bias)));
            }
          }
        }
      },
      4);
}

void displacement_map(const FilterImage& in, const FilterImage& map, FilterImage& out,
                      double scale_x, double scale_y, int x_channel, int y_channel,
                      const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  if (area.empty()) return;
  auto channel = [](std::uint32_t u, int c) -> double {
    switch (c) {
      case 0:
        return pixel_r(u) / 255.0;
      case 1:
        return pixel_g(u) / 255.0;
      case 2:
        return pixel_b(u) / 255.0;
      default:
        return pixel_a(u) / 255.0;
    }
  };
  const PixelRect b = in.bounds();
  run_rows(
      pool, area.height(),
      [&](int rb, int re) {
        for (int y = area.y0 + rb; y < area.y0 + re; ++y) {
          const std::uint32_t* m = map.row(y);
          std::uint32_t* o = out.row(y);
          for (int x = area.x0; x < area.x1; ++x) {
            const std::uint32_t u = unpremultiply_argb(m[x]);
            const double sx = x + 0.5 + scale_x * (channel(u, x_channel) - 0.5);
            const double sy = y + 0.5 + scale_y * (channel(u, y_channel) - 0.5);
            if (!(sx >= b.x0 && sx < b.x1 && sy >= b.y0 && sy < b.y1)) {
              o[x] = 0;
              continue;
            }
            o[x] = in.row(static_cast<int>(sy))[static_cast<int>(sx)];
          }
        }
      },
      16);
}

}  // namespace svgscene
