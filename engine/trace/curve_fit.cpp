#include <algorithm>
#include <cmath>

#include "trace/fit.h"

namespace svgtrace {
namespace {

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
double norm(Point a) { return std::sqrt(a.x * a.x + a.y * a.y); }

bool degenerate(Point v) {
  double l = norm(v);
  return !std::isfinite(l) || l <= 1e-12;
}
Point unit(Point v) { return v * (1.0 / norm(v)); }

Point first_direction(std::initializer_list<Point> candidates) {
  for (Point v : candidates)
    if (!degenerate(v)) return unit(v);
  return {1, 0};
}

Point start_direction(const Cubic& c) {
  return first_direction({c[1] - c[0], c[2] - c[0], c[3] - c[0]});
}
Point end_direction(const Cubic& c) {
  return first_direction({c[3] - c[2], c[3] - c[1], c[3] - c[0]});
}

Point derivative(const Cubic& c, double t) {
  double u = 1 - t;
  return (c[1] - c[0]) * (3 * u * u) + (c[2] - c[1]) * (6 * u * t) + (c[3] - c[2]) * (3 * t * t);
}
Point second_derivative(const Cubic& c, double t) {
  return (c[2] - c[1] * 2 + c[0]) * (6 * (1 - t)) + (c[3] - c[2] * 2 + c[1]) * (6 * t);
}

// Gauss-Legendre, 8 nodes on [0, 1].
constexpr double kNodes[8] = {0.0198532851739297, 0.1016667612931866, 0.2372337950418355,
                              0.4082826787521751, 0.5917173212478249, 0.7627662049581645,
                              0.8983332387068134, 0.9801467148260703};
constexpr double kWeights[8] = {0.0506142681451881, 0.1111905172266872, 0.1568533229389436,
                                0.1813418916891810, 0.1813418916891810, 0.1568533229389436,
                                0.1111905172266872, 0.0506142681451881};

double speed_integral(const Cubic& c, double a, double b) {
  double sum = 0;
  for (int i = 0; i < 8; ++i) sum += kWeights[i] * norm(derivative(c, a + (b - a) * kNodes[i]));
  return sum * (b - a);
}

}  // namespace

Point cubic_point(const Cubic& c, double t) {
  double u = 1 - t;
  return c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t);
}

double cubic_arc_length(const Cubic& c) {
  if (norm(c[1] - c[0]) <= kHandleEpsilon && norm(c[2] - c[3]) <= kHandleEpsilon)
    return norm(c[3] - c[0]);
  // Adaptive bisection with an explicit stack: an interval is accepted when its two halves
  // agree with the whole to the interval's share of the tolerance.
  struct Range {
    double a, b, whole;
    int depth;
  };
  constexpr double kTolerance = 1e-6;
  std::vector<Range> stack{{0, 1, speed_integral(c, 0, 1), 0}};
  double total = 0;
  while (!stack.empty()) {
    Range r = stack.back();
    stack.pop_back();
    double mid = (r.a + r.b) / 2;
    double left = speed_integral(c, r.a, mid), right = speed_integral(c, mid, r.b);
    double allowed = kTolerance * (r.b - r.a);
    if (std::abs(left + right - r.whole) <= allowed || r.depth >= 30 ||
        !std::isfinite(left + right)) {
      total += left + right;
      continue;
    }
    stack.push_back({mid, r.b, right, r.depth + 1});
    stack.push_back({r.a, mid, left, r.depth + 1});
  }
  return total;
}

