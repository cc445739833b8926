#include "geometry/brushes/stroke_geometry.h"

#include <algorithm>
#include <cmath>

#include "geometry/brushes/art_brush.h"
#include "geometry/brushes/ink.h"
#include "geometry/brushes/nib_sweep.h"
#include "geometry/brushes/tiles.h"
#include "geometry/brushes/tracks.h"

namespace svgscene::brushlib {
namespace {

// max(lo, min(v, hi)) in that order, so NaN gives lo.
double clampd(double v, double lo, double hi) {
  const double m = hi < v ? hi : v;
  return lo > m || std::isnan(m) ? lo : m;
}

double tolerance_for(double diameter) { return clampd(0.02 * diameter, 0.01, 0.25); }

bool finite_dynamics(const Dynamics& d) { return std::isfinite(d.min) && std::isfinite(d.max); }

bool follows_pressure(const Dynamics& d) { return d.method == Method::pressure; }

Rng generator(const Along& along, const std::string& text) {
  return Rng(seed_of(along.normal, text));
}

Nib calligraphic_nib(double angle, double roundness, double size) {
  const double ru = std::max(1e-4, 0.5 * size);
  const double ratio = std::max(std::min(roundness / 100, 1.0), 0.01);
  return Nib::at_angle(angle, ru, std::max(1e-4, ru * ratio));
}

void append_all(PathData& into, std::vector<PathData>&& outlines) {
  for (PathData& p : outlines) {
    if (into.segs.empty()) {
      into.segs = std::move(p.segs);
      continue;
    }
    into.segs.insert(into.segs.end(), p.segs.begin(), p.segs.end());
  }
}

// Outlines from settings near the limits of a double can still overflow; such a stroke draws
// plainly rather than with NaN outlines.
bool finite_pieces(const std::vector<Piece>& pieces) {
  for (const Piece& p : pieces) {
    if (!std::isfinite(p.opacity)) return false;
    for (const PathSeg& s : p.path.segs)
      for (const Point& q : s.pts)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  }
  return true;
}

const std::vector<double>& pressures_of(const Along& along) {
  static const std::vector<double> empty;
  return along.pressures != nullptr ? *along.pressures : empty;
}

std::vector<Piece> calligraphic_impl(const Calligraphic& c, const Along& along, double w,
                                     const std::string& name, PointBudget& budget) {
  if (!std::isfinite(c.angle) || !std::isfinite(c.roundness) || !std::isfinite(c.size) ||
      !std::isfinite(c.variation[0]) || !std::isfinite(c.variation[1]) ||
      !std::isfinite(c.variation[2]) || !finite_dynamics(c.angle_dynamics) ||
      !finite_dynamics(c.roundness_dynamics) || !finite_dynamics(c.size_dynamics))
    return {};
  Rng g = generator(along, name);
  const double angle0 = c.angle + g.range(-c.variation[0], c.variation[0]);
  const double r = c.roundness + g.range(-c.variation[1], c.variation[1]);
  const double s = c.size + g.range(-c.variation[2], c.variation[2]);
  const double roundness0 = std::max(std::min(r, 100.0), 1.0);
  const double size0 = (s > 0.05 ? s : 0.05) * w;
  if (!std::isfinite(angle0) || !std::isfinite(roundness0) || !std::isfinite(size0)) return {};

  const bool pa = follows_pressure(c.angle_dynamics);
  const bool pr = follows_pressure(c.roundness_dynamics);
  const bool ps = follows_pressure(c.size_dynamics);
  PathData all;
  if (!pa && !pr && !ps) {
    const Nib nib = calligraphic_nib(angle0, roundness0, size0);
    for (const Track& t : tracks(along.normal, tolerance_for(size0), &budget))
      append_all(all, sweep(t, nib, &budget));
  } else {
    const double D =
        ps ? w * std::max(0.05, std::max(c.size_dynamics.min, c.size_dynamics.max)) : size0;
    for (const Track& t :
         tracks_with_pressure(along.source, tolerance_for(D), pressures_of(along), &budget)) {
      auto nib_at = [&](double at) {
        const double p = clampd(t.pressure_at(at), 0, 1);
        const Dynamics& ad = c.angle_dynamics;
        const Dynamics& rd = c.roundness_dynamics;
        const Dynamics& sd = c.size_dynamics;
        const double angle = pa ? p * (ad.max - ad.min) + ad.min : angle0;
        const double round = pr ? clampd(p * (rd.max - rd.min) + rd.min, 1, 100) : roundness0;
        const double size = ps ? std::max(0.05, p * (sd.max - sd.min) + sd.min) * w : size0;
        return calligraphic_nib(angle, round, size);
      };
      append_all(all, sweep_samples(track_samples(t), nib_at, t.closed, true, true, &budget));
    }
  }
  if (budget.exceeded || all.segs.empty()) return {};
  std::vector<Piece> out(1);
  out[0].path = std::move(all);
  return out;
}

bool finite_bristle(const Bristle& b) {
  return std::isfinite(b.size) && std::isfinite(b.length) && std::isfinite(b.density) &&
         std::isfinite(b.thickness) && std::isfinite(b.opacity) && std::isfinite(b.stiffness) &&
         finite_dynamics(b.thickness_dynamics) && finite_dynamics(b.opacity_dynamics);
}

std::vector<Piece> bristle_impl(const Bristle& b, const Along& along, double w,
                                const std::string& name, PointBudget& budget) {
  if (!finite_bristle(b)) return {};
  const double Z = w * std::max(0.1, b.size);
  if (!std::isfinite(Z)) return {};
  const double lambda = clampd(b.length, 25, 300) / 100;
  const double phi = (100 - clampd(b.stiffness, 1, 100)) / 100;
  const int N = static_cast<int>(std::llround(clampd(b.density, 1, 100) / 100 * 13 + 3));
  const double t0 = clampd(b.thickness, 1, 100);
  const double o0 = clampd(b.opacity, 1, 100);
  const bool flat = (static_cast<std::int32_t>(b.shape) & 1) != 0;
  const double W0 = std::max(0.15, Z * t0 / 100 * 0.45);
  const Dynamics& td = b.thickness_dynamics;
  const Dynamics& od = b.opacity_dynamics;
  const bool thick_p = follows_pressure(td);
  const bool opac_p = follows_pressure(od);

  const std::vector<Track> main_tracks =
      thick_p || opac_p
          ? tracks_with_pressure(along.source, tolerance_for(Z), pressures_of(along), &budget)
          : tracks(along.normal, tolerance_for(Z), &budget);
  Rng G = generator(along, name);
  Rng H = generator(along, name + "#dyn");
  std::vector<Piece> out;
  std::vector<Point> spine_pts;
  for (const Track& T : main_tracks) {
    const double L = T.length();
    const double limit = 0.3 * L;
    for (int i = 0; i < N; ++i) {
      if (budget.exceeded) return {};
      double x = ((i + 0.5) / N) * 2 - 1;
      const double e = std::fabs(x);
      if (!flat) x = (x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0)) * std::pow(std::fabs(x), 1.4);
      const double bend = G.range(-phi, phi);
      const double u1 = G.unit();
      const double u2 = G.unit();
      auto trim = [&](double u) { return (1.2 - (1 - e)) * (Z * (u * lambda)) * 0.8; };
      const double a = std::min(limit, trim(u2));
      const double bb = std::min(limit, trim(u1));
      const double start = std::max(0.0, std::min(bb, L));
      const double end = std::max(0.0, std::min(L - a, L));
      if (end - start < 1e-6) continue;

      const double d = bend * Z * 0.08 + x * Z * 0.5;
      spine_pts.clear();
      Point pos;
      Point dir;
      T.frame(start, pos, dir);
      spine_pts.push_back(Point{pos.x - d * dir.y, pos.y + d * dir.x});
      const auto first = std::upper_bound(T.lengths.begin(), T.lengths.end(), start);
      for (auto it = first; it != T.lengths.end() && *it < end; ++it) {
        const std::size_t k = static_cast<std::size_t>(it - T.lengths.begin());
        const Point tg = T.tangents[k];
        spine_pts.push_back(Point{T.points[k].x - d * tg.y, T.points[k].y + d * tg.x});
      }
      T.frame(end, pos, dir);
      spine_pts.push_back(Point{pos.x - d * dir.y, pos.y + d * dir.x});
      const PathData spine = polyline_path(spine_pts, T.closed && a <= 0 && bb <= 0);

      double width = W0;
      if (td.method == Method::random)
        width = std::max(0.15, Z * clampd(H.range(td.min, td.max), 1, 100) / 100 * 0.45);
      double o = o0;
      if (od.method == Method::random) o = clampd(H.range(od.min, od.max), 1, 100);
      const double j = G.range(0.8, 1.2);
      const double tau = 0.4 * (1 - e) + 0.6;
      const double W = width * tau * j;
      const double D =
          thick_p
              ? std::max(0.15, Z * clampd(std::max(td.min, td.max), 1, 100) / 100 * 0.45) * j * tau
              : W;
      const double constant_radius = std::max(1e-4, W / 2);
      const std::vector<Track> spines = tracks(spine, tolerance_for(D), &budget);

      auto nib_for = [&](const Track& S) {
        const double LS = S.length();
        return [&, LS](double s) {
          if (!thick_p) return Nib::circle(constant_radius);
          const double f = LS > 1e-12 ? s / LS : 0.0;
          const double p = clampd(T.pressure_at(start + (end - start) * f), 0, 1);
          const double th = clampd(td.min + p * (td.max - td.min), 1, 100);
          const double diameter = ((1 - e) * 0.4 + 0.6) * std::max(0.15, th * Z / 100 * 0.45) * j;
          return Nib::circle(std::max(1e-4, diameter / 2));
        };
      };

      if (!opac_p) {
        PathData all;
        for (const Track& S : spines) {
          if (thick_p)
            append_all(all,
                       sweep_samples(track_samples(S), nib_for(S), S.closed, true, true, &budget));
          else
            append_all(all, sweep(S, Nib::circle(constant_radius), &budget));
        }
        if (all.segs.empty()) continue;
        const double k = G.range(0.7, 1.0);
        // Single precision, as the opacity has always been computed.
        const float product = static_cast<float>(k) * static_cast<float>(o / 100);
        Piece piece;
        piece.path = std::move(all);
        piece.opacity = clampd(static_cast<double>(product), 0, 1);
        out.push_back(std::move(piece));
        continue;
      }

      const std::size_t first_piece = out.size();
      std::vector<double> pm;
      for (const Track& S : spines) {
        const double LS = S.length();
        if (!(LS > 1e-9)) continue;
        const double count = std::ceil(LS / std::max(0.5, Z * 0.5));
        const int n = static_cast<int>(clampd(count, 1, 256));
        const std::vector<SweepSample> all_samples = track_samples(S);
        const auto nib_at = nib_for(S);
        for (int m = 0; m < n; ++m) {
          const double s0 = m * LS / n;
          const double s1 = (m + 1) * LS / n;
          std::vector<SweepSample> samples;
          Point p0;
          Point d0;
          S.frame(s0, p0, d0);
          samples.push_back(SweepSample{p0, d0, s0});
          const auto lo = std::upper_bound(all_samples.begin(), all_samples.end(), s0 + 1e-9,
                                           [](double v, const SweepSample& q) { return v < q.s; });
          for (auto it = lo; it != all_samples.end() && it->s < s1 - 1e-9; ++it)
            samples.push_back(*it);
          S.frame(s1, p0, d0);
          samples.push_back(SweepSample{p0, d0, s1});
          const bool caps = !S.closed;
          PathData seg;
          append_all(seg, sweep_samples(samples, nib_at, false, caps && m == 0, caps && m == n - 1,
                                        &budget));
          if (seg.segs.empty()) continue;
          Piece piece;
          piece.path = std::move(seg);
          out.push_back(std::move(piece));
          pm.push_back(T.pressure_at(start + (end - start) * ((s0 + s1) * 0.5 / LS)));
        }
      }
      if (out.size() == first_piece) continue;
      const double k = G.range(0.7, 1.0);
      for (std::size_t q = first_piece; q < out.size(); ++q) {
        const double p = clampd(pm[q - first_piece], 0, 1);
        out[q].opacity = clampd(clampd(od.min + p * (od.max - od.min), 1, 100) / 100 * k, 0, 1);
      }
    }
  }
  if (budget.exceeded) return {};
  return out;
}

Along along_of(const PathData& path, const std::vector<double>* pressures) {
  Along a;
  a.source = path;
  a.normal = cubic_path(path);
  a.pressures = pressures;
  return a;
}

std::vector<Piece> ink_impl(const InkBrush& b, const Along& along, double w,
                            const std::string& name, PointBudget& budget) {
  if (!std::isfinite(b.size) || !std::isfinite(b.roundness) || !std::isfinite(b.angle) ||
      !std::isfinite(b.taper_in) || !std::isfinite(b.taper_out) || !std::isfinite(b.tip_taper) ||
      !finite_dynamics(b.size_dynamics) || !finite_dynamics(b.roundness_dynamics) ||
      !finite_dynamics(b.angle_dynamics))
    return {};
  const bool use_list = follows_pressure(b.size_dynamics) ||
                        follows_pressure(b.roundness_dynamics) ||
                        follows_pressure(b.angle_dynamics);
  const InkDraws draws = ink_draws(b, along.normal, name);
  const InkTapers tapers = ink_tapers(b, w);
  const double tol = ink_tolerance(b, w);
  const std::vector<Track> ts =
      use_list ? tracks_with_pressure(along.source, tol, pressures_of(along), &budget)
               : tracks(along.normal, tol, &budget);
  if (budget.exceeded) return {};
  std::vector<PathData> paths(draws.ribbons.size());
  ink_outline(b, ts, draws, tapers, paths, w, &budget);
  if (budget.exceeded) return {};
  std::vector<Piece> out;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    if (paths[k].segs.empty()) continue;
    Piece piece;
    piece.path = std::move(paths[k]);
    piece.opacity = draws.ribbons[k].opacity;
    out.push_back(std::move(piece));
  }
  return out;
}

