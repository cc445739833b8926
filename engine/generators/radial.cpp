// The radial generators and the harmonograph: everything laid out around the area's centre.
#include <algorithm>
#include <cmath>

#include "generators/draw.h"

namespace svgscene::gen {
void gen_ring_stack(Ctx& ctx) {
  Sink& out = *ctx.out;
  const int n = ctx.param_int("rings"), segments = ctx.param_int("segments");
  const double gap = ctx.param("gap"), jitter = ctx.param("jitter");
  const double thickness = ctx.param("thickness");
  const double rmax = std::min(ctx.h, ctx.w) * 0.5;
  const double spacing = rmax / (n + 0.5);
  const double sw = std::max(thickness * spacing, 0.1);
  const std::string attrs = stroke_attrs(ctx.stroke, false, sw) + " stroke-linecap=\"butt\"";
  if (n <= 0) return;
  const double r2 = rmax - sw * 0.5;
  const double step = r2 / (n + 0.5);
  const bool full = segments == 1 && gap <= 0.001;
  const double seg = kTwoPi / segments;
  const double arc = (1 - gap) * seg;
  const double cx = ctx.w * 0.5, cy = ctx.h * 0.5;
  const std::string round_attrs = full ? stroke_attrs(ctx.stroke, true, sw) : std::string();
  Rng rng(ctx.seed);
  for (int k = 1; k <= n; ++k) {
    if (!out.check_limits()) return;
    const double r = std::min((k + 0.5) * step, r2);
    if (full) {
      out.circle(cx, cy, r, round_attrs);
      continue;
    }
    const double u = rng.uniform();
    const double phase = u * jitter * seg - kHalfPi;
    for (int m = 0; m < segments; ++m) {
      const double a0 = m * seg + phase;
      const double a1 = a0 + arc;
      if (a1 - a0 < 0.001) continue;
      if (!out.check_limits()) return;
      const double e = std::min(a0 + kTwoPi - 0.001, a1);
      out.svg += "<path d=\"M";
      out.point(cx + r * std::cos(a0), cy + r * std::sin(a0));
      out.svg += 'A';
      out.number(r);
      out.svg += ' ';
      out.number(r);
      out.svg += e - a0 > kPi ? " 0 1 1 " : " 0 0 1 ";
      out.point(cx + r * std::cos(e), cy + r * std::sin(e));
      out.end_element(attrs);
    }
  }
}

void gen_sunburst_rays(Ctx& ctx) {
  Sink& out = *ctx.out;
  const int n = ctx.param_int("rays");
  const double width = ctx.param("width"), inner = ctx.param("inner");
  const double taper = ctx.param("taper"), jitter = ctx.param("jitter");
  const std::string attrs = fill_attrs(ctx.fill);
  if (n <= 0) return;
  const double W = ctx.w, H = ctx.h;
  const double inner_r = inner * std::min(H, W) * 0.5;
  const double wedge = width * kTwoPi / n;
  const double half = wedge * 0.5;
  const double ih = (1 - taper) * wedge * 0.5;
  const bool flat = (1 - taper) * wedge > 1e-6 && inner_r > 0;
  auto reach = [W, H](double a) {
    const double s = std::fabs(std::sin(a)), c = std::fabs(std::cos(a));
    const double dy = s > 1e-9 ? (H * 0.5) / s : 1e18;
    const double dx = c > 1e-9 ? (W * 0.5) / c : 1e18;
    return std::min(dy, dx);
  };
  const double cx = W * 0.5, cy = H * 0.5;
  auto at = [cx, cy](double r, double a) {
    return GenPoint{cx + r * std::cos(a), cy + r * std::sin(a)};
  };
  Rng rng(ctx.seed);
  std::vector<GenPoint> pts;
  for (int i = 0; i < n; ++i) {
    if (!out.check_limits()) return;
    const double theta = i * kTwoPi / n - kHalfPi;
    const double u = rng.uniform();
    const double f = 1 - jitter * u;
    const GenPoint p1 = at(std::max(reach(theta - half) * f, inner_r), theta - half);
    const GenPoint p2 = at(std::max(reach(theta + half) * f, inner_r), theta + half);
    if (flat) {
      pts = {p1, p2, at(inner_r, theta + ih), at(inner_r, theta - ih)};
    } else {
      pts = {p1, p2, at(inner_r, theta)};
    }
    out.polyline(pts, true, attrs);
  }
}

void gen_spiral_wobble(Ctx& ctx) {
  Sink& out = *ctx.out;
  const NoiseField noise(ctx.seed, kNoiseSalt);
  const int arms = ctx.param_int("arms");
  const double turns = ctx.param("turns"), wobble = ctx.param("wobble");
  const double freq = ctx.param("freq"), width = ctx.param("width");
  const double rmax = std::min(ctx.h, ctx.w) * 0.5 - width;
  if (rmax <= 1) return;
  const std::string attrs = stroke_attrs(ctx.stroke, true, width);
  if (arms <= 0) return;
  const double th_max = turns * kTwoPi;
  const double wob = wobble * (rmax / turns) * 0.45;
  const std::size_t cap = static_cast<std::size_t>(600000 / arms);
  const double cx = ctx.w * 0.5, cy = ctx.h * 0.5;
  Rng rng(ctx.seed);
  std::vector<GenPoint> pts;
  for (int k = 0; k < arms; ++k) {
    if (!out.check_limits()) return;
    const double u = rng.uniform();
    pts.clear();
    if (!(th_max < 0)) {
      const double arm_angle = k * kTwoPi / arms;
      const double phase = u * kTwoPi;
      double t = 0;
      for (;;) {
        if (pts.size() == cap) break;
        const double base = rmax * t / th_max;
        const double nv = simplex2(noise, t * 0.3, k * 5.0);
        const double s = std::sin(freq * t + phase);
        double r = (s * 0.7 + nv * 0.3) * wob + base;
        if (r < 0)
          r = 0;
        else if (r > rmax)
          r = rmax;
        pts.push_back({cx + r * std::cos(arm_angle + t), cy + r * std::sin(arm_angle + t)});
        t = t + std::min(1.5 / std::max(1.0, base), 0.15);
        if (!(t <= th_max)) break;
      }
    }
    out.polyline(pts, false, attrs);
  }
}

void gen_phyllotaxis(Ctx& ctx) {
  Sink& out = *ctx.out;
  const int n = ctx.param_int("count");
  const double angle = ctx.param("angle"), size = ctx.param("size"), grow = ctx.param("grow");
  const int shape = ctx.param_int("shape");
  const double rmax = std::min(ctx.h, ctx.w) * 0.5 - size;
  if (rmax <= 1) return;
  const std::string attrs = fill_attrs(ctx.fill);
  if (n <= 0) return;
  const double a = angle * kPi / 180;
  const double k = rmax / std::sqrt(static_cast<double>(n));
  const double cx = ctx.w * 0.5, cy = ctx.h * 0.5;
  std::vector<GenPoint> pts(4);
  for (int i = 1; i <= n; ++i) {
    if (!out.check_limits()) return;
    const double theta = a * i;
    const double rho = std::sqrt(static_cast<double>(i)) * k;
    const double dot_r = (i * grow / n + (1 - grow)) * size;
    const double px = cx + rho * std::cos(theta), py = cy + rho * std::sin(theta);
    if (shape == 0) {
      out.circle(px, py, dot_r, attrs);
    } else {
      for (int j = 0; j < 4; ++j) {
        const double d = j * kPi * 0.5 + (theta + kQuarterPi);
        pts[j] = {px + dot_r * std::cos(d), py + dot_r * std::sin(d)};
      }
      out.polyline(pts, true, attrs);
    }
  }
}

void gen_harmonograph(Ctx& ctx) {
  Sink& out = *ctx.out;
  const double fx = ctx.param("fx"), fy = ctx.param("fy");
  const double detune = ctx.param("detune"), damping = ctx.param("damping");
  const int count = ctx.param_int("points");
  const double width = ctx.param("width"), duration = ctx.param("duration");
  const double W = ctx.w, H = ctx.h;
  const double ax = W * 0.5 - width, ay = H * 0.5 - width;
  if (ax <= 0 || ay <= 0) return;
  Rng rng(ctx.seed);
  const double p1 = rng.uniform() * kTwoPi;
  const double p2 = rng.uniform() * kTwoPi;
  const double p3 = rng.uniform() * kTwoPi;
  const double p4 = rng.uniform() * kTwoPi;
  const double fy2 = ((rng.uniform() + 0.5) * detune + 1) * fy;
  const double fx2 = ((rng.uniform() + 0.5) * detune + 1) * fx;
  const double t_max = duration * kTwoPi;
  std::vector<GenPoint> pts;
  pts.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const double t = i * t_max / (count - 1);
    const double e = std::exp(-damping * t);
    const double x = ((std::sin(fx * t + p1) + std::sin(fy2 * t + p2)) * 0.5 * e) * ax + W * 0.5;
    const double y = ((std::sin(fy * t + p3) + std::sin(fx2 * t + p4)) * 0.5 * e) * ay + H * 0.5;
    pts.push_back({x, y});
  }
  out.polyline(pts, false, stroke_attrs(ctx.stroke, true, width));
}

}  // namespace svgscene::gen
