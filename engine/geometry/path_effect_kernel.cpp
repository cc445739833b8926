#include "geometry/path_effect_kernel.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "geometry/contour_measure.h"

namespace svgscene {

namespace {

FPoint to_f(Point p) { return FPoint{static_cast<float>(p.x), static_cast<float>(p.y)}; }

bool positive_finite(double v) { return v > 0 && std::isfinite(v); }

// Measured contours of a path; false when the path has non-finite points.
bool measure_all(const FloatPath& src, bool force_closed, double res_scale,
                 std::vector<std::shared_ptr<ContourMeasure>>& out) {
  if (!src.is_finite()) return false;
  ContourMeasureIter it(src, force_closed, res_scale);
  while (auto m = it.next()) out.push_back(std::move(m));
  return true;
}

bool over_budget(const FloatPath& p) { return p.point_count() > kMaxOutputPoints; }

// ---- discrete -------------------------------------------------------------------------------

class LcgRandom {
 public:
  explicit LcgRandom(std::uint32_t seed) : seed_(seed) {}
  // In [-1, 1), from the top bits of the generator.
  double next_signed_unit() {
    seed_ = 1664525u * seed_ + 1013904223u;
    return static_cast<double>(static_cast<std::int32_t>(seed_) >> 15) / 65536.0;
  }

 private:
  std::uint32_t seed_;
};

class DiscreteEffect final : public PathEffect {
 public:
  DiscreteEffect(double seg, double dev, std::uint32_t seed) : seg_(seg), dev_(dev), seed_(seed) {}

  KernelResult filter(const FloatPath& src) const override {
    // The effect runs for a fill: every contour is measured as closed.
    std::vector<std::shared_ptr<ContourMeasure>> contours;
    if (!measure_all(src, true, 1, contours)) return kernel_error(KernelError::non_finite);
    double pieces = 0;
    for (const auto& m : contours) pieces += std::min(m->length() / seg_, 100000.0);
    if (pieces > static_cast<double>(kMaxOutputPoints)) return kernel_error(KernelError::too_large);
    KernelResult r;
    if (contours.empty()) return r;
    // The first contour's rounded length, saturated to the 32-bit range, mixes into the seed.
    const double rounded = std::floor(contours.front()->length() + 0.5);
    const std::uint32_t len = static_cast<std::uint32_t>(
        static_cast<std::int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0)));
    std::uint32_t seed = seed_ ^ len;
    LcgRandom rand(seed ^ ((seed << 16) | (seed >> 16)));
    FloatPath& dst = r.path;
    for (const auto& m : contours) {
      const double length = m->length();
      if (seg_ * 3 > length) {
        m->get_segment(0, length, dst, true);  // too short to roughen
      } else {
        // As many pieces as the length asks for, but no more than 100,000 a contour: beyond
        // that the pieces grow longer instead.
        long n = std::lround(std::min(length / seg_, 100000.0));
        const double delta = length / static_cast<double>(n);
        double distance = 0;
        if (m->closed()) {
          n -= 1;
          distance += delta / 2;
        }
        Point p, t;
        auto perturbed = [&] {
          const double s = rand.next_signed_unit() * dev_;
          return to_f(Point{p.x + t.y * s, p.y - t.x * s});
        };
        if (m->pos_tan(distance, &p, &t)) dst.move_to(perturbed());
        while (--n >= 0) {
          distance += delta;
          if (m->pos_tan(distance, &p, &t)) dst.line_to(perturbed());
        }
        if (m->closed()) dst.close();
      }
      if (over_budget(dst)) return kernel_error(KernelError::too_large);
    }
    return r;
  }

 private:
  double seg_, dev_;
  std::uint32_t seed_;
};

// ---- corner ---------------------------------------------------------------------------------

class CornerEffect final : public PathEffect {
 public:
  explicit CornerEffect(double r) : radius_(r) {}

