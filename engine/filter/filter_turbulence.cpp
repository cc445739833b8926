// feTurbulence: the reference Perlin noise of the SVG filter model, seeded as it says.
#include <cmath>

#include "filter/filter_ops.h"

namespace svgscene {
namespace {

constexpr int kBSize = 0x100;
constexpr int kBM = 0xff;
constexpr int kPerlinN = 0x1000;
constexpr long kRandM = 2147483647;  // 2^31 - 1
constexpr long kRandA = 16807;       // 7^5, primitive root of m
constexpr long kRandQ = 127773;      // m / a
constexpr long kRandR = 2836;        // m % a

long setup_seed(long seed) {
  if (seed <= 0) seed = -(seed % (kRandM - 1)) + 1;
  if (seed > kRandM - 1) seed = kRandM - 1;
  return seed;
}

long next_random(long seed) {
  long result = kRandA * (seed % kRandQ) - kRandR * (seed / kRandQ);
  if (result <= 0) result += kRandM;
  return result;
}

struct Lattice {
  int selector[kBSize + kBSize + 2];
  // Indexed [lattice point][channel][axis]: the four channels of a corner share a cache line.
  double gradient[kBSize + kBSize + 2][4][2];

  explicit Lattice(long seed) {
    seed = setup_seed(seed);
    int i = 0;
    for (int k = 0; k < 4; ++k) {
      for (i = 0; i < kBSize; ++i) {
        selector[i] = i;
        for (int j = 0; j < 2; ++j) {
          seed = next_random(seed);
          gradient[i][k][j] = double((seed % (kBSize + kBSize)) - kBSize) / kBSize;
        }
        const double s = std::sqrt(gradient[i][k][0] * gradient[i][k][0] +
                                   gradient[i][k][1] * gradient[i][k][1]);
        // A zero vector (both draws equal to the midpoint) stays zero instead of dividing by 0.
        if (s > 0) {
          gradient[i][k][0] /= s;
          gradient[i][k][1] /= s;
        }
      }
    }
    while (--i) {
      const int k = selector[i];
      seed = next_random(seed);
      const int j = static_cast<int>(seed % kBSize);
      selector[i] = selector[j];
      selector[j] = k;
    }
    for (i = 0; i < kBSize + 2; ++i) {
      selector[kBSize + i] = selector[i];
      for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 2; ++j) gradient[kBSize + i][k][j] = gradient[i][k][j];
      }
    }
  }
};

struct Stitch {
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t wrap_x = 0;
  std::int64_t wrap_y = 0;
};

// Saturating conversions: the reference code's int casts, without overflow on absurd inputs.
std::int64_t to_i64(double v) {
  if (!(v > -9e15)) return v != v ? 0 : std::int64_t(-9e15);
  if (!(v < 9e15)) return std::int64_t(9e15);
  return static_cast<std::int64_t>(v);
}

// Integer part (towards zero, as the reference's int cast) and fraction of t.
inline void split(double t, std::int64_t& whole, double& frac) {
  whole = to_i64(t);
  frac = t - double(whole);
  if (!(frac >= -1 && frac <= 1)) frac = 0;  // beyond double precision
}

inline double s_curve(double t) { return t * t * (3. - 2. * t); }
inline double lerp(double t, double a, double b) { return a + t * (b - a); }

// noise2 of the reference, for the four channels at once (they share the lattice walk).
void noise4(const Lattice& L, double vx, double vy, const Stitch* st, double out[4]) {
  std::int64_t ix, iy;
  double rx0, ry0;
  split(vx + kPerlinN, ix, rx0);
  split(vy + kPerlinN, iy, ry0);
  // Lattice cells are wrapped for stitching first and reduced to the table size after. (Reducing
  // first, as the published listing does, leaves the cells below the wrap points so stitched
  // tiles never meet; the wrap needs the whole cell index.)
  std::int64_t bx0 = ix, bx1 = ix + 1;
  std::int64_t by0 = iy, by1 = iy + 1;
  const double rx1 = rx0 - 1.0;
  const double ry1 = ry0 - 1.0;
  if (st) {
    if (bx0 >= st->wrap_x) bx0 -= st->width;
    if (bx1 >= st->wrap_x) bx1 -= st->width;
    if (by0 >= st->wrap_y) by0 -= st->height;
    if (by1 >= st->wrap_y) by1 -= st->height;
  }
  bx0 &= kBM;
  bx1 &= kBM;
  by0 &= kBM;
  by1 &= kBM;
  const int i = L.selector[bx0];
  const int j = L.selector[bx1];
  const int b00 = L.selector[i + by0];
  const int b10 = L.selector[j + by0];
  const int b01 = L.selector[i + by1];
  const int b11 = L.selector[j + by1];
  const double sx = s_curve(rx0);
  const double sy = s_curve(ry0);
  for (int c = 0; c < 4; ++c) {
    const double* q = L.gradient[b00][c];
    double u = rx0 * q[0] + ry0 * q[1];
    q = L.gradient[b10][c];
    double v = rx1 * q[0] + ry0 * q[1];
    const double a = lerp(sx, u, v);
    q = L.gradient[b01][c];
    u = rx0 * q[0] + ry1 * q[1];
    q = L.gradient[b11][c];
    v = rx1 * q[0] + ry1 * q[1];
    const double b = lerp(sx, u, v);
    out[c] = lerp(sy, a, b);
  }
}

