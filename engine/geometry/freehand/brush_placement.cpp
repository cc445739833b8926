#include "geometry/freehand/brush_placement.h"

#include <algorithm>
#include <cmath>

#include "geometry/freehand/curve_fit.h"  // r3str

namespace svgscene {
namespace {

class XorShift32 {
 public:
  explicit XorShift32(std::uint32_t seed) : x_(seed != 0 ? seed : 0x9E3779B9u) {}
  double next() {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 17;
    x_ ^= x_ << 5;
    return static_cast<double>(x_) * (1.0 / 4294967296.0);
  }
  double signed_next() { return 2 * next() - 1; }

 private:
  std::uint32_t x_;
};

double r3v(double v) { return std::floor(v * 1000 + 0.5) / 1000; }

}  // namespace

std::string brush_space_name(BrushSpace v) {
  switch (v) {
    case BrushSpace::count:
      return "count";
    case BrushSpace::fit:
      return "fit";
    case BrushSpace::scale:
      return "scale";
    case BrushSpace::fit_rand:
      return "fit-rand";
    case BrushSpace::scale_rand:
      return "scale-rand";
    default:
      return "fixed";
  }
}

std::string brush_cycle_name(BrushCycle v) {
  switch (v) {
    case BrushCycle::random:
      return "random";
    case BrushCycle::cycle:
      return "cycle";
    default:
      return "all";
  }
}

std::string brush_rot_name(BrushRot v) {
  switch (v) {
    case BrushRot::rotate:
      return "rotate";
    case BrushRot::vibra:
      return "vibra";
    default:
      return "off";
  }
}

BrushSpace brush_space_from_name(const std::string& name) {
  if (name == "count") return BrushSpace::count;
  if (name == "fit") return BrushSpace::fit;
  if (name == "scale") return BrushSpace::scale;
  if (name == "fit-rand") return BrushSpace::fit_rand;
  if (name == "scale-rand") return BrushSpace::scale_rand;
  return BrushSpace::fixed;
}

BrushCycle brush_cycle_from_name(const std::string& name) {
  if (name == "random") return BrushCycle::random;
  if (name == "cycle") return BrushCycle::cycle;
  return BrushCycle::all;
}

BrushRot brush_rot_from_name(const std::string& name) {
  if (name == "rotate" || name == "step") return BrushRot::rotate;
  if (name == "vibra" || name == "vibrate") return BrushRot::vibra;
  return BrushRot::off;
}

std::vector<std::string> brush_artworks(const BrushDef& def) {
  std::vector<std::string> out;
  for (const std::string& m : def.markups) {
    if (!m.empty()) out.push_back(m);
  }
  if (out.empty() && !def.markup.empty()) out.push_back(def.markup);
  return out;
}

double BrushVelocity::sample(double t) const {
  if (!usable()) return 0;
  if (t <= positions.front()) return values.front();
  if (t >= positions.back()) return values.back();
  std::size_t i = 1;
  while (i < positions.size() && !(t <= positions[i])) ++i;
  if (i >= positions.size()) return values.back();  // NaN or unordered positions
  const double span = positions[i] - positions[i - 1];
  const double f = span > 0 ? (t - positions[i - 1]) / span : 0;
  return std::clamp(values[i - 1] + f * (values[i] - values[i - 1]), 0.0, 1.0);
}

std::vector<BrushPlacement> brush_stamp_placements(const ArcSampler& spine, const BrushBBox& box,
                                                   const BrushDef& def,
                                                   const BrushVelocity* velocity,
                                                   std::size_t max_stamps) {
  std::vector<BrushPlacement> out;
  max_stamps = std::max<std::size_t>(max_stamps, 2);
  const double L = spine.length();
  if (!(std::isfinite(L) && L > 0)) return out;
  if (box.w == 0 && box.h == 0) return out;

  const double k = def.scale > 0 ? def.scale : 1;
  const double spacing = def.spacing > 0 ? def.spacing : std::max(box.w, box.h) * k * 1.25;
  const double step = std::isfinite(spacing) && spacing >= 0.5 ? spacing : 0.5;
  const double px = box.x + box.w * def.rot_center_x / 100;
  const double py = box.y + box.h * (1 - def.rot_center_y / 100);
  const bool vel_in_use = velocity && velocity->usable();
  const bool size_vel = vel_in_use && def.size_velocity != 0;
  const bool opacity_vel = vel_in_use && def.opacity_velocity != 0;

  XorShift32 rng(def.seed);
  std::vector<double> positions;
  std::vector<double> base;  // per stamp; empty means 1 for every stamp
  switch (def.space_type) {
    case BrushSpace::count: {
      const int n = def.count;
      if (n >= 2) {
        // Stored brush data can ask for billions: held to the stamp cap like every space type.
        const std::size_t m = std::min<std::size_t>(static_cast<std::size_t>(n), max_stamps);
        positions.reserve(m);
        for (std::size_t i = 0; i < m; ++i) {
          positions.push_back(static_cast<double>(i) * L / static_cast<double>(m - 1));
        }
      } else {
        positions.push_back(0);
      }
      break;
    }
    case BrushSpace::fit:
    case BrushSpace::scale:
    case BrushSpace::fit_rand:
    case BrushSpace::scale_rand: {
      double target = (def.adjust_fit / 100 + 1) * step;
      if (!std::isfinite(target) || target < 0.5) target = 0.5;
      const double nf = std::floor(L / target + 0.5);
      const std::size_t n =
          static_cast<std::size_t>(std::clamp(std::isfinite(nf) ? nf : 1.0, 1.0, 100000.0));
      std::vector<double> gaps(n, L / static_cast<double>(n));
      if (def.space_type == BrushSpace::fit_rand || def.space_type == BrushSpace::scale_rand) {
        double sum = 0;
        for (double& g : gaps) {
          g = rng.next() + 0.5;
          sum += g;
        }
        for (double& g : gaps) g = g * L / sum;
      }
      positions.reserve(n + 1);
      positions.push_back(0);
      double run = 0;
      for (std::size_t i = 0; i < n; ++i) {
        run += gaps[i];
        positions.push_back(run);
      }
      positions.back() = L;
      // A caller's lower cap (a node budget that cannot hold them all) cuts the list short.
      if (positions.size() > max_stamps) positions.resize(max_stamps);
      if (def.space_type == BrushSpace::scale || def.space_type == BrushSpace::scale_rand) {
        base.reserve(n + 1);
        for (std::size_t i = 0; i <= n; ++i) base.push_back(gaps[std::min(i, n - 1)] / step);
      }
      break;
    }
    default: {
      if (vel_in_use && def.spacing_velocity != 0) {
        double a = 0;
        while (positions.size() < max_stamps) {
          positions.push_back(a);
          double w = (def.spacing_velocity / 100 * velocity->sample(a / L) + 1) * step;
          if (!std::isfinite(w) || w < 0.5) w = 0.5;
          a += w;
          if (!(a <= L)) break;
        }
      } else {
        // Multiples of the step up to L: a spine 10^9 long with the 0.5 step would be 2 x 10^9.
        const double count = std::floor(L / step) + 1;
        const std::size_t n =
            static_cast<std::size_t>(std::min(count, static_cast<double>(max_stamps)));
        positions.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          const double a = static_cast<double>(i) * step;
          if (a > L) break;
          positions.push_back(a);
        }
      }
    }
  }

