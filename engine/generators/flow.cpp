// The flow generators: streamlines over noise and around vortices, drifting particles and
// dashes scattered along a field.
#include "generators/flow.h"

#include <algorithm>
#include <cmath>

namespace svgscene::gen {
namespace {

constexpr std::int32_t kMaxLines = 8000;
constexpr std::int64_t kStepBudget = 600000;

}  // namespace

StreamTracer::StreamTracer(std::function<double(double, double)> field, double w, double h,
                           double sep, double stop, double max_length)
    : field_(std::move(field)), w_(w), h_(h), sep_(sep), max_length_(max_length) {
  test_dist_ = std::max(stop * sep, 0.5);
  step_ = std::clamp(0.4 * sep, 0.6, 4.0);
  cell_ = std::max(1.0, sep);
  cols_ = trunc_i64(w / cell_) + 1;
  rows_ = trunc_i64(h / cell_) + 1;
  if (static_cast<double>(cols_) * static_cast<double>(rows_) <= 2000000.0)
    dense_.resize(static_cast<std::size_t>(cols_ * rows_));
}

std::int64_t StreamTracer::cell_of(double x, double y) const {
  std::int64_t col = trunc_i64(x / cell_), row = trunc_i64(y / cell_);
  col = std::clamp<std::int64_t>(col, 0, cols_ - 1);
  row = std::clamp<std::int64_t>(row, 0, rows_ - 1);
  return row * cols_ + col;
}

const StreamTracer::Cell* StreamTracer::cell_at(std::int64_t key) const {
  if (!dense_.empty()) return &dense_[static_cast<std::size_t>(key)];
  const auto it = sparse_.find(key);
  return it == sparse_.end() ? nullptr : &it->second;
}

StreamTracer::Cell& StreamTracer::cell_for(std::int64_t key) {
  if (!dense_.empty()) return dense_[static_cast<std::size_t>(key)];
  return sparse_[key];
}

void StreamTracer::insert(double x, double y, std::int32_t line, std::int32_t step) {
  cell_for(cell_of(x, y))
      .push_back(GridEntry{static_cast<float>(x), static_cast<float>(y), line, step});
}

bool StreamTracer::too_close(double x, double y, double radius, std::int32_t line,
                             std::int32_t step, std::int32_t lookback) const {
  const std::int64_t r = trunc_i64(std::ceil(radius / cell_));
  const std::int64_t row = trunc_i64(y / cell_), col = trunc_i64(x / cell_);
  const std::int64_t r0 = std::max<std::int64_t>(row - r, 0);
  const std::int64_t r1 = std::min<std::int64_t>(row + r, rows_ - 1);
  const std::int64_t c0 = std::max<std::int64_t>(col - r, 0);
  const std::int64_t c1 = std::min<std::int64_t>(col + r, cols_ - 1);
  const double r2 = radius * radius;
  for (std::int64_t i = r0; i <= r1; ++i) {
    for (std::int64_t j = c0; j <= c1; ++j) {
      const Cell* cell = cell_at(i * cols_ + j);
      if (cell == nullptr) continue;
      for (const GridEntry& e : *cell) {
        if (e.line == line && std::abs(static_cast<std::int64_t>(e.step) - step) <= lookback)
          continue;
        const double dx = static_cast<double>(e.x) - x, dy = static_cast<double>(e.y) - y;
        if (dx * dx + dy * dy < r2) return true;
      }
    }
  }
  return false;
}

std::vector<Line> StreamTracer::trace_all(Rng& rng) {
  std::vector<GenPoint> seeds;
  if (h_ > 0.5 * sep_) {
    // A seed per sep × sep square; on areas that would hold more than the cap the grid is
    // spread wider (and its jitter with it) so the list stays bounded.
    double sp = sep_;
    const double estimate = (w_ / sep_) * (h_ / sep_);
    if (estimate > seed_cap_) sp = sep_ * std::sqrt(estimate / seed_cap_);
    for (double y = 0.5 * sp; y < h_; y += sp) {
      for (double x = 0.5 * sp; x < w_; x += sp) {
        const double u1 = rng.uniform();
        const double u2 = rng.uniform();
        seeds.push_back({x + sp * (u1 * 0.6 - 0.3), y + sp * (u2 * 0.6 - 0.3)});
      }
    }
  }
  initial_seeds_ = seeds.size();
  if (seeds.size() >= 2) {
    for (std::size_t i = seeds.size() - 1; i >= 1; --i) {
      const std::size_t j = static_cast<std::size_t>(rng.next() % (i + 1));
      std::swap(seeds[i], seeds[j]);
    }
  }
  std::vector<GenPoint> stack;
  std::size_t next_seed = 0;
  std::int32_t line_id = 0;
  std::int64_t budget = kStepBudget;
  std::vector<Line> output;
  const std::int32_t lookback = static_cast<std::int32_t>(std::ceil(test_dist_ / step_)) + 2;
  Line forward, backward;
  for (;;) {
    GenPoint seed;
    if (!stack.empty()) {
      seed = stack.back();
      stack.pop_back();
    } else if (next_seed < seeds.size()) {
      seed = seeds[next_seed++];
    } else {
      break;
    }
    Line line;
    const bool usable = seed.x >= margin_ && seed.x <= w_ - margin_ && seed.y >= margin_ &&
                        seed.y <= h_ - margin_ && !too_close(seed.x, seed.y, sep_, -1, 0, 0);
    if (usable) {
      forward.assign(1, seed);
      backward.clear();
      insert(seed.x, seed.y, line_id, 0);
      for (const int sign : {1, -1}) {
        Line& list = sign > 0 ? forward : backward;
        GenPoint p = seed;
        double travelled = 0;
        std::int32_t index = 0;
        while (max_length_ * 0.5 > 0 && budget > 0) {
          const double a1 = field_(p.x, p.y);
          const double mx = p.x + sign * step_ * 0.5 * std::cos(a1);
          const double my = p.y + sign * step_ * 0.5 * std::sin(a1);
          const double a2 = field_(mx, my);
          const GenPoint q{p.x + sign * step_ * std::cos(a2), p.y + sign * step_ * std::sin(a2)};
          index += sign;
          if (!std::isfinite(q.x) || !std::isfinite(q.y)) break;
          if (q.x < margin_ || q.x > w_ - margin_ || q.y < margin_ || q.y > h_ - margin_) break;
          if (too_close(q.x, q.y, test_dist_, line_id, index, lookback)) break;
          list.push_back(q);
          insert(q.x, q.y, line_id, index);
          travelled += step_;
          budget -= 1;
          if (travelled >= max_length_ * 0.5 || budget <= 0) break;
          p = q;
        }
      }
      line.assign(backward.rbegin(), backward.rend());
      line.insert(line.end(), forward.begin(), forward.end());
    }
    if (line.size() >= 3) {
      ++line_id;
      std::int64_t k = trunc_i64(sep_ / step_);
      if (k < 2) k = 1;
      const std::size_t n = line.size();
      for (std::size_t t = 0; static_cast<std::size_t>(t * k) + 1 < n; ++t) {
        const GenPoint p0 = line[t * k], p1 = line[t * k + 1];
        const double dx = p1.x - p0.x, dy = p1.y - p0.y;
        const double len = std::hypot(dx, dy);
        if (len < 1e-9) continue;
        stack.push_back({p0.x + sep_ * -dy / len, p0.y + sep_ * dx / len});
        stack.push_back({p0.x + sep_ * dy / len, p0.y + sep_ * -dx / len});
      }
      output.push_back(std::move(line));
    } else {
      for (const GenPoint& p : line) {
        std::erase_if(cell_for(cell_of(p.x, p.y)),
                      [line_id](const GridEntry& e) { return e.line == line_id; });
      }
    }
    if (output.size() > static_cast<std::size_t>(kMaxLines - 1) || budget <= 0) break;
  }
  return output;
}

void emit_streamlines(Ctx& ctx, const std::vector<Line>& lines, double width) {
  Sink& out = *ctx.out;
  const std::string attrs = stroke_attrs(ctx.stroke, true, width);
  const double gap = std::max(0.75 * width, 1.0);
  Line thin;
  for (const Line& line : lines) {
    if (!out.check_limits()) return;
    if (line.size() <= 2) {
      out.polyline(line, false, attrs);
      continue;
    }
    thin.assign(1, line.front());
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
      const GenPoint& last = thin.back();
      if (std::hypot(line[i].x - last.x, line[i].y - last.y) >= gap) thin.push_back(line[i]);
    }
    thin.push_back(line.back());
    out.polyline(thin, false, attrs);
  }
}

