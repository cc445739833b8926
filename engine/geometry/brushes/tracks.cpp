#include "geometry/brushes/tracks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/brushes/art.h"
#include "geometry/brushes/pressure.h"

namespace svgscene::brushlib {
namespace {

constexpr int kMaxCubicDepth = 18;
constexpr double kCos30 = 0.8660254037844387;

struct Flat {
  std::vector<Point> pts;
  std::vector<double> values;
  bool closed = false;
};

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finite_segment(const PathSeg& s) {
  switch (s.kind) {
    case SegKind::MoveTo:
    case SegKind::LineTo:
      return finite(s.pts[0]);
    case SegKind::CubicTo:
      return finite(s.pts[0]) && finite(s.pts[1]) && finite(s.pts[2]);
    default:
      return true;
  }
}

Point normalized(double x, double y) {
  const double l = std::sqrt(x * x + y * y);
  if (!(l >= 1e-12) || !std::isfinite(l)) return Point{1, 0};
  return Point{x / l, y / l};
}

double chord_distance(const Point& c, const Point& p0, const Point& p3) {
  const double dx = p3.x - p0.x;
  const double dy = p3.y - p0.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len < 1e-9) return c.dist(p0);
  return std::fabs((c.x - p0.x) * dy - (c.y - p0.y) * dx) / len;
}

void flatten_cubic(const Point& p0, const Point& c1, const Point& c2, const Point& p3, double tol,
                   int depth, std::vector<Point>& out) {
  if (depth < kMaxCubicDepth &&
      !(chord_distance(c1, p0, p3) <= tol && chord_distance(c2, p0, p3) <= tol)) {
    auto mid = [](const Point& a, const Point& b) {
      return Point{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
    };
    const Point p01 = mid(p0, c1);
    const Point p12 = mid(c1, c2);
    const Point p23 = mid(c2, p3);
    const Point p012 = mid(p01, p12);
    const Point p123 = mid(p12, p23);
    const Point m = mid(p012, p123);
    flatten_cubic(p0, p01, p012, m, tol, depth + 1, out);
    flatten_cubic(m, p123, p23, p3, tol, depth + 1, out);
    return;
  }
  out.push_back(p3);
}

// The polylines of a normal-form path; `values` (one per segment, the pressure at its end) are
// used only when their count matches. False when the budget ran out.
bool flatten_subpaths(const PathData& normal, const std::vector<double>* values, double tol,
                      PointBudget* budget, std::vector<Flat>& out) {
  const bool use = values != nullptr && values->size() == normal.segs.size();
  Point cur;
  Point start;
  double cur_value = 1;
  Flat line;
  std::size_t counted = 0;
  auto hand_on = [&](bool closed) {
    if (line.pts.empty()) return;
    counted += line.pts.size();
    line.closed = closed;
    out.push_back(std::move(line));
    line = Flat{};
  };
  std::vector<Point> fresh;
  for (std::size_t i = 0; i < normal.segs.size(); ++i) {
    const PathSeg& s = normal.segs[i];
    if (!finite_segment(s)) continue;  // a non-finite segment is no geometry
    const double v = use ? (*values)[i] : 1.0;
    switch (s.kind) {
      case SegKind::MoveTo:
        hand_on(false);
        line.pts.push_back(s.pts[0]);
        if (use) line.values.push_back(v);
        cur = start = s.pts[0];
        cur_value = v;
        break;
      case SegKind::LineTo:
        if (line.pts.empty()) {
          line.pts.push_back(cur);
          if (use) line.values.push_back(cur_value);
        }
        line.pts.push_back(s.pts[0]);
        if (use) line.values.push_back(v);
        cur = s.pts[0];
        cur_value = v;
        break;
      case SegKind::CubicTo: {
        if (line.pts.empty()) {
          line.pts.push_back(cur);
          if (use) line.values.push_back(cur_value);
        }
        fresh.clear();
        flatten_cubic(cur, s.pts[0], s.pts[1], s.pts[2], tol, 0, fresh);
        if (use) {
          double total = 0;
          Point prev = cur;
          for (const Point& p : fresh) {
            total += p.dist(prev);
            prev = p;
          }
          double run = 0;
          prev = cur;
          for (const Point& p : fresh) {
            run += p.dist(prev);
            prev = p;
            line.values.push_back(total > 1e-12 ? cur_value + (v - cur_value) * (run / total) : v);
          }
        }
        line.pts.insert(line.pts.end(), fresh.begin(), fresh.end());
        cur = s.pts[2];
        cur_value = v;
        break;
      }
      case SegKind::Close:
        hand_on(true);
        cur = start;
        cur_value = v;
        break;
      default:
        break;
    }
    // Stop before a pathological path (huge coordinates, a tiny tolerance) fills memory.
    if (budget != nullptr && line.pts.size() + counted > budget->left) {
      budget->exceeded = true;
      return false;
    }
  }
  hand_on(false);
  return true;
}

bool build_track(Flat&& f, Track& t) {
  const bool use = f.values.size() == f.pts.size();
  t = Track{};
  for (std::size_t i = 0; i < f.pts.size(); ++i) {
    if (!t.points.empty() && f.pts[i].dist(t.points.back()) < 1e-9) continue;
    t.points.push_back(f.pts[i]);
    if (use) t.pressure.push_back(f.values[i]);
  }
  if (f.closed) {
    if (t.points.size() > 2 && t.points.back().dist(t.points.front()) <= 1e-9) {
      t.points.pop_back();
      if (use) t.pressure.pop_back();
    }
    if (t.points.size() < 2) return false;
    if (t.points.size() > 2) {
      t.points.push_back(t.points.front());
      if (use) t.pressure.push_back(t.pressure.front());
      t.closed = true;
    }
  } else if (t.points.size() < 2) {
    return false;
  }
  const std::size_t n = t.points.size();
  t.lengths.assign(n, 0.0);
  t.dirs.resize(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double dx = t.points[i + 1].x - t.points[i].x;
    const double dy = t.points[i + 1].y - t.points[i].y;
    const double l = std::sqrt(dx * dx + dy * dy);
    t.dirs[i] = normalized(dx, dy);
    t.lengths[i + 1] = t.lengths[i] + l;
  }
  // Coordinates too far apart for a double length are no geometry either.
  if (!std::isfinite(t.lengths.back())) return false;
  t.tangents.resize(n);
  t.corners.assign(n, false);
  const std::size_t nd = t.dirs.size();
  for (std::size_t i = 0; i < n; ++i) {
    const bool has_in = i > 0 || t.closed;
    const bool has_out = i < nd || t.closed;
    const Point in = i > 0 ? t.dirs[i - 1] : t.dirs[nd - 1];
    const Point out = i < nd ? t.dirs[i] : t.dirs[0];
    if (has_in && has_out) {
      t.corners[i] = in.x * out.x + in.y * out.y < kCos30;
      t.tangents[i] = normalized(in.x + out.x, in.y + out.y);
    } else {
      t.tangents[i] = has_in ? in : out;
    }
  }
  return true;
}

std::vector<Track> build_tracks(std::vector<Flat>& flats) {
  std::vector<Track> out;
  out.reserve(flats.size());
  for (Flat& f : flats) {
    Track t;
    if (build_track(std::move(f), t)) out.push_back(std::move(t));
  }
  return out;
}

std::size_t count_points(const std::vector<Flat>& flats) {
  std::size_t n = 0;
  for (const Flat& f : flats) n += f.pts.size();
  return n;
}

}  // namespace

double cubic_flat_length(const Point& p0, const Point& c1, const Point& c2, const Point& p3,
                         double tolerance) {
  std::vector<Point> pts;
  flatten_cubic(p0, c1, c2, p3, std::isnan(tolerance) ? 1e-4 : std::max(tolerance, 1e-4), 0, pts);
  double total = 0;
  Point prev = p0;
  for (const Point& q : pts) {
    total += q.dist(prev);
    prev = q;
  }
  return total;
}

std::vector<Polyline> flatten_polylines(const PathData& normal, double tolerance,
                                        PointBudget* budget) {
  const double tol = std::isnan(tolerance) ? 1e-4 : std::max(tolerance, 1e-4);
  std::vector<Flat> flats;
  if (!flatten_subpaths(normal, nullptr, tol, budget, flats)) return {};
  if (budget != nullptr && !budget->take(count_points(flats))) return {};
  std::vector<Polyline> out(flats.size());
  for (std::size_t i = 0; i < flats.size(); ++i) {
    out[i].points = std::move(flats[i].pts);
    out[i].closed = flats[i].closed;
  }
  return out;
}

namespace {

std::vector<Track> tracks_of(const PathData& normal, const std::vector<double>* values,
                             double tolerance, PointBudget* budget) {
  const double tol = std::max(tolerance, 1e-4);
  std::vector<Flat> flats;
  if (!flatten_subpaths(normal, values, std::isnan(tol) ? 1e-4 : tol, budget, flats)) return {};
  if (budget != nullptr && !budget->take(count_points(flats))) return {};
  return build_tracks(flats);
}

std::int64_t quantised(double v) {
  // llround is only defined for values it can represent; others hash as fixed values.
  const double q = 64 * v;
  if (std::isnan(q)) return 0;
  if (q >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (q <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return std::llround(q);
}

}  // namespace

void Track::in_out(std::size_t i, Point& in, Point& out) const {
  if (dirs.empty()) {
    in = out = Point{1, 0};
    return;
  }
  in = i > 0 ? dirs[std::min(i, dirs.size()) - 1] : (closed ? dirs.back() : dirs.front());
  out = i < dirs.size() ? dirs[i] : (closed ? dirs.front() : dirs.back());
}

std::vector<std::pair<std::uint64_t, double>> Track::corner_positions() const {
  std::vector<std::pair<std::uint64_t, double>> out;
  const std::size_t n = closed && !points.empty() ? points.size() - 1 : points.size();
  for (std::size_t i = 0; i < n && i < corners.size(); ++i)
    if (corners[i]) out.emplace_back(i, lengths[i]);
  return out;
}

void Track::frame(double s, Point& pos, Point& dir) const {
  if (points.size() < 2 || dirs.empty()) {
    pos = points.empty() ? Point{} : points.front();
    dir = Point{1, 0};
    return;
  }
  const double L = length();
  if (closed && L > 0) {
    s = std::fmod(s, L);
    if (s < 0) s += L;
  }
  if (!closed || !(L > 0)) {
    if (s <= 0) {
      dir = dirs.front();
      pos = Point{points.front().x + s * dir.x, points.front().y + s * dir.y};
      return;
    }
    if (s >= L) {
      dir = dirs.back();
      pos = Point{points.back().x + (s - L) * dir.x, points.back().y + (s - L) * dir.y};
      return;
    }
  }
  std::size_t j = static_cast<std::size_t>(std::lower_bound(lengths.begin(), lengths.end(), s) -
                                           lengths.begin());
  if (j == lengths.size() || lengths[j] != s) j = j > 0 ? j - 1 : 0;
  j = std::min(j, dirs.size() - 1);
  const double seg = lengths[j + 1] - lengths[j];
  double u = 0;
  if (seg > 1e-12) {
    const double v = std::min((s - lengths[j]) / seg, 1.0);
    if (v > 0) u = v;
  }
  pos = Point{points[j].x + u * (points[j + 1].x - points[j].x),
              points[j].y + u * (points[j + 1].y - points[j].y)};
  const Point a = corners[j] ? dirs[j] : tangents[j];
  const Point b = corners[j + 1] ? dirs[j] : tangents[j + 1];
  dir = normalized(a.x + u * (b.x - a.x), a.y + u * (b.y - a.y));
}

Point Track::map(double s, double d) const {
  Point pos;
  Point dir;
  frame(s, pos, dir);
  return Point{pos.x - d * dir.y, pos.y + d * dir.x};
}

double Track::pressure_at(double s) const {
  if (pressure.empty() || pressure.size() != points.size()) return 1;
  const double L = length();
  if (closed && L > 0) {
    s = std::fmod(s, L);
    if (s < 0) s += L;
  }
  if (s <= 0) return pressure.front();
  if (s >= L) return pressure.back();
  std::size_t j = static_cast<std::size_t>(std::upper_bound(lengths.begin(), lengths.end(), s) -
                                           lengths.begin());
  j = std::min(j, lengths.size() - 1);
  if (j == 0) return pressure.front();
  const double span = lengths[j] - lengths[j - 1];
  if (span <= 1e-12) return pressure[j];
  return pressure[j - 1] + (pressure[j] - pressure[j - 1]) * ((s - lengths[j - 1]) / span);
}

std::uint64_t Rng::next_u64() {
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Rng::unit() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }

double Rng::range(double lo, double hi) {
  const double u = unit();
  if (std::fabs(hi - lo) < 1e-12) return lo;
  return lo + u * (hi - lo);
}

std::uint64_t seed_of(const PathData& path, std::string_view brush_name) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  auto step = [&h](std::uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
  for (unsigned char c : brush_name) step(c);
  Point origin;
  for (const PathSeg& s : path.segs)
    if (s.kind != SegKind::Close) {
      origin = s.pts[0];
      break;
    }
  auto point = [&](const Point& p) {
    step(static_cast<std::uint64_t>(quantised(p.x - origin.x)));
    step(static_cast<std::uint64_t>(quantised(p.y - origin.y)));
  };
  Point cur;
  for (const PathSeg& s : path.segs) {
    switch (s.kind) {
      case SegKind::MoveTo:
      case SegKind::LineTo:
        point(s.pts[0]);
        break;
      case SegKind::QuadTo:
        point(s.pts[0]);
        point(s.pts[1]);
        break;
      case SegKind::CubicTo:
        point(s.pts[0]);
        point(s.pts[1]);
        point(s.pts[2]);
        break;
      case SegKind::ArcTo: {
        for (const Cubic& c : arc_cubics(cur, s)) {
          point(c.c1);
          point(c.c2);
          point(c.p3);
        }
        break;
      }
      default:
        continue;
    }
    cur = s.target();
  }
  return h;
}

std::vector<Track> tracks(const PathData& path, double tolerance, PointBudget* budget) {
  return tracks_of(cubic_path(path), nullptr, tolerance, budget);
}

std::vector<Track> tracks_with_pressure(const PathData& path, double tolerance,
                                        const std::vector<double>& pressures, PointBudget* budget) {
  std::vector<double> fitted = pressure::fit_to(pressures, pressure::anchors(path).size());
  for (double& v : fitted)
    if (!std::isfinite(v)) v = 1;
  std::size_t k = 0;
  auto next = [&] { return k < fitted.size() ? fitted[k++] : (++k, 1.0); };
  PathData normal;
  std::vector<double> values;
  normal.segs.reserve(path.segs.size() + 1);
  values.reserve(path.segs.size() + 1);
  Point cur;
  Point start;
  double cur_value = fitted.empty() ? 1.0 : fitted.front();
  double start_value = cur_value;
  bool open = false;
  auto push = [&](SegKind kind, Point a, Point b, Point c, double v) {
    PathSeg s;
    s.kind = kind;
    s.pts = {a, b, c};
    normal.segs.push_back(s);
    values.push_back(v);
  };
  auto open_here = [&] {
    if (open) return;
    push(SegKind::MoveTo, cur, {}, {}, cur_value);
    start = cur;
    start_value = cur_value;
    open = true;
  };
  for (const PathSeg& s : path.segs) {
    switch (s.kind) {
      case SegKind::MoveTo: {
        const double v = next();
        push(SegKind::MoveTo, s.pts[0], {}, {}, v);
        cur = start = s.pts[0];
        cur_value = start_value = v;
        open = true;
        break;
      }
      case SegKind::LineTo: {
        open_here();
        const double v = next();
        push(SegKind::LineTo, s.pts[0], {}, {}, v);
        cur = s.pts[0];
        cur_value = v;
        break;
      }
      case SegKind::QuadTo: {
        open_here();
        const double v = next();
        const Point q = s.pts[0];
        const Point p = s.pts[1];
        push(SegKind::CubicTo,
             Point{cur.x + 2.0 / 3.0 * (q.x - cur.x), cur.y + 2.0 / 3.0 * (q.y - cur.y)},
             Point{p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)}, p, v);
        cur = p;
        cur_value = v;
        break;
      }
      case SegKind::CubicTo: {
        open_here();
        const double v = next();
        push(SegKind::CubicTo, s.pts[0], s.pts[1], s.pts[2], v);
        cur = s.pts[2];
        cur_value = v;
        break;
      }
      case SegKind::ArcTo: {
        open_here();
        const double b = next();
        const std::vector<Cubic> cubics = arc_cubics(cur, s);
        const double a = cur_value;
        const double n = static_cast<double>(cubics.size());
        for (std::size_t j = 0; j < cubics.size(); ++j)
          push(SegKind::CubicTo, cubics[j].c1, cubics[j].c2, cubics[j].p3,
               a + static_cast<double>(j + 1) * (b - a) / n);
        cur = s.pts[0];
        cur_value = b;
        break;
      }
      case SegKind::Close:
        if (open) push(SegKind::Close, {}, {}, {}, start_value);
        cur = start;
        cur_value = start_value;
        open = false;
        break;
      default:
        break;
    }
  }
  return tracks_of(normal, &values, tolerance, budget);
}

}  // namespace svgscene::brushlib
