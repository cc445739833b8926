#include "geometry/brushes/tiles.h"

#include <algorithm>
#include <cmath>

#include "geometry/brushes/art_brush.h"

namespace svgscene::brushlib {
namespace {

constexpr double kMaxPerRun = 20000;

double clampd(double v, double lo, double hi) {
  const double m = hi < v ? hi : v;
  return lo > m || std::isnan(m) ? lo : m;
}

// A tile count held in double until it is known to be a sane whole number: NaN and anything
// below one give one, anything above the per-run cap gives the cap.
std::size_t tile_count(double n) {
  if (std::isnan(n) || n < 1) return 1;
  return static_cast<std::size_t>(std::min(n, kMaxPerRun));
}

// Nearest whole number, halves away from zero.
double nearest(double x) { return std::round(x); }

const std::vector<double>& pressures_or_none(const Along& along) {
  static const std::vector<double> empty;
  return along.pressures != nullptr ? *along.pressures : empty;
}

// Scales by q about the origin after moving `centre` there, turns by `angle` radians and moves to
// `to`.
Mat3 placement(const Point& centre, double q, double angle, const Point& to) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const Mat3 m{c * q, s * q, -s * q, c * q, 0, 0};
  const Point moved = m.apply(Point{-centre.x, -centre.y});
  return Mat3{m.a, m.b, m.c, m.d, moved.x + to.x, moved.y + to.y};
}

// Places a copy of `art`, counting its points against the budget; false once past it.
bool place_copy(const ArtNode& art, const Mat3& m, std::vector<ArtNode>& out, std::size_t points,
                PointBudget* budget) {
  if (budget != nullptr && !budget->take(points)) return false;
  out.push_back(art);
  art_transform(out.back(), m, true);
  return true;
}

bool bend_tile(const Track& T, const PatternTile& tile, double a, double b, double across,
               std::vector<ArtNode>& out, PointBudget* budget) {
  const double w = tile.bounds.x1 - tile.bounds.x0;
  ArtNode bent;
  if (bend(T, tile.node, tile.bounds, AlongMap::stretch(w, a, b), across, bent, nullptr, budget))
    out.push_back(std::move(bent));
  return budget == nullptr || !budget->exceeded;
}

}  // namespace

std::size_t art_point_count(const ArtNode& art) {
  std::size_t n = 0;
  std::vector<const ArtNode*> stack{&art};
  while (!stack.empty()) {
    const ArtNode* a = stack.back();
    stack.pop_back();
    n += a->path.segs.size();
    for (const ArtNode& c : a->children) stack.push_back(&c);
  }
  return n;
}

void prepare_tile(const PatternBrush& brush, const ArtNode& tile, PatternTile& out) {
  ArtNode node;
  Rect bounds;
  if (!orient_art(tile, 0, brush.flip_along, brush.flip_across, node, bounds)) return;
  out.present = true;
  out.node = std::move(node);
  out.bounds = bounds;
}