// Turns finished art nodes into pieces; nothing once the budget ran out.
std::vector<Piece> nodes_to_pieces(const std::vector<ArtNode>& nodes, const PointBudget& budget) {
  std::vector<Piece> out;
  if (budget.exceeded) return out;
  for (const ArtNode& n : nodes) art_pieces(n, out, 1);
  return out;
}

}  // namespace

std::vector<Piece> art(const ArtBrush& settings, const Along& along, double k,
                       const std::string& brush_name) {
  if (!std::isfinite(settings.width) || !std::isfinite(settings.guide_start) ||
      !std::isfinite(settings.guide_end) || !finite_dynamics(settings.width_dynamics))
    return {};
  PointBudget budget;
  std::vector<Piece> out =
      nodes_to_pieces(art_brush(settings, along, k, brush_name, &budget), budget);
  if (!finite_pieces(out)) out.clear();
  return out;
}

std::vector<Piece> pattern(const PatternBrush& settings, const Along& along, double k,
                           const std::string& brush_name) {
  if (!std::isfinite(settings.scale) || !std::isfinite(settings.spacing) ||
      !finite_dynamics(settings.scale_dynamics))
    return {};
  PointBudget budget;
  std::vector<Piece> out =
      nodes_to_pieces(pattern_brush(settings, along, k, brush_name, &budget), budget);
  if (!finite_pieces(out)) out.clear();
  return out;
}