std::vector<GenPoint> poisson_disc(Rng& rng, double w, double h, double margin, double r) {
  std::vector<GenPoint> out;
  if (!(w - margin > margin) || !(h - margin > margin) || !(r > 0)) return out;
  const double ex = w - 2 * margin, ey = h - 2 * margin;
  const double cs = r / std::sqrt(2.0);
  const double gxd = std::ceil(ex / cs), gyd = std::ceil(ey / cs);
  if ((gxd + 1) * (gyd + 1) > 4000000) return out;
  const std::int64_t gx = static_cast<std::int64_t>(gxd), gy = static_cast<std::int64_t>(gyd);
  std::vector<std::int32_t> grid(static_cast<std::size_t>((gx + 1) * (gy + 1)), -1);
  auto index = [gx](std::int64_t row, std::int64_t col) {
    return static_cast<std::size_t>(row * (gx + 1) + col);
  };
  const double u1 = rng.uniform();
  const double u2 = rng.uniform();
  const GenPoint first{margin + ex * u1, margin + ey * u2};
  grid[index(trunc_i64((first.y - margin) / cs), trunc_i64((first.x - margin) / cs))] = 0;
  std::vector<std::int32_t> active{0};
  out.push_back(first);
  const double r2 = r * r;
  while (out.size() <= 7999 && !active.empty()) {
    const std::size_t slot =
        active.size() >= 2 ? static_cast<std::size_t>(rng.next() % active.size()) : 0;
    const GenPoint parent = out[static_cast<std::size_t>(active[slot])];
    bool placed = false;
    for (int attempt = 0; attempt < 24 && !placed; ++attempt) {
      const double angle = rng.uniform() * kTwoPi;
      const double radius = (1 + rng.uniform()) * r;
      const GenPoint c{parent.x + radius * std::cos(angle), parent.y + radius * std::sin(angle)};
      if (c.x > w - margin || c.x < margin || c.y < margin || c.y > h - margin) continue;
      const std::int64_t cy = trunc_i64((c.y - margin) / cs), cx = trunc_i64((c.x - margin) / cs);
      bool near = false;
      for (std::int64_t i = std::max<std::int64_t>(cy - 2, 0); i <= std::min(cy + 2, gy) && !near;
           ++i) {
        for (std::int64_t j = std::max<std::int64_t>(cx - 2, 0); j <= std::min(cx + 2, gx); ++j) {
          const std::int32_t k = grid[index(i, j)];
          if (k < 0) continue;
          const double dx = out[static_cast<std::size_t>(k)].x - c.x;
          const double dy = out[static_cast<std::size_t>(k)].y - c.y;
          if (dx * dx + dy * dy < r2) {
            near = true;
            break;
          }
        }
      }
      if (near) continue;
      const std::int32_t k = static_cast<std::int32_t>(out.size());
      grid[index(cy, cx)] = k;
      active.push_back(k);
      out.push_back(c);
      placed = true;
    }
    if (!placed) {
      active[slot] = active.back();
      active.pop_back();
    }
  }
  return out;
}

