#include "geometry/brushes/pressure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "scene/node.h"

namespace svgscene::pressure {
namespace {

double clamp01(double v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); }

bool is_separator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// strtod's grammar in the C locale, reading only the characters of the number itself, so that a
// long list is read in linear time (strtod needs a terminated copy of the whole rest).
std::size_t read_strtod(std::string_view s, double& out) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  std::size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  if (j + 1 < s.size() && s[j] == '0' && (s[j + 1] == 'x' || s[j + 1] == 'X')) {
    // Hexadecimal: its extent has no sign but after the exponent mark.
    std::size_t k = j + 2;
    while (k < s.size() && (is_hex(s[k]) || s[k] == '.')) ++k;
    if (k < s.size() && (s[k] == 'p' || s[k] == 'P')) {
      std::size_t q = k + 1;
      if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
      while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
      k = q;
    }
    const std::size_t used = read_c_double(s.substr(i, k - i), out);
    return used == 0 ? 0 : i + used;
  }
  const bool plus = i < s.size() && s[i] == '+';
  if (plus && j < s.size() && (s[j] == '+' || s[j] == '-')) return 0;
  const char* first = s.data() + (plus ? j : i);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
  const std::size_t end = static_cast<std::size_t>(ptr - s.data());
  if (ec == std::errc::result_out_of_range) {
    // Overflow and underflow: strtod's own result (infinity, or the nearest tiny value).
    const std::size_t used = read_c_double(s.substr(i, end - i), out);
    return used == 0 ? 0 : i + used;
  }
  if (ec != std::errc()) return 0;
  out = v;
  return end;
}

double distance_sq(const Point& a, const Point& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Fills the anchors that no sample or old anchor matched from their matched neighbours: constant
// before the first and after the last match, interpolated by distance along the anchors between
// matches. False when nothing was matched (the list is then left as it was).
bool fill_unmatched(const std::vector<Point>& pts, std::vector<double>& values,
                    const std::vector<bool>& matched) {
  const std::size_t n = values.size();
  std::vector<double> d(n, 0.0);
  for (std::size_t k = 1; k < n; ++k) d[k] = d[k - 1] + pts[k].dist(pts[k - 1]);
  std::size_t first = n;
  for (std::size_t k = 0; k < n; ++k)
    if (matched[k]) {
      first = k;
      break;
    }
  if (first == n) return false;
  for (std::size_t k = 0; k < first; ++k) values[k] = values[first];
  std::size_t i = first;
  for (std::size_t j = first + 1; j < n; ++j) {
    if (!matched[j]) continue;
    if (j > i + 1) {
      const double span = d[j] - d[i];
      for (std::size_t k = i + 1; k < j; ++k) {
        const double w = span > 1e-12 ? (d[k] - d[i]) / span
                                      : static_cast<double>(k - i) / static_cast<double>(j - i);
        values[k] = values[i] + (values[j] - values[i]) * w;
      }
    }
    i = j;
  }
  for (std::size_t k = i + 1; k < n; ++k) values[k] = values[i];
  return true;
}

// The flattened stretch of one segment between two anchors.
struct AnchorPiece {
  std::vector<Point> pts;
  std::vector<double> len;
  std::uint64_t a0 = 0;
  std::uint64_t a1 = 0;
};

std::uint64_t limit_index(std::uint64_t i, std::size_t count) {
  return count == 0 ? 0 : std::min<std::uint64_t>(i, count - 1);
}

AnchorPiece make_piece(std::vector<Point> pts, std::uint64_t a0, std::uint64_t a1,
                       std::size_t count) {
  AnchorPiece p;
  p.pts = std::move(pts);
  p.len.resize(p.pts.size(), 0.0);
  for (std::size_t k = 1; k < p.pts.size(); ++k)
    p.len[k] = p.len[k - 1] + p.pts[k].dist(p.pts[k - 1]);
  p.a0 = limit_index(a0, count);
  p.a1 = limit_index(a1, count);
  return p;
}

std::vector<AnchorPiece> anchor_pieces(const PathData& path, std::size_t count, double tol) {
  std::vector<AnchorPiece> out;
  std::uint64_t index = 0;
  std::uint64_t prev = 0;
  std::uint64_t sub_first = 0;
  Point sub_start;
  Point cur;
  bool has_cur = false;
  for (const PathSeg& s : path.segs) {
    if (s.kind == SegKind::Close) {
      if (has_cur) {
        out.push_back(make_piece({cur, sub_start}, prev, sub_first, count));
        cur = sub_start;
        prev = sub_first;
      }
      continue;
    }
    const std::uint64_t own = index++;
    if (s.kind == SegKind::MoveTo) {
      cur = sub_start = s.pts[0];
      prev = sub_first = own;
      has_cur = true;
      continue;
    }
    const Point end = s.target();
    if (has_cur) {
      PathData two;
      PathSeg m;
      m.kind = SegKind::MoveTo;
      m.pts[0] = cur;
      two.segs.push_back(m);
      two.segs.push_back(s);
      std::vector<Polyline> lines = two.flatten(tol);
      std::vector<Point> pts;
      if (!lines.empty() && lines.front().size() >= 2)
        pts = std::move(lines.front());
      else
        pts = {cur, end};
      out.push_back(make_piece(std::move(pts), prev, own, count));
    }
    cur = end;
    prev = own;
    has_cur = true;
  }
  return out;
}

double tolerance_of(const PathData& path) {
  const Rect b = path.bbox();
  double side = b.empty() ? 0.0 : std::max(b.x1 - b.x0, b.y1 - b.y0);
  if (!(side > 0)) side = 0;
  return std::clamp(side / 2000.0, 1e-4, 0.25);
}

// Distance from `x` to the polyline segment k of a piece, with the arc-length fraction of the
// foot along the whole piece.
double segment_distance(const AnchorPiece& p, std::size_t k, const Point& x, Point& foot,
                        double& fraction) {
  const Point a = p.pts[k];
  const Point b = p.pts[k + 1];
  const double qx = b.x - a.x;
  const double qy = b.y - a.y;
  const double l2 = qx * qx + qy * qy;
  double u = 0;
  if (l2 > 1e-18) u = std::clamp(((x.x - a.x) * qx + (x.y - a.y) * qy) / l2, 0.0, 1.0);
  foot = Point{a.x + u * qx, a.y + u * qy};
  const double total = p.len.back();
  fraction = total > 1e-12 ? (p.len[k] + u * (p.len[k + 1] - p.len[k])) / total : 0.0;
  return std::hypot(foot.x - x.x, foot.y - x.y);
}

}  // namespace

