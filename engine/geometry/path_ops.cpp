#include "geometry/path_ops.h"

#include <2geom/bezier-curve.h>
#include <2geom/intersection-graph.h>
#include <2geom/path.h>
#include <2geom/pathvector.h>

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>

namespace svgscene {

namespace {

// Flattened operands never hold more points than this (each).
constexpr std::size_t kMaxPolygonPoints = 4'000'000;
// Geometry kept by the curve method when its area differs from the polygon result's by less than
// this fraction of the larger one.
constexpr double kAreaAgreement = 0.002;

using ClipperLib::cInt;
using ClipperLib::IntPoint;

// The frame shared by both operands: one scale to Clipper's integers and one flattening
// tolerance, both chosen from the operands' extent.
struct Frame {
  double scale = 1;
  double tolerance = 0.01;
  double extent = 0;
};

Frame make_frame(const Rect& box) {
  Frame f;
  if (box.empty()) return f;
  const double maxabs =
      std::max({std::fabs(box.x0), std::fabs(box.x1), std::fabs(box.y0), std::fabs(box.y1), 1e-30});
  f.extent = std::max(box.x1 - box.x0, box.y1 - box.y0);
  // Stay inside Clipper's fast 32-bit-product range.
  int e = 0;
  std::frexp(1e9 / maxabs, &e);
  f.scale = std::ldexp(1.0, std::min(e - 1, 40));
  f.tolerance = std::max(f.extent * 2e-5, 4 / f.scale);
  if (!(f.tolerance > 0) || !std::isfinite(f.tolerance)) f.tolerance = 0.01;
  return f;
}

ClipperLib::PolyFillType clip_fill(FillType f) {
  return f == FillType::even_odd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

bool to_clipper(const FloatPath& p, const Frame& f, ClipperLib::Paths& out) {
  std::vector<FlatContour> flat;
  if (!flatten_path(p, f.tolerance, kMaxPolygonPoints, flat)) return false;
  for (const FlatContour& c : flat) {
    if (c.pts.size() < 3) continue;
    ClipperLib::Path poly;
    poly.reserve(c.pts.size());
    for (const Point& q : c.pts) {
      poly.push_back(IntPoint(static_cast<cInt>(std::llround(q.x * f.scale)),
                              static_cast<cInt>(std::llround(q.y * f.scale))));
    }
    // Spikes and collinear runs on Clipper's grid only feed its edge joining (quadratic).
    ClipperLib::CleanPolygon(poly, 1.415);
    if (poly.size() >= 3) out.push_back(std::move(poly));
  }
  return true;
}

FloatPath from_clipper(const ClipperLib::Paths& paths, const Frame& f) {
  FloatPath out;
  const double inv = 1 / f.scale;
  // Spikes and slivers thinner than the flattening tolerance are noise of shared edges.
  const double min_area = (f.tolerance * f.scale) * (f.tolerance * f.scale);
  for (const ClipperLib::Path& poly : paths) {
    if (poly.size() < 3 || std::fabs(ClipperLib::Area(poly)) < min_area) continue;
    out.move_to(FPoint{static_cast<float>(poly[0].X * inv), static_cast<float>(poly[0].Y * inv)});
    for (std::size_t i = 1; i < poly.size(); ++i) {
      out.line_to(FPoint{static_cast<float>(poly[i].X * inv), static_cast<float>(poly[i].Y * inv)});
    }
    out.close();
  }
  return out;
}

double clipper_area(const ClipperLib::Paths& paths, const Frame& f) {
  double a = 0;
  for (const ClipperLib::Path& poly : paths) a += ClipperLib::Area(poly);
  return std::fabs(a) / (f.scale * f.scale);
}

ClipperLib::ClipType clip_type(PathOp op) {
  switch (op) {
    case PathOp::difference:
      return ClipperLib::ctDifference;
    case PathOp::intersect:
      return ClipperLib::ctIntersection;
    case PathOp::exclusive_or:
      return ClipperLib::ctXor;
    case PathOp::unite:
    default:
      return ClipperLib::ctUnion;
  }
}

// Clipper on one or two operands; nullopt on failure. With a single operand this is the union of
// the operand with itself: its filled area as non-overlapping polygons.
std::optional<ClipperLib::Paths> clip(const FloatPath& a, const FloatPath* b, PathOp op,
                                      const Frame& f, bool& too_large) {
  ClipperLib::Paths pa, pb;
  if (!to_clipper(a, f, pa) || (b && !to_clipper(*b, f, pb))) {
    too_large = true;
    return std::nullopt;
  }
  ClipperLib::Clipper c;
  bool added = c.AddPaths(pa, ClipperLib::ptSubject, true);
  if (b) added = c.AddPaths(pb, ClipperLib::ptClip, true) || added;
  // Nothing but degenerate polygons: Clipper reports that as a failure, but the answer is simply
  // empty.
  if (!added) return ClipperLib::Paths{};
  ClipperLib::Paths result;
  const bool ok =
      c.Execute(b ? clip_type(op) : ClipperLib::ctUnion, result, clip_fill(a.fill_type()),
                b ? clip_fill(b->fill_type()) : clip_fill(a.fill_type()));
  if (!ok) return std::nullopt;
  return result;
}

// ---- curve method ----------------------------------------------------------------------------

Geom::Point gp(FPoint p) { return Geom::Point(p.x, p.y); }

Geom::PathVector to_geom(const FloatPath& p) {
  Geom::PathVector pv;
  Geom::Path current;
  Geom::Path* cur = nullptr;
  std::vector<FPoint> quads;
  auto flush = [&] {
    if (cur && !cur->empty()) {
      cur->close(true);
      pv.push_back(*cur);
    }
    cur = nullptr;
  };
  FloatPath::Iter it(p);
  PathStep st;
  while (it.next(st)) {
    switch (st.verb) {
      case PathVerb::move:
        flush();
        current = Geom::Path(gp(st.pts[0]));
        cur = &current;
        break;
      case PathVerb::line:
        if (!(st.pts[0] == st.pts[1])) cur->appendNew<Geom::LineSegment>(gp(st.pts[1]));
        break;
      case PathVerb::quad:
        cur->appendNew<Geom::QuadraticBezier>(gp(st.pts[1]), gp(st.pts[2]));
        break;
      case PathVerb::conic: {
        quads.clear();
        const int n = conic_to_quads(st.pts[0], st.pts[1], st.pts[2], st.weight, 3, quads);
        for (int i = 0; i < n; ++i) {
          cur->appendNew<Geom::QuadraticBezier>(gp(quads[1 + 2 * i]), gp(quads[2 + 2 * i]));
        }
        break;
      }
      case PathVerb::cubic:
        cur->appendNew<Geom::CubicBezier>(gp(st.pts[1]), gp(st.pts[2]), gp(st.pts[3]));
        break;
      case PathVerb::close:
        break;
    }
  }
  flush();
  return pv;
}

FPoint fp(Geom::Point p) { return FPoint{static_cast<float>(p[0]), static_cast<float>(p[1])}; }

FloatPath from_geom(const Geom::PathVector& pv) {
  FloatPath out;
  for (const Geom::Path& path : pv) {
    if (path.empty()) continue;
    out.move_to(fp(path.initialPoint()));
    for (std::size_t i = 0; i < path.size_open(); ++i) {
      const Geom::Curve& c = path[i];
      if (auto* bc = dynamic_cast<const Geom::BezierCurve*>(&c)) {
        const unsigned order = bc->order();
        if (order == 1) {
          out.line_to(fp(c.finalPoint()));
          continue;
        }
        if (order == 2) {
          out.quad_to(fp((*bc)[1]), fp(c.finalPoint()));
          continue;
        }
        if (order == 3) {
          out.cubic_to(fp((*bc)[1]), fp((*bc)[2]), fp(c.finalPoint()));
          continue;
        }
      }
      // Any other curve kind: sampled finely.
      for (int k = 1; k <= 16; ++k) out.line_to(fp(c.pointAt(k / 16.0)));
    }
    out.close();
  }
  return out;
}

bool filled_by(int winding, FillType f) {
  return f == FillType::even_odd ? (winding & 1) != 0 : winding != 0;
}

// Orients every contour so that the filled area lies on its left and drops contours with the
// same state on both sides. Only sound for operands whose contours do not cross; the caller
// checks that by comparing areas.
Geom::PathVector normalise(const Geom::PathVector& pv, const Geom::PathVector& original,
                           FillType fill, double eps) {
  Geom::PathVector out;
  for (const Geom::Path& path : pv) {
    // Sample beside the longest curve of the contour, at its middle.
    std::size_t best = 0;
    double best_len = -1;
    for (std::size_t i = 0; i < path.size_closed(); ++i) {
      const Geom::Curve& c = path[i];
      const double l = Geom::distance(c.initialPoint(), c.finalPoint()) +
                       Geom::distance(c.pointAt(0.5), c.initialPoint());
      if (l > best_len) {
        best_len = l;
        best = i;
      }
    }
    if (!(best_len > 0)) continue;
    const Geom::Curve& c = path[best];
    const Geom::Point at = c.pointAt(0.5);
    Geom::Point t = c.unitTangentAt(0.5);
    if (!std::isfinite(t[0]) || !std::isfinite(t[1]) || (t[0] == 0 && t[1] == 0)) continue;
    const Geom::Point n(-t[1], t[0]);
    const bool left = filled_by(original.winding(at + n * eps), fill);
    const bool right = filled_by(original.winding(at - n * eps), fill);
    if (left == right) continue;
    out.push_back(left ? path : path.reversed());
  }
  return out;
}

// Signed area of a contour from points sampled along each curve: enough for its orientation.
double rough_signed_area(const Geom::Path& path) {
  double sum = 0;
  Geom::Point prev = path.initialPoint();
  for (std::size_t i = 0; i < path.size_closed(); ++i) {
    const Geom::Curve& c = path[i];
    const int steps = c.isLineSegment() ? 1 : 16;
    for (int k = 1; k <= steps; ++k) {
      const Geom::Point q = c.pointAt(double(k) / steps);
      sum += prev[0] * q[1] - q[0] * prev[1];
      prev = q;
    }
  }
  return sum / 2;
}

// Pairs of contours whose boxes overlap that are checked for crossings; past this the polygon
// method answers alone.
constexpr std::size_t kMaxCrossingChecks = 20000;
// Curves in clusters of crossing contours resolved with curves; past this the polygon method
// answers alone.
constexpr std::size_t kMaxClusteredCurves = 2000;

// The intersection graph checks the winding of every edge between crossings against the other
// operand: about crossings x curves of work. Past this bound the polygon method answers alone.
constexpr double kMaxGraphWork = 4e6;

double geom_curves(const Geom::PathVector& pv) {
  double n = 0;
  for (const Geom::Path& p : pv) n += double(p.size_closed());
  return n;
}

// The intersection graph of a and b when its work stays bounded, else null.
std::unique_ptr<Geom::PathIntersectionGraph> bounded_graph(const Geom::PathVector& a,
                                                           const Geom::PathVector& b) {
  const double crossings = double(a.intersect(b).size());
  if ((crossings + 1) * (geom_curves(a) + geom_curves(b)) > kMaxGraphWork) return nullptr;
  auto g = std::make_unique<Geom::PathIntersectionGraph>(a, b);
  if (!g->valid()) return nullptr;
  return g;
}

// Resolves contours of one operand that cross each other, keeping curves: each cluster of
// mutually crossing contours becomes the union of its members (nonzero rule, all wound the same
// way) or their exclusive-or (even-odd rule), through the path-intersection graph. Nullopt when
// a nonzero cluster mixes windings or the operand has too many overlapping contours; a contour
// crossing itself is left to the area check.
std::optional<Geom::PathVector> resolve_crossings(const Geom::PathVector& pv, FillType fill) {
  const std::size_t n = pv.size();
  if (n < 2) return pv;
  std::vector<Geom::OptRect> boxes;
  boxes.reserve(n);
  for (const Geom::Path& p : pv) boxes.push_back(p.boundsFast());
  std::vector<std::size_t> parent(n);
  for (std::size_t i = 0; i < n; ++i) parent[i] = i;
  auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::size_t checks = 0;
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (!boxes[i] || !boxes[j] || !boxes[i]->intersects(*boxes[j])) continue;
      if (++checks > kMaxCrossingChecks) return std::nullopt;
      if (root(i) == root(j)) continue;
      if (!pv[i].intersect(pv[j]).empty()) {
        parent[root(i)] = root(j);
        any = true;
      }
    }
  }
  if (!any) return pv;
  std::vector<std::vector<std::size_t>> clusters(n);
  for (std::size_t i = 0; i < n; ++i) clusters[root(i)].push_back(i);
  // Each union walks the winding of everything gathered so far: keep clusters small.
  std::size_t clustered_curves = 0;
  for (const std::vector<std::size_t>& members : clusters) {
    if (members.size() < 2) continue;
    for (std::size_t m : members) clustered_curves += pv[m].size_closed();
  }
  if (clustered_curves > kMaxClusteredCurves) return std::nullopt;
  Geom::PathVector out;
  for (const std::vector<std::size_t>& members : clusters) {
    if (members.empty()) continue;
    if (members.size() == 1) {
      out.push_back(pv[members[0]]);
      continue;
    }
    if (fill == FillType::winding) {
      const bool positive = rough_signed_area(pv[members[0]]) > 0;
      for (std::size_t m : members) {
        if ((rough_signed_area(pv[m]) > 0) != positive) return std::nullopt;
      }
    }
    Geom::PathVector acc;
    acc.push_back(pv[members[0]]);
    for (std::size_t k = 1; k < members.size(); ++k) {
      Geom::PathVector next;
      next.push_back(pv[members[k]]);
      const auto pig = bounded_graph(acc, next);
      if (!pig) return std::nullopt;
      acc = fill == FillType::winding ? pig->getUnion() : pig->getXOR();
    }
    for (const Geom::Path& p : acc) out.push_back(p);
  }
  return out;
}

bool areas_agree(double a, double b, double extent) {
  const double slack = kAreaAgreement * std::max(a, b) + 1e-9 * extent * extent;
  return std::fabs(a - b) <= slack;
}

// Signed area of the flattened contours (each closed), shoelace: counter-clockwise positive.
double signed_area(const FloatPath& p, const Frame& f, bool& ok) {
  std::vector<FlatContour> flat;
  if (!flatten_path(p, f.tolerance, kMaxPolygonPoints, flat)) {
    ok = false;
    return 0;
  }
  double sum = 0;
  for (const FlatContour& c : flat) {
    const std::size_t n = c.pts.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = c.pts[i];
      const Point& b = c.pts[(i + 1) % n];
      sum += a.x * b.y - b.x * a.y;
    }
  }
  return sum / 2;
}

