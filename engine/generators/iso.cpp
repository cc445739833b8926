// Isometric blocks and lattice, and the two Truchet tilings.
#include <algorithm>
#include <cmath>

#include "generators/draw.h"

namespace svgscene::gen {
namespace {

// sqrt(3)/2 as this exact double (one unit in the last place above the nearest one).
constexpr double kKappa = 0.8660254037844387;

// Rows of square tiles of side `cw`: floor(h / cw), 1 when below 2.
std::int64_t tile_rows(double h, double cw) {
  const double fr = std::floor(h / cw);
  if (!(fr >= 2)) return 1;
  return static_cast<std::int64_t>(std::min(fr, 9e18));
}

}  // namespace

void gen_iso_blocks(Ctx& ctx) {
  Sink& out = *ctx.out;
  const double W = ctx.w, H = ctx.h;
  const int C = ctx.param_int("cols"), R = ctx.param_int("rows"), hm = ctx.param_int("height");
  const double dropout = ctx.param("dropout");
  const bool shading = ctx.param_int("shading") != 0;
  Rng rng(ctx.seed);
  const int rows = std::max(R, 0), cols = std::max(C, 0);
  std::vector<std::int32_t> heights(static_cast<std::size_t>(rows) * cols, 0);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const double u1 = rng.uniform();
      std::int32_t h = 0;
      if (!(dropout > u1)) {
        h = hm < 2 ? 1 : static_cast<std::int32_t>(rng.next() % static_cast<std::uint64_t>(hm)) + 1;
      }
      heights[static_cast<std::size_t>(r) * cols + c] = h;
    }
  }
  double xmin = 1e9, ymin = 1e9, xmax = -1e9, ymax = -1e9;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const std::int32_t h = heights[static_cast<std::size_t>(r) * cols + c];
      const double top = h < 2 ? 1 : h;
      xmin = std::min(xmin, (c - r - 1) * kKappa);
      xmax = std::max(xmax, (c - r + 1) * kKappa);
      ymin = std::min(ymin, (r + c) * 0.5 - top);
      ymax = std::max(ymax, (r + c + 2) * 0.5);
    }
  }
  const double xext = xmax - xmin, yext = ymax - ymin;
  const double m = shading ? 0 : 2;
  const double s = std::min((H - m) / yext, (W - m) / xext);
  if (!(s > 0)) return;
  const double ox = (W - xext * s) * 0.5 - xmin * s;
  const double oy = (H - yext * s) * 0.5 - ymin * s;
  std::string top_attrs, left_attrs, right_attrs;
  if (shading) {
    top_attrs = fill_attrs(mix_color(ctx.fill, "#ffffff", 0.6));
    left_attrs = fill_attrs(ctx.fill);
    right_attrs = fill_attrs(mix_color(ctx.fill, "#ffffff", 0.3));
  } else {
    top_attrs = " fill=\"#ffffff\" stroke=\"" + ctx.stroke +
                "\" stroke-width=\"1\" stroke-linejoin=\"round\"";
    left_attrs = right_attrs = top_attrs;
  }
  auto at = [s, ox, oy](double X, double Y) { return GenPoint{X * s + ox, Y * s + oy}; };
  std::vector<GenPoint> pts(4);
  if (rows + cols < 2) return;
  for (int d = 0; d <= rows + cols - 2; ++d) {
    for (int r = 0; r < rows; ++r) {
      const int c = d - r;
      if (c < 0 || c >= cols) continue;
      const std::int32_t h = heights[static_cast<std::size_t>(r) * cols + c];
      for (std::int32_t z = 0; z < h; ++z) {
        if (!out.check_limits()) return;
        const double xc = (c - r) * kKappa, xr = xc + kKappa, xl = xc - kKappa;
        const double yt = d * 0.5 - (z + 1), ym = (d + 1) * 0.5 - (z + 1);
        const double yb = (d + 2) * 0.5 - (z + 1), ym0 = (d + 1) * 0.5 - z;
        const double yb0 = (d + 2) * 0.5 - z;
        pts = {at(xc, yt), at(xr, ym), at(xc, yb), at(xl, ym)};
        out.polyline(pts, true, top_attrs);
        pts = {at(xl, ym), at(xc, yb), at(xc, yb0), at(xl, ym0)};
        out.polyline(pts, true, left_attrs);
        pts = {at(xr, ym), at(xc, yb), at(xc, yb0), at(xr, ym0)};
        out.polyline(pts, true, right_attrs);
      }
    }
  }
}

