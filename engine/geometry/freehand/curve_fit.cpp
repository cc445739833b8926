#include "geometry/freehand/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/freehand/fit_core.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

FitPoint bezier_at(const FitPoint (&q)[4], double u) {
  const double v = 1 - u;
  const double b0 = v * v * v, b1 = 3 * u * v * v, b2 = 3 * u * u * v, b3 = u * u * u;
  return {b0 * q[0].x + b1 * q[1].x + b2 * q[2].x + b3 * q[3].x,
          b0 * q[0].y + b1 * q[1].y + b2 * q[2].y + b3 * q[3].y};
}

FitPoint bezier_d1(const FitPoint (&q)[4], double u) {
  const double v = 1 - u;
  return 3 * ((v * v) * (q[1] - q[0]) + (2 * u * v) * (q[2] - q[1]) + (u * u) * (q[3] - q[2]));
}

FitPoint bezier_d2(const FitPoint (&q)[4], double u) {
  const FitPoint a = q[2] - 2 * q[1] + q[0];
  const FitPoint b = q[3] - 2 * q[2] + q[1];
  return 6 * ((1 - u) * a + u * b);
}

bool strictly_increasing(const std::vector<double>& u) {
  for (std::size_t i = 1; i < u.size(); ++i) {
    if (!(u[i] > u[i - 1])) return false;
  }
  return true;
}

bool same_point(FitPoint a, FitPoint b) { return a.x == b.x && a.y == b.y; }

}  // namespace

FitState::FitState(const std::vector<FitPoint>& pts, double scale, int start)
    : iteration_scale(scale), points(pts) {
  if (start >= 0 && static_cast<std::size_t>(start) < pts.size()) {
    nodes.push_back({pts[start], {0, 0}, {0, 0}});
    anchor_indices.push_back(start);
  }
}

std::vector<CubicSeg> FitState::segments() const {
  std::vector<CubicSeg> out;
  if (nodes.size() < 2) return out;
  out.reserve(nodes.size() - 1);
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
    const FitNode& a = nodes[i];
    const FitNode& b = nodes[i + 1];
    out.push_back({a.anchor, a.anchor + a.out_offset, b.anchor + b.in_offset, b.anchor});
  }
  return out;
}

void append_fit_segment(FitState& state, const CubicSeg& seg, int end_index) {
  state.nodes.back().out_offset = seg.c1 - seg.p0;
  state.nodes.push_back({seg.p3, seg.c2 - seg.p3, {0, 0}});
  state.anchor_indices.push_back(end_index);
}

