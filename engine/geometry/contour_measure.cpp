#include "geometry/contour_measure.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

namespace {

constexpr int kMaxDepth = 16;

Point to_d(FPoint p) { return Point{p.x, p.y}; }
FPoint to_f(Point p) { return FPoint{static_cast<float>(p.x), static_cast<float>(p.y)}; }
Point lerp(Point a, Point b, double t) {
  return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
double cheap_dist(Point a, Point b) { return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y)); }

Point eval_piece(const Point* p, PathVerb v, double w, double t) {
  switch (v) {
    case PathVerb::line:
      return lerp(p[0], p[1], t);
    case PathVerb::quad:
      return eval_quad(p, t);
    case PathVerb::conic:
      return eval_conic(p, w, t);
    case PathVerb::cubic:
      return eval_cubic(p, t);
    default:
      return p[0];
  }
}

Point deriv_piece(const Point* p, PathVerb v, double w, double t) {
  switch (v) {
    case PathVerb::line:
      return Point{p[1].x - p[0].x, p[1].y - p[0].y};
    case PathVerb::quad: {
      const Point a = lerp(p[0], p[1], t), b = lerp(p[1], p[2], t);
      Point d{b.x - a.x, b.y - a.y};
      if (d.x == 0 && d.y == 0) d = Point{p[2].x - p[0].x, p[2].y - p[0].y};
      return d;
    }
    case PathVerb::conic: {
      // Derivative of the rational curve, up to a positive factor.
      const double mt = 1 - t;
      const double a = mt * mt, b = 2 * mt * t * w, c = t * t;
      const double den = a + b + c;
      const double da = -2 * mt, db = 2 * w * (1 - 2 * t), dc = 2 * t;
      const double dden = da + db + dc;
      Point num{a * p[0].x + b * p[1].x + c * p[2].x, a * p[0].y + b * p[1].y + c * p[2].y};
      Point dnum{da * p[0].x + db * p[1].x + dc * p[2].x, da * p[0].y + db * p[1].y + dc * p[2].y};
      Point d{dnum.x * den - num.x * dden, dnum.y * den - num.y * dden};
      if (d.x == 0 && d.y == 0) d = Point{p[2].x - p[0].x, p[2].y - p[0].y};
      return d;
    }
    case PathVerb::cubic: {
      const double mt = 1 - t;
      Point d{3 * (mt * mt * (p[1].x - p[0].x) + 2 * mt * t * (p[2].x - p[1].x) +
                   t * t * (p[3].x - p[2].x)),
              3 * (mt * mt * (p[1].y - p[0].y) + 2 * mt * t * (p[2].y - p[1].y) +
                   t * t * (p[3].y - p[2].y))};
      if (d.x == 0 && d.y == 0) {
        // Coincident control points at an end: take the direction to the next distinct point.
        if (t < 0.5) {
          d = Point{p[2].x - p[0].x, p[2].y - p[0].y};
          if (d.x == 0 && d.y == 0) d = Point{p[3].x - p[0].x, p[3].y - p[0].y};
        } else {
          d = Point{p[3].x - p[1].x, p[3].y - p[1].y};
          if (d.x == 0 && d.y == 0) d = Point{p[3].x - p[0].x, p[3].y - p[0].y};
        }
      }
      return d;
    }
    default:
      return Point{};
  }
}

