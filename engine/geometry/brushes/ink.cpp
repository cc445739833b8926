#include "geometry/brushes/ink.h"

#include <algorithm>
#include <cmath>

#include "geometry/brushes/nib_sweep.h"

namespace svgscene::brushlib {
namespace {

constexpr double kPi = 3.141592653589793;

double clampd(double v, double lo, double hi) {
  const double m = hi < v ? hi : v;
  return lo > m || std::isnan(m) ? lo : m;
}

Point add(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
Point sub(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
Point mul(const Point& a, double k) { return {a.x * k, a.y * k}; }
double cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }
double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y; }
double dist(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }
Point rotated(const Point& v, double a) {
  const double c = std::cos(a);
  const double s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

void push_apart(std::vector<Point>& pts, const Point& p) {
  if (pts.empty() || dist(pts.back(), p) > 1e-9) pts.push_back(p);
}

// A dynamics value: pressure spreads p over min..max, chance uses the stroke's draw.
double dynamic_value(const Dynamics& d, double fixed, double p, double draw) {
  switch (d.method) {
    case Method::pressure:
      return d.min + p * (d.max - d.min);
    case Method::random:
      return std::fabs(d.max - d.min) < 1e-12 ? d.min : d.min + draw * (d.max - d.min);
    default:
      return fixed;
  }
}

// Subdivisions of an interval d long at most `step` apart; the count is bounded in double so a
// huge or NaN ratio never reaches an integer conversion.
int subdivisions(double d, double step) {
  if (!(d > step)) return 1;
  const double n = std::ceil(d / step);
  if (std::isnan(n)) return 1;
  return static_cast<int>(std::min(n, 4096.0));
}

std::size_t segment_count(std::size_t n, bool ring) { return ring ? n : n - 1; }

Point segment_dir(const std::vector<InkStation>& st, std::size_t i) {
  const Point d = sub(st[(i + 1) % st.size()].centre, st[i].centre);
  const double l = std::hypot(d.x, d.y);
  return l < 1e-12 ? Point{1, 0} : mul(d, 1.0 / l);
}

// Offset segment i on a side: start and end.
void offset_segment(const std::vector<InkStation>& st, std::size_t i, int side, Point& s0,
                    Point& s1) {
  const Point d = segment_dir(st, i);
  Point nrm{-d.y, d.x};
  if (side == 1) nrm = mul(nrm, -1);
  const InkStation& a = st[i];
  const InkStation& b = st[(i + 1) % st.size()];
  s0 = add(a.centre, ink_support(a, nrm));
  s1 = add(b.centre, ink_support(b, nrm));
}

std::vector<InkJoin> ink_joins(const std::vector<InkStation>& st, bool ring) {
  const std::size_t n = st.size();
  const std::size_t m = segment_count(n, ring);
  std::vector<InkJoin> joins(n);
  for (std::size_t v = 0; v < n; ++v) {
    if (!ring && (v == 0 || v + 1 >= n)) continue;
    const std::size_t prev = (v + m - 1) % m;
    const std::size_t next = v % m;
    const Point dp = segment_dir(st, prev);
    const Point dn = segment_dir(st, next);
    InkJoin& j = joins[v];
    j.turn = std::atan2(cross(dp, dn), dot(dp, dn));
    if (std::fabs(j.turn) < 1e-9) continue;
    j.inner = j.turn > 0 ? 0 : 1;
    Point a0, a1, b0, b1;
    offset_segment(st, prev, j.inner, a0, a1);
    offset_segment(st, next, j.inner, b0, b1);
    const Point dA = sub(a1, a0);
    const Point dB = sub(b1, b0);
    const double c = cross(dA, dB);
    const double la = std::hypot(dA.x, dA.y);
    const double lb = std::hypot(dB.x, dB.y);
    if (!(std::fabs(c) > std::max(1e-24, la * lb) * 1e-12)) continue;
    const double t = cross(sub(b0, a0), dB) / c;
    const double u = cross(sub(b0, a0), dA) / c;
    if (t >= -1e-9 && t <= 1.000000001 && u >= -1e-9 && u <= 1.000000001) {
      j.trimmed = true;
      j.t = clampd(t, 0, 1);
      j.u = clampd(u, 0, 1);
      j.trim = add(a0, mul(dA, j.t));
    }
  }
  // Two trims on one segment that would overlap are both given up.
  for (std::size_t i = 0; i < m; ++i) {
    InkJoin& s = joins[i];
    InkJoin& e = joins[(i + 1) % n];
    if (&s == &e) continue;
    for (int side = 0; side < 2; ++side)
      if (s.trimmed && e.trimmed && s.inner == side && e.inner == side && s.u > e.t + 1e-9) {
        s.trimmed = false;
        e.trimmed = false;
      }
  }
  return joins;
}

// Outline of one ribbon's stations on one track, appended to `path`; false once past the budget.
bool ribbon_outline(const std::vector<InkStation>& st_in, bool closed, PathData& path,
                    PointBudget* budget) {
  std::vector<InkStation> st;
  st.reserve(st_in.size());
  for (const InkStation& s : st_in)
    if (st.empty() || dist(st.back().centre, s.centre) > 1e-9) st.push_back(s);
  if (closed && st.size() > 2 && dist(st.back().centre, st.front().centre) <= 1e-9) st.pop_back();
  const std::size_t n = st.size();
  if (n < 2) return true;
  const bool ring = closed && n != 2;
  const std::size_t m = segment_count(n, ring);
  const std::vector<InkJoin> joins = ink_joins(st, ring);
  std::vector<Point> side0 = ink_side_outline(st, joins, ring, 0);
  std::vector<Point> side1 = ink_side_outline(st, joins, ring, 1);
  auto emit = [&](const std::vector<Point>& pts) {
    if (pts.size() <= 2) return true;
    if (budget != nullptr && !budget->take(pts.size() + 1)) return false;
    const PathData p = polyline_path(pts, true);
    path.segs.insert(path.segs.end(), p.segs.begin(), p.segs.end());
    return true;
  };
  if (ring) {
    std::reverse(side1.begin(), side1.end());
    for (std::vector<Point>* side : {&side0, &side1}) {
      if (side->size() > 1 && dist(side->back(), side->front()) <= 1e-9) side->pop_back();
      if (!emit(*side)) return false;
    }
    return true;
  }
  std::vector<Point> out;
  out.reserve(side0.size() + side1.size() + 30);
  for (const Point& p : side0) push_apart(out, p);
  const Point dl = segment_dir(st, m - 1);
  for (int i = 1; i <= 15; ++i)
    push_apart(out, add(st.back().centre,
                        ink_support(st.back(), rotated(dl, (i * (-kPi)) * 0.0625 + kPi / 2))));
  for (auto it = side1.rbegin(); it != side1.rend(); ++it) push_apart(out, *it);
  const Point d0 = segment_dir(st, 0);
  for (int i = 1; i <= 15; ++i)
    push_apart(out, add(st.front().centre,
                        ink_support(st.front(), rotated(d0, (i * (-kPi)) * 0.0625 - kPi / 2))));
  if (out.size() > 1 && dist(out.back(), out.front()) <= 1e-9) out.pop_back();
  return emit(out);
}

}  // namespace

Point ink_support(const InkStation& s, const Point& d) {
  const double p = dot(d, s.axis_u);
  const double q = dot(d, s.axis_v);
  if (s.chisel) {
    auto sg = [](double x) { return x > 1e-12 ? 1.0 : (x < -1e-12 ? -1.0 : 0.0); };
    return add(mul(s.axis_u, s.radius_u * sg(p)), mul(s.axis_v, s.radius_v * sg(q)));
  }
  const double L = std::hypot(s.radius_u * p, s.radius_v * q);
  if (L < 1e-15) return {0, 0};
  return mul(
      add(mul(s.axis_u, s.radius_u * s.radius_u * p), mul(s.axis_v, s.radius_v * s.radius_v * q)),
      1.0 / L);
}

}  // namespace svgscene::brushlib

namespace svgscene::brushlib {

std::vector<Point> ink_side_outline(const std::vector<InkStation>& st,
                                    const std::vector<InkJoin>& joins, bool ring, int side) {
  std::vector<Point> out;
  const std::size_t n = st.size();
  if (n < 2 || joins.size() != n) return out;
  const std::size_t m = segment_count(n, ring);
  out.reserve(2 * m + 8);
  for (std::size_t b = 0; b < m; ++b) {
    const std::size_t v = b;
    const std::size_t e = (b + 1) % n;
    Point s0, s1;
    offset_segment(st, b, side, s0, s1);
    push_apart(out, joins[v].trimmed && joins[v].inner == side ? joins[v].trim : s0);
    push_apart(out, joins[e].trimmed && joins[e].inner == side ? joins[e].trim : s1);
    const InkJoin& j = joins[e];
    if (j.inner < 0) continue;
    if (j.inner != side) {
      const double k = std::max(1.0, std::ceil(std::fabs(j.turn) / 0.17453292519943295));
      const Point d = segment_dir(st, b);
      Point nrm{-d.y, d.x};
      if (side == 1) nrm = mul(nrm, -1);
      for (int i = 1; i < static_cast<int>(k); ++i)
        push_apart(out, add(st[e].centre, ink_support(st[e], rotated(nrm, (i * j.turn) / k))));
    } else if (!j.trimmed) {
      push_apart(out, st[e].centre);
    }
  }
  return out;
}

void ink_outline(const InkBrush& brush, const std::vector<Track>& tracks, const InkDraws& draws,
                 const InkTapers& tapers, std::vector<PathData>& paths, double w,
                 PointBudget* budget) {
  const std::size_t R = std::min(draws.ribbons.size(), paths.size());
  if (R == 0) return;
  const bool fixed_size = brush.size_dynamics.method == Method::fixed;
  const double maxsize =
      fixed_size ? brush.size : std::max(brush.size_dynamics.min, brush.size_dynamics.max);
  const double step = std::max(0.5, std::max(0.05, maxsize) * w * 0.25);
  const bool round = brush.tip == InkTip::round;
  const bool dense = !round && (brush.roundness_dynamics.method == Method::pressure ||
                                brush.angle_dynamics.method == Method::pressure);
  const double in = tapers.taper_in_length;
  const double out = tapers.taper_out_length;
  const double before = tapers.drawn_before;
  for (const Track& T : tracks) {
    if (T.lengths.empty()) continue;
    const double L = T.length();
    if (!(L > 1e-9)) continue;
    std::vector<double> raw(T.lengths.begin(), T.lengths.end() - (T.closed ? 1 : 0));
    if (!T.closed) {
      if (in > 0 && in - before > 0 && L > in - before) raw.push_back(in - before);
      if (out > 0 && L - out > 0) raw.push_back(L - out);
    }
    std::sort(raw.begin(), raw.end());
    std::vector<double> stations;
    for (double s : raw)
      if (stations.empty() || s - stations.back() > 1e-9) stations.push_back(s);
    std::vector<double> refined;
    refined.reserve(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i) {
      const double a = stations[i];
      refined.push_back(a);
      const bool last = i + 1 == stations.size();
      if (last && !T.closed) break;
      const double b = last ? L : stations[i + 1];
      const bool sub = dense || (!T.closed && (before + a < in - 1e-9 || b > L - out + 1e-9));
      if (!sub) continue;
      const double d = b - a;
      const int cnt = subdivisions(d, step);
      if (budget != nullptr && !budget->take(static_cast<std::size_t>(cnt) * R)) return;
      for (int k = 1; k < cnt; ++k) refined.push_back(a + (k * d) / cnt);
    }
    std::vector<std::vector<InkStation>> per(R);
    for (auto& v : per) v.reserve(refined.size());
    for (double s : refined) {
      Point P, t;
      T.frame(s, P, t);
      const double p = clampd(T.pressure_at(s), 0, 1);
      double f = 1;
      if (!T.closed) {
        f = in > 0 ? clampd((before + s) / in, 0, 1) : 1.0;
        if (out > 0) f = std::min(f, clampd((L - s) / out, 0, 1));
      }
      const double size = dynamic_value(brush.size_dynamics, brush.size, p, draws.size_draw);
      const double W = f * std::max(0.05, size) * w;
      const double h = 0.5 * W;
      if (round) {
        for (std::size_t r = 0; r < R; ++r) {
          const Ribbon& rb = draws.ribbons[r];
          InkStation st;
          st.centre = add(P, mul(Point{-t.y, t.x}, rb.offset * h));
          st.radius_u = st.radius_v = rb.width * h;
          per[r].push_back(st);
        }
        continue;
      }
      const double roundness =
          clampd(dynamic_value(brush.roundness_dynamics, brush.roundness, p, draws.roundness_draw),
                 1, 100);
      const double theta = dynamic_value(brush.angle_dynamics, brush.angle, p, draws.angle_draw);
      const Nib nib = Nib::at_angle(theta, 1, 1);
      for (std::size_t r = 0; r < R; ++r) {
        const Ribbon& rb = draws.ribbons[r];
        InkStation st;
        st.centre = add(P, mul(nib.axis_u, rb.offset * h));
        st.axis_u = nib.axis_u;
        st.axis_v = nib.axis_v;
        st.radius_u = rb.width * h;
        st.radius_v = roundness * h / 100;
        st.chisel = brush.tip == InkTip::chisel;
        per[r].push_back(st);
      }
    }
    for (std::size_t r = 0; r < R; ++r)
      if (!ribbon_outline(per[r], T.closed, paths[r], budget)) return;
  }
}

InkDraws ink_draws(const InkBrush& brush, const PathData& normal, const std::string& name) {
  InkDraws d;
  Rng dyn(seed_of(normal, name + "#dyn"));
  d.size_draw = dyn.unit();
  d.roundness_draw = dyn.unit();
  d.angle_draw = dyn.unit();
  const int R = std::clamp(brush.ribbons, 1, 5);
  d.ribbons.assign(static_cast<std::size_t>(R), Ribbon{});
  if (R >= 2) {
    Rng g(seed_of(normal, name));
    for (int k = 0; k < R; ++k) {
      Ribbon& rb = d.ribbons[static_cast<std::size_t>(k)];
      rb.width = g.range(0.8, 1.3) / R;
      const double lim = 1 - rb.width;
      rb.offset = std::max(-lim, std::min(((2.0 * k + 1) / R - 1) + g.range(-0.25, 0.25) / R, lim));
      rb.opacity = g.range(0.5, 0.9);
    }
  }
  return d;
}

InkTapers ink_tapers(const InkBrush& brush, double w) {
  InkTapers t;
  t.taper_in_length = w * std::max(0.0, brush.taper_in);
  t.taper_out_length = w * std::max(0.0, std::max(brush.tip_taper, brush.taper_out));
  return t;
}

double ink_tolerance(const InkBrush& brush, double w) {
  const Dynamics& d = brush.size_dynamics;
  const double v = d.method == Method::fixed ? brush.size : std::max(d.min, d.max);
  return clampd(0.02 * (w * std::max(0.05, v)), 0.01, 0.25);
}

}  // namespace svgscene::brushlib
