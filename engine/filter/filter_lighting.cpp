// feDiffuseLighting and feSpecularLighting: surface normals from the input's alpha by the Sobel
// kernels of the SVG filter model (with its edge and corner variants), lit by one light.
#include <cmath>

#include "filter/filter_ops.h"

namespace svgscene {
namespace {

inline std::uint8_t to_byte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(v * 255 + 0.5);
}

inline void normalize(double v[3]) {
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len > 0) {
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
  }
}

}  // namespace

void lighting(const FilterImage& in, FilterImage& out, const LightingParams& p,
              const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  if (area.empty()) return;
  const int w = in.width();
  const int h = in.height();
  const double ss = p.surface_scale;
  const double lr = pixel_r(p.color) / 255.0;
  const double lg = pixel_g(p.color) / 255.0;
  const double lb = pixel_b(p.color) / 255.0;
  const LightSource& light = p.light;
  double spot_dir[3] = {0, 0, 0};
  double cos_cone = -2;  // below -1: no cone
  if (light.kind == LightSource::Kind::spot) {
    spot_dir[0] = light.target[0] - light.position[0];
    spot_dir[1] = light.target[1] - light.position[1];
    spot_dir[2] = light.target[2] - light.position[2];
    normalize(spot_dir);
    if (std::fabs(light.cone_degrees) < 180) cos_cone = std::cos(light.cone_degrees * M_PI / 180);
  }
  const double exponent = p.specular ? std::clamp(p.exponent, 1.0, 128.0) : 1.0;
  auto alpha = [&](int x, int y) { return pixel_a(in.row(y)[x]) / 255.0; };

  run_rows(
      pool, area.height(),
      [&](int rb, int re) {
        for (int y = area.y0 + rb; y < area.y0 + re; ++y) {
          const bool up = y > 0;
          const bool down = y < h - 1;
          const int yu = up ? y - 1 : y;
          const int yd = down ? y + 1 : y;
          std::uint32_t* o = out.row(y);
          for (int x = area.x0; x < area.x1; ++x) {
            const bool left = x > 0;
            const bool right = x < w - 1;
            const int xl = left ? x - 1 : x;
            const int xr = right ? x + 1 : x;
            // Sobel over the rows (columns) that exist, weights 1-2-1; a one-sided difference
            // doubles the factor, as the model's edge kernels do.
            double gx = 2 * (alpha(xr, y) - alpha(xl, y));
            double wx = 2;
            if (up) {
              gx += alpha(xr, yu) - alpha(xl, yu);
              wx += 1;
            }
            if (down) {
              gx += alpha(xr, yd) - alpha(xl, yd);
              wx += 1;
            }
            double gy = 2 * (alpha(x, yd) - alpha(x, yu));
            double wy = 2;
            if (left) {
              gy += alpha(xl, yd) - alpha(xl, yu);
              wy += 1;
            }
            if (right) {
              gy += alpha(xr, yd) - alpha(xr, yu);
              wy += 1;
            }
            const double fx = ((left && right) ? 1.0 : 2.0) / wx;
            const double fy = ((up && down) ? 1.0 : 2.0) / wy;
            double n[3] = {-ss * fx * gx, -ss * fy * gy, 1};
            normalize(n);

            double l[3];
            double cr = lr, cg = lg, cb = lb;
            if (light.kind == LightSource::Kind::distant) {
              l[0] = light.direction[0];
              l[1] = light.direction[1];
              l[2] = light.direction[2];
            } else {
              const double z = ss * alpha(x, y);
              l[0] = light.position[0] - x;
              l[1] = light.position[1] - y;
              l[2] = light.position[2] - z;
              normalize(l);
              if (light.kind == LightSource::Kind::spot) {
                const double minus_ls =
                    -(l[0] * spot_dir[0] + l[1] * spot_dir[1] + l[2] * spot_dir[2]);
                if (minus_ls < cos_cone || minus_ls <= 0) {
                  cr = cg = cb = 0;
                } else {
                  const double f = std::pow(minus_ls, light.spot_exponent);
                  cr *= f;
                  cg *= f;
                  cb *= f;
                }
              }
            }
            if (!p.specular) {
              const double nl = std::max(0.0, n[0] * l[0] + n[1] * l[1] + n[2] * l[2]);
              const double k = p.constant * nl;
              o[x] = pack_argb(255, to_byte(k * cr), to_byte(k * cg), to_byte(k * cb));
            } else {
              double hv[3] = {l[0], l[1], l[2] + 1};
              normalize(hv);
              const double nh = std::max(0.0, n[0] * hv[0] + n[1] * hv[1] + n[2] * hv[2]);
              const double k = p.constant * std::pow(nh, exponent);
              const std::uint32_t r = to_byte(k * cr), g = to_byte(k * cg), b = to_byte(k * cb);
              o[x] = pack_argb(std::max({r, g, b}), r, g, b);
            }
          }
        }
      },
      8);
}

}  // namespace svgscene