std::vector<ArtNode> pattern_brush(const PatternBrush& b, const Along& along, double k,
                                   const std::string& name, PointBudget* budget) {
  std::vector<ArtNode> out;
  PatternTile side;
  prepare_tile(b, b.side, side);
  if (!side.present) return out;
  const double ws = side.bounds.x1 - side.bounds.x0;
  const double sf = std::max(1.0, b.scale) * k / 100;
  PatternTile outer, inner, start, end;
  if (b.outer_corner.present) prepare_tile(b, b.outer_corner.node, outer);
  if (b.inner_corner.present) prepare_tile(b, b.inner_corner.node, inner);
  if (b.start.present) prepare_tile(b, b.start.node, start);
  if (b.end.present) prepare_tile(b, b.end.node, end);
  Rng rng(seed_of(along.normal, name + "#dyn"));
  const Dynamics& dyn = b.scale_dynamics;
  const std::vector<Track> ts =
      dyn.method == Method::pressure
          ? tracks_with_pressure(along.source, 0.05, pressures_or_none(along), budget)
          : tracks(along.normal, 0.05, budget);
  if (budget != nullptr && budget->exceeded) return {};
  const double T = ws * sf;
  const double G = std::max(0.0, b.spacing) * T / 100;
  const double P = T + G;
  const bool has_corner_tiles = outer.present || inner.present;

  for (const Track& tr : ts) {
    const double L = tr.length();
    if (!(L > 1e-9)) continue;
    auto scale_at = [&](double s) {
      switch (dyn.method) {
        case Method::pressure:
          return std::max(1.0, dyn.min + clampd(tr.pressure_at(s), 0, 1) * (dyn.max - dyn.min)) *
                 k / 100;
        case Method::random:
          return std::max(1.0, rng.range(dyn.min, dyn.max)) * k / 100;
        default:
          return sf;
      }
    };
    // Corner tiles, placed rigidly.
    double R = 0;
    const auto corners = tr.corner_positions();
    for (const auto& [index, s] : corners) {
      Point in, outd;
      tr.in_out(static_cast<std::size_t>(index), in, outd);
      const double c = in.x * outd.y - in.y * outd.x;
      const PatternTile* tile =
          c > 0 ? (inner.present ? &inner : &outer) : (outer.present ? &outer : &inner);
      if (!tile->present) continue;
      const double q = scale_at(s);
      R = std::max(R, (tile->bounds.x1 - tile->bounds.x0) * q / 2);
      Point sum{in.x + outd.x, in.y + outd.y};
      if (std::hypot(sum.x, sum.y) < 1e-9) sum = in;
      const Point centre{(tile->bounds.x0 + tile->bounds.x1) / 2,
                         (tile->bounds.y0 + tile->bounds.y1) / 2};
      const Mat3 m = placement(centre, q, std::atan2(sum.y, sum.x),
                               tr.points[static_cast<std::size_t>(index)]);
      if (!place_copy(tile->node, m, out, art_point_count(tile->node), budget)) return {};
    }
    // Runs between corners.
    std::vector<TileRun> runs;
    if (corners.empty()) {
      runs.push_back(TileRun{0, L, false, false});
    } else if (tr.closed) {
      for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        runs.push_back(TileRun{corners[i].second, corners[i + 1].second, true, true});
      runs.push_back(TileRun{corners.back().second, corners.front().second + L, true, true});
    } else {
      runs.push_back(TileRun{0, corners.front().second, false, true});
      for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        runs.push_back(TileRun{corners[i].second, corners[i + 1].second, true, true});
      runs.push_back(TileRun{corners.back().second, L, true, false});
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
      double s0 = runs[r].start;
      double s1 = runs[r].end;
      if (has_corner_tiles) {
        if (runs[r].corner_at_start) s0 += R;
        if (runs[r].corner_at_end) s1 -= R;
      }
      if (!tr.closed && r == 0 && start.present) {
        const double q = scale_at(s0);
        const double wt = start.bounds.x1 - start.bounds.x0;
        if (s1 - s0 > wt * q) {
          if (!bend_tile(tr, start, s0, s0 + wt * q, q, out, budget)) return {};
          s0 += wt * q;
        }
      }
      if (!tr.closed && r + 1 == runs.size() && end.present) {
        const double q = scale_at(s1);
        const double wt = end.bounds.x1 - end.bounds.x0;
        if (s1 - s0 > wt * q) {
          if (!bend_tile(tr, end, s1 - wt * q, s1, q, out, budget)) return {};
          s1 -= wt * q;
        }
      }
      const double A = s1 - s0;
      if (!(A > 1e-6)) continue;
      if (dyn.method == Method::fixed ||
          (dyn.method != Method::pressure && dyn.method != Method::random)) {
        switch (b.fit) {
          case PatternFit::stretch: {
            const std::size_t n = tile_count(nearest((A + G) / P));
            const double phi = A / (n * T + (n - 1) * G);
            for (std::size_t j = 0; j < n; ++j) {
              const double a = s0 + j * (T + G) * phi;
              if (!bend_tile(tr, side, a, a + T * phi, sf, out, budget)) return {};
            }
            break;
          }
          case PatternFit::addSpace: {
            const std::size_t n = tile_count(std::floor((A + G) / P));
            if (n == 1) {
              const double a = s0 + (A - T) / 2;
              if (!bend_tile(tr, side, a, a + T, sf, out, budget)) return {};
              break;
            }
            const double gap = std::max(0.0, (A - n * T) / (n - 1));
            for (std::size_t j = 0; j < n; ++j) {
              const double a = s0 + j * (T + gap);
              if (!bend_tile(tr, side, a, a + T, sf, out, budget)) return {};
            }
            break;
          }
          case PatternFit::approximate: {
            const std::size_t n = tile_count(nearest((A + G) / P));
            const double first = s0 + (A - (n * T + (n - 1) * G)) / 2;
            for (std::size_t j = 0; j < n; ++j) {
              const double a = first + j * P;
              if (!bend_tile(tr, side, a, a + T, sf, out, budget)) return {};
            }
            break;
          }
          default:
            break;
        }
        continue;
      }
      // A scale per tile: collect candidates, then share the run out among them.
      struct Candidate {
        double t, g, q;
      };
      std::vector<Candidate> cands;
      double a = 0;
      while (cands.size() < static_cast<std::size_t>(kMaxPerRun)) {
        const double q = scale_at(s0 + a);
        const double t = ws * q;
        if (!cands.empty() && a + t / 2 > A) break;
        const double g = std::max(0.0, b.spacing) * t / 100;
        cands.push_back(Candidate{t, g, q});
        a += t + g;
        if (!(a < A)) break;
      }
      double sum = 0;
      for (std::size_t i = 0; i < cands.size(); ++i)
        sum += cands[i].t + (i + 1 < cands.size() ? cands[i].g : 0);
      if (!(sum > 1e-9)) continue;
      const double phi = A / sum;
      double at = s0;
      for (const Candidate& c : cands) {
        if (!bend_tile(tr, side, at, at + c.t * phi, c.q, out, budget)) return {};
        at += c.t * phi + c.g * phi;
      }
    }
  }
  return out;
}