// The part of a Bezier piece between parameters t0 < t1, by two de Casteljau splits. Conics
// are split in homogeneous coordinates and their weight renormalised.
void sub_piece(const Point* p, PathVerb v, double w, double t0, double t1, Point* out,
               double& out_w) {
  out_w = w;
  if (v == PathVerb::line) {
    out[0] = lerp(p[0], p[1], t0);
    out[1] = lerp(p[0], p[1], t1);
    return;
  }
  if (v == PathVerb::conic) {
    struct H {
      double x, y, z;
    };
    H h[3] = {{p[0].x, p[0].y, 1}, {p[1].x * w, p[1].y * w, w}, {p[2].x, p[2].y, 1}};
    auto hl = [](H a, H b, double t) {
      return H{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    };
    // Split at t1 keeping the left part, then at t0/t1 keeping the right part.
    H a0 = h[0], a1 = hl(h[0], h[1], t1), a2 = hl(a1, hl(h[1], h[2], t1), t1);
    const double s = t1 > 0 ? t0 / t1 : 0;
    H m01 = hl(a0, a1, s), m12 = hl(a1, a2, s);
    H b0 = hl(m01, m12, s), b1 = m12, b2 = a2;
    out[0] = Point{b0.x / b0.z, b0.y / b0.z};
    out[1] = Point{b1.x / b1.z, b1.y / b1.z};
    out[2] = Point{b2.x / b2.z, b2.y / b2.z};
    out_w = b1.z / std::sqrt(b0.z * b2.z);
    return;
  }
  const int n = v == PathVerb::quad ? 3 : 4;
  Point q[4];
  std::copy(p, p + n, q);
  // Left part up to t1.
  Point left[4];
  {
    Point tmp[4];
    std::copy(q, q + n, tmp);
    left[0] = tmp[0];
    for (int k = 1; k < n; ++k) {
      for (int i = 0; i < n - k; ++i) tmp[i] = lerp(tmp[i], tmp[i + 1], t1);
      left[k] = tmp[0];
    }
  }
  // Right part of the left piece from t0/t1.
  const double s = t1 > 0 ? t0 / t1 : 0;
  Point tmp[4];
  std::copy(left, left + n, tmp);
  Point right[4];
  right[n - 1] = tmp[n - 1];
  for (int k = 1; k < n; ++k) {
    for (int i = 0; i < n - k; ++i) tmp[i] = lerp(tmp[i], tmp[i + 1], s);
    right[n - 1 - k] = tmp[n - 1 - k];
  }
  std::copy(right, right + n, out);
}

void emit_piece(FloatPath& dst, PathVerb v, const Point* q, double w) {
  switch (v) {
    case PathVerb::line:
      dst.line_to(to_f(q[1]));
      break;
    case PathVerb::quad:
      dst.quad_to(to_f(q[1]), to_f(q[2]));
      break;
    case PathVerb::conic:
      dst.conic_to(to_f(q[1]), to_f(q[2]), static_cast<float>(w));
      break;
    case PathVerb::cubic:
      dst.cubic_to(to_f(q[1]), to_f(q[2]), to_f(q[3]));
      break;
    default:
      break;
  }
}

struct Builder {
  double tolerance;

  bool too_curvy(const ContourMeasure::Piece& pc, double t0, double t1) const {
    const Point a = eval_piece(pc.pts, pc.verb, pc.w, t0);
    const Point b = eval_piece(pc.pts, pc.verb, pc.w, t1);
    if (pc.verb == PathVerb::cubic) {
      const Point m1 = eval_piece(pc.pts, pc.verb, pc.w, t0 + (t1 - t0) / 3);
      const Point m2 = eval_piece(pc.pts, pc.verb, pc.w, t0 + 2 * (t1 - t0) / 3);
      return cheap_dist(m1, lerp(a, b, 1.0 / 3)) > tolerance ||
             cheap_dist(m2, lerp(a, b, 2.0 / 3)) > tolerance;
    }
    const Point m = eval_piece(pc.pts, pc.verb, pc.w, (t0 + t1) / 2);
    return cheap_dist(m, lerp(a, b, 0.5)) > tolerance;
  }
};

}  // namespace

ContourMeasureIter::ContourMeasureIter(const FloatPath& path, bool force_closed,
                                       double resolution_scale)
    : it_(path), force_closed_(force_closed) {
  if (!(resolution_scale > 0) || !std::isfinite(resolution_scale)) resolution_scale = 1;
  tolerance_ = 0.5 / resolution_scale;
}

