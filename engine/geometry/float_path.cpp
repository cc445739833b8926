#include "geometry/float_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace svgscene {

namespace {

constexpr double kPi = std::numbers::pi;

Point to_d(FPoint p) { return Point{p.x, p.y}; }
FPoint to_f(Point p) { return FPoint{static_cast<float>(p.x), static_cast<float>(p.y)}; }

}  // namespace

void FloatPath::inject_move_if_needed() {
  if (!need_move_) return;
  FPoint start{};
  if (!points_.empty()) start = points_[last_move_point_];
  move_to(start);
}

void FloatPath::move_to(FPoint p) {
  last_move_point_ = points_.size();
  verbs_.push_back(PathVerb::move);
  points_.push_back(p);
  need_move_ = false;
}

void FloatPath::line_to(FPoint p) {
  inject_move_if_needed();
  verbs_.push_back(PathVerb::line);
  points_.push_back(p);
}

void FloatPath::quad_to(FPoint c, FPoint p) {
  inject_move_if_needed();
  verbs_.push_back(PathVerb::quad);
  points_.push_back(c);
  points_.push_back(p);
}

void FloatPath::conic_to(FPoint c, FPoint p, float w) {
  // A weight of one is an ordinary quadratic; a weight that is not positive and finite makes no
  // curve, so the end point is reached by a line (as the drawing library did).
  if (!(w > 0) || !std::isfinite(w)) {
    line_to(p);
    return;
  }
  if (w == 1) {
    quad_to(c, p);
    return;
  }
  inject_move_if_needed();
  verbs_.push_back(PathVerb::conic);
  points_.push_back(c);
  points_.push_back(p);
  weights_.push_back(w);
}

void FloatPath::cubic_to(FPoint c1, FPoint c2, FPoint p) {
  inject_move_if_needed();
  verbs_.push_back(PathVerb::cubic);
  points_.push_back(c1);
  points_.push_back(c2);
  points_.push_back(p);
}

void FloatPath::close() {
  if (!verbs_.empty() && verbs_.back() != PathVerb::close) verbs_.push_back(PathVerb::close);
  need_move_ = true;
}

bool FloatPath::last_point(FPoint& out) const {
  if (points_.empty()) return false;
  out = points_.back();
  return true;
}

void FloatPath::svg_arc_to(float rx_in, float ry_in, float angle, bool large_arc, bool sweep,
                           FPoint end) {
  inject_move_if_needed();
  const FPoint start = points_.back();
  if (rx_in == 0 || ry_in == 0 || start == end) {
    line_to(end);
    return;
  }
  if (!std::isfinite(rx_in) || !std::isfinite(ry_in) || !std::isfinite(angle)) {
    line_to(end);
    return;
  }
  double rx = std::fabs(static_cast<double>(rx_in));
  double ry = std::fabs(static_cast<double>(ry_in));
  const double rad = angle * kPi / 180.0;
  const double cs = std::cos(rad), sn = std::sin(rad);
  // Mid-point distance in the arc's unrotated frame.
  const double mx = (start.x - end.x) * 0.5, my = (start.y - end.y) * 0.5;
  const double tx = cs * mx + sn * my, ty = -sn * mx + cs * my;
  const double scale = (tx * tx) / (rx * rx) + (ty * ty) / (ry * ry);
  if (scale > 1) {
    const double s = std::sqrt(scale);
    rx *= s;
    ry *= s;
  }
  // Map both ends onto the unit circle frame.
  auto to_unit = [&](FPoint p) {
    const double x = cs * p.x + sn * p.y, y = -sn * p.x + cs * p.y;
    return Point{x / rx, y / ry};
  };
  Point u0 = to_unit(start), u1 = to_unit(end);
  Point delta{u1.x - u0.x, u1.y - u0.y};
  const double d = delta.x * delta.x + delta.y * delta.y;
  double sf = std::sqrt(std::max(1 / d - 0.25, 0.0));
  if (sweep == large_arc) sf = -sf;
  delta.x *= sf;
  delta.y *= sf;
  Point centre{(u0.x + u1.x) * 0.5 - delta.y, (u0.y + u1.y) * 0.5 + delta.x};
  u0 = {u0.x - centre.x, u0.y - centre.y};
  u1 = {u1.x - centre.x, u1.y - centre.y};
  const double theta1 = std::atan2(u0.y, u0.x), theta2 = std::atan2(u1.y, u1.x);
  double arc = theta2 - theta1;
  if (arc < 0 && sweep) {
    arc += 2 * kPi;
  } else if (arc > 0 && !sweep) {
    arc -= 2 * kPi;
  }
  if (!std::isfinite(arc) || std::fabs(arc) < kPi / 1e6) {
    line_to(end);
    return;
  }
  // Pieces of at most a third of a turn: an arc a little over a quarter turn stays one conic.
  const int segments = static_cast<int>(std::ceil(std::fabs(arc / (2 * kPi / 3))));
  const double width = arc / segments;
  const double t = std::tan(0.5 * width);
  if (!std::isfinite(t)) return;
  const double w = std::sqrt(0.5 + std::cos(width) * 0.5);
  auto from_unit = [&](Point u) {
    const double x = u.x * rx, y = u.y * ry;
    return Point{cs * x - sn * y, sn * x + cs * y};
  };
  double start_theta = theta1;
  for (int i = 0; i < segments; ++i) {
    const double end_theta = start_theta + width;
    const double se = std::sin(end_theta), ce = std::cos(end_theta);
    const Point e{ce + centre.x, se + centre.y};
    const Point c{e.x + t * se, e.y - t * ce};
    FPoint pe = to_f(from_unit(e));
    if (i == segments - 1) pe = end;  // the end is exact by definition
    conic_to(to_f(from_unit(c)), pe, static_cast<float>(w));
    start_theta = end_theta;
  }
}