// The normalised operand when normalising kept its area, else nullopt. With every contour
// oriented to have its filled side on its left, the signed areas of contours that neither cross
// themselves nor each other add up to the filled area; a crossing almost always breaks that sum,
// and the final comparison of the result with the polygon result catches the rest.
std::optional<Geom::PathVector> clean_operand(const FloatPath& p, const Frame& f,
                                              double rule_area) {
  const Geom::PathVector original = to_geom(p);
  const std::optional<Geom::PathVector> resolved = resolve_crossings(original, p.fill_type());
  if (!resolved) return std::nullopt;
  Geom::PathVector pv =
      normalise(*resolved, original, p.fill_type(), std::max(f.extent * 1e-6, 1e-5));
  bool ok = true;
  const double area = signed_area(from_geom(pv), f, ok);
  if (!ok || !areas_agree(area, rule_area, f.extent)) return std::nullopt;
  return pv;
}

// Normalising samples the winding number of the whole operand once per contour, which costs
// contours x curves; past this the polygon method answers alone.
constexpr double kMaxNormaliseWork = 2e7;

// The intersection graph classifies each edge between crossings with a winding number over the
// other operand, which grows with the product of their sizes; past this many curves in both
// operands together the polygon method answers alone.
constexpr double kMaxCurveOpCurves = 12000;