void fit_cubic_range(FitState& state, int first, int last, int depth, double tol,
                     FitPoint left_tangent, FitPoint right_tangent) {
  const std::vector<FitPoint>& p = state.points;
  const FitPoint pf = p[first];
  const FitPoint pl = p[last];
  const FitPoint ul = unit(left_tangent);
  const FitPoint ur = unit(right_tangent);

  if (last - first == 1) {
    const double d = length(pl - pf) / 3;
    append_fit_segment(state, {pf, pf + d * ul, pl + d * ur, pl}, last);
    return;
  }

  // Chord-length parameters.
  const int count = last - first + 1;
  std::vector<double> u(count, 0.0);
  for (int k = 1; k < count; ++k) u[k] = u[k - 1] + length(p[first + k] - p[first + k - 1]);
  const double total = u.back();
  if (total != 0) {
    for (double& v : u) v /= total;
  }

  double threshold =
      state.iteration_scale > 0 ? state.iteration_scale * tol : std::max(tol * tol, tol);
  bool increasing = true;
  int split = first + 1;
  const FitPoint chord = pl - pf;
  const double chord_len = length(chord);

  for (int pass = 0; pass < 5; ++pass) {
    // Least squares for the two handle lengths along the fixed end tangents.
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (int k = 0; k < count; ++k) {
      const double t = u[k], v = 1 - t;
      const double b0 = v * v * v, b1 = 3 * t * v * v, b2 = 3 * t * t * v, b3 = t * t * t;
      const FitPoint a1 = b1 * ul;
      const FitPoint a2 = b2 * ur;
      const FitPoint r = p[first + k] - ((b0 + b1) * pf + (b2 + b3) * pl);
      c11 += dot(a1, a1);
      c12 += dot(a1, a2);
      c22 += dot(a2, a2);
      x1 += dot(r, a1);
      x2 += dot(r, a2);
    }
    double alpha_l, alpha_r;
    const double det = c11 * c22 - c12 * c12;
    if (std::fabs(det) > 1e-12) {
      alpha_l = (x1 * c22 - x2 * c12) / det;
      alpha_r = (c11 * x2 - c12 * x1) / det;
    } else if (std::fabs(c11 + c12) > 1e-12) {
      alpha_l = alpha_r = x1 / (c11 + c12);
    } else if (std::fabs(c12 + c22) > 1e-12) {
      alpha_l = alpha_r = x2 / (c12 + c22);
    } else {
      alpha_l = alpha_r = 0;
    }

    // Handles that point backwards, vanish or cross over fall back to a third of the chord.
    const double eps = 1e-12 * chord_len;
    if (alpha_l < eps || alpha_r < eps) {
      alpha_l = alpha_r = chord_len / 3;
    } else {
      const FitPoint h1 = alpha_l * ul;
      const FitPoint h2 = alpha_r * ur;
      if (dot(chord, h1) - dot(chord, h2) > chord_len * chord_len) {
        alpha_l = alpha_r = chord_len / 3;
      }
    }
    const FitPoint q[4] = {pf, pf + alpha_l * ul, pl + alpha_r * ur, pl};

    // Worst interior point; of equal errors the later index wins.
    double err = 0;
    split = first + 1;
    for (int k = 1; k + 1 < count; ++k) {
      const FitPoint d = bezier_at(q, u[k]) - p[first + k];
      const double e = dot(d, d);
      if (e >= err) {
        err = e;
        split = first + k;
      }
    }

    if (increasing && err < tol) {
      append_fit_segment(state, {q[0], q[1], q[2], q[3]}, last);
      state.max_sq_error = std::max(state.max_sq_error, err);
      return;
    }
    if (err >= threshold) break;

    // One Newton–Raphson step towards each point's nearest parameter.
    for (int k = 0; k < count; ++k) {
      const FitPoint d = bezier_at(q, u[k]) - p[first + k];
      const FitPoint d1 = bezier_d1(q, u[k]);
      const FitPoint d2 = bezier_d2(q, u[k]);
      const double num = dot(d, d1);
      const double den = dot(d1, d1) + dot(d, d2);
      if (std::fabs(den) >= 1e-6) u[k] -= num / den;
    }
    increasing = strictly_increasing(u);
    threshold = err;
  }

  if (depth <= 95 && first < split && split < last) {
    const FitPoint t = p[split - 1] - p[split + 1];
    fit_cubic_range(state, first, split, depth + 1, tol, left_tangent, t);
    fit_cubic_range(state, split, last, depth + 1, tol, -1 * t, right_tangent);
    return;
  }
  for (int k = first + 1; k <= last; ++k) {
    const FitPoint a = p[k - 1];
    const FitPoint step = p[k] - a;
    append_fit_segment(state, {a, a + (1.0 / 3) * step, a + (2.0 / 3) * step, p[k]}, k);
  }
}

std::string r3str(double v) { return format_js_number(std::floor(v * 1000 + 0.5) / 1000); }

std::vector<CubicSeg> fit_curve(const std::vector<FitPoint>& points, double tol) {
  std::vector<FitPoint> pts;
  pts.reserve(points.size());
  for (const FitPoint& q : points) {
    if (pts.empty() || !same_point(q, pts.back())) pts.push_back(q);
  }
  if (pts.size() < 2) return {};
  if (!(tol > 0)) tol = 1e-9;
  FitState state(pts, -1);
  const int n = static_cast<int>(pts.size());
  fit_cubic_range(state, 0, n - 1, 0, tol, pts[1] - pts[0], pts[n - 2] - pts[n - 1]);
  return state.segments();
}