void FloatPath::add_path(const FloatPath& other) { add_path(other, Affine{}); }

void FloatPath::add_path(const FloatPath& other, const Affine& m) {
  const bool identity = m.isIdentity();
  auto map = [&](FPoint p) {
    if (identity) return p;
    return to_f(m.apply(to_d(p)));
  };
  std::size_t pi = 0, wi = 0;
  for (PathVerb v : other.verbs_) {
    switch (v) {
      case PathVerb::move:
        move_to(map(other.points_[pi]));
        pi += 1;
        break;
      case PathVerb::line:
        line_to(map(other.points_[pi]));
        pi += 1;
        break;
      case PathVerb::quad:
        quad_to(map(other.points_[pi]), map(other.points_[pi + 1]));
        pi += 2;
        break;
      case PathVerb::conic:
        // An affine map keeps a conic a conic with the same weight.
        conic_to(map(other.points_[pi]), map(other.points_[pi + 1]), other.weights_[wi++]);
        pi += 2;
        break;
      case PathVerb::cubic:
        cubic_to(map(other.points_[pi]), map(other.points_[pi + 1]), map(other.points_[pi + 2]));
        pi += 3;
        break;
      case PathVerb::close:
        close();
        break;
    }
  }
}

void FloatPath::transform(const Affine& m) {
  for (FPoint& p : points_) p = to_f(m.apply(to_d(p)));
}

bool FloatPath::is_finite() const {
  for (const FPoint& p : points_) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  }
  for (float w : weights_) {
    if (!std::isfinite(w)) return false;
  }
  return true;
}

Rect FloatPath::bounds() const {
  Rect r;
  for (const FPoint& p : points_) r.add(p.x, p.y);
  return r;
}

bool FloatPath::Iter::next(PathStep& step) {
  const FloatPath& p = *path_;
  if (pending_close_) {
    pending_close_ = false;
    step.verb = PathVerb::close;
    step.pts[0] = last_;
    last_ = move_;
    return true;
  }
  if (verb_ >= p.verbs_.size()) return false;
  const PathVerb v = p.verbs_[verb_];
  step.verb = v;
  step.weight = 1;
  switch (v) {
    case PathVerb::move: {
      move_ = last_ = p.points_[point_++];
      step.pts[0] = move_;
      // Look ahead for the close that ends this contour.
      contour_closed_ = false;
      for (std::size_t i = verb_ + 1; i < p.verbs_.size(); ++i) {
        if (p.verbs_[i] == PathVerb::move) break;
        if (p.verbs_[i] == PathVerb::close) {
          contour_closed_ = true;
          break;
        }
      }
      break;
    }
    case PathVerb::line:
      step.pts[0] = last_;
      step.pts[1] = last_ = p.points_[point_++];
      break;
    case PathVerb::quad:
    case PathVerb::conic:
      step.pts[0] = last_;
      step.pts[1] = p.points_[point_];
      step.pts[2] = last_ = p.points_[point_ + 1];
      point_ += 2;
      if (v == PathVerb::conic) step.weight = p.weights_[weight_++];
      break;
    case PathVerb::cubic:
      step.pts[0] = last_;
      step.pts[1] = p.points_[point_];
      step.pts[2] = p.points_[point_ + 1];
      step.pts[3] = last_ = p.points_[point_ + 2];
      point_ += 3;
      break;
    case PathVerb::close:
      if (!(last_ == move_)) {
        // The closing line first; the close follows on the next call.
        step.verb = PathVerb::line;
        step.pts[0] = last_;
        step.pts[1] = move_;
        last_ = move_;
        pending_close_ = true;
        ++verb_;
        return true;
      }
      step.pts[0] = last_;
      break;
  }
  ++verb_;
  return true;
}

