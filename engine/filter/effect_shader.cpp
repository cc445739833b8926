#include "filter/effect_shader.h"

#include <algorithm>
#include <cmath>

namespace svgscene {
namespace {

// The effects compute in single precision, as shaders do.
inline float fract(float x) { return x - std::floor(x); }
inline float clamp01(float x) { return x > 0 ? (x < 1 ? x : 1) : 0; }
inline float luminance(float r, float g, float b) {
  return r * 0.2126f + g * 0.7152f + b * 0.0722f;
}
inline float smoothstep(float e0, float e1, float x) {
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline std::uint32_t byte_of(float v) {
  return static_cast<std::uint32_t>(clamp01(v) * 255 + 0.5f);
}

// Runs fn(x, y, pixel&) over the non-transparent pixels of `area`.
template <typename Fn>
void for_pixels(FilterImage& img, const PixelRect& area_in, RowPool* pool, Fn&& fn) {
  const PixelRect area = area_in.intersect(img.bounds());
  if (area.empty()) return;
  run_rows(
      pool, area.height(),
      [&](int b, int e) {
        for (int y = area.y0 + b; y < area.y0 + e; ++y) {
          std::uint32_t* r = img.row(y);
          for (int x = area.x0; x < area.x1; ++x) {
            if (pixel_a(r[x]) == 0) {
              r[x] = 0;
              continue;
            }
            fn(x, y, r[x]);
          }
        }
      },
      16);
}

struct Unpremul {
  float r, g, b, a;
};
inline Unpremul unpremul(std::uint32_t p) {
  const float a = pixel_a(p) / 255.0f;
  const float inv = 1.0f / (a * 255.0f);
  return {pixel_r(p) * inv, pixel_g(p) * inv, pixel_b(p) * inv, a};
}
inline std::uint32_t premul(float r, float g, float b, float a) {
  const std::uint32_t ab = byte_of(a);
  return pack_argb(ab, std::min(ab, byte_of(r * a)), std::min(ab, byte_of(g * a)),
                   std::min(ab, byte_of(b * a)));
}

}  // namespace

float grain_noise(float px, float py, float seed) {
  const float qx = px + seed;
  const float qy = py + 1.7f * seed;
  return fract(std::sin(qx * 12.9898f + qy * 78.233f) * 43758.5453f);
}

namespace {

float coverage_at(float px, float py, float cell, float dx, float dy, float lum) {
  const float rx = px * dx + py * dy;
  const float ry = -px * dy + py * dx;
  const float gx = fract(rx / cell) - 0.5f;
  const float gy = fract(ry / cell) - 0.5f;
  const float d = 2 * std::sqrt(gx * gx + gy * gy);
  const float radius = std::sqrt(clamp01(1 - lum));
  return 1 - smoothstep(radius - 0.12f, radius + 0.12f, d);
}

}  // namespace

float halftone_coverage(float px, float py, float cell, float angle_degrees, float lum) {
  const float th = angle_degrees * static_cast<float>(M_PI / 180);
  return coverage_at(px, py, cell, std::cos(th), std::sin(th), lum);
}

void apply_duotone(FilterImage& img, std::uint32_t shadow, std::uint32_t highlight,
                   const PixelRect& area, RowPool* pool) {
  const float sr = pixel_r(shadow) / 255.0f, sg = pixel_g(shadow) / 255.0f,
              sb = pixel_b(shadow) / 255.0f;
  const float hr = pixel_r(highlight) / 255.0f, hg = pixel_g(highlight) / 255.0f,
              hb = pixel_b(highlight) / 255.0f;
  for_pixels(img, area, pool, [&](int, int, std::uint32_t& p) {
    const Unpremul u = unpremul(p);
    const float l = luminance(u.r, u.g, u.b);
    p = premul(sr + (hr - sr) * l, sg + (hg - sg) * l, sb + (hb - sb) * l, u.a);
  });
}

void apply_grain(FilterImage& img, double amount, double seed, const FilterSpace& space,
                 int origin_x, int origin_y, const PixelRect& area, RowPool* pool) {
  const float am = saturate_float(amount);
  const float sd = saturate_float(seed);
  for_pixels(img, area, pool, [&](int x, int y, std::uint32_t& p) {
    const float px = saturate_float(space.to_user_x(origin_x + x + 0.5));
    const float py = saturate_float(space.to_user_y(origin_y + y + 0.5));
    const float k = (grain_noise(px, py, sd) - 0.5f) * am;
    const Unpremul u = unpremul(p);
    p = premul(clamp01(u.r + k), clamp01(u.g + k), clamp01(u.b + k), u.a);
  });
}

void apply_halftone(FilterImage& img, double cell, double angle_degrees, std::uint32_t ink,
                    const FilterSpace& space, int origin_x, int origin_y, const PixelRect& area,
                    RowPool* pool) {
  const float ir = pixel_r(ink) / 255.0f, ig = pixel_g(ink) / 255.0f, ib = pixel_b(ink) / 255.0f;
  const float c = saturate_float(cell);
  const float th = saturate_float(angle_degrees) * static_cast<float>(M_PI / 180);
  const float dx = std::cos(th);
  const float dy = std::sin(th);
  for_pixels(img, area, pool, [&](int x, int y, std::uint32_t& p) {
    const float px = saturate_float(space.to_user_x(origin_x + x + 0.5));
    const float py = saturate_float(space.to_user_y(origin_y + y + 0.5));
    const Unpremul u = unpremul(p);
    const float a = u.a * coverage_at(px, py, c, dx, dy, luminance(u.r, u.g, u.b));
    p = premul(ir, ig, ib, a);
  });
}

}  // namespace svgscene