  // The step from a towards b: radius long, or half way when the line is too short for two.
  static bool compute_step(FPoint a, FPoint b, double radius, Point& step) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double dist = std::hypot(dx, dy);
    if (dist <= radius * 2) {
      step = Point{dx * 0.5, dy * 0.5};
      return false;
    }
    step = Point{dx * radius / dist, dy * radius / dist};
    return true;
  }

  KernelResult filter(const FloatPath& src) const override {
    if (!src.is_finite()) return kernel_error(KernelError::non_finite);
    KernelResult r;
    FloatPath& dst = r.path;
    FloatPath::Iter iter(src);
    PathStep st;
    PathVerb prev_verb = PathVerb::close;
    bool have_prev = false;
    bool closed = false;
    FPoint move_to{}, last_corner{};
    Point first_step{}, step{};
    bool prev_is_valid = true;
    auto plus = [](FPoint a, Point s) { return to_f(Point{a.x + s.x, a.y + s.y}); };
    auto minus = [](FPoint a, Point s) { return to_f(Point{a.x - s.x, a.y - s.y}); };
    while (iter.next(st)) {
      switch (st.verb) {
        case PathVerb::move:
          if (have_prev && prev_verb == PathVerb::line) dst.line_to(last_corner);
          closed = iter.contour_closed();
          if (closed) {
            move_to = st.pts[0];
            prev_is_valid = false;
          } else {
            dst.move_to(st.pts[0]);
            prev_is_valid = true;
          }
          break;
        case PathVerb::line: {
          const bool draw = compute_step(st.pts[0], st.pts[1], radius_, step);
          if (!prev_is_valid) {
            dst.move_to(plus(move_to, step));
            prev_is_valid = true;
          } else {
            dst.quad_to(st.pts[0], plus(st.pts[0], step));
          }
          if (draw) dst.line_to(minus(st.pts[1], step));
          last_corner = st.pts[1];
          prev_is_valid = true;
          break;
        }
        case PathVerb::quad:
        case PathVerb::conic:
        case PathVerb::cubic: {
          // Curves are kept as they are.
          if (!prev_is_valid) {
            dst.move_to(st.pts[0]);
            prev_is_valid = true;
          }
          if (st.verb == PathVerb::quad) {
            dst.quad_to(st.pts[1], st.pts[2]);
            last_corner = st.pts[2];
          } else if (st.verb == PathVerb::conic) {
            dst.conic_to(st.pts[1], st.pts[2], st.weight);
            last_corner = st.pts[2];
          } else {
            dst.cubic_to(st.pts[1], st.pts[2], st.pts[3]);
            last_corner = st.pts[3];
          }
          first_step = Point{};
          break;
        }
        case PathVerb::close:
          if (first_step.x != 0 || first_step.y != 0) {
            dst.quad_to(last_corner, plus(last_corner, first_step));
          }
          dst.close();
          prev_is_valid = false;
          break;
      }
      if (have_prev && prev_verb == PathVerb::move) first_step = step;
      prev_verb = st.verb;
      have_prev = true;
    }
    if (prev_is_valid && have_prev) dst.line_to(last_corner);
    return r;
  }

 private:
  double radius_;
};

// ---- trim -----------------------------------------------------------------------------------

class TrimEffect final : public PathEffect {
 public:
  TrimEffect(double start, double stop, TrimMode mode) : start_(start), stop_(stop), mode_(mode) {}

  static void add_segments(const std::vector<std::shared_ptr<ContourMeasure>>& contours,
                           double start, double stop, FloatPath& dst) {
    double offset = 0;
    for (const auto& m : contours) {
      const double next = offset + m->length();
      if (start < next) {
        m->get_segment(start - offset, stop - offset, dst, true);
        if (next >= stop) break;
      }
      offset = next;
    }
  }

  KernelResult filter(const FloatPath& src) const override {
    std::vector<std::shared_ptr<ContourMeasure>> contours;
    if (!measure_all(src, false, 1, contours)) return kernel_error(KernelError::non_finite);
    KernelResult r;
    if (start_ >= stop_ && mode_ == TrimMode::normal) return r;
    double len = 0;
    for (const auto& m : contours) len += m->length();
    const double a = len * start_, b = len * stop_;
    if (mode_ == TrimMode::normal) {
      if (a < b) add_segments(contours, a, b, r.path);
    } else {
      if (0 < a) add_segments(contours, 0, a, r.path);
      if (b < len) add_segments(contours, b, len, r.path);
    }
    if (over_budget(r.path)) return kernel_error(KernelError::too_large);
    return r;
  }

 private:
  double start_, stop_;
  TrimMode mode_;
};

// ---- 2-D line lattice -----------------------------------------------------------------------

constexpr double kMaxHatchRows = 250'000;

class Line2DEffect final : public PathEffect {
 public:
  Line2DEffect(const Affine& m, const Affine& inv) : m_(m), inv_(inv) {}