int conic_to_quads(FPoint p0, FPoint p1, FPoint p2, float w, int pow2, std::vector<FPoint>& out) {
  pow2 = std::clamp(pow2, 0, 5);
  struct Conic {
    Point p[3];
    double w;
  };
  std::vector<Conic> pieces{Conic{{to_d(p0), to_d(p1), to_d(p2)}, w}};
  for (int level = 0; level < pow2; ++level) {
    std::vector<Conic> next;
    next.reserve(pieces.size() * 2);
    for (const Conic& c : pieces) {
      const double scale = 1 / (1 + c.w);
      const double nw = std::sqrt(0.5 + c.w * 0.5);
      const Point wp1{c.w * c.p[1].x, c.w * c.p[1].y};
      const Point m{(c.p[0].x + 2 * wp1.x + c.p[2].x) * scale * 0.5,
                    (c.p[0].y + 2 * wp1.y + c.p[2].y) * scale * 0.5};
      next.push_back(
          Conic{{c.p[0], {(c.p[0].x + wp1.x) * scale, (c.p[0].y + wp1.y) * scale}, m}, nw});
      next.push_back(
          Conic{{m, {(wp1.x + c.p[2].x) * scale, (wp1.y + c.p[2].y) * scale}, c.p[2]}, nw});
    }
    pieces = std::move(next);
  }
  out.push_back(p0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    out.push_back(to_f(pieces[i].p[1]));
    out.push_back(i + 1 == pieces.size() ? p2 : to_f(pieces[i].p[2]));
  }
  return static_cast<int>(pieces.size());
}

FloatPath to_float_path(const PathData& d, bool even_odd) {
  FloatPath p;
  p.set_fill_type(even_odd ? FillType::even_odd : FillType::winding);
  for (const PathSeg& s : d.segs) {
    switch (s.kind) {
      case SegKind::MoveTo:
        p.move_to(to_f(s.pts[0]));
        break;
      case SegKind::LineTo:
        p.line_to(to_f(s.pts[0]));
        break;
      case SegKind::QuadTo:
        p.quad_to(to_f(s.pts[0]), to_f(s.pts[1]));
        break;
      case SegKind::CubicTo:
        p.cubic_to(to_f(s.pts[0]), to_f(s.pts[1]), to_f(s.pts[2]));
        break;
      case SegKind::ArcTo:
        p.svg_arc_to(static_cast<float>(s.rx), static_cast<float>(s.ry),
                     static_cast<float>(s.rotation), s.large_arc, s.sweep, to_f(s.pts[0]));
        break;
      case SegKind::Close:
        p.close();
        break;
    }
  }
  return p;
}

PathData from_float_path(const FloatPath& p) {
  PathData out;
  FloatPath::Iter it(p);
  PathStep st;
  std::vector<FPoint> quads;
  auto seg = [](SegKind k, std::initializer_list<FPoint> pts) {
    PathSeg s;
    s.kind = k;
    std::size_t i = 0;
    for (FPoint q : pts) s.pts[i++] = to_d(q);
    return s;
  };
  while (it.next(st)) {
    switch (st.verb) {
      case PathVerb::move:
        out.segs.push_back(seg(SegKind::MoveTo, {st.pts[0]}));
        break;
      case PathVerb::line:
        out.segs.push_back(seg(SegKind::LineTo, {st.pts[1]}));
        break;
      case PathVerb::quad:
        out.segs.push_back(seg(SegKind::QuadTo, {st.pts[1], st.pts[2]}));
        break;
      case PathVerb::conic: {
        quads.clear();
        const int n = conic_to_quads(st.pts[0], st.pts[1], st.pts[2], st.weight, 3, quads);
        for (int i = 0; i < n; ++i) {
          out.segs.push_back(seg(SegKind::QuadTo, {quads[1 + 2 * i], quads[2 + 2 * i]}));
        }
        break;
      }
      case PathVerb::cubic:
        out.segs.push_back(seg(SegKind::CubicTo, {st.pts[1], st.pts[2], st.pts[3]}));
        break;
      case PathVerb::close:
        out.segs.push_back(seg(SegKind::Close, {}));
        break;
    }
  }
  return out;
}