void fit_cubics(const Point* p, std::size_t n, std::vector<Cubic>& out, std::uint32_t depth,
                Point t1, Point t2, double tolerance, std::uint32_t max_depth) {
  if (n < 2) return;
  if (n == 2) {
    double d = norm(p[1] - p[0]) / 3;
    out.push_back({p[0], p[0] + t1 * d, p[1] - t2 * d, p[1]});
    return;
  }
  std::vector<double> u(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) u[i] = u[i - 1] + norm(p[i] - p[i - 1]);
  if (u[n - 1] > 0)
    for (std::size_t i = 1; i < n; ++i) u[i] /= u[n - 1];

  const Point p0 = p[0], p3 = p[n - 1];
  const double chord = norm(p3 - p0);
  auto generate = [&](const std::vector<double>& params) {
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (std::size_t i = 0; i < n; ++i) {
      double t = params[i], s = 1 - t;
      double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
      Point a1 = t1 * b1, a2 = t2 * -b2;
      Point r = p[i] - (p0 * (b0 + b1) + p3 * (b2 + b3));
      c00 += dot(a1, a1), c01 += dot(a1, a2), c11 += dot(a2, a2);
      x0 += dot(a1, r), x1 += dot(a2, r);
    }
    double det = c00 * c11 - c01 * c01;
    double alpha1 = chord / 3, alpha2 = chord / 3;
    if (std::abs(det) > 1e-12) {
      alpha1 = (x0 * c11 - x1 * c01) / det;
      alpha2 = (c00 * x1 - c01 * x0) / det;
    }
    if (!std::isfinite(alpha1) || !std::isfinite(alpha2) || alpha1 < 1e-6 * chord ||
        alpha2 < 1e-6 * chord)
      alpha1 = alpha2 = chord / 3;
    const double limit = 4 * chord + 1e-9;
    alpha1 = std::min(alpha1, limit);
    alpha2 = std::min(alpha2, limit);
    return Cubic{p0, p0 + t1 * alpha1, p3 - t2 * alpha2, p3};
  };
  auto measure = [&](const Cubic& c, const std::vector<double>& params, std::size_t& split) {
    double worst = 0;
    split = n / 2;
    for (std::size_t i = 0; i < n; ++i) {
      double d = norm(cubic_point(c, params[i]) - p[i]);
      if (d > worst) worst = d, split = i;
    }
    return worst;
  };

  Cubic best = generate(u);
  std::size_t split = 0;
  double error = measure(best, u, split);
  for (int iter = 0; iter < 6; ++iter) {
    std::vector<double> next(u);
    for (std::size_t i = 0; i < n; ++i) {
      Point q = cubic_point(best, u[i]) - p[i];
      Point d1 = derivative(best, u[i]), d2 = second_derivative(best, u[i]);
      double den = dot(d1, d1) + dot(q, d2);
      if (std::abs(den) < 1e-12) continue;
      double v = u[i] - dot(q, d1) / den;
      if (!std::isfinite(v)) continue;
      next[i] = std::clamp(v, 0.0, 1.0);
    }
    Cubic candidate = generate(next);
    std::size_t candidate_split = 0;
    double candidate_error = measure(candidate, next, candidate_split);
    if (!(candidate_error < error)) break;
    best = candidate, error = candidate_error, split = candidate_split, u = std::move(next);
  }
  if (depth > max_depth || error <= tolerance) {
    out.push_back(best);
    return;
  }
  std::size_t s = std::clamp<std::size_t>(split, 1, n - 2);
  Point centre = p[s + 1] - p[s - 1];
  centre = degenerate(centre) ? t1 : unit(centre);
  fit_cubics(p, s + 1, out, depth + 1, t1, centre, tolerance, max_depth);
  fit_cubics(p + s, n - s, out, depth + 1, centre, t2, tolerance, max_depth);
}

Segment segment_at(const std::vector<PathNode>& nodes, std::size_t i) {
  const std::size_t n = nodes.size();
  const PathNode& a = nodes[i % n];
  const PathNode& b = nodes[(i + 1) % n];
  return Segment{{a.anchor, a.out, b.in, b.anchor}, 0};
}