  const std::size_t N = brush_artworks(def).size();
  const double near = std::max(step / 10, 0.5);
  const std::string closing = " translate(" + r3str(-px) + "," + r3str(-py) + ")";
  const bool fading = def.fade_start != 1 || def.fade_end != 1;
  const bool need_angle = def.offset_jitter != 0 || def.follow;
  constexpr double kPi = 3.141592653589793;

  out.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const double a = positions[i];
    Point P = spine.pointAt(a);
    const double v = size_vel || opacity_vel ? velocity->sample(a / L) : 0;
    double theta = 0;
    if (need_angle) {
      const Point A = spine.pointAt(std::max(a - near, 0.0));
      const Point B = spine.pointAt(std::min(a + near, L));
      theta = std::atan2(B.y - A.y, B.x - A.x) * 180 / kPi;
    }
    if (def.offset_jitter != 0) {
      const double o = rng.signed_next() * def.offset_jitter;
      const double t = theta * kPi / 180;
      P.x -= std::sin(t) * o;
      P.y += std::cos(t) * o;
    }
    BrushPlacement pl;
    pl.transform = "translate(" + r3str(P.x) + "," + r3str(P.y) + ")";
    double R = def.follow ? theta : 0;
    if (def.rot_style == BrushRot::vibra) {
      R += rng.signed_next() * def.rot_jitter;
    } else if (def.rot_style == BrushRot::rotate) {
      R += static_cast<double>(i) * def.rot_step;
    }
    if (R != 0) pl.transform += " rotate(" + r3str(R) + ")";
    double F = 1;
    if (fading) {
      const double t = std::clamp(a / L, 0.0, 1.0);
      F = std::clamp(def.fade_start + (def.fade_end - def.fade_start) * t, 0.0, 1.0);
    }
    double S = (base.empty() ? 1.0 : base[i]) * k;
    if (F != 1) S *= std::max(F, 0.05);
    if (def.scale_jitter != 0) S *= 1 + rng.signed_next() * def.scale_jitter / 100;
    if (size_vel) S *= std::max(1 - def.size_velocity / 100 * v, 0.05);
    if (S != 1) pl.transform += " scale(" + r3str(S) + ")";
    const double j = def.opacity_jitter != 0 ? rng.signed_next() * def.opacity_jitter / 100 : 0;
    pl.transform += closing;
    if (fading || j != 0 || opacity_vel) {
      double O = F;
      if (j != 0) O = std::clamp(O * (1 + j), 0.0, 1.0);
      if (opacity_vel) O = std::clamp(O * (1 - def.opacity_velocity / 100 * v), 0.0, 1.0);
      pl.opacity = r3v(O);
    }
    if (N > 1) {
      if (def.cycle == BrushCycle::random) {
        const double idx = std::trunc(rng.next() * static_cast<double>(N));
        pl.art = static_cast<int>(std::clamp(idx, 0.0, static_cast<double>(N - 1)));
      } else if (def.cycle == BrushCycle::cycle) {
        pl.art = static_cast<int>(i % N);
      }
    }
    out.push_back(std::move(pl));
  }
  return out;
}

std::vector<std::string> brush_stamp_transforms(const ArcSampler& spine, const BrushBBox& box,
                                                const BrushDef& def) {
  std::vector<std::string> out;
  for (BrushPlacement& p : brush_stamp_placements(spine, box, def, nullptr)) {
    out.push_back(std::move(p.transform));
  }
  return out;
}

}  // namespace svgscene