Point eval_quad(const Point p[3], double t) {
  const double mt = 1 - t;
  return Point{mt * mt * p[0].x + 2 * mt * t * p[1].x + t * t * p[2].x,
               mt * mt * p[0].y + 2 * mt * t * p[1].y + t * t * p[2].y};
}

Point eval_conic(const Point p[3], double w, double t) {
  const double mt = 1 - t;
  const double a = mt * mt, b = 2 * mt * t * w, c = t * t;
  const double den = a + b + c;
  return Point{(a * p[0].x + b * p[1].x + c * p[2].x) / den,
               (a * p[0].y + b * p[1].y + c * p[2].y) / den};
}

Point eval_cubic(const Point p[4], double t) {
  const double mt = 1 - t;
  const double a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
  return Point{a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
               a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

namespace {

int pieces_for(double second_difference, double factor, double tolerance) {
  const double n = std::ceil(std::sqrt(second_difference * factor / tolerance));
  if (!(n >= 1)) return 1;
  return static_cast<int>(std::min(n, 10000.0));
}

double len(Point a) { return std::sqrt(a.x * a.x + a.y * a.y); }

}  // namespace

bool flatten_path(const FloatPath& p, double tolerance, std::size_t max_points,
                  std::vector<FlatContour>& out) {
  if (!(tolerance > 0)) tolerance = 0.25;
  std::size_t total = 0;
  FloatPath::Iter it(p);
  PathStep st;
  FlatContour* cur = nullptr;
  auto add = [&](Point q) {
    if (++total > max_points) return false;
    cur->pts.push_back(q);
    return true;
  };
  while (it.next(st)) {
    Point d[4] = {to_d(st.pts[0]), to_d(st.pts[1]), to_d(st.pts[2]), to_d(st.pts[3])};
    switch (st.verb) {
      case PathVerb::move:
        out.push_back(FlatContour{});
        cur = &out.back();
        if (!add(d[0])) return false;
        break;
      case PathVerb::line:
        if (!add(d[1])) return false;
        break;
      case PathVerb::quad: {
        const int n = pieces_for(len({d[0].x - 2 * d[1].x + d[2].x, d[0].y - 2 * d[1].y + d[2].y}),
                                 0.25, tolerance);
        for (int i = 1; i < n; ++i) {
          if (!add(eval_quad(d, double(i) / n))) return false;
        }
        if (!add(d[2])) return false;
        break;
      }
      case PathVerb::conic: {
        const double dd = len({d[0].x - 2 * d[1].x + d[2].x, d[0].y - 2 * d[1].y + d[2].y}) *
                          std::max(1.0, static_cast<double>(st.weight));
        const int n = pieces_for(dd, 0.25, tolerance);
        for (int i = 1; i < n; ++i) {
          if (!add(eval_conic(d, st.weight, double(i) / n))) return false;
        }
        if (!add(d[2])) return false;
        break;
      }
      case PathVerb::cubic: {
        const double dd =
            std::max(len({d[0].x - 2 * d[1].x + d[2].x, d[0].y - 2 * d[1].y + d[2].y}),
                     len({d[1].x - 2 * d[2].x + d[3].x, d[1].y - 2 * d[2].y + d[3].y}));
        const int n = pieces_for(dd, 0.75, tolerance);
        for (int i = 1; i < n; ++i) {
          if (!add(eval_cubic(d, double(i) / n))) return false;
        }
        if (!add(d[3])) return false;
        break;
      }
      case PathVerb::close:
        if (cur) {
          cur->closed = true;
          // The walk already yielded the line back to the start: drop the repeated point.
          if (cur->pts.size() > 1 && cur->pts.back().x == cur->pts.front().x &&
              cur->pts.back().y == cur->pts.front().y) {
            cur->pts.pop_back();
          }
        }
        break;
    }
  }
  return true;
}

}  // namespace svgscene
