// The grid generators: figures laid out cell by cell on a regular lattice. Every loop ends as
// soon as the sink is full, so huge areas cost no more than the output they can hold.
#include <algorithm>
#include <cmath>

#include "generators/draw.h"

namespace svgscene::gen {
namespace {

// The uniform draw `k` outputs ahead (k = 1 is the next one), leaving `rng` where it was.
double uniform_ahead(const Rng& rng, std::uint64_t k) {
  Rng copy = rng;
  copy.skip(k - 1);
  return copy.uniform();
}

// Rows that follow the area's proportions for square-ish cells of width `cw`.
std::int64_t proportional_rows(double h, double cw) {
  const double q = h / cw;
  std::int64_t rows = std::isfinite(q) && q < 9e18 ? std::llround(q) : 1;
  if (rows < 2) rows = 1;
  return rows;
}

}  // namespace

void gen_dot_lattice(Ctx& ctx) {
  Sink& out = *ctx.out;
  const int cols = ctx.param_int("cols"), rows = ctx.param_int("rows");
  const double size = ctx.param("size"), jitter = ctx.param("jitter");
  const int shape = ctx.param_int("shape");
  const std::string attrs = fill_attrs(ctx.fill);
  if (rows <= 0) return;
  const double cw = ctx.w / cols, ch = ctx.h / rows;
  const double m = std::min(cw, ch);
  const double r = size * m * 0.5;
  const double room = std::max(m * 0.5 - r, 0.0);
  Rng rng(ctx.seed);
  std::vector<GenPoint> pts(4);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      const double u1 = rng.uniform();
      const double u2 = rng.uniform();
      const double x = (j + 0.5) * cw + (2 * u1 - 1) * jitter * room;
      const double y = (i + 0.5) * ch + (2 * u2 - 1) * jitter * room;
      if (shape == 0) {
        out.circle(x, y, r, attrs);
      } else if (shape == 1) {
        square_corners(pts, x, y, r);
        out.polyline(pts, true, attrs);
      } else {
        pts[0] = {x, y - r};
        pts[1] = {x + r, y};
        pts[2] = {x, y + r};
        pts[3] = {x - r, y};
        out.polyline(pts, true, attrs);
      }
      if (out.truncated) return;
    }
  }
}

void gen_square_mosaic(Ctx& ctx) {
  Sink& out = *ctx.out;
  const int cols = ctx.param_int("cols");
  if (cols <= 0) return;
  const double cw = ctx.w / cols;
  const std::int64_t rows = proportional_rows(ctx.h, cw);
  const double ch = ctx.h / static_cast<double>(rows);
  const double fill = ctx.param("fill");
  const double rot = ctx.param("rotate") * kPi / 180;
  const double dropout = ctx.param("dropout");
  const std::string attrs = fill_attrs(ctx.fill);
  const double side = std::min(ch, cw) * fill;
  constexpr double kSqrt2 = 1.4142135623730951;
  Rng rng(ctx.seed);
  std::vector<GenPoint> pts(4);
  for (std::int64_t i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      const double u1 = rng.uniform();
      if (dropout > u1) {
        rng.skip(1);
        continue;
      }
      const double u2 = rng.uniform();
      const double theta = (2 * u2 - 1) * rot;
      const double s = side / (std::fabs(std::sin(theta)) + std::fabs(std::cos(theta)));
      const double cx = (j + 0.5) * cw, cy = (static_cast<double>(i) + 0.5) * ch;
      for (int k = 0; k < 4; ++k) {
        const double a = k * kPi * 0.5 + (theta + kQuarterPi);
        pts[k] = {cx + std::cos(a) * s / kSqrt2, cy + std::sin(a) * s / kSqrt2};
      }
      out.polyline(pts, true, attrs);
      if (out.truncated) return;
    }
  }
}

void gen_warp_lines(Ctx& ctx) {
  Sink& out = *ctx.out;
  const NoiseField noise(ctx.seed, kNoiseSalt);
  const int n = ctx.param_int("cells"), lines = ctx.param_int("lines");
  if (n <= 0) return;
  const double cw = ctx.w / n;
  const std::int64_t rows = proportional_rows(ctx.h, cw);
  const double ch = ctx.h / static_cast<double>(rows);
  const double warp = ctx.param("warp");
  const double f = ctx.param("scale") / std::min(ctx.h, ctx.w);
  const double width = ctx.param("width");
  const std::string attrs = stroke_attrs(ctx.stroke, true, width);
  if (lines <= 0) return;
  std::vector<GenPoint> pts(13);
  for (std::int64_t i = 0; i < rows; ++i) {
    for (int j = 0; j < n; ++j) {
      const double x0 = j * cw, y0 = static_cast<double>(i) * ch;
      const bool horizontal = (i + j) % 2 == 0;
      const double along = horizontal ? cw : ch;
      const double across = horizontal ? ch : cw;
      const double margin = 0.08 * along;
      const double len = along - 2 * margin;
      const double sp = across / lines;
      for (int k = 0; k < lines; ++k) {
        const double off = (k + 0.5) * sp;
        for (int q = 0; q <= 12; ++q) {
          const double t = q * len / 12 + margin;
          const double sx = horizontal ? x0 + t : x0 + off;
          const double sy = horizontal ? y0 + off : y0 + t;
          const double v = simplex2(noise, sx * f, sy * f);
          double d = v * warp * sp * 1.5 + off;
          if (d < 0)
            d = 0;
          else if (d > across)
            d = across;
          pts[q] = horizontal ? GenPoint{x0 + t, y0 + d} : GenPoint{x0 + d, y0 + t};
        }
        out.polyline(pts, false, attrs);
        if (out.truncated) return;
      }
    }
  }
}