std::vector<Piece> scatter(const ScatterBrush& s, const Along& along, double k,
                           const std::string& brush_name) {
  for (const Range* r : {&s.size, &s.spacing, &s.scatter, &s.rotation})
    if (!std::isfinite(r->min) || !std::isfinite(r->max)) return {};
  PointBudget budget;
  std::vector<Piece> out = nodes_to_pieces(scatter_brush(s, along, k, brush_name, &budget), budget);
  if (!finite_pieces(out)) out.clear();
  return out;
}

std::vector<Piece> ink(const InkBrush& settings, const Along& along, double width,
                       const std::string& brush_name) {
  PointBudget budget;
  std::vector<Piece> out = ink_impl(settings, along, width, brush_name, budget);
  if (!finite_pieces(out)) out.clear();
  return out;
}

std::vector<Piece> calligraphic(const Calligraphic& settings, const Along& along, double width,
                                const std::string& brush_name) {
  PointBudget budget;
  std::vector<Piece> out = calligraphic_impl(settings, along, width, brush_name, budget);
  if (!finite_pieces(out)) out.clear();
  return out;
}

std::vector<Piece> bristle(const Bristle& settings, const Along& along, double width,
                           const std::string& brush_name) {
  PointBudget budget;
  std::vector<Piece> out = bristle_impl(settings, along, width, brush_name, budget);
  if (!finite_pieces(out)) out.clear();
  return out;
}