  KernelResult filter(const FloatPath& src) const override {
    if (!src.is_finite()) return kernel_error(KernelError::non_finite);
    std::vector<FlatContour> flat;
    if (!flatten_path(src, 0.05, kMaxOutputPoints, flat)) {
      return kernel_error(KernelError::too_large);
    }
    // The outline in lattice space, where rows are one unit apart.
    Rect box;
    for (FlatContour& c : flat) {
      for (Point& q : c.pts) {
        q = inv_.apply(q);
        box.add(q);
      }
    }
    KernelResult r;
    if (box.empty() || !std::isfinite(box.x0) || !std::isfinite(box.x1) || !std::isfinite(box.y0) ||
        !std::isfinite(box.y1)) {
      return box.empty() ? r : kernel_error(KernelError::too_large);
    }
    auto round_to_int = [](double v) { return std::floor(v + 0.5); };
    const double left = round_to_int(box.x0), right = round_to_int(box.x1);
    const double top = round_to_int(box.y0), bottom = round_to_int(box.y1);
    if (!(right > left) || !(bottom > top)) return r;
    // Rows are bounded (far beyond any usable hatch) so that the scan stays quick, and counted in
    // 64-bit integers.
    if (bottom - top > double(kMaxHatchRows) || right - left > 1e12 ||
        std::fabs(top) > 1e15 || std::fabs(bottom) > 1e15) {
      return kernel_error(KernelError::too_large);
    }
    struct Crossing {
      std::int64_t row;
      double x;
      int dir;
    };
    std::vector<Crossing> xs;
    constexpr std::size_t kMaxCrossings = 2'000'000;
    double total_rows = 0;
    for (const FlatContour& c : flat) {
      const std::size_t n = c.pts.size();
      if (n < 2) continue;
      for (std::size_t i = 0; i < n; ++i) {
        const Point a = c.pts[i], b = c.pts[(i + 1) % n];
        if (a.y == b.y) continue;
        const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        // Rows whose sampling line v + 0.5 lies in [y0, y1).
        const double v0 = std::ceil(y0 - 0.5), v1 = std::ceil(y1 - 0.5);
        if (v1 <= v0) continue;
        total_rows += v1 - v0;
        if (total_rows > double(kMaxCrossings)) return kernel_error(KernelError::too_large);
        const int dir = b.y > a.y ? 1 : -1;
        for (double v = v0; v < v1; v += 1) {
          const double y = v + 0.5;
          const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
          xs.push_back({static_cast<std::int64_t>(v), x, dir});
        }
      }
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) {
      return p.row != q.row ? p.row < q.row : p.x < q.x;
    });
    const bool even_odd = src.fill_type() == FillType::even_odd;
    FloatPath& dst = r.path;
    auto emit = [&](std::int64_t row, double u0, double u1) {
      if (u1 - u0 <= 1) return;
      const double y = double(row) + 0.5;
      dst.move_to(to_f(m_.apply(Point{u0 + 0.5, y})));
      dst.line_to(to_f(m_.apply(Point{u1 + 0.5, y})));
    };
    std::size_t i = 0;
    while (i < xs.size()) {
      const std::int64_t row = xs[i].row;
      int winding = 0;
      bool have_span = false;
      double span0 = 0, span1 = 0, enter = 0;
      for (; i < xs.size() && xs[i].row == row; ++i) {
        const bool inside = even_odd ? (winding & 1) != 0 : winding != 0;
        winding += xs[i].dir;
        const bool now_inside = even_odd ? (winding & 1) != 0 : winding != 0;
        if (!inside && now_inside) {
          enter = xs[i].x;
        } else if (inside && !now_inside) {
          // Pixels whose centres lie in [enter, x).
          const double u0 = std::max(left, std::ceil(enter - 0.5));
          const double u1 = std::min(right, std::ceil(xs[i].x - 0.5));
          if (u1 <= u0) continue;
          if (have_span && u0 <= span1) {
            span1 = std::max(span1, u1);
            continue;
          }
          if (have_span) emit(row, span0, span1);
          have_span = true;
          span0 = u0;
          span1 = u1;
        }
      }
      if (have_span) emit(row, span0, span1);
      if (over_budget(dst)) return kernel_error(KernelError::too_large);
    }
    return r;
  }

 private:
  Affine m_, inv_;
};

// ---- 1-D path -------------------------------------------------------------------------------

class Path1DEffect final : public PathEffect {
 public:
  Path1DEffect(FloatPath stamp, double advance, double phase, Path1DStyle style)
      : stamp_(std::move(stamp)), advance_(advance), style_(style) {
    // Turn the phase into an offset along the path, as dashing reads it.
    if (phase < 0) {
      phase = -phase;
      if (phase > advance) phase = std::fmod(phase, advance);
    } else {
      if (phase > advance) phase = std::fmod(phase, advance);
      phase = advance - phase;
    }
    if (phase >= advance) phase = 0;
    initial_ = phase;
  }