void gen_iso_lattice(Ctx& ctx) {
  Sink& out = *ctx.out;
  const double W = ctx.w, H = ctx.h;
  const double g = ctx.param("spacing"), dropout = ctx.param("dropout");
  const double width = ctx.param("width");
  const std::string attrs = stroke_attrs(ctx.stroke, true, width);
  const double px = W * 0.5, py = H * 0.5;
  const GenPoint dirs[3] = {{g * kKappa, g * 0.5}, {0, g}, {-g * kKappa, g * 0.5}};
  const GenPoint offs[3] = {{0, g}, {g * kKappa, g * 0.5}, {g * kKappa, g * 0.5}};
  const double nd = std::ceil((W + H) / (g * 0.5));
  if (!(nd < 1e9)) return;
  const std::int64_t n = static_cast<std::int64_t>(nd);
  Rng rng(ctx.seed);
  struct Run {
    GenPoint first, last;
  };
  std::vector<Run> runs;
  std::vector<GenPoint> seg(2);
  for (int fam = 0; fam < 3; ++fam) {
    const GenPoint d = dirs[fam], o = offs[fam];
    for (std::int64_t i = -n - 2; i <= n + 2; ++i) {
      if (!out.check_limits()) return;
      const double p0x = px + static_cast<double>(i) * o.x;
      const double p0y = py + static_cast<double>(i) * o.y;
      double t0 = -1e18, t1 = 1e18;
      bool outside = false;
      auto clip = [&](double p0, double dv, double span) {
        if (std::fabs(dv) < 1e-12) {
          if (p0 < 0 || p0 > span) outside = true;
          return;
        }
        const double ta = (0 - p0) / dv, tb = (span - p0) / dv;
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
      };
      clip(p0x, d.x, W);
      clip(p0y, d.y, H);
      if (outside || !(t1 > t0)) continue;
      auto point = [&](double t) { return GenPoint{p0x + t * d.x, p0y + t * d.y}; };
      runs.clear();
      bool open = false;
      int run_points = 0;
      Run cur{};
      const double k0 = std::floor(t0);
      if (t1 > k0) {
        for (double k = k0;; k += 1) {
          const double a = std::max(t0, k), b = std::min(t1, k + 1);
          if (!(b - a < 1e-6)) {
            const double u = rng.uniform();
            if (dropout > u) {
              if (open && run_points >= 2) runs.push_back(cur);
              open = false;
              run_points = 0;
            } else if (!open) {
              cur.first = point(a);
              cur.last = point(b);
              open = true;
              run_points = 2;
            } else {
              cur.last = point(b);
              ++run_points;
            }
          }
          if (!(t1 > k + 1)) break;
        }
      }
      if (open && run_points >= 2) runs.push_back(cur);
      for (const Run& r : runs) {
        seg[0] = r.first;
        seg[1] = r.last;
        out.polyline(seg, false, attrs);
      }
    }
  }
}

void gen_arc_weave(Ctx& ctx) {
  Sink& out = *ctx.out;
  const int n = ctx.param_int("cells"), arcs = ctx.param_int("arcs");
  const double bias = ctx.param("bias"), width = ctx.param("width");
  if (n <= 0) return;
  const double cw = ctx.w / n;
  const std::int64_t rows = tile_rows(ctx.h, cw);
  const double oy = (ctx.h - static_cast<double>(rows) * cw) * 0.5;
  const std::string attrs = stroke_attrs(ctx.stroke, false, width) + " stroke-linecap=\"butt\"";
  Rng rng(ctx.seed);
  auto arc = [&out](double x0, double y0, double rho, const char* flags, double x1, double y1) {
    out.svg += 'M';
    out.point(x0, y0);
    out.svg += 'A';
    out.number(rho);
    out.svg += ' ';
    out.number(rho);
    out.svg += flags;
    out.point(x1, y1);
  };
  for (std::int64_t i = 0; i < rows; ++i) {
    if (!out.check_limits()) return;
    const double y0 = static_cast<double>(i) * cw + oy, y1 = y0 + cw;
    for (int j = 0; j < n; ++j) {
      const double u = rng.uniform();
      const double x0 = j * cw, x1 = x0 + cw;
      out.svg += "<path d=\"";
      for (int q = 1; q <= arcs; ++q) {
        const double rho = (2 * q - 1) * cw / (2 * arcs);
        if (bias > u) {
          arc(x1 - rho, y0, rho, " 0 0 0 ", x1, y0 + rho);
          arc(x0, y1 - rho, rho, " 0 0 1 ", x0 + rho, y1);
        } else {
          arc(x0 + rho, y0, rho, " 0 0 1 ", x0, y0 + rho);
          arc(x1 - rho, y1, rho, " 0 0 1 ", x1, y1 - rho);
        }
      }
      out.end_element(attrs);
    }
  }
}

void gen_bias_lines(Ctx& ctx) {
  Sink& out = *ctx.out;
  const int n = ctx.param_int("cells");
  const double bias = ctx.param("bias"), width = ctx.param("width");
  if (n <= 0) return;
  const double cw = ctx.w / n;
  const std::int64_t rows = tile_rows(ctx.h, cw);
  const double oy = (ctx.h - static_cast<double>(rows) * cw) * 0.5;
  const std::string attrs = stroke_attrs(ctx.stroke, true, width);
  Rng rng(ctx.seed);
  std::vector<GenPoint> segs;
  for (std::int64_t i = 0; i < rows; ++i) {
    if (!out.check_limits()) return;
    const double y0 = static_cast<double>(i) * cw + oy, y1 = y0 + cw;
    segs.clear();
    for (int j = 0; j < n; ++j) {
      const double u = rng.uniform();
      const double x0 = j * cw;
      if (bias > u) {
        segs.push_back({x0, y0});
        segs.push_back({x0 + cw, y1});
      } else {
        segs.push_back({x0 + cw, y0});
        segs.push_back({x0, y1});
      }
    }
    if (!out.check_limits() || segs.empty()) continue;
    out.svg += "<path d=\"";
    for (std::size_t k = 0; k < segs.size(); k += 2) {
      out.svg += 'M';
      out.point(segs[k].x, segs[k].y);
      out.svg += 'L';
      out.point(segs[k + 1].x, segs[k + 1].y);
    }
    out.end_element(attrs);
  }
}

}  // namespace svgscene::gen