void gen_tri_mosaic(Ctx& ctx) {
  Sink& out = *ctx.out;
  const int cols = ctx.param_int("cols");
  if (cols <= 0) return;
  const double cw = ctx.w / cols;
  const std::int64_t rows = proportional_rows(ctx.h, cw);
  const double ch = ctx.h / static_cast<double>(rows);
  const double fill = ctx.param("fill");
  const bool twotone = ctx.param_int("twotone") != 0;
  const std::string base = fill_attrs(ctx.fill);
  const std::string light = fill_attrs(mix_color(ctx.fill, "#ffffff", 0.55));
  // No draw can fall below a fill of 0: nothing would ever be written.
  if (!(fill > 0)) return;
  const std::uint64_t draws = twotone ? 5 : 3;
  Rng rng(ctx.seed);
  std::vector<GenPoint> a(3), b(3);
  for (std::int64_t i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      // Look at the two deciding draws first; a cell that shows nothing only advances the rng.
      const double d2 = uniform_ahead(rng, 2);
      const double d3 = uniform_ahead(rng, 3);
      if (!(d2 < fill) && !(d3 < fill)) {
        rng.skip(draws);
        continue;
      }
      const double d1 = uniform_ahead(rng, 1);
      const double d4 = twotone ? uniform_ahead(rng, 4) : 1.0;
      const double d5 = twotone ? uniform_ahead(rng, 5) : 1.0;
      rng.skip(draws);
      const double x0 = j * cw, x1 = x0 + cw;
      const double y0 = static_cast<double>(i) * ch, y1 = y0 + ch;
      if (d1 < 0.5) {
        a = {{x0, y0}, {x1, y0}, {x1, y1}};
        b = {{x0, y0}, {x1, y1}, {x0, y1}};
      } else {
        a = {{x0, y0}, {x1, y0}, {x0, y1}};
        b = {{x1, y0}, {x1, y1}, {x0, y1}};
      }
      const std::string& attrs_a = twotone && d4 < 0.5 ? light : base;
      const std::string& attrs_b = twotone && d5 < 0.5 ? light : base;
      if (d2 < fill) out.polyline(a, true, attrs_a);
      if (d3 < fill) out.polyline(b, true, attrs_b);
      if (out.truncated) return;
    }
  }
}

void gen_honeycomb(Ctx& ctx) {
  Sink& out = *ctx.out;
  const double R = ctx.param("radius"), inset = ctx.param("inset");
  const double dropout = ctx.param("dropout");
  const int style = ctx.param_int("style");
  const double width = ctx.param("width");
  const double row_step = 1.5 * R;
  const double col_step = 1.7320508075688772 * R;
  const double half = col_step * 0.5;
  const double fr = std::floor((ctx.h - 2 * R) / row_step);
  const double fc = std::floor((ctx.w - half) / col_step);
  if (!(fr >= 0) || !(fc >= 1) || fr > 1e9 || fc > 1e9) return;
  const std::int64_t nr = static_cast<std::int64_t>(fr), nc = static_cast<std::int64_t>(fc);
  const double bw = static_cast<double>(nc) * col_step + (nr != 0 ? half : 0.0);
  const double bh = static_cast<double>(nr) * row_step + 2 * R;
  const double mx = (ctx.w - bw) * 0.5, my = (ctx.h - bh) * 0.5;
  const double rr = (1 - inset) * R;
  const std::string attrs =
      style == 1 ? stroke_attrs(ctx.stroke, true, width) : fill_attrs(ctx.fill);
  Rng rng(ctx.seed);
  std::vector<GenPoint> pts(6);
  for (std::int64_t a = 0; a <= nr; ++a) {
    const double cy = my + R + static_cast<double>(a) * row_step;
    const double shift = a % 2 == 1 ? half : 0.0;
    for (std::int64_t b = 0; b < nc; ++b) {
      const double u = rng.uniform();
      if (dropout > u) continue;
      const double cx = mx + half + static_cast<double>(b) * col_step + shift;
      for (int k = 0; k < 6; ++k) {
        const double ang = k * kPi / 3 - 1.5707963267948966;
        pts[k] = {cx + rr * std::cos(ang), cy + rr * std::sin(ang)};
      }
      out.polyline(pts, true, attrs);
      if (out.truncated) return;
    }
  }
}

}  // namespace svgscene::gen