std::string cubics_d(const std::vector<CubicSeg>& segs) {
  std::string d;
  if (segs.empty()) return d;
  d.reserve(segs.size() * 48 + 16);
  d += 'M';
  append_r3_xy(d, segs.front().p0.x, segs.front().p0.y);
  for (const CubicSeg& s : segs) {
    d += " C";
    append_r3_xy(d, s.c1.x, s.c1.y);
    d += ' ';
    append_r3_xy(d, s.c2.x, s.c2.y);
    d += ' ';
    append_r3_xy(d, s.p3.x, s.p3.y);
  }
  return d;
}

std::string simplify_points(const std::vector<FitPoint>& points, double tol) {
  return cubics_d(fit_curve(points, tol));
}

IncrementalFit::IncrementalFit(double t) { reset(t); }

void IncrementalFit::reset(double t) {
  tol = t > 0 ? t : 1e-9;
  pts.clear();
  frozen.clear();
  frozen_start = 0;
  has_start_tangent = false;
  start_tangent = {0, 0};
  tail_cache.clear();
  all_cache.clear();
  tail_valid = true;
  all_valid = true;
}

bool IncrementalFit::push(const FitPoint& p) {
  if (!pts.empty() && same_point(p, pts.back())) return false;
  pts.push_back(p);
  tail_valid = false;
  all_valid = false;
  const std::size_t a = pts.size() - frozen_start;
  if (a >= 24 && a % 8 == 0) {
    std::vector<CubicSeg> segs;
    std::vector<int> anchors;
    fitTail(segs, &anchors);
    const std::size_t n = segs.size();
    if (n >= 3 || (n >= 2 && a >= 512)) {
      frozen.insert(frozen.end(), segs.begin(), segs.end() - 1);
      const std::size_t k = static_cast<std::size_t>(anchors[n - 1]);
      frozen_start = k;
      start_tangent = pts[k + 1] - pts[k - 1];
      has_start_tangent = true;
    }
  }
  return true;
}

void IncrementalFit::fitTail(std::vector<CubicSeg>& out, std::vector<int>* anchor_indices) const {
  out.clear();
  if (anchor_indices) anchor_indices->clear();
  if (pts.size() < frozen_start + 2) return;
  // The run works on pts in place, so its anchor indices already count from the stroke's start.
  const int s = static_cast<int>(frozen_start);
  const int m = static_cast<int>(pts.size()) - 1;
  FitState state(pts, -1, s);
  const FitPoint left = has_start_tangent ? start_tangent : pts[s + 1] - pts[s];
  fit_cubic_range(state, s, m, 0, tol, left, pts[m - 1] - pts[m]);
  out = state.segments();
  if (anchor_indices) *anchor_indices = std::move(state.anchor_indices);
}

const std::vector<CubicSeg>& IncrementalFit::tail() const {
  if (!tail_valid) {
    fitTail(tail_cache);
    tail_valid = true;
  }
  return tail_cache;
}

const std::vector<CubicSeg>& IncrementalFit::cubics() const {
  if (!all_valid) {
    const std::vector<CubicSeg>& t = tail();
    all_cache.clear();
    all_cache.reserve(frozen.size() + t.size());
    all_cache.insert(all_cache.end(), frozen.begin(), frozen.end());
    all_cache.insert(all_cache.end(), t.begin(), t.end());
    all_valid = true;
  }
  return all_cache;
}

std::vector<CubicSeg> fit_curve_incremental(const std::vector<FitPoint>& points, double tol) {
  IncrementalFit fit(tol);
  for (const FitPoint& p : points) fit.push(p);
  return fit.cubics();
}

}  // namespace svgscene
