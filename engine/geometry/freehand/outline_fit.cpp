#include "geometry/freehand/outline_fit.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <numbers>

#include "geometry/freehand/fit_core.h"

namespace svgscene {
namespace {

// Drops points within 1e-9 of the last kept one; a closed outline also loses trailing points that
// repeat its start.
std::vector<FitPoint> dedupe_fit_points(const std::vector<FitPoint>& points, bool closed) {
  std::vector<FitPoint> out;
  out.reserve(points.size());
  for (const FitPoint& p : points) {
    if (out.empty() || distance(p, out.back()) > 1e-9) out.push_back(p);
  }
  if (closed) {
    while (out.size() > 1 && distance(out.back(), out.front()) <= 1e-9) out.pop_back();
  }
  return out;
}

// The direction of the points' principal axis, oriented along `along`; false when the points
// hardly spread.
bool principal_axis(const std::vector<FitPoint>& p, int from, int count, bool closed,
                    FitPoint along, FitPoint& dir) {
  const int n = static_cast<int>(p.size());
  auto at = [&](int k) -> const FitPoint& { return p[closed ? (from + k) % n : from + k]; };
  FitPoint c{0, 0};
  for (int k = 0; k < count; ++k) c = c + at(k);
  c = (1.0 / count) * c;
  double sxx = 0, sxy = 0, syy = 0;
  for (int k = 0; k < count; ++k) {
    const FitPoint d = at(k) - c;
    sxx += d.x * d.x;
    sxy += d.x * d.y;
    syy += d.y * d.y;
  }
  if (!(sxx + syy > 1e-9)) return false;
  const double theta = 0.5 * std::atan2(2 * sxy, sxx - syy);
  dir = {std::cos(theta), std::sin(theta)};
  if (dot(dir, along) < 0) dir = -1 * dir;
  return true;
}

struct CornerCandidate {
  double arc;
  int index;
  double score;
};

// Whether a beats b: the higher score, then the lower index.
bool beats(const CornerCandidate& a, const CornerCandidate& b) {
  return a.score > b.score || (a.score == b.score && a.index < b.index);
}

}  // namespace

FitPathResult fit_path(const std::vector<FitPoint>& points, double tol, bool closed) {
  FitPathResult result;
  result.closed = closed;
  std::vector<FitPoint> w = dedupe_fit_points(points, closed);
  if (w.size() < 2 || (closed && w.size() == 2)) return result;

  FitPoint start_tan, end_tan;
  if (closed) {
    start_tan = w[1] - w.back();
    if (length(start_tan) <= 1e-9) start_tan = w[1] - w[0];
    w.push_back(w.front());
    end_tan = -1 * start_tan;
  } else {
    start_tan = w[1] - w[0];
    end_tan = w[w.size() - 2] - w.back();
  }
  const double t = tol > 0 ? tol : 0;
  const double sq_tol = t * t;
  FitState state(w, 100);
  const int n = static_cast<int>(w.size());

  if (closed && n > 4) {
    // Two halves, so that the loop's far side gets its own tangent.
    std::vector<double> cum(n, 0.0);
    for (int i = 1; i < n; ++i) cum[i] = cum[i - 1] + distance(w[i], w[i - 1]);
    const double total = cum.back();
    int s = (n - 1) / 2;
    if (total > 0) {
      s = n - 2;
      for (int i = 1; i < n - 1; ++i) {
        if (cum[i] >= total / 2) {
          s = i;
          break;
        }
      }
    }
    s = std::min(s, n - 2);
    if (s < 2) s = 1;
    FitPoint split_tan = w[s + 1] - w[s - 1];
    if (length(split_tan) <= 1e-9) split_tan = w[s] - w[s - 1];
    fit_cubic_range(state, 0, s, 0, sq_tol, start_tan, -1 * split_tan);
    fit_cubic_range(state, s, n - 1, 0, sq_tol, split_tan, end_tan);
  } else {
    fit_cubic_range(state, 0, n - 1, 0, sq_tol, start_tan, end_tan);
  }

  result.segs = state.segments();
  if (result.segs.empty()) return result;
  result.ok = true;
  result.max_error = std::sqrt(state.max_sq_error);
  if (closed) result.segs.back().p3 = result.segs.front().p0;
  return result;
}

std::vector<int> detect_corners(const std::vector<FitPoint>& p, bool closed, double window,
                                double angle) {
  std::vector<int> out;
  const int n = static_cast<int>(p.size());
  if (n <= 2) return out;
  const double win = window > 1e-9 ? window : 1e-9;
  const double threshold = angle * std::numbers::pi / 180;

  // Arc positions, for the suppression of neighbouring candidates.
  std::vector<double> arc(n, 0.0);
  for (int i = 1; i < n; ++i) arc[i] = arc[i - 1] + distance(p[i], p[i - 1]);
  const double total = closed ? arc[n - 1] + distance(p[0], p[n - 1]) : arc[n - 1];

  std::vector<CornerCandidate> cands;
  const int lo = closed ? 0 : 1;
  const int hi = closed ? n - 1 : n - 2;
  for (int i = lo; i <= hi; ++i) {
    // Back arm.
    int e = i, back_steps = 0;
    double back_len = 0;
    while (back_len < win) {
      if (!closed && e == 0) break;
      if (closed && back_steps >= n - 2) break;
      const int prev = closed ? (e + n - 1) % n : e - 1;
      back_len += distance(p[e], p[prev]);
      e = prev;
      ++back_steps;
    }
    // Forward arm.
    int h = i, fwd_steps = 0;
    double fwd_len = 0;
    while (fwd_len < win) {
      if (!closed && h == n - 1) break;
      if (closed && fwd_steps >= n - 2) break;
      const int next = closed ? (h + 1) % n : h + 1;
      fwd_len += distance(p[h], p[next]);
      h = next;
      ++fwd_steps;
    }
    if (!(back_len >= win / 2) || !(fwd_len >= win / 2)) continue;
    if (e == i || !(distance(p[i], p[e]) > 1e-9)) continue;
    if (h == i || !(distance(p[h], p[i]) > 1e-9)) continue;
    FitPoint in_dir, out_dir;
    if (!principal_axis(p, e, back_steps + 1, closed, p[i] - p[e], in_dir)) continue;
    if (!principal_axis(p, i, fwd_steps + 1, closed, p[h] - p[i], out_dir)) continue;
    const double turn = std::acos(std::clamp(dot(in_dir, out_dir), -1.0, 1.0));
    if (turn > threshold) cands.push_back({arc[i], i, turn});
  }
  if (cands.empty()) return out;

  // A candidate survives when it beats every other within the window. A closed outline measures
  // the shorter way round, which the copies shifted by one loop length stand for. Arc positions
  // grow with the index, so a sliding-window maximum answers every candidate in one sweep.
  std::vector<CornerCandidate> ext;
  const bool wrap = closed && total > 0;
  if (wrap) {
    ext.reserve(cands.size() * 3);
    for (double shift : {-total, 0.0, total}) {
      for (const CornerCandidate& c : cands) ext.push_back({c.arc + shift, c.index, c.score});
    }
  } else {
    ext = cands;
  }
  const std::size_t base = wrap ? cands.size() : 0;
  std::deque<std::size_t> best;  // positions in ext, each beating the ones behind it
  std::size_t next = 0;
  for (std::size_t j = 0; j < cands.size(); ++j) {
    const std::size_t pos = base + j;
    const double hi_arc = cands[j].arc + win;
    const double lo_arc = cands[j].arc - win;
    while (next < ext.size() && (next <= pos || ext[next].arc <= hi_arc)) {
      while (!best.empty() && !beats(ext[best.back()], ext[next])) best.pop_back();
      best.push_back(next);
      ++next;
    }
    while (!best.empty() && best.front() < pos && ext[best.front()].arc < lo_arc) {
      best.pop_front();
    }
    if (best.empty() || ext[best.front()].index == cands[j].index) out.push_back(cands[j].index);
  }
  return out;
}

std::vector<FitPoint> resample_for_fit(const std::vector<FitPoint>& points, double max_step,
                                       double min_dist) {
  std::vector<FitPoint> out;
  if (points.empty()) return out;
  const double spacing = std::max(min_dist > 0 ? min_dist : 0.0, 1e-9);
  out.reserve(points.size());
  out.push_back(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) {
    const FitPoint p = points[i];
    const FitPoint last = out.back();
    const double d = distance(p, last);
    if (i + 1 < points.size() && d <= spacing) continue;
    if (max_step > 0 && d > max_step) {
      const double k = std::ceil(d / max_step);
      if (k >= 2) {
        const int m = k > 4097 ? 4097 : static_cast<int>(k);
        const FitPoint gap = p - last;
        for (int j = 1; j < m; ++j) out.push_back(last + (static_cast<double>(j) / m) * gap);
      }
    }
    out.push_back(p);
  }
  return out;
}

FitPathResult simplify_path(const std::vector<FitPoint>& points, double tol, bool closed,
                            double corner_angle) {
  FitPathResult result;
  result.closed = closed;
  const std::vector<FitPoint> w = dedupe_fit_points(points, closed);
  const int n = static_cast<int>(w.size());
  if (n < 2 || (closed && n < 3)) return result;

  const std::vector<int> corners = detect_corners(w, closed, std::max(8 * tol, 1e-9), corner_angle);
  if (corners.empty()) return fit_path(w, tol, closed);

  std::vector<FitPoint> loop;
  const std::vector<FitPoint>* src = &w;
  std::vector<int> breaks{0};
  if (closed) {
    const int c0 = corners.front();
    loop.reserve(n + 1);
    for (int i = 0; i < n; ++i) loop.push_back(w[(c0 + i) % n]);
    loop.push_back(w[c0]);
    src = &loop;
    for (int c : corners) {
      int off = c - c0;
      if (off < 0) off += n;
      if (off > 0 && off < n) breaks.push_back(off);
    }
    breaks.push_back(n);
  } else {
    for (int c : corners) {
      if (c > 0 && c < n - 1) breaks.push_back(c);
    }
    breaks.push_back(n - 1);
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

  std::vector<FitPoint> piece;
  for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
    piece.assign(src->begin() + breaks[k], src->begin() + breaks[k + 1] + 1);
    const FitPathResult part = fit_path(piece, tol, false);
    if (!part.ok) continue;
    result.segs.insert(result.segs.end(), part.segs.begin(), part.segs.end());
    result.max_error = std::max(result.max_error, part.max_error);
  }
  if (result.segs.empty()) return result;
  result.ok = true;
  if (closed) result.segs.back().p3 = result.segs.front().p0;
  return result;
}

double fit_deviation(const std::vector<FitPoint>& points, const std::vector<CubicSeg>& segs) {
  if (points.empty() || segs.empty()) return 0;
  constexpr int kSteps = 256;
  std::vector<FitPoint> samples;
  samples.reserve(segs.size() * kSteps + 1);
  samples.push_back(segs.front().p0);
  for (const CubicSeg& s : segs) {
    for (int i = 1; i <= kSteps; ++i)
      samples.push_back(cubic_at(s, static_cast<double>(i) / kSteps));
  }
  return max_distance_to_polyline(points, samples, 0);
}

}  // namespace svgscene
