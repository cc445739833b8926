#include "geometry/brushes/width.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/brushes/library.h"
#include "geometry/brushes/nib_sweep.h"
#include "geometry/brushes/pressure.h"
#include "geometry/brushes/stroke_geometry.h"
#include "scene/effective_geometry.h"

namespace svgscene::brushlib {
namespace {

constexpr double kPi = 3.14159265358979323846;

Nib pw_nib(const Track& track, double s, double width, double k) {
  double r = std::max(0.1, track.pressure_at(s)) * width * k * 0.5;
  if (!(r >= 0.0001)) r = 0.0001;
  return Nib::circle(r);
}

void append_outline(const std::vector<PathData>& paths, PathData& out) {
  for (const PathData& p : paths) out.segs.insert(out.segs.end(), p.segs.begin(), p.segs.end());
}

double clamp(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

double len(const Point& p) { return std::hypot(p.x, p.y); }
Point sub(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
bool degenerate(const Point& p) { return !(len(p) > 1e-9); }
Point unit(const Point& p) {
  const double l = len(p);
  return l < 1e-12 ? Point{1, 0} : Point{p.x / l, p.y / l};
}
Point first_ok(std::initializer_list<Point> ds) {
  for (const Point& d : ds)
    if (!degenerate(d)) return d;
  return *(ds.end() - 1);
}

struct Slot {
  std::optional<Point> in;
  std::optional<Point> out;
};

double dyn_value(const Dynamics& d, double own, double u, double p) {
  switch (d.method) {
    case Method::pressure:
      return d.min + p * (d.max - d.min);
    case Method::random:
      return std::fabs(d.max - d.min) < 1e-12 ? d.min : d.min + u * (d.max - d.min);
    default:
      return own;
  }
}

}  // namespace

std::vector<Piece> pressure_width_geometry(const PathData& path, double width,
                                           const std::vector<double>& pressures) {
  const double w = width > 0 ? width : 1;
  const double tol = std::max(0.01, std::min(0.02 * w, 0.25));
  PointBudget budget;
  PathData out;
  for (const Track& t : tracks_with_pressure(path, tol, pressures, &budget)) {
    const auto nib = [&](double s) { return pw_nib(t, s, w, 1); };
    append_outline(sweep_samples(track_samples(t), nib, t.closed, true, true, &budget), out);
  }
  if (budget.exceeded || out.segs.empty()) return {};
  Piece piece;
  piece.path = std::move(out);
  return {piece};
}

void pw_sweep(const std::vector<Track>& tracks, double width, double taper, PathData& out) {
  for (const Track& t : tracks) {
    const double m = t.lengths.empty() ? 0 : t.lengths.back();
    std::vector<SweepSample> samples = track_samples(t);
    const bool tapered = taper > 0 && !t.closed && m > 1e-9;
    if (tapered) {
      const double step = std::max(0.25 * width, 0.5);
      const double d = std::max(m - taper, 0.0);
      std::vector<SweepSample> kept;
      std::vector<SweepSample> apart;
      for (const SweepSample& s : samples) (s.s < d - 1e-9 ? kept : apart).push_back(s);
      const double n = std::clamp(std::ceil((m - d) / step), 1.0, 4096.0);
      for (int i = 0; i < static_cast<int>(n); ++i) {
        SweepSample s;
        s.s = d + i * (m - d) / n;
        t.frame(s.s, s.pos, s.dir);
        apart.push_back(s);
      }
      std::stable_sort(apart.begin(), apart.end(),
                       [](const SweepSample& a, const SweepSample& b) { return a.s < b.s; });
      kept.insert(kept.end(), apart.begin(), apart.end());
      samples = std::move(kept);
    }
    const auto nib = [&](double s) {
      return pw_nib(t, s, width, tapered ? clamp((m - s) / taper, 0, 1) : 1);
    };
    append_outline(sweep_samples(samples, nib, t.closed, true, true), out);
  }
}

std::vector<Point> anchor_normals(const PathData& path, std::size_t anchor_count) {
  std::vector<Slot> slots;
  std::optional<std::size_t> cur;
  std::optional<std::size_t> first;
  Point pos{0, 0};
  Point start{0, 0};
  for (const PathSeg& seg : path.segs) {
    if (seg.kind == SegKind::MoveTo) {
      slots.emplace_back();
      cur = first = slots.size() - 1;
      pos = start = seg.pts[0];
      continue;
    }
    if (seg.kind == SegKind::Close) {
      if (cur && first) {
        const Point n = sub(start, pos);
        Slot& c = slots[*cur];
        Slot& f = slots[*first];
        if (!degenerate(n)) {
          if (!c.out) c.out = unit(n);
          if (!f.in) f.in = unit(n);
        } else if (*cur != *first) {
          if (!f.in && c.in) f.in = c.in;
          if (!c.out && f.out) c.out = f.out;
        }
      }
      cur = first;
      pos = start;
      continue;
    }
    const Point e = seg.target();
    Point out_d;
    Point in_d;
    if (seg.kind == SegKind::LineTo) {
      out_d = in_d = sub(e, pos);
    } else if (seg.kind == SegKind::QuadTo) {
      const Point q = seg.pts[0];
      out_d = first_ok({sub(q, pos), sub(e, pos)});
      in_d = first_ok({sub(e, q), sub(e, pos)});
    } else if (seg.kind == SegKind::CubicTo) {
      out_d = first_ok({sub(seg.pts[0], pos), sub(seg.pts[1], pos), sub(e, pos)});
      in_d = first_ok({sub(e, seg.pts[1]), sub(e, seg.pts[0]), sub(e, pos)});
    } else {
      const std::vector<Cubic> cs = arc_cubics(pos, seg);
      if (cs.empty()) {
        out_d = in_d = sub(e, pos);
      } else {
        const Cubic& a = cs.front();
        const Cubic& b = cs.back();
        out_d = first_ok({sub(a.c1, a.p0), sub(a.c2, a.p0), sub(a.p3, a.p0)});
        in_d = first_ok({sub(b.p3, b.c2), sub(b.p3, b.c1), sub(b.p3, b.p0)});
      }
    }
    slots.emplace_back();
    const std::size_t ns = slots.size() - 1;
    if (cur && !degenerate(out_d) && !slots[*cur].out) slots[*cur].out = unit(out_d);
    if (!degenerate(in_d)) slots[ns].in = unit(in_d);
    cur = ns;
    pos = e;
  }
  std::vector<Point> normals;
  normals.reserve(std::max(slots.size(), anchor_count));
  for (const Slot& s : slots) {
    Point j{1, 0};
    if (s.in && s.out) {
      const Point sum{s.in->x + s.out->x, s.in->y + s.out->y};
      j = degenerate(sum) ? *s.out : unit(sum);
    } else if (s.in) {
      j = *s.in;
    } else if (s.out) {
      j = *s.out;
    }
    normals.push_back({-j.y, j.x});
  }
  while (normals.size() < anchor_count) normals.push_back({0, 1});
  return normals;
}

WidthProfile width_profile(const Node& root, const Node& node, const std::vector<Brush>& library,
                           const PathData* geometry) {
  WidthProfile pr;
  if (!is_shape_element(node)) return pr;
  const StrokeInfo info = stroke_info(inherited_paint(root, node));
  if (!info.has_stroke || !std::isfinite(info.width) || !(info.width > 0)) return pr;
  pr.path = geometry != nullptr ? *geometry : effective_geometry(node);
  pr.anchors = pressure::anchors(pr.path);
  if (pr.anchors.size() < 2) return pr;
  pr.stroke_width = info.width;
  std::vector<double> list;
  const bool has_list = node_pressure(node, list);
  if (has_list)
    pr.pressures = geometry != nullptr
                       ? pressure::reconcile(effective_geometry(node), list, pr.path)
                       : pressure::fit_to(list, pr.anchors.size());
  else
    pr.pressures.assign(pr.anchors.size(), 1.0);
  const std::string name = node_brush(node);
  const Brush* brush = name.empty() ? nullptr : find(library, name);
  if (brush != nullptr && brush->kind == Kind::ink) {
    if (brush->ink.size_dynamics.method == Method::random) return pr;
    pr.brush = *brush;
    if (brush->ink.size_dynamics.method == Method::fixed) {
      if (brush_uses_pressure(*brush)) return pr;
      pr.ink_size_forced = true;
      pr.brush.ink.size_dynamics = Dynamics{Method::pressure, 0, brush->ink.size};
      std::fill(pr.pressures.begin(), pr.pressures.end(), 1.0);
    }
    Rng rng(seed_of(cubic_path(pr.path), name + "#dyn"));
    for (double& d : pr.draws) d = rng.unit();
    pr.mode = WidthMode::ink;
    pr.brush_name = name;
  } else if (brush != nullptr && brush->kind == Kind::calligraphic &&
             brush->calligraphic.size_dynamics.method == Method::pressure) {
    pr.brush = *brush;
    const Calligraphic& c = brush->calligraphic;
    Rng rng(seed_of(cubic_path(pr.path), name));
    const double da = rng.range(-c.variation[0], c.variation[0]);
    const double dr = rng.range(-c.variation[1], c.variation[1]);
    const double ds = rng.range(-c.variation[2], c.variation[2]);
    pr.draws[0] = c.angle + da;
    pr.draws[1] = clamp(c.roundness + dr, 1, 100);
    pr.draws[2] = std::max(c.size + ds, 0.05);
    pr.mode = WidthMode::calligraphic;
    pr.brush_name = name;
  } else if (brush != nullptr) {
    return pr;
  } else {
    pr.width_off = lower_trimmed(node.attr(pressure::kWidthAttr)) == "off";
    if (!has_list || pr.width_off || pressure::all_full(list)) {
      pr.mode = WidthMode::uniform;
      std::fill(pr.pressures.begin(), pr.pressures.end(), 1.0);
    } else {
      pr.mode = WidthMode::pressure;
    }
  }
  pr.normals = anchor_normals(pr.path, pr.anchors.size());
  pr.can_insert = node.kind == ElementKind::path && node.find("data-fnwa-corners") == nullptr &&
                  node.find("data-fnwa-corner-src") == nullptr;
  return pr;
}

double width_half(const WidthProfile& pr, std::size_t anchor, double p) {
  if (!std::isfinite(p)) p = 1;
  p = clamp(p, 0, 1);
  const Point n = anchor < pr.normals.size() ? pr.normals[anchor] : Point{0, 1};
  switch (pr.mode) {
    case WidthMode::uniform:
    case WidthMode::pressure:
      return std::max(0.1, p) * pr.stroke_width * 0.5;
    case WidthMode::ink: {
      const InkBrush& k = pr.brush.ink;
      const double size = dyn_value(k.size_dynamics, k.size, pr.draws[0], p);
      const double a = std::max(0.05, size) * pr.stroke_width * 0.5;
      if (k.tip == InkTip::round) return a;
      const double round =
          clamp(dyn_value(k.roundness_dynamics, k.roundness, pr.draws[1], p), 1, 100);
      const double ang = dyn_value(k.angle_dynamics, k.angle, pr.draws[2], p) * kPi / 180;
      const double b = round / 100 * a;
      const double ca = std::fabs(std::cos(ang) * n.x - std::sin(ang) * n.y);
      const double cb = std::fabs(std::sin(ang) * n.x + std::cos(ang) * n.y);
      if (k.tip == InkTip::chisel) return a * ca + b * cb;
      return std::hypot(a * ca, b * cb);
    }
    case WidthMode::calligraphic: {
      const Calligraphic& c = pr.brush.calligraphic;
      const auto along = [p](const Dynamics& d) { return d.min + p * (d.max - d.min); };
      const double angle_deg =
          c.angle_dynamics.method == Method::pressure ? along(c.angle_dynamics) : pr.draws[0];
      const double round = c.roundness_dynamics.method == Method::pressure
                               ? clamp(along(c.roundness_dynamics), 1, 100)
                               : pr.draws[1];
      const double size = along(c.size_dynamics);
      const double big = std::max(std::max(0.05, size) * pr.stroke_width * 0.5, 0.0001);
      const double ratio = std::max(std::min(round / 100, 1.0), 0.01);
      const double r = std::max(ratio * big, 0.0001);
      const double ang = angle_deg * kPi / 180;
      return std::hypot(big * (std::cos(ang) * n.x - std::sin(ang) * n.y),
                        r * (std::sin(ang) * n.x + std::cos(ang) * n.y));
    }
    default:
      return 0;
  }
}

double width_value_for(const WidthProfile& pr, std::size_t anchor, double half_width,
                       double current) {
  double best_h = 1e300;
  double best_f = 1e300;
  double answer = 1;
  for (int c = 0; c <= 100; ++c) {
    const double g = c / 100.0;
    const double h = std::fabs(width_half(pr, anchor, g) - half_width);
    const double f = std::fabs(g - current);
    if (h < best_h - 1e-9 || (h <= best_h + 1e-9 && f < best_f)) {
      best_h = std::min(best_h, h);
      best_f = f;
      answer = g;
    }
  }
  return answer;
}

std::vector<double> width_values_with(const WidthProfile& pr, std::size_t anchor, double value) {
  std::vector<double> out = pr.pressures;
  const std::size_t n = std::min(out.size(), pr.anchors.size());
  if (anchor >= n) return out;
  const double v = std::isnan(value) ? 1 : clamp(value, 0, 1);
  const Point a = pr.anchors[anchor];
  for (std::size_t i = 0; i < n; ++i)
    if (i == anchor || len(sub(pr.anchors[i], a)) <= 1e-6) out[i] = v;
  return out;
}

void write_width_edit(Scene& scene, Transaction& tx, std::uint64_t nid, const WidthProfile& profile,
                      const std::vector<double>& values, const std::string& d) {
  if (scene.find(nid) == nullptr || values.empty()) return;
  if (!d.empty()) tx.set_attr(nid, "d", d);
  tx.set_attr(nid, pressure::kPressureAttr, pressure::format(values));
  if (profile.width_off) tx.set_attr(nid, pressure::kWidthAttr, std::nullopt);
  if (!profile.ink_size_forced || profile.brush_name.empty()) return;
  std::vector<Brush> lib = library(scene.root());
  bool changed = false;
  for (Brush& b : lib)
    if (b.name == profile.brush_name && b.kind == Kind::ink &&
        b.ink.size_dynamics.method == Method::fixed) {
      b.ink.size_dynamics = Dynamics{Method::pressure, 0, b.ink.size};
      changed = true;
    }
  if (changed) write_library(scene, tx, lib);
}

}  // namespace svgscene::brushlib
