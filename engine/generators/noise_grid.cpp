// Grids shaped by noise: a halftone screen and a displaced square grid. Neither draws from an
// Rng; the seed reaches them through the noise field (and the waves' phase).
#include <algorithm>
#include <cmath>

#include "generators/draw.h"

namespace svgscene::gen {
namespace {

double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void gen_halftone_field(Ctx& ctx) {
  Sink& out = *ctx.out;
  const NoiseField noise(ctx.seed, kNoiseSalt);
  const double W = ctx.w, H = ctx.h;
  const int cols = ctx.param_int("cols");
  const double threshold = ctx.param("threshold"), size = ctx.param("size");
  const double f = ctx.param("scale") / std::min(H, W);
  const int grid = ctx.param_int("grid"), shape = ctx.param_int("shape");
  const std::string attrs = fill_attrs(ctx.fill);
  if (cols <= 0) return;
  const double cw = W / cols;
  const double row_step = grid == 0 ? cw : 1.7320508075688772 * cw * 0.5;
  const double fr = std::floor(H / row_step);
  const std::int64_t rows = fr < 2 ? 1 : static_cast<std::int64_t>(std::min(fr, 9e18));
  const double oy = (H - static_cast<double>(rows) * row_step) * 0.5;
  const double max_r = size * std::min(row_step, cw) * 0.5;
  // No dot can reach the smallest radius written: nothing to visit.
  if (max_r < 0.05) return;
  std::vector<GenPoint> pts(4);
  for (std::int64_t t = 0; t < rows; ++t) {
    if (!out.check_limits()) return;
    const double shift = grid == 1 && t % 2 == 1 ? cw * 0.5 : 0.0;
    const double y = (static_cast<double>(t) + 0.5) * row_step + oy;
    for (int j = 0; j < cols; ++j) {
      const double x = (j + 0.5) * cw + shift;
      if (x > W - cw * 0.25) continue;
      const double X = x * f, Y = y * f;
      double v = (simplex2(noise, X, Y) + 0.5 * simplex2(noise, 2 * X + 17.31, 2 * Y - 9.73) +
                  0.25 * simplex2(noise, 4 * X + 34.62, 4 * Y - 19.46)) /
                 1.75;
      v = clamp(v, -1, 1);
      const double tone = clamp(((v + 1) * 0.5 - 0.2) / 0.6, 0, 1);
      if (!(tone > threshold)) continue;
      const double r = std::min({tone * max_r, x, y, W - x, H - y});
      if (r < 0.05) continue;
      if (shape == 1) {
        square_corners(pts, x, y, r);
        out.polyline(pts, true, attrs);
      } else {
        out.circle(x, y, r, attrs);
      }
      if (out.truncated) return;
    }
  }
}

void gen_warped_grid(Ctx& ctx) {
  Sink& out = *ctx.out;
  const NoiseField noise(ctx.seed, kNoiseSalt);
  const double W = ctx.w, H = ctx.h;
  const int C = ctx.param_int("cols"), R = ctx.param_int("rows");
  const double amount = ctx.param("amount");
  const double f = ctx.param("scale") / std::min(H, W);
  const bool waves = ctx.param_int("mode") == 0;
  const double width = ctx.param("width");
  const std::string attrs = stroke_attrs(ctx.stroke, true, width);
  const double cw = W / C, ch = H / R;
  const double cell = std::min(ch, cw);
  const double phase = static_cast<double>(ctx.seed % 1000) / 1000 * kTwoPi;
  auto warp_point = [&](double x, double y) {
    double ex, ey;
    if (waves) {
      ex = 0.8 * std::sin(y * f * kTwoPi * 0.5 + phase);
      ey = 0.8 * std::sin(phase * 1.7 + x * f * kTwoPi * 0.5);
    } else {
      const double a = x * f, b = y * f;
      ex = flow_noise(noise, a, b);
      ey = flow_noise(noise, a + 31.7, b - 11.3);
    }
    const double fade = clamp(std::min({x, y, W - x, H - y}) / cell, 0, 1);
    const double x2 = x + fade * cell * amount * ex;
    const double y2 = y + fade * cell * amount * ey;
    return GenPoint{clamp(x2, 0, W), clamp(y2, 0, H)};
  };
  std::vector<GenPoint> pts;
  for (int r = 0; r <= R; ++r) {
    if (!out.check_limits()) return;
    pts.clear();
    for (int i = 0; i <= 6 * C; ++i) pts.push_back(warp_point(i * cw / 6, r * ch));
    out.polyline(pts, false, attrs);
  }
  for (int c = 0; c <= C; ++c) {
    if (!out.check_limits()) return;
    pts.clear();
    for (int i = 0; i <= 6 * R; ++i) pts.push_back(warp_point(c * cw, i * ch / 6));
    out.polyline(pts, false, attrs);
  }
}

}  // namespace svgscene::gen
