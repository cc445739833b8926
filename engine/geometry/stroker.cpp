#include "geometry/stroker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace svgscene {

namespace {

constexpr double kPi = std::numbers::pi;

Point to_d(FPoint p) { return Point{p.x, p.y}; }
FPoint to_f(Point p) { return FPoint{static_cast<float>(p.x), static_cast<float>(p.y)}; }
Point add(Point a, Point b) { return Point{a.x + b.x, a.y + b.y}; }
Point sub(Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; }
Point mul(Point a, double s) { return Point{a.x * s, a.y * s}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
Point rot90(Point d) { return Point{-d.y, d.x}; }  // d turned a quarter towards +y from +x

double turn_of(const Point* p, int n) {
  double turn = 0;
  Point prev{};
  bool have = false;
  for (int i = 0; i + 1 < n; ++i) {
    const Point d = sub(p[i + 1], p[i]);
    if (d.x == 0 && d.y == 0) continue;
    if (have) turn += std::fabs(std::atan2(cross(prev, d), dot(prev, d)));
    prev = d;
    have = true;
  }
  return turn;
}

// One side of a stroke, built forwards: a start point, then lines and cubics.
struct Side {
  struct Op {
    bool cubic;
    Point c1, c2, p;
  };
  Point start{};
  std::vector<Op> ops;
  Point last() const { return ops.empty() ? start : ops.back().p; }
  void line(Point p) { ops.push_back({false, {}, {}, p}); }
  void cubic(Point c1, Point c2, Point p) { ops.push_back({true, c1, c2, p}); }
};

// Circular arc about c with radius h from the direction u (unit) through `sweep` radians, in
// pieces of at most a quarter turn.
void arc(Side& s, Point c, double h, Point u, double sweep) {
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  const double phi = sweep / n;
  const double k = 4.0 / 3.0 * std::tan(phi / 4);
  const double a0 = std::atan2(u.y, u.x);
  for (int i = 0; i < n; ++i) {
    const double a = a0 + phi * i, b = a0 + phi * (i + 1);
    const Point ua{std::cos(a), std::sin(a)}, ub{std::cos(b), std::sin(b)};
    const Point p0 = add(c, mul(ua, h)), p3 = add(c, mul(ub, h));
    s.cubic(add(p0, mul(rot90(ua), k * h)), sub(p3, mul(rot90(ub), k * h)), p3);
  }
}

class Stroker {
 public:
  Stroker(const StrokeParams& p, double tol) : p_(p), h_(p.width / 2), tol_(tol) {
    // Largest turn per flattened piece for which the outer offset chord stays within tolerance.
    const double c = 1 - tol_ / (h_ + tol_);
    max_turn_ = std::clamp(2 * std::acos(std::clamp(c, -1.0, 1.0)), 0.01, 0.5);
  }

  bool run(const FloatPath& path) {
    FloatPath::Iter it(path);
    PathStep st;
    bool in_contour = false;
    while (it.next(st)) {
      switch (st.verb) {
        case PathVerb::move:
          if (in_contour && !finish(false)) return false;
          pts_.clear();
          smooth_.clear();
          pts_.push_back(to_d(st.pts[0]));
          smooth_.push_back(false);
          drew_ = false;
          in_contour = true;
          break;
        case PathVerb::line:
          drew_ = true;
          push(to_d(st.pts[1]));
          break;
        case PathVerb::quad:
        case PathVerb::conic:
        case PathVerb::cubic:
          drew_ = true;
          if (!flatten_curve(st)) return false;
          break;
        case PathVerb::close:
          drew_ = true;
          if (!finish(true)) return false;
          in_contour = false;
          break;
      }
    }
    if (in_contour && !finish(false)) return false;
    return true;
  }

  FloatPath out;

 private:
  // `smooth`: a point inside a curve, where the true outline has no corner.
  void push(Point q, bool smooth = false) {
    const Point& b = pts_.back();
    const double eps = 1e-9 * (1 + std::fabs(q.x) + std::fabs(q.y));
    if (std::fabs(q.x - b.x) <= eps && std::fabs(q.y - b.y) <= eps) return;
    pts_.push_back(q);
    smooth_.push_back(smooth);
  }

  bool flatten_curve(const PathStep& st) {
    Point d[4] = {to_d(st.pts[0]), to_d(st.pts[1]), to_d(st.pts[2]), to_d(st.pts[3])};
    const int np = st.verb == PathVerb::cubic ? 4 : 3;
    double dd = std::hypot(d[0].x - 2 * d[1].x + d[2].x, d[0].y - 2 * d[1].y + d[2].y);
    if (np == 4) {
      dd = std::max(dd, std::hypot(d[1].x - 2 * d[2].x + d[3].x, d[1].y - 2 * d[2].y + d[3].y));
    }
    if (st.verb == PathVerb::conic) dd *= std::max(1.0f, st.weight);
    const double by_dist = std::ceil(std::sqrt(dd * (np == 4 ? 0.75 : 0.25) / tol_));
    const double by_turn = std::ceil(turn_of(d, np) / max_turn_);
    const double nd = std::clamp(std::max(by_dist, by_turn), 1.0, 4096.0);
    const int n = std::isfinite(nd) ? static_cast<int>(nd) : 1;
    if (budget_ < static_cast<std::size_t>(n)) return false;
    budget_ -= static_cast<std::size_t>(n);
    for (int i = 1; i <= n; ++i) {
      const double t = double(i) / n;
      if (st.verb == PathVerb::quad) {
        push(i == n ? d[2] : eval_quad(d, t), i < n);
      } else if (st.verb == PathVerb::conic) {
        push(i == n ? d[2] : eval_conic(d, st.weight, t), i < n);
      } else {
        push(i == n ? d[3] : eval_cubic(d, t), i < n);
      }
    }
    return true;
  }

  bool spend(std::size_t n) {
    if (budget_ < n) return false;
    budget_ -= n;
    return true;
  }

  // One side (s = +1 left, -1 right) at vertex v, where the segment of direction a and length
  // la meets the one of direction b and length lb: ends the first segment's offset and reaches
  // the second's. Every piece added winds the same way as the segments' offset quads, which is
  // what keeps the unsimplified outline exact under the nonzero rule.
  void vertex(Side& side, Point v, Point a, Point b, double la, double lb, bool smooth, double s) {
    const Point na = rot90(a), nb = rot90(b);
    const Point a_end = add(v, mul(na, s * h_)), b_start = add(v, mul(nb, s * h_));
    const double cr = cross(a, b), dt = dot(a, b);
    if (std::fabs(cr) <= 1e-12 && dt > 0) return;  // straight on: the offset line continues
    // Turning towards +normal makes the left side the inner one.
    const bool outer = (cr > 0) ? (s < 0) : (s > 0);
    const double cos_half = std::sqrt(std::max(0.0, (1 + dt) / 2));
    Point m = add(na, nb);
    const double ml = std::sqrt(m.x * m.x + m.y * m.y);
    const bool have_miter = cos_half > 1e-6 && ml > 0;
    if (have_miter) m = mul(m, s / ml);
    if (!outer) {
      // The two inner offset lines cross at the inner miter point; when it lies within both
      // segments the region it cuts off is covered twice, so the outline may go straight there.
      if (have_miter) {
        const double reach = h_ * std::sqrt(std::max(0.0, 1 - cos_half * cos_half)) / cos_half;
        if (reach <= la && reach <= lb) {
          side.line(add(v, mul(m, h_ / cos_half)));
          return;
        }
      }
      side.line(a_end);
      side.line(v);
      side.line(b_start);
      return;
    }
    const double angle = std::atan2(std::fabs(cr), dt);  // turn between the normals
    StrokeJoin join = p_.join;
    if (smooth) {
      // Inside a curve the turn is small (the flattening bounds it) and a miter point is within
      // tolerance of the true offset; a cusp still gets a round join.
      join = angle <= 2 * max_turn_ ? StrokeJoin::miter : StrokeJoin::round;
    }
    switch (join) {
      case StrokeJoin::bevel:
        side.line(a_end);
        side.line(b_start);
        return;
      case StrokeJoin::miter:
        if (have_miter && (smooth || cos_half * p_.miter_limit >= 1)) {
          side.line(add(v, mul(m, h_ / cos_half)));
        } else {
          side.line(a_end);
          side.line(b_start);
        }
        return;
      case StrokeJoin::round: {
        side.line(a_end);
        if (h_ * angle * angle / 8 < tol_) {
          side.line(b_start);
          return;
        }
        double sweep = std::atan2(cross(na, nb), dot(na, nb));
        if (std::fabs(cr) <= 1e-12) sweep = -s * kPi;  // a reversal: round the far end
        arc(side, v, h_, mul(na, s), sweep);
        return;
      }
    }
  }

  // End cap at v for direction d, from the left offset to the right one.
  void cap(Side& side, Point v, Point d) {
    const Point n = rot90(d);
    const Point right = sub(v, mul(n, h_));
    switch (p_.cap) {
      case StrokeCap::butt:
        side.line(right);
        return;
      case StrokeCap::square:
        side.line(add(add(v, mul(n, h_)), mul(d, h_)));
        side.line(add(right, mul(d, h_)));
        side.line(right);
        return;
      case StrokeCap::round:
        arc(side, v, h_, n, -kPi);
        return;
    }
  }

  void emit(const Side& s, bool reverse) {
    if (!reverse) {
      out.move_to(to_f(s.start));
      for (const Side::Op& op : s.ops) {
        if (op.cubic) {
          out.cubic_to(to_f(op.c1), to_f(op.c2), to_f(op.p));
        } else {
          out.line_to(to_f(op.p));
        }
      }
      return;
    }
    out.move_to(to_f(s.last()));
    for (std::size_t i = s.ops.size(); i-- > 0;) {
      const Point prev = i == 0 ? s.start : s.ops[i - 1].p;
      const Side::Op& op = s.ops[i];
      if (op.cubic) {
        out.cubic_to(to_f(op.c2), to_f(op.c1), to_f(prev));
      } else {
        out.line_to(to_f(prev));
      }
    }
  }

  // Appends the right side, reversed, to the contour being built.
  void append(Side& dst, const Side& s) {
    const Point from = s.last(), at = dst.last();
    if (from.x != at.x || from.y != at.y) dst.line(from);
    for (std::size_t i = s.ops.size(); i-- > 0;) {
      const Point prev = i == 0 ? s.start : s.ops[i - 1].p;
      const Side::Op& op = s.ops[i];
      if (op.cubic) {
        dst.cubic(op.c2, op.c1, prev);
      } else {
        dst.line(prev);
      }
    }
  }

  void dot_at(Point v) {
    if (p_.cap == StrokeCap::butt) return;
    Side s;
    if (p_.cap == StrokeCap::round) {
      s.start = Point{v.x + h_, v.y};
      arc(s, v, h_, Point{1, 0}, -2 * kPi);
    } else {
      s.start = Point{v.x + h_, v.y + h_};
      s.line(Point{v.x + h_, v.y - h_});
      s.line(Point{v.x - h_, v.y - h_});
      s.line(Point{v.x - h_, v.y + h_});
    }
    emit(s, false);
    out.close();
  }

  bool finish(bool closed) {
    if (closed && pts_.size() > 1) {
      const Point& a = pts_.front();
      const Point& b = pts_.back();
      if (a.x == b.x && a.y == b.y) pts_.pop_back();
    }
    const std::size_t n = pts_.size();
    if (!spend(n * 14 + 16)) return false;  // at most a few points and two arcs a vertex
    if (n < 2) {
      if (drew_ && n == 1) dot_at(pts_[0]);
      return true;
    }
    const std::size_t nseg = closed ? n : n - 1;
    dirs_.resize(nseg);
    lens_.resize(nseg);
    for (std::size_t i = 0; i < nseg; ++i) {
      const Point d = sub(pts_[(i + 1) % n], pts_[i]);
      const double l = std::sqrt(d.x * d.x + d.y * d.y);
      dirs_[i] = Point{d.x / l, d.y / l};
      lens_[i] = l;
    }
    Side left, right;
    left.ops.reserve(2 * n + 8);
    right.ops.reserve(2 * n + 8);
    auto at_vertex = [&](std::size_t i, Side& side, double s) {
      const std::size_t prev = (i + nseg - 1) % nseg;
      vertex(side, pts_[i], dirs_[prev], dirs_[i], lens_[prev], lens_[i], smooth_[i], s);
    };
    if (closed) {
      // Each loop starts where its join at the first point ends, so that the closing line
      // runs along the last segment's offset.
      for (double s : {1.0, -1.0}) {
        Side& side = s > 0 ? left : right;
        Side first;
        at_vertex(0, first, s);
        if (first.ops.empty()) {
          side.start = add(pts_[0], mul(rot90(dirs_[0]), s * h_));
        } else {
          side.start = first.ops.front().p;
          side.ops.assign(first.ops.begin() + 1, first.ops.end());
        }
      }
    } else {
      left.start = add(pts_[0], mul(rot90(dirs_[0]), h_));
      right.start = sub(pts_[0], mul(rot90(dirs_[0]), h_));
    }
    const std::size_t last_vertex = closed ? n - 1 : n - 2;
    for (std::size_t i = 1; i <= last_vertex; ++i) {
      at_vertex(i, left, 1);
      at_vertex(i, right, -1);
    }
    if (!closed) {
      const Point v = pts_[n - 1], nl = rot90(dirs_[nseg - 1]);
      left.line(add(v, mul(nl, h_)));
      right.line(sub(v, mul(nl, h_)));
    }
    if (closed) {
      emit(left, false);
      out.close();
      emit(right, true);
      out.close();
      return true;
    }
    // One contour: left forwards, end cap, right backwards, start cap.
    Side whole = std::move(left);
    cap(whole, pts_[n - 1], dirs_[nseg - 1]);
    append(whole, right);
    cap(whole, pts_[0], mul(dirs_[0], -1));
    emit(whole, false);
    out.close();
    return true;
  }

  StrokeParams p_;
  double h_;
  double tol_;
  double max_turn_;
  std::size_t budget_ = kMaxOutputPoints;
  std::vector<Point> pts_;
  std::vector<bool> smooth_;
  std::vector<Point> dirs_;
  std::vector<double> lens_;
  bool drew_ = false;
};

}  // namespace

StrokeCap stroke_cap_from_text(std::string_view text) {
  if (text == "round") return StrokeCap::round;
  if (text == "square") return StrokeCap::square;
  return StrokeCap::butt;
}

StrokeJoin stroke_join_from_text(std::string_view text) {
  if (text == "round") return StrokeJoin::round;
  if (text == "bevel") return StrokeJoin::bevel;
  return StrokeJoin::miter;
}

KernelResult stroke_to_fill(const FloatPath& path, const StrokeParams& params) {
  if (!(params.width > 0) || !std::isfinite(params.width)) {
    return kernel_error(KernelError::bad_argument);
  }
  if (!path.is_finite()) return kernel_error(KernelError::non_finite);
  double tol = params.tolerance;
  if (!(tol > 0) || !std::isfinite(tol)) tol = std::clamp(params.width * 0.02, 0.005, 0.05);
  StrokeParams p = params;
  if (!std::isfinite(p.miter_limit)) p.miter_limit = 4;
  KernelResult r;
  try {
    Stroker s(p, tol);
    if (!s.run(path)) return kernel_error(KernelError::too_large);
    r.path = std::move(s.out);
  } catch (...) {
    return kernel_error(KernelError::failed);  // out of memory
  }
  r.path.set_fill_type(FillType::winding);
  if (!r.path.is_finite()) return kernel_error(KernelError::failed);
  return r;
}

}  // namespace svgscene