std::vector<std::size_t> find_corners(const std::vector<Segment>& segments, bool closed,
                                      double corner_angle) {
  std::vector<std::size_t> corners;
  const std::size_t n = segments.size();
  for (std::size_t j = closed ? 0 : 1; j < n; ++j) {
    const Segment& before = segments[(j + n - 1) % n];
    Point a = end_direction(before.c), b = start_direction(segments[j].c);
    double angle = std::acos(std::clamp(dot(a, b), -1.0, 1.0)) * 57.29577951308232;
    if (angle > corner_angle) corners.push_back(j);
  }
  return corners;
}

std::optional<TracePath> refit_path(const TracePath& path, const FitParams& params) {
  const std::size_t n = path.nodes.size();
  if (n == 0) return std::nullopt;
  const double tol = std::max(params.fit_tolerance, 1e-6);
  std::vector<Segment> segments(n);
  for (std::size_t i = 0; i < n; ++i) segments[i] = segment_at(path.nodes, i);

  std::vector<std::size_t> corners = find_corners(segments, true, params.corner_angle);
  if (corners.empty()) {
    corners.push_back(0);
  } else {
    const std::size_t first = corners[0];
    std::rotate(segments.begin(), segments.begin() + static_cast<std::ptrdiff_t>(first),
                segments.end());
    for (std::size_t& c : corners) c -= first;
  }
  corners.push_back(n);

  std::vector<Segment> fitted;
  std::vector<Point> samples;
  std::vector<Cubic> cubics;
  for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
    const std::size_t a = corners[k], b = corners[k + 1];
    if (a >= b) continue;
    samples.clear();
    for (std::size_t s = a; s < b; ++s) {
      const Cubic& c = segments[s].c;
      double m = std::ceil(cubic_arc_length(c) / (tol / 2));
      if (!(m >= 4)) m = 4;  // also catches NaN
      m = std::min(m, 256.0);
      const int steps = static_cast<int>(m);
      for (int j = (s == a ? 0 : 1); j <= steps; ++j) {
        Point q = cubic_point(c, static_cast<double>(j) / steps);
        if (!samples.empty() && norm(q - samples.back()) <= 1e-12) continue;
        samples.push_back(q);
      }
    }
    if (samples.size() < 2) continue;
    Point t1 = start_direction(segments[a].c), t2 = end_direction(segments[b - 1].c);
    cubics.clear();
    fit_cubics(samples.data(), samples.size(), cubics, 0, t1, t2, tol, params.max_split_depth);
    const double slack = 0.02 * tol;
    for (Cubic c : cubics) {
      Point d = c[3] - c[0];
      double len = norm(d);
      bool straight;
      if (len < 1e-12) {
        straight = norm(c[1] - c[0]) <= slack && norm(c[2] - c[0]) <= slack;
      } else {
        Point u = d * (1.0 / len);
        auto on_chord = [&](Point q) {
          double along = dot(q - c[0], u);
          return along >= -slack && along <= len + slack && std::abs(cross(q - c[0], u)) <= slack;
        };
        straight = on_chord(c[1]) && on_chord(c[2]);
      }
      if (straight) c[1] = c[0], c[2] = c[3];
      fitted.push_back({c, static_cast<std::uint8_t>(straight)});
    }
  }
  if (fitted.size() <= 1) return std::nullopt;

  TracePath out;
  out.closed = 1;
  const std::size_t m = fitted.size();
  out.nodes.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    PathNode& node = out.nodes[i];
    const Segment& seg = fitted[i];
    const Segment& prev = fitted[(i + m - 1) % m];
    node.anchor = seg.c[0];
    node.out = seg.straight ? node.anchor : seg.c[1];
    node.in = prev.straight ? node.anchor : prev.c[2];
    Point vin = node.in - node.anchor, vout = node.out - node.anchor;
    double lin = norm(vin), lout = norm(vout);
    node.smooth = lin > 1e-9 && lout > 1e-9 && dot(vin, vout) < 0 &&
                  std::abs(cross(vin, vout)) <= 1e-6 * std::max(lin, 1.0) * std::max(lout, 1.0);
  }
  if (out.nodes.size() > n) return path;
  return out;
}

}  // namespace svgtrace