void gen_streamfield(Ctx& ctx) {
  const NoiseField noise(ctx.seed, kNoiseSalt);
  const double f = ctx.param("scale") / std::min(ctx.w, ctx.h);
  const double turbulence = ctx.param("turbulence"), width = ctx.param("width");
  const double sep = ctx.param("sep"), stop = ctx.param("stop"), length = ctx.param("length");
  StreamTracer tracer(
      [&noise, f, turbulence](double x, double y) {
        return flow_noise(noise, x * f, y * f) * kPi * turbulence;
      },
      ctx.w, ctx.h, sep, stop, length);
  Rng rng(ctx.seed);
  emit_streamlines(ctx, tracer.trace_all(rng), width);
}

void gen_vortex_field(Ctx& ctx) {
  const NoiseField noise(ctx.seed, 0x4E9AFF92C4BF8F2ull);
  const int n = ctx.param_int("vortices");
  const double s = ctx.param("swirl");
  Rng rng(ctx.seed);
  struct Vortex {
    double cx, cy, spin;
  };
  std::vector<Vortex> vortices;
  for (int i = 0; i < n; ++i) {
    const double u1 = rng.uniform(), u2 = rng.uniform(), u3 = rng.uniform();
    vortices.push_back({ctx.w * (u1 * 0.8 + 0.1), ctx.h * (u2 * 0.8 + 0.1), u3 < 0.5 ? 1.0 : -1.0});
  }
  const double core = 0.04 * std::min(ctx.w, ctx.h);
  const double g = 2 / std::min(ctx.w, ctx.h);
  StreamTracer tracer(
      [&](double x, double y) {
        double sx = 0, sy = 0;
        for (const Vortex& v : vortices) {
          const double dx = x - v.cx, dy = y - v.cy;
          const double d = dx * dx + dy * dy + core * core;
          sx += v.spin * (s * -dy + (1 - s) * dx) / d;
          sy += v.spin * (s * dx + (1 - s) * dy) / d;
        }
        return std::atan2(sy, sx) + 0.35 * simplex2(noise, x * g, y * g);
      },
      ctx.w, ctx.h, ctx.param("sep"), 0.5, ctx.param("length"));
  emit_streamlines(ctx, tracer.trace_all(rng), ctx.param("width"));
}