std::vector<ArtNode> scatter_brush(const ScatterBrush& b, const Along& along, double k,
                                   const std::string& name, PointBudget* budget) {
  std::vector<ArtNode> out;
  const Rect box = art_bounds(b.art);
  if (box.empty()) return out;
  const double W = std::max(0.001, box.x1 - box.x0);
  const double H = std::max(0.001, box.y1 - box.y0);
  const Point c{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  const std::size_t points = art_point_count(b.art);
  Rng rng(seed_of(along.normal, name));
  const bool pressure = b.size_method == Method::pressure || b.spacing_method == Method::pressure ||
                        b.scatter_method == Method::pressure ||
                        b.rotation_method == Method::pressure;
  const std::vector<Track> ts =
      pressure ? tracks_with_pressure(along.source, 0.05, pressures_or_none(along), budget)
               : tracks(along.normal, 0.05, budget);
  if (budget != nullptr && budget->exceeded) return {};
  auto value = [](const Range& r, Method m, double p, double u) {
    switch (m) {
      case Method::pressure:
        return r.min + p * (r.max - r.min);
      case Method::random:
        return std::fabs(r.max - r.min) < 1e-12 ? r.min : r.min + u * (r.max - r.min);
      default:
        return r.min;
    }
  };
  for (const Track& T : ts) {
    const double L = T.length();
    double prev = 0;
    for (std::size_t placed = 0; placed < static_cast<std::size_t>(kMaxPerRun); ++placed) {
      const bool first = placed == 0;
      const double p0 = clampd(T.pressure_at(prev), 0, 1);
      // Four generator steps per placement, in this order, whatever the methods.
      const double u_size = rng.unit();
      const double u_spacing = rng.unit();
      const double z = value(b.size, b.size_method, p0, u_size);
      const double g = value(b.spacing, b.spacing_method, p0, u_spacing);
      const double f = std::max(1.0, z) / 100 * k;
      const double step = W * f * std::max(1.0, g) / 100;
      const double pos = first ? step / 2 : prev + step;
      if (!(pos <= L + 1e-9) || (T.closed && !first && pos >= L - 1e-9)) break;
      const double u_scatter = rng.unit();
      const double u_rotation = rng.unit();
      const double p1 = clampd(T.pressure_at(pos), 0, 1);
      const double q = value(b.scatter, b.scatter_method, p1, u_scatter);
      const double r = value(b.rotation, b.rotation_method, p1, u_rotation);
      Point P, d;
      T.frame(pos, P, d);
      const Point centre{P.x + (q / 100) * H * f * (-d.y), P.y + (q / 100) * H * f * d.x};
      const double theta =
          (b.rotation_relative_to_path ? std::atan2(d.y, d.x) : 0.0) - r * 3.141592653589793 / 180;
      if (!place_copy(b.art, placement(c, f, theta, centre), out, points, budget)) return {};
      prev = pos;
    }
  }
  return out;
}

}  // namespace svgscene::brushlib