// Octaves past this add less than 2^-40 of the range; stopping keeps absurd counts bounded and
// the lattice arithmetic in range, with no visible difference.
constexpr int kMaxOctaves = 40;

struct Turbulence {
  const Lattice& L;
  double fx, fy;
  int octaves;
  bool fractal;
  bool stitching = false;
  Stitch stitch0;

  Turbulence(const Lattice& lat, const TurbulenceParams& p)
      : L(lat),
        fx(p.base_freq_x),
        fy(p.base_freq_y),
        octaves(std::min(p.octaves, kMaxOctaves)),
        fractal(p.fractal_noise) {
    if (p.stitch && p.tile_w > 0 && p.tile_h > 0) {
      // Adjust the base frequencies so the tile borders are continuous.
      if (fx != 0.0) {
        const double lo = std::floor(p.tile_w * fx) / p.tile_w;
        const double hi = std::ceil(p.tile_w * fx) / p.tile_w;
        fx = (lo > 0 && fx / lo < hi / fx) ? lo : hi;
      }
      if (fy != 0.0) {
        const double lo = std::floor(p.tile_h * fy) / p.tile_h;
        const double hi = std::ceil(p.tile_h * fy) / p.tile_h;
        fy = (lo > 0 && fy / lo < hi / fy) ? lo : hi;
      }
      stitching = true;
      stitch0.width = to_i64(p.tile_w * fx + 0.5);
      stitch0.wrap_x = to_i64(p.tile_x * fx + kPerlinN + double(stitch0.width));
      stitch0.height = to_i64(p.tile_h * fy + 0.5);
      stitch0.wrap_y = to_i64(p.tile_y * fy + kPerlinN + double(stitch0.height));
    }
  }

  void at(double px, double py, double sum[4]) const {
    Stitch st = stitch0;
    double vx = px * fx;
    double vy = py * fy;
    double ratio = 1;
    sum[0] = sum[1] = sum[2] = sum[3] = 0;
    for (int o = 0; o < octaves; ++o) {
      double n[4];
      noise4(L, vx, vy, stitching ? &st : nullptr, n);
      for (int c = 0; c < 4; ++c) sum[c] += (fractal ? n[c] : std::fabs(n[c])) / ratio;
      vx *= 2;
      vy *= 2;
      ratio *= 2;
      if (stitching) {
        // Saturating, so stitch values stay defined however many octaves run.
        auto twice = [](std::int64_t v) {
          return std::clamp<std::int64_t>(2 * v, -(std::int64_t(1) << 60), std::int64_t(1) << 60);
        };
        st.width = twice(st.width);
        st.wrap_x = twice(st.wrap_x) - kPerlinN;
        st.height = twice(st.height);
        st.wrap_y = twice(st.wrap_y) - kPerlinN;
      }
    }
  }
};

}  // namespace

double turbulence_value(const TurbulenceParams& p, int channel, double x, double y) {
  const Lattice lattice(p.seed);
  const Turbulence t(lattice, p);
  double sum[4];
  t.at(x, y, sum);
  return sum[std::clamp(channel, 0, 3)];
}

void turbulence(FilterImage& out, const TurbulenceParams& p, const FilterSpace& space, int origin_x,
                int origin_y, const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  if (area.empty()) return;
  const Lattice lattice(p.seed);
  const Turbulence t(lattice, p);
  run_rows(
      pool, area.height(),
      [&](int b, int e) {
        for (int y = area.y0 + b; y < area.y0 + e; ++y) {
          std::uint32_t* o = out.row(y);
          const double uy = space.to_user_y(double(origin_y + y));
          for (int x = area.x0; x < area.x1; ++x) {
            const double ux = space.to_user_x(double(origin_x + x));
            double sum[4];
            t.at(ux, uy, sum);
            std::uint32_t ch[4];
            for (int c = 0; c < 4; ++c) {
              double v = p.fractal_noise ? (sum[c] * 255 + 255) / 2 : sum[c] * 255;
              v = v > 0 ? (v < 255 ? v : 255) : 0;
              ch[c] = static_cast<std::uint32_t>(v);
            }
            // The noise is non-premultiplied colour.
            o[x] = premultiply_argb(pack_argb(ch[3], ch[0], ch[1], ch[2]));
          }
        }
      },
      4);
}

}  // namespace svgscene
