#include "geometry/path_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/polyline_sampler.h"

namespace svgscene {

namespace {

bool positive_finite(double v) { return v > 0 && std::isfinite(v); }

// Nothing thrown below (out of memory on a huge input) leaves the engine's face: the answer is
// then the empty result.
template <typename R, typename F>
R no_throw(F&& f) {
  try {
    return f();
  } catch (...) {
    return R{};
  }
}

PathData run(const PathEffectRef& effect, const PathData& path, bool even_odd) {
  return apply_path_effect(effect, to_float_path(path, even_odd));
}

}  // namespace

PathData apply_path_effect(const PathEffectRef& effect, const FloatPath& source) {
  return no_throw<PathData>([&]() -> PathData {
    if (!effect || source.empty()) return PathData{};
    const KernelResult r = effect->filter(source);
    if (!r.ok() || r.path.empty()) return PathData{};
    return from_float_path(r.path);
  });
}

PathData path_roughen(const PathData& path, double segment_length, double deviation,
                      std::uint32_t seed) {
  return no_throw<PathData>([&]() -> PathData {
    if (path.segs.empty() || !positive_finite(segment_length) || !positive_finite(deviation)) {
      return PathData{};
    }
    return run(make_discrete_effect(static_cast<float>(segment_length),
                                    static_cast<float>(deviation), seed),
               path, false);
  });
}

PathData path_round_corners(const PathData& path, double radius) {
  return no_throw<PathData>([&]() -> PathData {
    if (path.segs.empty() || !positive_finite(radius)) return PathData{};
    return run(make_corner_effect(static_cast<float>(radius)), path, false);
  });
}

PathData path_trim(const PathData& path, double start, double stop, bool complement) {
  return no_throw<PathData>([&]() -> PathData {
    if (path.segs.empty() || !std::isfinite(start) || !std::isfinite(stop)) return PathData{};
    start = start < 0 ? 0 : start;
    stop = stop > 1 ? 1 : stop;
    if (!(stop > start)) return PathData{};
    // Trimming to the whole length changes nothing.
    if (start == 0 && stop == 1 && !complement) return PathData{};
    return run(make_trim_effect(static_cast<float>(start), static_cast<float>(stop),
                                complement ? TrimMode::inverted : TrimMode::normal),
               path, false);
  });
}

PathData path_hatch(const PathData& path, double angle_degrees, double spacing, bool even_odd) {
  return no_throw<PathData>([&]() -> PathData {
    if (path.segs.empty() || !positive_finite(spacing) || !std::isfinite(angle_degrees)) {
      return PathData{};
    }
    // Lattice: scaled by 0.25 along the lines and by the spacing across them, then rotated about
    // the origin, so hatches of neighbouring shapes line up.
    const double s = static_cast<float>(spacing);
    const Affine scale{0.25, 0, 0, s, 0, 0};
    const Affine lattice = Mat3::rotate(static_cast<float>(angle_degrees)).mul(scale);
    return run(make_line2d_effect(0, lattice), path, even_odd);
  });
}

PathData path_pattern_along(const PathData& path, const PathData& stamp, double spacing,
                            double phase, StampStyle style, bool even_odd) {
  return no_throw<PathData>([&]() -> PathData {
    if (path.segs.empty() || stamp.segs.empty() || !positive_finite(spacing) ||
        !std::isfinite(phase)) {
      return PathData{};
    }
    Path1DStyle s = Path1DStyle::translate;
    if (style == StampStyle::rotate) s = Path1DStyle::rotate;
    if (style == StampStyle::morph) s = Path1DStyle::morph;
    return run(make_path1d_effect(to_float_path(stamp, false), static_cast<float>(spacing),
                                  static_cast<float>(phase), s),
               path, even_odd);
  });
}

double path_arc_length(const PathData& path) {
  return no_throw<double>([&]() -> double {
    if (path.segs.empty()) return 0;
    const FloatPath p = to_float_path(path, false);
    if (!p.is_finite()) return 0;
    ContourMeasureIter it(p, false, 64);
    double sum = 0;
    while (auto m = it.next()) sum += static_cast<float>(m->length());
    return std::isfinite(sum) ? sum : 0;
  });
}

double measure_contours(const PathData& path, std::vector<ContourSampler::Entry>& entries) {
  return no_throw<double>([&]() -> double {
    entries.clear();
    if (path.segs.empty()) return 0;
    const FloatPath p = to_float_path(path, false);
    if (!p.is_finite()) return 0;
    ContourMeasureIter it(p, false, 64);
    double total = 0;
    while (auto m = it.next()) {
      const double len = m->length();
      if (!positive_finite(len)) continue;
      entries.push_back({std::move(m), total});
      total += len;
    }
    if (!std::isfinite(total)) {
      entries.clear();
      return 0;
    }
    return total;
  });
}

ContourSampler::ContourSampler(const PathData& path)
    : contours_(std::make_unique<std::vector<Entry>>()) {
  total_ = measure_contours(path, *contours_);
}

ContourSampler::ContourSampler(std::string_view d) : ContourSampler(parse_path_d(d)) {}

const ContourSampler::Entry* ContourSampler::locate(double distance, double& local) const {
  if (contours_->empty()) return nullptr;
  if (distance > 0) {
    for (std::size_t i = contours_->size(); i-- > 0;) {
      const Entry& e = (*contours_)[i];
      if (e.start <= distance) {
        local = std::min(distance - e.start, e.measure->length());
        return &e;
      }
    }
  }
  local = 0;
  return &contours_->front();
}

Point ContourSampler::pointAt(double distance) const {
  double local = 0;
  const Entry* e = locate(distance, local);
  if (!e) return Point{};
  Point p;
  // Positions are single precision, as the measure's contract has it.
  if (!e->measure->pos_tan(static_cast<float>(local), &p, nullptr)) return Point{};
  return Point{static_cast<float>(p.x), static_cast<float>(p.y)};
}

bool ContourSampler::tangentAt(double distance, double& tx, double& ty) const {
  double local = 0;
  const Entry* e = locate(distance, local);
  if (!e) return false;
  Point p, t;
  if (!e->measure->pos_tan(static_cast<float>(local), &p, &t)) return false;
  tx = static_cast<float>(t.x);
  ty = static_cast<float>(t.y);
  return true;
}

std::unique_ptr<ArcSampler> make_arc_sampler(std::string_view d) {
  return no_throw<std::unique_ptr<ArcSampler>>([&]() -> std::unique_ptr<ArcSampler> {
    if (d.empty()) return nullptr;
    const PathData path = parse_path_d(d);
    if (path.segs.empty()) return nullptr;
    const bool curved = std::any_of(path.segs.begin(), path.segs.end(), [](const PathSeg& s) {
      return s.kind == SegKind::QuadTo || s.kind == SegKind::CubicTo || s.kind == SegKind::ArcTo;
    });
    if (curved) {
      auto sampler = std::make_unique<ContourSampler>(path);
      if (!(sampler->length() > 0)) return nullptr;
      return sampler;
    }
    std::vector<BrushPt> points;
    for (const Polyline& line : path.flatten(0.25)) {
      for (const Point& p : line) {
        if (!points.empty() && points.back().x == p.x && points.back().y == p.y) continue;
        points.push_back({p.x, p.y});
      }
    }
    if (points.size() < 2) return nullptr;
    return std::make_unique<PolylineSampler>(std::move(points));
  });
}

}  // namespace svgscene