double curve_count(const FloatPath& p) {
  double curves = 0;
  for (PathVerb v : p.verbs()) {
    // A conic becomes eight quadratics on the way to lib2geom.
    curves += v == PathVerb::conic ? 8 : (v != PathVerb::move && v != PathVerb::close);
  }
  return curves;
}

bool normalise_affordable(const FloatPath& p) {
  double contours = 0;
  for (PathVerb v : p.verbs()) contours += v == PathVerb::move;
  return contours * curve_count(p) <= kMaxNormaliseWork && curve_count(p) <= kMaxCurveOpCurves;
}

std::optional<FloatPath> curve_op(const FloatPath& a, const FloatPath& b, PathOp op, const Frame& f,
                                  double area_a, double area_b) {
  if (!normalise_affordable(a) || !normalise_affordable(b) ||
      curve_count(a) + curve_count(b) > kMaxCurveOpCurves) {
    return std::nullopt;
  }
  auto ga = clean_operand(a, f, area_a);
  if (!ga) return std::nullopt;
  auto gb = clean_operand(b, f, area_b);
  if (!gb) return std::nullopt;
  if (ga->empty() || gb->empty()) {
    const bool keep_a = op == PathOp::unite || op == PathOp::exclusive_or ||
                        (op == PathOp::difference && !ga->empty());
    const bool keep_b = op == PathOp::unite || op == PathOp::exclusive_or;
    if (op == PathOp::intersect) return FloatPath{};
    Geom::PathVector r;
    if (keep_a) r.insert(r.end(), ga->begin(), ga->end());
    if (keep_b) r.insert(r.end(), gb->begin(), gb->end());
    return from_geom(r);
  }
  const auto pig = bounded_graph(*ga, *gb);
  if (!pig) return std::nullopt;
  Geom::PathVector r;
  switch (op) {
    case PathOp::difference:
      r = pig->getAminusB();
      break;
    case PathOp::intersect:
      r = pig->getIntersection();
      break;
    case PathOp::exclusive_or:
      r = pig->getXOR();
      break;
    case PathOp::unite:
    default:
      r = pig->getUnion();
      break;
  }
  return from_geom(r);
}

