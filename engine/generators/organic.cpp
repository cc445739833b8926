// The organic generators: contour lines of a noise terrain, scattered blobs, packed circles and
// the symmetry tile.
#include <algorithm>
#include <cmath>

#include "generators/flow.h"

namespace svgscene::gen {

std::vector<GenPoint> chaikin_smooth(const std::vector<GenPoint>& points, bool closed, int passes) {
  std::vector<GenPoint> cur = points, next;
  for (int pass = 0; pass < passes; ++pass) {
    if (cur.size() < 3) break;
    next.clear();
    const std::size_t n = cur.size();
    if (!closed) next.push_back(cur.front());
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const GenPoint& p = cur[i];
      const GenPoint& q = cur[(i + 1) % n];
      next.push_back({0.75 * p.x + 0.25 * q.x, 0.75 * p.y + 0.25 * q.y});
      next.push_back({0.25 * p.x + 0.75 * q.x, 0.25 * p.y + 0.75 * q.y});
    }
    if (!closed) next.push_back(cur.back());
    std::swap(cur, next);
  }
  return cur;
}

void gen_contour_map(Ctx& ctx) {
  Sink& out = *ctx.out;
  const NoiseField noise(ctx.seed, kNoiseSalt);
  const double w = ctx.w, h = ctx.h;
  const double resolution = ctx.param("resolution");
  const int levels = ctx.param_int("levels"), detail = ctx.param_int("detail");
  const int smooth = ctx.param_int("smooth");
  const double scale = ctx.param("scale"), width = ctx.param("width");
  const double step = std::max(std::sqrt(w * h / 250000), resolution);
  const std::int64_t nx = std::max<std::int64_t>(trunc_i64(std::ceil(w / step)), 1);
  const std::int64_t ny = std::max<std::int64_t>(trunc_i64(std::ceil(h / step)), 1);
  const double cw = w / static_cast<double>(nx), ch = h / static_cast<double>(ny);
  const double f = scale / std::min(w, h);
  const int octaves = detail < 2 ? 1 : detail;
  const std::int64_t stride = nx + 1;
  std::vector<double> samples(static_cast<std::size_t>(stride * (ny + 1)));
  double lo = 1e9, hi = -1e9;
  for (std::int64_t j = 0; j <= ny; ++j) {
    for (std::int64_t i = 0; i <= nx; ++i) {
      const double x = static_cast<double>(i) * cw * f, y = static_cast<double>(j) * ch * f;
      double sum = 0, norm = 0, freq = 1, amp = 1;
      for (int o = 0; o < octaves; ++o) {
        sum += simplex2(noise, x * freq + o * 17.31, y * freq + o * (-9.73)) * amp;
        norm += amp;
        freq *= 2;
        amp *= 0.5;
      }
      const double v = std::clamp(sum / norm, -1.0, 1.0);
      samples[static_cast<std::size_t>(j * stride + i)] = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  if (hi <= lo) return;
  const std::string attrs = stroke_attrs(ctx.stroke, true, width);
  const std::size_t edges = static_cast<std::size_t>(2 * stride * (ny + 1));
  std::vector<GenPoint> point(edges);
  std::vector<std::int64_t> link1(edges, -1), link2(edges, -1);
  std::vector<std::uint8_t> visited(edges, 0);
  std::vector<std::int64_t> crossed;
  auto sample = [&](std::int64_t i, std::int64_t j) {
    return samples[static_cast<std::size_t>(j * stride + i)];
  };
  std::vector<GenPoint> pts;
  for (int k = 0; k < levels; ++k) {
    if (!out.check_limits()) return;
    const double level = lo + (k + 0.5) * (hi - lo) / levels;
    for (const std::int64_t e : crossed) {
      link1[static_cast<std::size_t>(e)] = link2[static_cast<std::size_t>(e)] = -1;
      visited[static_cast<std::size_t>(e)] = 0;
    }
    crossed.clear();
    auto ensure = [&](std::int64_t e) {
      if (link1[static_cast<std::size_t>(e)] != -1) return;
      const std::int64_t idx = e / 2;
      const std::int64_t i = idx % stride, j = idx / stride;
      const double a = sample(i, j);
      if (e % 2 == 0) {
        const double b = sample(i + 1, j);
        const double t = std::clamp((level - a) / (b - a), 0.0, 1.0);
        point[static_cast<std::size_t>(e)] = {(static_cast<double>(i) + t) * cw,
                                              static_cast<double>(j) * ch};
      } else {
        const double b = sample(i, j + 1);
        const double t = std::clamp((level - a) / (b - a), 0.0, 1.0);
        point[static_cast<std::size_t>(e)] = {static_cast<double>(i) * cw,
                                              (static_cast<double>(j) + t) * ch};
      }
      crossed.push_back(e);
    };
    auto link = [&](std::int64_t e, std::int64_t n) {
      if (link1[static_cast<std::size_t>(e)] == -1)
        link1[static_cast<std::size_t>(e)] = n;
      else
        link2[static_cast<std::size_t>(e)] = n;
    };
    auto segment = [&](std::int64_t p, std::int64_t q) {
      ensure(p);
      ensure(q);
      link(p, q);
      link(q, p);
    };
    for (std::int64_t j = 0; j < ny; ++j) {
      for (std::int64_t i = 0; i < nx; ++i) {
        const double a = sample(i, j), b = sample(i + 1, j), c = sample(i + 1, j + 1),
                     d = sample(i, j + 1);
        const int code = (a > level) + 2 * (b > level) + 4 * (c > level) + 8 * (d > level);
        if (code == 0 || code == 15) continue;
        const std::int64_t top = 2 * (j * stride + i), left = top + 1, right = top + 3;
        const std::int64_t bottom = 2 * ((j + 1) * stride + i);
        const bool centre = (a + b + c + d) * 0.25 > level;
        switch (code) {
          case 1:
          case 14:
            segment(left, top);
            break;
          case 2:
          case 13:
            segment(top, right);
            break;
          case 3:
          case 12:
            segment(left, right);
            break;
          case 4:
          case 11:
            segment(right, bottom);
            break;
          case 6:
          case 9:
            segment(top, bottom);
            break;
          case 7:
          case 8:
            segment(left, bottom);
            break;
          case 5:
            if (centre) {
              segment(left, bottom);
              segment(top, right);
            } else {
              segment(left, top);
              segment(right, bottom);
            }
            break;
          case 10:
            if (centre) {
              segment(left, top);
              segment(right, bottom);
            } else {
              segment(left, bottom);
              segment(top, right);
            }
            break;
          default:
            break;
        }
      }
    }
    std::sort(crossed.begin(), crossed.end());
    std::int64_t prev = -1, cur = -1;
    auto usable = [&](std::int64_t c) {
      return c != -1 && c != prev && !visited[static_cast<std::size_t>(c)];
    };
    auto walk = [&](std::int64_t s) {
      visited[static_cast<std::size_t>(s)] = 1;
      pts.assign(1, point[static_cast<std::size_t>(s)]);
      prev = -1;
      cur = s;
      for (;;) {
        std::int64_t cand = link1[static_cast<std::size_t>(cur)];
        if (!usable(cand)) {
          cand = link2[static_cast<std::size_t>(cur)];
          if (!usable(cand)) break;
        }
        visited[static_cast<std::size_t>(cand)] = 1;
        pts.push_back(point[static_cast<std::size_t>(cand)]);
        prev = cur;
        cur = cand;
      }
    };
    for (const std::int64_t e : crossed) {
      if (visited[static_cast<std::size_t>(e)] || link2[static_cast<std::size_t>(e)] != -1)
        continue;
      walk(e);
      if (pts.size() >= 2) out.polyline(chaikin_smooth(pts, false, smooth), false, attrs);
      if (out.truncated) return;
    }
    for (const std::int64_t e : crossed) {
      if (visited[static_cast<std::size_t>(e)]) continue;
      walk(e);
      const bool closed =
          prev != -1 && e != prev &&
          (link1[static_cast<std::size_t>(cur)] == e || link2[static_cast<std::size_t>(cur)] == e);
      if (pts.size() >= 3) out.polyline(chaikin_smooth(pts, closed, smooth), closed, attrs);
      if (out.truncated) return;
    }
  }
}

void gen_scatter_blobs(Ctx& ctx) {
  Sink& out = *ctx.out;
  const NoiseField noise(ctx.seed, kNoiseSalt);
  const double dist = ctx.param("dist"), size = ctx.param("size");
  const double irregularity = ctx.param("irregularity"), lobes = ctx.param("lobes");
  const double R = size * dist * 0.5;
  const double amp = irregularity * 0.6;
  Rng rng(ctx.seed);
  const std::vector<GenPoint> centres = poisson_disc(rng, ctx.w, ctx.h, (1 + amp) * R * 1.15, dist);
  const std::string attrs = fill_attrs(ctx.fill);
  GenPoint p[18];
  for (std::size_t k = 0; k < centres.size(); ++k) {
    if (!out.check_limits()) return;
    const GenPoint c = centres[k];
    const double kd = static_cast<double>(k);
    for (int i = 0; i < 18; ++i) {
      const double angle = i * kTwoPi / 18;
      const double r = (simplex2(noise, lobes * std::cos(angle) * 0.35 + 7.1 * kd,
                                 lobes * std::sin(angle) * 0.35 - 3.3 * kd) *
                            amp +
                        1) *
                       R;
      p[i] = {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
    }
    if (!out.check_limits()) return;
    auto P = [&p](int n) { return p[((n % 18) + 18) % 18]; };
    out.svg += "<path d=\"M";
    out.point(p[0].x, p[0].y);
    for (int j = 0; j < 18; ++j) {
      const GenPoint a = P(j - 1), b = P(j), c1 = P(j + 1), d = P(j + 2);
      out.svg += 'C';
      out.point(b.x + (c1.x - a.x) / 6, b.y + (c1.y - a.y) / 6);
      out.svg += ' ';
      out.point(c1.x - (d.x - b.x) / 6, c1.y - (d.y - b.y) / 6);
      out.svg += ' ';
      out.point(c1.x, c1.y);
    }
    out.svg += 'Z';
    out.end_element(attrs);
  }
}

void gen_packed_circles(Ctx& ctx) {
  Sink& out = *ctx.out;
  const double w = ctx.w, h = ctx.h;
  const int count = ctx.param_int("count");
  const double rmin = ctx.param("min"), rmax = ctx.param("max");
  const double padding = ctx.param("padding");
  const int style = ctx.param_int("style");
  const double R = std::max(rmin, rmax);
  // Cells no finer than the area allows for about 2,000,000 of them; a wider cell only widens
  // the search, which cannot shorten a radius further, so placements are unchanged.
  const double cell = std::max({4.0, R, std::sqrt(w * h / 2000000.0)});
  const std::int64_t cols = trunc_i64(w / cell) + 1, rows = trunc_i64(h / cell) + 1;
  const int attempts = std::min(40 * std::max(count, 0), 120000);
  const double inset = style == 1 ? 0.5 : 0.0;
  double largest = 0;
  struct Circle {
    double x, y, r;
  };
  std::vector<Circle> placed;
  if (count <= 0) return;
  std::vector<std::vector<std::int32_t>> grid(static_cast<std::size_t>(cols * rows));
  Rng rng(ctx.seed);
  for (int a = 0; static_cast<int>(placed.size()) < count && a < attempts; ++a) {
    const double x = rng.uniform() * w;
    const double y = rng.uniform() * h;
    double r = std::min({R, x - inset, y - inset, w - x - inset, h - y - inset});
    if (r < rmin) continue;
    const std::int64_t col = trunc_i64(x / cell), row = trunc_i64(y / cell);
    const std::int64_t reach = trunc_i64(std::ceil((largest + r + padding) / cell));
    bool done = false;
    for (std::int64_t i = std::max<std::int64_t>(row - reach, 0);
         i <= std::min(row + reach, rows - 1) && !done; ++i) {
      for (std::int64_t j = std::max<std::int64_t>(col - reach, 0);
           j <= std::min(col + reach, cols - 1) && !done; ++j) {
        for (const std::int32_t idx : grid[static_cast<std::size_t>(i * cols + j)]) {
          const Circle& c = placed[static_cast<std::size_t>(idx)];
          const double gap = std::hypot(c.x - x, c.y - y) - c.r - padding;
          if (gap < r) {
            r = gap;
            if (r < rmin) {
              done = true;
              break;
            }
          }
        }
      }
    }
    if (r >= rmin) {
      grid[static_cast<std::size_t>(row * cols + col)].push_back(
          static_cast<std::int32_t>(placed.size()));
      placed.push_back({x, y, r});
      largest = std::max(largest, r);
    }
  }
  const std::string attrs = style == 1 ? stroke_attrs(ctx.stroke, true, 1.0) : fill_attrs(ctx.fill);
  for (const Circle& c : placed) {
    out.circle(c.x, c.y, c.r, attrs);
    if (out.truncated) return;
  }
}

namespace {

struct MotifStroke {
  GenPoint start, control, end;
};
struct Matrix {
  double m0, m1, m2, m3;
};

void emit_motif(Ctx& ctx, const std::vector<MotifStroke>& motif,
                const std::vector<Matrix>& matrices, const std::string& attrs, double cx,
                double cy) {
  Sink& out = *ctx.out;
  if (!out.check_limits()) return;
  out.svg += "<path d=\"";
  for (const Matrix& m : matrices) {
    auto T = [&m, cx, cy](const GenPoint& p) {
      return GenPoint{(m.m0 * p.x + cx) + m.m1 * p.y, (m.m2 * p.x + cy) + m.m3 * p.y};
    };
    for (const MotifStroke& s : motif) {
      const GenPoint a = T(s.start), b = T(s.control), c = T(s.end);
      out.svg += 'M';
      out.point(a.x, a.y);
      out.svg += 'Q';
      out.point(b.x, b.y);
      out.svg += ' ';
      out.point(c.x, c.y);
    }
  }
  out.end_element(attrs);
}

}  // namespace

void gen_symmetry_tile(Ctx& ctx) {
  Sink& out = *ctx.out;
  const double w = ctx.w, h = ctx.h;
  const int group = ctx.param_int("group"), strokes = ctx.param_int("strokes");
  const double tile = ctx.param("tile"), curve = ctx.param("curve"), width = ctx.param("width");
  const std::string attrs = stroke_attrs(ctx.stroke, true, width);
  const double s = tile * 0.5;
  const double sqrt3 = std::sqrt(3.0);
  std::vector<GenPoint> poly;
  switch (group) {
    case 0:
      poly = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
      break;
    case 1:
    case 2:
      poly = {{-s, -s}, {0, -s}, {0, s}, {-s, s}};
      break;
    case 3:
      poly = {{0, 0}, {-s, -s}, {0, -s}};
      break;
    default:
      poly = {{0, 0}, {s, 0}, {0.75 * s, 0.25 * sqrt3 * s}};
      break;
  }
  const std::size_t n = poly.size();
  Rng rng(ctx.seed);
  auto on_edge = [&]() {
    const std::size_t e = n < 2 ? 0 : static_cast<std::size_t>(rng.next() % n);
    const double u = rng.uniform();
    const GenPoint a = poly[e], b = poly[(e + 1) % n];
    return GenPoint{a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
  };
  auto interior = [&]() {
    double sx = 0, sy = 0, sw = 0;
    for (const GenPoint& v : poly) {
      const double u = rng.uniform();
      const double weight = -std::log(std::max(u, 1e-12));
      sx += weight * v.x;
      sy += weight * v.y;
      sw += weight;
    }
    return GenPoint{sx / sw, sy / sw};
  };
  std::vector<MotifStroke> motif;
  for (int t = 0; t < strokes; ++t) {
    const GenPoint start = on_edge();
    const GenPoint end = t % 3 == 2 ? interior() : on_edge();
    const GenPoint m{(start.x + end.x) * 0.5, (start.y + end.y) * 0.5};
    const GenPoint q = interior();
    motif.push_back({start, {(q.x - m.x) * curve + m.x, (q.y - m.y) * curve + m.y}, end});
  }
  std::vector<Matrix> matrices;
  switch (group) {
    case 0:
      matrices = {{1, 0, 0, 1}};
      break;
    case 1:
      matrices = {{1, 0, 0, 1}, {-1, 0, 0, -1}};
      break;
    case 2:
      matrices = {{1, 0, 0, 1}, {-1, 0, 0, 1}};
      break;
    default: {
      const int k = group == 3 ? 4 : 6;
      for (int i = 0; i < k; ++i) {
        const double th = group == 3 ? i * kPi * 0.5 : i * kPi / 3;
        const double c = std::cos(th), sn = std::sin(th);
        matrices.push_back({c, -sn, sn, c});
        matrices.push_back({c, sn, sn, -c});
      }
      break;
    }
  }
  if (group >= 0 && group <= 3) {
    auto count = [tile](double extent) {
      const double v = std::floor(extent / tile);
      return v < 2 ? 1.0 : v;
    };
    const double nx = count(w), ny = count(h);
    if (nx * tile > w + 1e-9 || ny * tile > h + 1e-9) return;
    const double ox = (w - nx * tile) * 0.5, oy = (h - ny * tile) * 0.5;
    for (double r = 0; r < ny; ++r) {
      for (double q = 0; q < nx; ++q) {
        emit_motif(ctx, motif, matrices, attrs, (q + 0.5) * tile + ox, (r + 0.5) * tile + oy);
        if (out.truncated) return;
      }
    }
    return;
  }
  if (2 * s > w || sqrt3 * s > h) return;
  const double dx = 1.5 * s, dy = sqrt3 * s;
  const double nc = std::floor((w - 2 * s) / dx);
  if (nc < 0) return;
  const double nr = std::floor((h - dy) / dy);
  const double x0 = s + (w - (nc * dx + 2 * s)) * 0.5;
  const double y0 = (h - (nr * dy + dy + (nc > 0 ? dy * 0.5 : 0.0))) * 0.5 + dy * 0.5;
  for (double c = 0; c <= nc; ++c) {
    const double x = c * dx + x0;
    const double shift = std::fmod(c, 2.0) == 1.0 ? dy * 0.5 : 0.0;
    for (double r = 0; r <= nr; ++r) {
      const double y = r * dy + y0 + shift;
      if (y - dy * 0.5 < -1e-6 || y + dy * 0.5 > h + 1e-6) continue;
      emit_motif(ctx, motif, matrices, attrs, x, y);
      if (out.truncated) return;
    }
  }
}

}  // namespace svgscene::gen
