#include "geometry/freehand/live_stroke.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "geometry/brushes/pressure.h"
#include "geometry/brushes/stroke_geometry.h"
#include "geometry/brushes/tracks.h"
#include "geometry/brushes/width.h"

namespace svgscene::brushlib {
namespace {

double clampd(double v, double lo, double hi) {
  const double m = hi < v ? hi : v;
  return lo > m || std::isnan(m) ? lo : m;
}

// Spine coordinates to 0.001, halves up, as the stored path will hold them.
double to_milli(double v) { return std::floor(v * 1000 + 0.5) / 1000; }
Point to_milli(const FitPoint& p) { return Point{to_milli(p.x), to_milli(p.y)}; }

PathSeg cubic_seg(const CubicSeg& c) {
  PathSeg s;
  s.kind = SegKind::CubicTo;
  s.pts[0] = to_milli(c.c1);
  s.pts[1] = to_milli(c.c2);
  s.pts[2] = to_milli(c.p3);
  return s;
}

// What p reads back as from the stored pressure attribute.
double quantize_pressure(double p) {
  std::vector<double> back;
  if (pressure::parse(pressure::format({p}), back) && back.size() == 1) return back[0];
  return p;
}

Point end_point(const PathSeg& s) { return s.kind == SegKind::CubicTo ? s.pts[2] : s.pts[0]; }

std::size_t drawing_segments(const PathData& p) { return p.segs.empty() ? 0 : p.segs.size() - 1; }

}  // namespace

InkDraws live_ink_draws(const InkBrush& ink) {
  InkDraws d;
  d.size_draw = d.roundness_draw = d.angle_draw = 0.5;
  const int n = std::clamp(ink.ribbons, 1, 5);
  d.ribbons.assign(static_cast<std::size_t>(n), Ribbon{});
  if (n >= 2) {
    const double w = 1.05 / n;
    for (int i = 0; i < n; ++i) {
      Ribbon& r = d.ribbons[static_cast<std::size_t>(i)];
      r.width = w;
      r.opacity = 0.7;
      r.offset = std::max(-(1 - w), std::min((2.0 * i + 1) / n - 1, 1 - w));
    }
  }
  return d;
}

LiveStroke::LiveStroke(LiveStrokeSpec spec, double tol)
    : mode(spec.mode), brush(std::move(spec.brush)), width(spec.width), fit(tol) {
  const double w = width > 0 ? width : 1.0;
  if (mode == LiveStrokeMode::pressure_width) {
    band = std::max(1.5 * w, 3.0);
    tolerance = clampd(0.02 * w, 0.01, 0.25);
    banded = true;
  } else if (mode == LiveStrokeMode::brush && brush.kind == Kind::ink) {
    const InkBrush& ink = brush.ink;
    const double ref = ink.size_dynamics.method != Method::fixed
                           ? std::max(ink.size_dynamics.max, ink.size_dynamics.min)
                           : ink.size;
    const double taper = std::max(0.0, std::max(ink.tip_taper, ink.taper_out)) * w;
    band = taper > 0 ? taper : std::max(std::max(0.05, ref) * w * 1.5, 3.0);
    tolerance = clampd(std::max(0.05, ref) * w * 0.02, 0.01, 0.25);
    banded = true;
  }
}

void LiveStroke::push(const Point& point, double pressure) {
  points.push_back(point);
  const double p = std::isfinite(pressure) ? pressure : 1.0;
  point_pressures.push_back(p);
  if (p < 0.995) pressure_varies = true;
  fit.push(FitPoint{point.x, point.y});
}

void LiveStroke::set_tolerance(double t) {
  if (!(t > 0) || t == fit.tol) return;
  fit.reset(t);
  for (const Point& p : points) fit.push(FitPoint{p.x, p.y});
  spine_count = 0;
  committed_spine.segs.clear();
  segment_lengths.clear();
  band_valid = false;
  pressure_cache.clear();
  search_from = 0;
  low_count = 0;
  incremental_ok = true;
  seen_points = -1;
}

void LiveStroke::refresh_spine(bool final) {
  const std::vector<CubicSeg>& all = fit.cubics();
  const std::size_t C = fit.frozen.size();
  if (C < spine_count) {
    spine_count = 0;
    committed_spine.segs.clear();
    segment_lengths.clear();
    pressure_cache.clear();
    band_valid = false;
    search_from = 0;
    low_count = 0;
  }
  if (committed_spine.segs.empty() && !all.empty()) {
    PathSeg m;
    m.kind = SegKind::MoveTo;
    m.pts[0] = to_milli(all[0].p0);
    committed_spine.segs.push_back(m);
  }
  for (std::size_t i = spine_count; i < C; ++i) committed_spine.segs.push_back(cubic_seg(all[i]));
  spine_count = C;
  spine = committed_spine;
  if (all.empty()) spine.segs.clear();
  for (std::size_t i = C; i < all.size(); ++i) spine.segs.push_back(cubic_seg(all[i]));

  anchor_pressures.clear();
  if (!pressure_varies) return;
  auto anchor_of = [&](std::size_t j) {
    const FitPoint& f = j == 0 ? all[0].p0 : all[j - 1].p3;
    return Point{f.x, f.y};
  };
  auto find_from = [&](std::size_t from, const Point& a, std::size_t& at) {
    for (std::size_t i = from; i < points.size(); ++i)
      if (std::hypot(points[i].x - a.x, points[i].y - a.y) <= 1e-9) {
        at = i;
        return true;
      }
    return false;
  };
  auto clamped = [&](std::size_t i) {
    const double p = point_pressures[i];
    return std::isnan(p) ? 1.0 : clampd(p, 0, 1);
  };
  if (!final && !all.empty() && incremental_ok) {
    bool miss = false;
    while (pressure_cache.size() < C + 1) {
      std::size_t at = 0;
      if (!find_from(search_from, anchor_of(pressure_cache.size()), at)) {
        miss = true;
        break;
      }
      search_from = at;
      const double p = clamped(at);
      pressure_cache.push_back(quantize_pressure(p));
      if (p < 0.995) ++low_count;
    }
    if (!miss) {
      anchor_pressures = pressure_cache;
      std::uint64_t low = low_count;
      std::size_t from = search_from;
      for (std::size_t j = C + 1; j <= all.size(); ++j) {
        std::size_t at = 0;
        if (!find_from(from, anchor_of(j), at)) {
          miss = true;
          anchor_pressures.clear();
          break;
        }
        from = at;
        const double p = clamped(at);
        anchor_pressures.push_back(quantize_pressure(p));
        if (p < 0.995) ++low;
      }
      if (!miss) {
        if (low == 0) anchor_pressures.clear();
        return;
      }
    }
    incremental_ok = false;
  }
  if (all.empty()) return;
  std::vector<Point> anchors;
  anchors.reserve(all.size() + 1);
  for (std::size_t j = 0; j <= all.size(); ++j) anchors.push_back(anchor_of(j));
  const std::vector<double> list = pressure::from_samples(points, point_pressures, anchors);
  if (pressure::all_full(list)) return;
  std::vector<double> back;
  if (pressure::parse(pressure::format(list), back)) anchor_pressures = std::move(back);
}

bool LiveStroke::update() {
  if (static_cast<std::int64_t>(points.size()) == seen_points) return false;
  seen_points = static_cast<std::int64_t>(points.size());
  refresh_spine(false);
  finished = false;
  if (banded)
    band_pieces();
  else
    full_pieces();
  return true;
}

bool LiveStroke::finish() {
  if (finished && static_cast<std::int64_t>(points.size()) == seen_points) return false;
  seen_points = static_cast<std::int64_t>(points.size());
  refresh_spine(true);
  full_pieces();
  band_valid = false;
  finished = true;
  return true;
}

void LiveStroke::full_pieces() {
  pieces.clear();
  if (spine.segs.empty() || !(width > 0)) return;
  if (mode == LiveStrokeMode::pressure_width) {
    if (!anchor_pressures.empty()) pieces = pressure_width_geometry(spine, width, anchor_pressures);
  } else if (mode == LiveStrokeMode::brush) {
    pieces = stroke_geometry(brush, spine, width,
                             anchor_pressures.empty() ? nullptr : &anchor_pressures);
  }
}

void LiveStroke::reset_band() {
  settled_count = 0;
  settled_length = 0;
  settled_pressures.clear();
  const std::size_t n =
      mode == LiveStrokeMode::brush ? live_ink_draws(brush.ink).ribbons.size() : 1;
  const InkDraws draws = live_ink_draws(brush.ink);
  pieces.assign(n, Piece{});
  for (std::size_t i = 0; i < n; ++i)
    pieces[i].opacity =
        mode == LiveStrokeMode::brush && i < draws.ribbons.size() ? draws.ribbons[i].opacity : 1.0;
  settled_segments.assign(n, 0);
  band_valid = true;
}

double LiveStroke::segment_length(std::uint64_t i) const {
  if (i + 1 >= spine.segs.size()) return 0;
  const Point start = end_point(spine.segs[i]);
  const PathSeg& c = spine.segs[i + 1];
  return cubic_flat_length(start, c.pts[0], c.pts[1], c.pts[2], std::max(tolerance, 0.0001));
}

void LiveStroke::sweep_stretch(std::uint64_t a, std::uint64_t b, double drawn_before, bool tail,
                               std::vector<PathData>& out) const {
  PathData stretch;
  PathSeg m;
  m.kind = SegKind::MoveTo;
  m.pts[0] = end_point(spine.segs[a]);
  stretch.segs.push_back(m);
  for (std::uint64_t i = a + 1; i <= b && i < spine.segs.size(); ++i)
    stretch.segs.push_back(spine.segs[i]);
  std::vector<double> pressures;
  if (!anchor_pressures.empty() && anchor_pressures.size() > b)
    pressures.assign(anchor_pressures.begin() + static_cast<std::ptrdiff_t>(a),
                     anchor_pressures.begin() + static_cast<std::ptrdiff_t>(b) + 1);
  const double w = width > 0 ? width : 1.0;
  if (mode == LiveStrokeMode::pressure_width) {
    if (out.empty()) return;
    pw_sweep(tracks_with_pressure(stretch, tolerance, pressures), w, tail ? band : 0, out[0]);
    return;
  }
  if (mode != LiveStrokeMode::brush || brush.kind != Kind::ink) return;
  InkTapers tapers;
  tapers.taper_in_length = std::max(0.0, brush.ink.taper_in) * w;
  tapers.taper_out_length = tail ? band : 0;
  tapers.drawn_before = drawn_before;
  const std::vector<Track> ts = brush_uses_pressure(brush)
                                    ? tracks_with_pressure(stretch, tolerance, pressures)
                                    : tracks(stretch, tolerance);
  ink_outline(brush.ink, ts, live_ink_draws(brush.ink), tapers, out, w);
}

void LiveStroke::band_pieces() {
  const std::uint64_t S = drawing_segments(spine);
  const std::uint64_t C = fit.frozen.size();
  const std::uint64_t L = std::min(S, C);
  if (S == 0 || !(width > 0) ||
      (mode == LiveStrokeMode::pressure_width && anchor_pressures.empty())) {
    settled_count = 0;
    settled_length = 0;
    settled_pressures.clear();
    pieces.clear();
    band_valid = false;
    return;
  }
  if (!band_valid || L < settled_count) {
    reset_band();
  } else if (settled_count != 0 &&
             (mode == LiveStrokeMode::pressure_width || brush_uses_pressure(brush))) {
    for (std::uint64_t i = 0; i <= settled_count; ++i) {
      const double now = anchor_pressures.empty()
                             ? 1.0
                             : (i < anchor_pressures.size() ? anchor_pressures[i] : -1.0);
      if (i >= settled_pressures.size() || now < 0 || settled_pressures[i] != now) {
        reset_band();
        break;
      }
    }
  }
  while (segment_lengths.size() < L)
    segment_lengths.push_back(segment_length(segment_lengths.size()));
  double total = settled_length;
  for (std::uint64_t i = settled_count; i < S; ++i)
    total += i < C ? segment_lengths[i] : segment_length(i);
  std::uint64_t k = settled_count;
  double acc = settled_length;
  while (k < L && acc + segment_lengths[k] <= total - 2 * band) acc += segment_lengths[k++];
  auto splice = [&](std::vector<PathData>& out) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      PathData& p = pieces[i].path;
      p.segs.resize(std::min<std::size_t>(p.segs.size(), settled_segments[i]));
      if (i < out.size()) p.segs.insert(p.segs.end(), out[i].segs.begin(), out[i].segs.end());
    }
  };
  if (k - settled_count >= 8) {
    std::vector<PathData> out(pieces.size());
    sweep_stretch(settled_count, k, settled_length, false, out);
    splice(out);
    for (std::size_t i = 0; i < pieces.size(); ++i)
      settled_segments[i] = pieces[i].path.segs.size();
    settled_count = k;
    settled_length = acc;
    settled_pressures.assign(k + 1, 1.0);
    for (std::uint64_t i = 0; i <= k && i < anchor_pressures.size(); ++i)
      settled_pressures[i] = anchor_pressures[i];
  }
  std::vector<PathData> out(pieces.size());
  sweep_stretch(settled_count, S, settled_length, true, out);
  splice(out);
}

}  // namespace svgscene::brushlib
