#include "geometry/brushes/nib_sweep.h"

#include <algorithm>
#include <cmath>

namespace svgscene::brushlib {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTenDegrees = 0.17453292519943295;
constexpr int kCapPoints = 15;

Point rotated(const Point& v, double a) {
  const double c = std::cos(a);
  const double s = std::sin(a);
  return Point{v.x * c - v.y * s, v.x * s + v.y * c};
}

Point plus(const Point& a, const Point& b) { return Point{a.x + b.x, a.y + b.y}; }

void append_cap(std::vector<Point>& out, const SweepSample& at, const Nib& nib, double offset) {
  for (int i = 1; i <= kCapPoints; ++i) {
    const double a = (i * -kPi) * 0.0625 + offset;
    out.push_back(plus(at.pos, nib_support(nib, rotated(at.dir, a))));
  }
}

}  // namespace

Nib Nib::at_angle(double degrees, double radius_u, double radius_v) {
  const double t = degrees * 3.141592653589793 / 180;
  const double c = std::cos(t);
  const double s = std::sin(t);
  return Nib{{c, -s}, {s, c}, radius_u, radius_v};
}

PathData polyline_path(const std::vector<Point>& points, bool closed) {
  PathData p;
  if (points.empty()) return p;
  p.segs.reserve(points.size() + 1);
  for (std::size_t i = 0; i < points.size(); ++i) {
    PathSeg s;
    s.kind = i == 0 ? SegKind::MoveTo : SegKind::LineTo;
    s.pts[0] = points[i];
    p.segs.push_back(s);
  }
  if (closed) {
    PathSeg s;
    s.kind = SegKind::Close;
    p.segs.push_back(s);
  }
  return p;
}

std::vector<SweepSample> track_samples(const Track& t) {
  std::vector<SweepSample> out;
  const std::size_t last = std::min(t.dirs.size(), t.points.size() - (t.points.empty() ? 0 : 1));
  out.reserve(t.points.size() + 8);
  for (std::size_t i = 0; i <= last && i < t.points.size(); ++i) {
    const Point pos = t.points[i];
    const double s = t.lengths[i];
    if (!t.corners[i]) {
      out.push_back(SweepSample{pos, t.tangents[i], s});
      continue;
    }
    Point in;
    Point outd;
    t.in_out(i, in, outd);
    const double theta = std::atan2(in.x * outd.y - in.y * outd.x, in.x * outd.x + in.y * outd.y);
    // |theta| is at most pi, so n stays within 1..18.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(theta) / kTenDegrees)));
    for (int j = 0; j <= n; ++j) out.push_back(SweepSample{pos, rotated(in, (j * theta) / n), s});
  }
  return out;
}

std::vector<PathData> sweep_samples(const std::vector<SweepSample>& samples,
                                    const NibFunction& nib_at, bool closed, bool start_cap,
                                    bool end_cap, PointBudget* budget) {
  std::vector<PathData> out;
  if (samples.empty()) return out;
  if (budget != nullptr && !budget->take(2 * samples.size() + 2 * kCapPoints)) return out;
  std::vector<Point> side_a;
  std::vector<Point> side_b;
  std::vector<Nib> nibs;
  side_a.reserve(samples.size());
  side_b.reserve(samples.size());
  nibs.reserve(samples.size());
  for (const SweepSample& s : samples) {
    const Nib nib = nib_at(s.s);
    side_a.push_back(plus(s.pos, nib_support(nib, Point{-s.dir.y, s.dir.x})));
    side_b.push_back(plus(s.pos, nib_support(nib, Point{s.dir.y, -s.dir.x})));
    nibs.push_back(nib);
  }
  if (closed) {
    std::reverse(side_b.begin(), side_b.end());
    out.push_back(polyline_path(side_a, true));
    out.push_back(polyline_path(side_b, true));
    return out;
  }
  std::vector<Point> outline = std::move(side_a);
  outline.reserve(outline.size() + side_b.size() + 2 * kCapPoints);
  if (end_cap) append_cap(outline, samples.back(), nibs.back(), kPi / 2);
  outline.insert(outline.end(), side_b.rbegin(), side_b.rend());
  if (start_cap) append_cap(outline, samples.front(), nibs.front(), -kPi / 2);
  out.push_back(polyline_path(outline, true));
  return out;
}

std::vector<PathData> sweep(const Track& track, const Nib& nib, PointBudget* budget) {
  return sweep_samples(
      track_samples(track), [&nib](double) { return nib; }, track.closed, true, true, budget);
}

}  // namespace svgscene::brushlib