std::vector<Piece> stroke_geometry(const Brush& brush, const PathData& path, double width,
                                   const std::vector<double>* pressures) {
  if (std::isinf(width) || std::isnan(width)) return {};
  const double w = width > 0 ? width : 1.0;
  const Along along = along_of(path, pressures);
  if (along.normal.segs.empty()) return {};
  switch (brush.kind) {
    case Kind::calligraphic:
      return calligraphic(brush.calligraphic, along, w, brush.name);
    case Kind::bristle:
      return bristle(brush.bristle, along, w, brush.name);
    case Kind::ink:
      return ink(brush.ink, along, w, brush.name);
    case Kind::art:
      return art(brush.art, along, w, brush.name);
    case Kind::pattern:
      return pattern(brush.pattern, along, w, brush.name);
    case Kind::scatter:
      return scatter(brush.scatter, along, w, brush.name);
    default:
      return {};
  }
}

void art_pieces(const ArtNode& art, std::vector<Piece>& out, double opacity) {
  // Explicit stack, children in painting order.
  std::vector<std::pair<const ArtNode*, double>> stack{{&art, opacity}};
  while (!stack.empty()) {
    const auto [n, incoming] = stack.back();
    stack.pop_back();
    const double x = incoming * n->opacity;
    if (n->kind == 1) {
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        stack.emplace_back(&*it, x);
      continue;
    }
    if (n->path.segs.empty()) continue;
    const bool stroke = n->stroked && n->stroke_width > 0;
    if (!n->filled && !stroke) continue;
    Piece p;
    p.path = n->path;
    p.even_odd = n->even_odd;
    p.filled = n->filled;
    p.fill = n->fill;
    p.fill_opacity = n->fill_opacity;
    p.ink = false;
    p.stroked = stroke;
    p.stroke = n->stroke;
    p.stroke_opacity = n->stroke_opacity;
    p.stroke_width = n->stroke_width;
    p.opacity = x;
    out.push_back(std::move(p));
  }
}

bool brush_uses_pressure(const Brush& b) {
  switch (b.kind) {
    case Kind::calligraphic:
      return follows_pressure(b.calligraphic.angle_dynamics) ||
             follows_pressure(b.calligraphic.roundness_dynamics) ||
             follows_pressure(b.calligraphic.size_dynamics);
    case Kind::scatter:
      return b.scatter.size_method == Method::pressure ||
             b.scatter.spacing_method == Method::pressure ||
             b.scatter.scatter_method == Method::pressure ||
             b.scatter.rotation_method == Method::pressure;
    case Kind::art:
      return follows_pressure(b.art.width_dynamics);
    case Kind::pattern:
      return follows_pressure(b.pattern.scale_dynamics);
    case Kind::bristle:
      return follows_pressure(b.bristle.thickness_dynamics) ||
             follows_pressure(b.bristle.opacity_dynamics);
    case Kind::ink:
      return follows_pressure(b.ink.size_dynamics) || follows_pressure(b.ink.roundness_dynamics) ||
             follows_pressure(b.ink.angle_dynamics);
    default:
      return false;
  }
}

}  // namespace svgscene::brushlib