double rule_area(const FloatPath& p, const Frame& f, bool& ok) {
  bool too_large = false;
  auto r = clip(p, nullptr, PathOp::unite, f, too_large);
  if (!r) {
    ok = false;
    return 0;
  }
  return clipper_area(*r, f);
}

bool has_curves(const FloatPath& p) {
  for (PathVerb v : p.verbs()) {
    if (v == PathVerb::quad || v == PathVerb::conic || v == PathVerb::cubic) return true;
  }
  return false;
}

KernelResult finish(FloatPath p) {
  KernelResult r;
  if (!p.is_finite()) return kernel_error(KernelError::failed);
  p.set_fill_type(FillType::winding);
  r.path = std::move(p);
  return r;
}

}  // namespace

KernelResult path_op(const FloatPath& a, const FloatPath& b, PathOp op, PathOpMethod method) {
  if (!a.is_finite() || !b.is_finite()) return kernel_error(KernelError::non_finite);
  try {
    Rect box = a.bounds();
    box.unite(b.bounds());
    const Frame f = make_frame(box);
    bool too_large = false;
    // The polygon result: the answer of the polygon method and the check of the curve method.
    const std::optional<ClipperLib::Paths> poly = clip(a, &b, op, f, too_large);
    if (!poly) return kernel_error(too_large ? KernelError::too_large : KernelError::failed);
    // Without curves the polygon result is the exact answer (on Clipper's fine grid).
    if (method == PathOpMethod::polygons ||
        (method == PathOpMethod::automatic && !has_curves(a) && !has_curves(b))) {
      return finish(from_clipper(*poly, f));
    }
    bool ok = true;
    const double area_a = rule_area(a, f, ok);
    const double area_b = rule_area(b, f, ok);
    std::optional<FloatPath> curves;
    if (ok) {
      try {
        curves = curve_op(a, b, op, f, area_a, area_b);
      } catch (...) {
        curves.reset();
      }
    }
    if (curves) {
      // The curves stand when they cover the same area as the polygons. Their contours keep the
      // operands' orientation (filled side on the left), so the signed area is the quick
      // measure; Clipper has the last word when it disagrees.
      const double want = clipper_area(*poly, f);
      bool sok = true;
      const double quick = signed_area(*curves, f, sok);
      bool agree = sok && areas_agree(quick, want, f.extent);
      if (!agree) {
        FloatPath check = *curves;
        check.set_fill_type(FillType::winding);
        auto ca = clip(check, nullptr, PathOp::unite, f, too_large);
        agree = ca && areas_agree(clipper_area(*ca, f), want, f.extent);
      }
      if (agree) return finish(std::move(*curves));
    }
    if (method == PathOpMethod::curves) return kernel_error(KernelError::failed);
    return finish(from_clipper(*poly, f));
  } catch (...) {
    return kernel_error(KernelError::failed);
  }
}