  void morph(FloatPath& dst, const ContourMeasure& m, double dist) const {
    auto map = [&](FPoint s, FPoint& out) {
      Point pos, t;
      if (!m.pos_tan(dist + s.x, &pos, &t)) return false;
      out = to_f(Point{pos.x - t.y * s.y, pos.y + t.x * s.y});
      return true;
    };
    FloatPath::Iter it(stamp_);
    PathStep st;
    FPoint a, b, c;
    while (it.next(st)) {
      switch (st.verb) {
        case PathVerb::move:
          if (map(st.pts[0], a)) dst.move_to(a);
          break;
        case PathVerb::line: {
          // A line bends as a quadratic through its middle.
          const FPoint mid{(st.pts[0].x + st.pts[1].x) / 2, (st.pts[0].y + st.pts[1].y) / 2};
          if (map(mid, a) && map(st.pts[1], b)) dst.quad_to(a, b);
          break;
        }
        case PathVerb::quad:
          if (map(st.pts[1], a) && map(st.pts[2], b)) dst.quad_to(a, b);
          break;
        case PathVerb::conic:
          if (map(st.pts[1], a) && map(st.pts[2], b)) dst.conic_to(a, b, st.weight);
          break;
        case PathVerb::cubic:
          if (map(st.pts[1], a) && map(st.pts[2], b) && map(st.pts[3], c)) dst.cubic_to(a, b, c);
          break;
        case PathVerb::close:
          dst.close();
          break;
      }
    }
  }

  KernelResult filter(const FloatPath& src) const override {
    std::vector<std::shared_ptr<ContourMeasure>> contours;
    if (!measure_all(src, false, 1, contours)) return kernel_error(KernelError::non_finite);
    double stamps = 0;
    for (const auto& m : contours) stamps += m->length() / advance_ + 1;
    const double per_stamp = double(stamp_.point_count()) * (style_ == Path1DStyle::morph ? 2 : 1);
    if (stamps * per_stamp > double(kMaxOutputPoints)) return kernel_error(KernelError::too_large);
    KernelResult r;
    FloatPath& dst = r.path;
    for (const auto& m : contours) {
      const double length = m->length();
      for (double distance = initial_; distance < length; distance += advance_) {
        Point pos, t;
        switch (style_) {
          case Path1DStyle::translate:
            if (m->pos_tan(distance, &pos, nullptr)) {
              dst.add_path(stamp_, Affine{1, 0, 0, 1, pos.x, pos.y});
            }
            break;
          case Path1DStyle::rotate:
            if (m->pos_tan(distance, &pos, &t)) {
              dst.add_path(stamp_, Affine{t.x, t.y, -t.y, t.x, pos.x, pos.y});
            }
            break;
          case Path1DStyle::morph:
            morph(dst, *m, distance);
            break;
        }
        if (over_budget(dst)) return kernel_error(KernelError::too_large);
      }
    }
    return r;
  }

 private:
  FloatPath stamp_;
  double advance_;
  double initial_ = 0;
  Path1DStyle style_;
};

// ---- dash -----------------------------------------------------------------------------------

class DashEffect final : public PathEffect {
 public:
  DashEffect(std::vector<double> intervals, double phase) : intervals_(std::move(intervals)) {
    double total = 0;
    for (double v : intervals_) total += v;
    total_ = total;
    if (phase < 0) {
      phase = -phase;
      if (phase > total) phase = std::fmod(phase, total);
      phase = total - phase;
      if (phase == total) phase = 0;
    } else if (phase >= total) {
      phase = std::fmod(phase, total);
    }
    for (std::size_t i = 0; i < intervals_.size(); ++i) {
      const double gap = intervals_[i];
      if (phase > gap || (phase == gap && gap != 0)) {
        phase -= gap;
      } else {
        first_index_ = i;
        first_length_ = gap - phase;
        return;
      }
    }
    // Rounding left a phase just past the pattern: start at its beginning.
    first_index_ = 0;
    first_length_ = intervals_[0];
  }