void gen_drift_particles(Ctx& ctx) {
  Sink& out = *ctx.out;
  const NoiseField noise(ctx.seed, kNoiseSalt);
  const int count = ctx.param_int("count"), trail = ctx.param_int("trail");
  const double f = ctx.param("scale") / std::min(ctx.w, ctx.h);
  const double step = ctx.param("step"), size = ctx.param("size");
  const std::string line_attrs = stroke_attrs(ctx.stroke, true, size);
  const std::string dot_attrs = fill_attrs(ctx.stroke);
  if (count <= 0) return;
  Rng rng(ctx.seed);
  Line pts;
  for (int i = 0; i < count; ++i) {
    if (!out.check_limits()) return;
    const double u1 = rng.uniform(), u2 = rng.uniform();
    GenPoint p{size + u1 * (ctx.w - 2 * size), size + u2 * (ctx.h - 2 * size)};
    if (trail == 0) {
      out.circle(p.x, p.y, (simplex2(noise, p.x * f + 3, p.y * f) * 0.6 + 1) * size * 0.5,
                 dot_attrs);
      continue;
    }
    pts.assign(1, p);
    for (int k = 0; k < trail; ++k) {
      const double a = flow_noise(noise, p.x * f, p.y * f) * kTwoPi;
      const GenPoint q{p.x + step * std::cos(a), p.y + step * std::sin(a)};
      if (q.x > ctx.w || q.y > ctx.h || q.x < 0 || q.y < 0) break;
      pts.push_back(q);
      p = q;
    }
    if (pts.size() == 1)
      out.circle(pts[0].x, pts[0].y, size * 0.5, dot_attrs);
    else
      out.polyline(pts, false, line_attrs);
  }
}

void gen_dash_field(Ctx& ctx) {
  Sink& out = *ctx.out;
  const NoiseField noise(ctx.seed, kNoiseSalt);
  const double dist = ctx.param("dist");
  const double dash = ctx.param("length") * dist;
  const double f = ctx.param("scale") / std::min(ctx.w, ctx.h);
  const double jitter = ctx.param("jitter");
  Rng rng(ctx.seed);
  const std::vector<GenPoint> centres = poisson_disc(rng, ctx.w, ctx.h, 0.5 * dash, dist);
  const std::string attrs = stroke_attrs(ctx.stroke, true, ctx.param("width"));
  Line seg(2);
  for (const GenPoint& c : centres) {
    const double a =
        flow_noise(noise, c.x * f, c.y * f) * kPi + (2 * rng.uniform() - 1) * jitter * kPi / 180;
    const double hx = std::cos(a) * dash * 0.5, hy = std::sin(a) * dash * 0.5;
    seg[0] = {c.x - hx, c.y - hy};
    seg[1] = {c.x + hx, c.y + hy};
    out.polyline(seg, false, attrs);
    if (!out.check_limits()) return;
  }
}

}  // namespace svgscene::gen