KernelResult simplify_path(const FloatPath& p, PathOpMethod method) {
  if (!p.is_finite()) return kernel_error(KernelError::non_finite);
  try {
    const Frame f = make_frame(p.bounds());
    bool too_large = false;
    auto poly = clip(p, nullptr, PathOp::unite, f, too_large);
    if (!poly) return kernel_error(too_large ? KernelError::too_large : KernelError::failed);
    const bool try_curves =
        method == PathOpMethod::curves || (method == PathOpMethod::automatic && has_curves(p));
    if (try_curves) {
      std::optional<Geom::PathVector> clean;
      try {
        if (normalise_affordable(p)) clean = clean_operand(p, f, clipper_area(*poly, f));
      } catch (...) {
        clean.reset();
      }
      if (clean) return finish(from_geom(*clean));
      if (method == PathOpMethod::curves) return kernel_error(KernelError::failed);
    }
    return finish(from_clipper(*poly, f));
  } catch (...) {
    return kernel_error(KernelError::failed);
  }
}

double filled_area(const FloatPath& p) {
  if (!p.is_finite()) return std::nan("");
  try {
    const Frame f = make_frame(p.bounds());
    bool too_large = false;
    auto poly = clip(p, nullptr, PathOp::unite, f, too_large);
    if (!poly) return std::nan("");
    return clipper_area(*poly, f);
  } catch (...) {
    return std::nan("");
  }
}

}  // namespace svgscene