  KernelResult filter(const FloatPath& src) const override {
    std::vector<std::shared_ptr<ContourMeasure>> contours;
    if (!measure_all(src, false, 1, contours)) return kernel_error(KernelError::non_finite);
    double dashes = 0;
    for (const auto& m : contours) dashes += (m->length() / total_ + 1) * double(intervals_.size());
    if (dashes > double(kMaxOutputPoints) / 2) return kernel_error(KernelError::too_large);
    KernelResult r;
    FloatPath& dst = r.path;
    const std::size_t count = intervals_.size();
    for (const auto& m : contours) {
      bool skip_first = m->closed();
      bool added = false;
      const double length = m->length();
      std::size_t index = first_index_;
      double distance = 0, dlen = first_length_;
      while (distance < length) {
        added = false;
        if (index % 2 == 0 && !skip_first) {
          added = true;
          m->get_segment(distance, distance + dlen, dst, true);
        }
        distance += dlen;
        skip_first = false;
        if (++index == count) index = 0;
        dlen = intervals_[index];
      }
      // A closed contour's last dash joins the first one, which was skipped above.
      if (m->closed() && first_index_ % 2 == 0 && first_length_ >= 0) {
        m->get_segment(0, first_length_, dst, !added);
      }
      if (over_budget(dst)) return kernel_error(KernelError::too_large);
    }
    return r;
  }

 private:
  std::vector<double> intervals_;
  double total_ = 0;
  std::size_t first_index_ = 0;
  double first_length_ = 0;
};

template <typename F>
KernelResult guarded(F&& f) {
  try {
    return f();
  } catch (...) {
    return kernel_error(KernelError::failed);
  }
}

// Every effect's filter behind one guard, so that nothing thrown (out of memory) leaves it.
class Guarded final : public PathEffect {
 public:
  explicit Guarded(std::shared_ptr<const PathEffect> inner) : inner_(std::move(inner)) {}
  KernelResult filter(const FloatPath& src) const override {
    KernelResult r = guarded([&] { return inner_->filter(src); });
    // Coordinates that overflowed single precision make no usable result.
    if (r.ok() && !r.path.is_finite()) return kernel_error(KernelError::failed);
    return r;
  }

 private:
  std::shared_ptr<const PathEffect> inner_;
};

template <typename T, typename... A>
PathEffectRef make(A&&... args) {
  return std::make_shared<Guarded>(std::make_shared<T>(std::forward<A>(args)...));
}

}  // namespace

PathEffectRef make_discrete_effect(double segment_length, double deviation, std::uint32_t seed) {
  if (!std::isfinite(segment_length) || !std::isfinite(deviation)) return nullptr;
  if (segment_length <= 1.0 / 4096) return nullptr;
  return make<DiscreteEffect>(segment_length, deviation, seed);
}

PathEffectRef make_corner_effect(double radius) {
  if (!positive_finite(radius)) return nullptr;
  return make<CornerEffect>(radius);
}

PathEffectRef make_trim_effect(double start, double stop, TrimMode mode) {
  if (!std::isfinite(start) || !std::isfinite(stop)) return nullptr;
  if (start <= 0 && stop >= 1 && mode == TrimMode::normal) return nullptr;
  start = std::clamp(start, 0.0, 1.0);
  stop = std::clamp(stop, 0.0, 1.0);
  if (start >= stop && mode == TrimMode::inverted) return nullptr;
  return make<TrimEffect>(start, stop, mode);
}

PathEffectRef make_line2d_effect(double width, const Affine& m) {
  if (!std::isfinite(width) || width < 0) return nullptr;
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || det == 0 || !std::isfinite(m.e) || !std::isfinite(m.f)) {
    return nullptr;
  }
  const Affine inv{m.d / det,
                   -m.b / det,
                   -m.c / det,
                   m.a / det,
                   (m.c * m.f - m.d * m.e) / det,
                   (m.b * m.e - m.a * m.f) / det};
  if (!std::isfinite(inv.a) || !std::isfinite(inv.b) || !std::isfinite(inv.c) ||
      !std::isfinite(inv.d) || !std::isfinite(inv.e) || !std::isfinite(inv.f)) {
    return nullptr;
  }
  return make<Line2DEffect>(m, inv);
}

PathEffectRef make_path1d_effect(const FloatPath& stamp, double advance, double phase,
                                 Path1DStyle style) {
  if (!positive_finite(advance) || !std::isfinite(phase) || stamp.empty() || !stamp.is_finite()) {
    return nullptr;
  }
  return make<Path1DEffect>(stamp, advance, phase, style);
}

PathEffectRef make_dash_effect(std::vector<double> intervals, double phase) {
  if (intervals.size() < 2 || intervals.size() % 2 != 0 || !std::isfinite(phase)) return nullptr;
  double total = 0;
  for (double v : intervals) {
    if (!(v >= 0) || !std::isfinite(v)) return nullptr;
    total += v;
  }
  if (!positive_finite(total)) return nullptr;
  return make<DashEffect>(std::move(intervals), phase);
}

}  // namespace svgscene