bool parse(std::string_view text, std::vector<double>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_separator(text[i])) {
      ++i;
      continue;
    }
    double v = 0;
    const std::size_t used = read_strtod(text.substr(i), v);
    if (used == 0 || !std::isfinite(v)) {
      out.clear();
      return false;
    }
    out.push_back(clamp01(v));
    i += used;
  }
  return !out.empty();
}

std::string format(const std::vector<double>& values) {
  std::string out;
  out.reserve(values.size() * 5);
  for (double v : values) {
    // NaN reads as full pressure everywhere else; "-0.00" would be a needless sign.
    const double c = std::isnan(v) ? 1.0 : clamp01(v) + 0.0;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, c, std::chars_format::fixed, 2);
    if (!out.empty()) out += ' ';
    out.append(buf, r.ptr);
  }
  return out;
}

bool all_full(const std::vector<double>& values) {
  return std::none_of(values.begin(), values.end(), [](double v) { return v < 0.995; });
}

std::vector<Point> anchors(const PathData& path) {
  std::vector<Point> out;
  out.reserve(path.segs.size());
  for (const PathSeg& s : path.segs)
    if (s.kind != SegKind::Close) out.push_back(s.target());
  return out;
}

std::vector<double> fit_to(const std::vector<double>& v, std::size_t n) {
  const std::size_t m = v.size();
  if (n == m) return v;
  if (n == 0) return {};
  if (m == 0) return std::vector<double>(n, 1.0);
  if (n == 1 || m == 1) return std::vector<double>(n, v[0]);
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double e =
        static_cast<double>(i) * static_cast<double>(m - 1) / static_cast<double>(n - 1);
    std::size_t k = static_cast<std::size_t>(e);
    if (k > m - 2) k = m - 2;
    out[i] = v[k] + (v[k + 1] - v[k]) * (e - static_cast<double>(k));
  }
  return out;
}

std::vector<double> from_samples(const std::vector<Point>& samples,
                                 const std::vector<double>& pressures,
                                 const std::vector<Point>& anchor_points) {
  std::vector<double> out(anchor_points.size(), 1.0);
  if (samples.empty() || anchor_points.empty() || samples.size() != pressures.size()) return out;
  std::vector<bool> matched(anchor_points.size(), false);
  std::size_t c = 0;
  for (std::size_t a = 0; a < anchor_points.size(); ++a) {
    std::size_t best = samples.size();
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t k = c; k < samples.size(); ++k) {
      const double d = std::sqrt(distance_sq(samples[k], anchor_points[a]));
      if (d < best_d) {
        best_d = d;
        best = k;
      }
      if (d <= 1e-9) break;
    }
    if (best == samples.size()) continue;
    out[a] = clamp01(pressures[best]);
    matched[a] = true;
    c = best;
  }
  fill_unmatched(anchor_points, out, matched);
  return out;
}