std::shared_ptr<ContourMeasure> ContourMeasureIter::next() {
  for (;;) {
    // Find the next move.
    if (!have_step_) {
      if (!it_.next(step_)) return nullptr;
    }
    have_step_ = false;
    if (step_.verb != PathVerb::move) continue;
    auto m = std::make_shared<ContourMeasure>();
    const Point start = to_d(step_.pts[0]);
    Point last = start;
    bool seen_close = force_closed_;
    double distance = 0;
    Builder b{tolerance_};
    auto add_piece = [&](const ContourMeasure::Piece& pc) {
      const std::size_t index = m->pieces_.size();
      m->pieces_.push_back(pc);
      if (pc.verb == PathVerb::line) {
        const double d = pc.pts[0].dist(pc.pts[1]);
        if (d > 0 && std::isfinite(d)) {
          distance += d;
          m->segs_.push_back({distance, index, 1.0});
        }
        return;
      }
      // Depth-first subdivision with an explicit stack of parameter spans.
      struct Span {
        double t0, t1;
        int depth;
      };
      std::vector<Span> stack{{0.0, 1.0, 0}};
      while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        if (s.depth < kMaxDepth && chord_budget_ > 0 && b.too_curvy(pc, s.t0, s.t1)) {
          --chord_budget_;
          const double mid = (s.t0 + s.t1) / 2;
          stack.push_back({mid, s.t1, s.depth + 1});
          stack.push_back({s.t0, mid, s.depth + 1});
          continue;
        }
        const double d =
            eval_piece(pc.pts, pc.verb, pc.w, s.t0).dist(eval_piece(pc.pts, pc.verb, pc.w, s.t1));
        if (d > 0 && std::isfinite(d)) {
          distance += d;
          m->segs_.push_back({distance, index, s.t1});
        }
      }
    };
    while (it_.next(step_)) {
      if (step_.verb == PathVerb::move) {
        have_step_ = true;
        break;
      }
      if (step_.verb == PathVerb::close) {
        seen_close = true;
        continue;
      }
      ContourMeasure::Piece pc{step_.verb, {}, step_.weight};
      const int n = step_.verb == PathVerb::line ? 2 : step_.verb == PathVerb::cubic ? 4 : 3;
      for (int i = 0; i < n; ++i) pc.pts[i] = to_d(step_.pts[i]);
      add_piece(pc);
      last = pc.pts[n - 1];
    }
    if (seen_close && (last.x != start.x || last.y != start.y)) {
      add_piece(ContourMeasure::Piece{PathVerb::line, {last, start}, 1});
    }
    m->closed_ = seen_close;
    m->length_ = distance;
    if (distance > 0 && std::isfinite(distance)) return m;
  }
}

std::size_t ContourMeasure::find_seg(double d, double& t) const {
  // First chord whose end distance reaches d.
  auto it = std::lower_bound(segs_.begin(), segs_.end(), d,
                             [](const Seg& s, double v) { return s.distance < v; });
  if (it == segs_.end()) it = segs_.end() - 1;
  const std::size_t i = static_cast<std::size_t>(it - segs_.begin());
  double start_t = 0, start_d = 0;
  if (i > 0) {
    start_d = segs_[i - 1].distance;
    if (segs_[i - 1].piece == segs_[i].piece) start_t = segs_[i - 1].t;
  }
  const double span = segs_[i].distance - start_d;
  const double frac = span > 0 ? std::clamp((d - start_d) / span, 0.0, 1.0) : 0.0;
  t = start_t + (segs_[i].t - start_t) * frac;
  return i;
}

bool ContourMeasure::pos_tan(double distance, Point* pos, Point* tangent) const {
  if (segs_.empty()) return false;
  if (std::isnan(distance)) distance = 0;
  distance = std::clamp(distance, 0.0, length_);
  double t = 0;
  const Seg& s = segs_[find_seg(distance, t)];
  const Piece& pc = pieces_[s.piece];
  if (pos) *pos = eval_piece(pc.pts, pc.verb, pc.w, t);
  if (tangent) {
    const Point d = deriv_piece(pc.pts, pc.verb, pc.w, t);
    const double l = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(l > 0) || !std::isfinite(l)) return false;
    *tangent = Point{d.x / l, d.y / l};
  }
  return true;
}

bool ContourMeasure::get_segment(double start_d, double stop_d, FloatPath& dst,
                                 bool start_with_move) const {
  if (segs_.empty()) return false;
  if (std::isnan(start_d) || std::isnan(stop_d)) return false;
  start_d = std::max(start_d, 0.0);
  stop_d = std::min(stop_d, length_);
  if (!(start_d <= stop_d)) return false;
  double t0 = 0, t1 = 0;
  std::size_t si = find_seg(start_d, t0);
  const std::size_t ei = find_seg(stop_d, t1);
  Point p0;
  if (!pos_tan(start_d, &p0, nullptr)) return false;
  if (start_with_move) dst.move_to(to_f(p0));
  auto seg_to = [&](std::size_t piece, double a, double b) {
    const Piece& pc = pieces_[piece];
    if (a == b) {
      // A zero-length piece still marks a place where caps may be drawn.
      FPoint last;
      if (dst.last_point(last)) dst.line_to(last);
      return;
    }
    Point q[4];
    double w = pc.w;
    sub_piece(pc.pts, pc.verb, pc.w, a, b, q, w);
    emit_piece(dst, pc.verb, q, w);
  };
  std::size_t piece = segs_[si].piece;
  const std::size_t stop_piece = segs_[ei].piece;
  if (piece == stop_piece) {
    seg_to(piece, t0, t1);
  } else {
    seg_to(piece, t0, 1);
    // Walk the pieces in between whole.
    for (std::size_t p = piece + 1; p < stop_piece; ++p) seg_to(p, 0, 1);
    seg_to(stop_piece, 0, t1);
  }
  return true;
}

}  // namespace svgscene