std::vector<double> reconcile(const PathData& old_path, const std::vector<double>& values,
                              const PathData& new_path) {
  const std::vector<Point> ao = anchors(old_path);
  const std::vector<Point> an = anchors(new_path);
  const std::vector<double> f = fit_to(values, ao.size());
  if (ao.size() == an.size()) return f;
  std::vector<double> out(an.size(), 1.0);
  std::vector<bool> matched(an.size(), false);
  std::size_t c = 0;
  for (std::size_t k = 0; k < an.size(); ++k) {
    for (std::size_t j = c; j < ao.size(); ++j) {
      if (an[k].dist(ao[j]) <= 0.001) {
        out[k] = f[j];
        matched[k] = true;
        c = j + 1;
        break;
      }
    }
  }
  if (fill_unmatched(an, out, matched)) return out;
  return fit_to(values, an.size());
}

bool reconciled_attr(std::string_view text, std::string_view old_d, std::string_view new_d,
                     std::string& out) {
  std::vector<double> v;
  if (!parse(text, v) || new_d.empty()) return false;
  const PathData o = parse_path_d(old_d);
  const PathData n = parse_path_d(new_d);
  if (anchors(o).size() == anchors(n).size()) return false;
  out = format(reconcile(o, v, n));
  return out != text;
}

std::vector<double> concat(const std::vector<double>& a, std::size_t na,
                           const std::vector<double>& b, std::size_t nb, bool reverse_b) {
  std::vector<double> out = fit_to(a, na);
  std::vector<double> tail = fit_to(b, nb);
  if (reverse_b) std::reverse(tail.begin(), tail.end());
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

std::vector<double> project(const PathData& old_path, const std::vector<double>& values,
                            const PathData& new_path) {
  const std::vector<Point> ao = anchors(old_path);
  const std::vector<Point> an = anchors(new_path);
  if (ao.empty() || an.empty() || values.empty()) return fit_to(values, an.size());
  const std::vector<double> f = fit_to(values, ao.size());
  const double tol = tolerance_of(old_path);
  const std::vector<AnchorPiece> pieces = anchor_pieces(old_path, ao.size(), tol);
  if (pieces.empty()) return fit_to(values, an.size());
  const double slack = std::max(4 * tol, 1e-6);
  double previous = -1;
  std::vector<double> out;
  out.reserve(an.size());
  for (const Point& x : an) {
    double h = std::numeric_limits<double>::infinity();
    Point foot;
    double frac = 0;
    for (const AnchorPiece& p : pieces)
      for (std::size_t k = 0; k + 1 < p.pts.size(); ++k)
        h = std::min(h, segment_distance(p, k, x, foot, frac));
    bool found = false;
    double best_score = 0;
    double best_pos = 0;
    double value = 1;
    for (std::size_t pi = 0; pi < pieces.size(); ++pi) {
      const AnchorPiece& p = pieces[pi];
      for (std::size_t k = 0; k + 1 < p.pts.size(); ++k) {
        const double d = segment_distance(p, k, x, foot, frac);
        if (!(d <= h + slack)) continue;
        const double pos = static_cast<double>(pi) + frac;
        const double score = previous < 0 ? d : std::fabs(pos - previous);
        if (!found || score < best_score) {
          found = true;
          best_score = score;
          best_pos = pos;
          value = clamp01(f[p.a0] + (f[p.a1] - f[p.a0]) * frac);
        }
      }
    }
    previous = found ? best_pos : 0;
    out.push_back(found ? value : 1.0);
  }
  return out;
}

bool projected_attr(std::string_view text, const PathData& old_path, const PathData& new_path,
                    std::string& out) {
  std::vector<double> v;
  if (!parse(text, v) || new_path.segs.empty()) return false;
  const std::vector<double> p = project(old_path, v, new_path);
  if (p.empty()) return false;
  out = format(p);
  return true;
}

bool nearest_on_path(const PathData& path, const Point& query, PathHit& hit) {
  const std::vector<Point> an = anchors(path);
  if (an.empty()) return false;
  const std::vector<AnchorPiece> pieces = anchor_pieces(path, an.size(), tolerance_of(path));
  bool found = false;
  for (const AnchorPiece& p : pieces)
    for (std::size_t k = 0; k + 1 < p.pts.size(); ++k) {
      Point foot;
      double frac = 0;
      const double d = segment_distance(p, k, query, foot, frac);
      if (!found || d < hit.distance) {
        found = true;
        hit = PathHit{foot, d, p.a0, p.a1, frac};
      }
    }
  return found;
}

}  // namespace svgscene::pressure
