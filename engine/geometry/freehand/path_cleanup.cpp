#include "geometry/freehand/path_cleanup.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <vector>

#include "geometry/freehand/fit_core.h"
#include "scene/node.h"

namespace svgscene {
namespace {

struct CleanSeg {
  bool is_line = true;
  FitPoint c1;  // zero for a line
  FitPoint c2;  // zero for a line
  FitPoint p;
};

struct CleanSubpath {
  FitPoint start;
  std::vector<CleanSeg> segs;
  bool closed = false;
};

// Two segments meet smoothly when their tangents differ by at most five degrees.
const double kSmoothJoin = std::cos(5 * std::numbers::pi / 180);

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::vector<std::string_view> tokenize(std::string_view d) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < d.size()) {
    while (i < d.size() && (d[i] == ',' || is_space(d[i]))) ++i;
    const std::size_t from = i;
    while (i < d.size() && d[i] != ',' && !is_space(d[i])) ++i;
    if (i > from) out.push_back(d.substr(from, i - from));
  }
  return out;
}

class Parser {
 public:
  explicit Parser(std::string_view d) : tokens_(tokenize(d)) {}

  // False when the text is not in the normalised syntax.
  bool run(std::vector<CleanSubpath>& out) {
    out_ = &out;
    char current = 0;
    while (i_ < tokens_.size()) {
      const std::string_view tok = tokens_[i_];
      if (tok.size() == 1 && std::strchr("CLMQZ", tok[0]) != nullptr) {
        ++i_;
        const char cmd = tok[0];
        if (cmd == 'Z') {
          if (out.empty()) return false;
          out.back().closed = true;
          point_ = out.back().start;
          current = 0;
          continue;
        }
        if (cmd != 'M' && out.empty()) return false;
        if (!group(cmd)) return false;
        current = cmd == 'M' ? 'L' : cmd;
        continue;
      }
      if (std::isalpha(static_cast<unsigned char>(tok[0]))) return false;
      if (current == 0 || !group(current)) return false;
    }
    return true;
  }

 private:
  // A whole token that reads as a finite decimal number (no hexadecimal, inf or nan).
  bool number(double& v) {
    if (i_ >= tokens_.size()) return false;
    const std::string_view tok = tokens_[i_++];
    if (tok.find_first_not_of("0123456789.+-eE") != std::string_view::npos) return false;
    return read_c_double(tok, v) == tok.size() && std::isfinite(v);
  }

  bool point(FitPoint& p) { return number(p.x) && number(p.y); }

  // The subpath that a segment joins: after a close, a new one from the closed one's start.
  CleanSubpath& open_subpath() {
    if (out_->back().closed) out_->push_back({out_->back().start, {}, false});
    return out_->back();
  }

  bool group(char cmd) {
    CleanSeg s;
    switch (cmd) {
      case 'M': {
        FitPoint p;
        if (!point(p)) return false;
        out_->push_back({p, {}, false});
        point_ = p;
        return true;
      }
      case 'L':
        if (!point(s.p)) return false;
        break;
      case 'C':
        if (!point(s.c1) || !point(s.c2) || !point(s.p)) return false;
        s.is_line = false;
        break;
      case 'Q': {
        FitPoint q;
        if (!point(q) || !point(s.p)) return false;
        s.is_line = false;
        s.c1 = point_ + (2.0 / 3) * (q - point_);
        s.c2 = s.p + (2.0 / 3) * (q - s.p);
        break;
      }
      default:
        return false;
    }
    open_subpath().segs.push_back(s);
    point_ = s.p;
    return true;
  }

  std::vector<std::string_view> tokens_;
  std::size_t i_ = 0;
  std::vector<CleanSubpath>* out_ = nullptr;
  FitPoint point_;
};

FitPoint unit_or_zero(FitPoint v) {
  const double len = length(v);
  if (!(len >= 1e-12) || !std::isfinite(len)) return {0, 0};
  return {v.x / len, v.y / len};
}

FitPoint segment_end_tangent(const CleanSeg& s, FitPoint start) {
  if (!s.is_line) {
    if (length(s.p - s.c2) > 1e-9) return unit_or_zero(s.p - s.c2);
    if (length(s.p - s.c1) > 1e-9) return unit_or_zero(s.p - s.c1);
  }
  return unit_or_zero(s.p - start);
}

FitPoint segment_start_tangent(const CleanSeg& s, FitPoint start) {
  if (!s.is_line) {
    if (length(s.c1 - start) > 1e-9) return unit_or_zero(s.c1 - start);
    if (length(s.c2 - start) > 1e-9) return unit_or_zero(s.c2 - start);
  }
  return unit_or_zero(s.p - start);
}

bool is_zero(FitPoint v) { return v.x == 0 && v.y == 0; }

// Whether segment b (starting at b_start) continues segment a (starting at a_start) smoothly.
bool smooth_joint(const CleanSeg& a, FitPoint a_start, const CleanSeg& b, FitPoint b_start) {
  const FitPoint ta = segment_end_tangent(a, a_start);
  const FitPoint tb = segment_start_tangent(b, b_start);
  return !is_zero(ta) && !is_zero(tb) && dot(ta, tb) >= kSmoothJoin;
}

void refit_smooth_run(FitPoint start, std::span<const CleanSeg> run, FitPoint end,
                      std::vector<CleanSeg>& out, double tol) {
  if (run.empty()) return;
  if (run.size() == 1) {
    out.push_back(run.front());
    return;
  }
  const auto unchanged = [&] { out.insert(out.end(), run.begin(), run.end()); };

  bool all_lines = true;
  for (const CleanSeg& s : run) all_lines = all_lines && s.is_line;
  if (all_lines) {
    const FitPoint chord = end - start;
    const double chord_len = length(chord);
    if (!(chord_len >= 1e-9)) return unchanged();
    for (std::size_t k = 0; k + 1 < run.size(); ++k) {
      const FitPoint v = run[k].p - start;
      const double off = std::fabs(chord.x * v.y - chord.y * v.x) / chord_len;
      if (!(off <= tol)) return unchanged();
    }
    out.push_back({true, {0, 0}, {0, 0}, end});
    return;
  }

  std::vector<FitPoint> poly{start};
  FitPoint cur = start;
  for (const CleanSeg& s : run) {
    if (s.is_line) {
      poly.push_back(s.p);
    } else {
      const double len = length(s.c1 - cur) + length(s.c2 - s.c1) + length(s.p - s.c2);
      const int n = len >= 64 ? 64 : (len >= 8 ? static_cast<int>(len) : 8);
      const CubicSeg cubic{cur, s.c1, s.c2, s.p};
      for (int i = 1; i <= n; ++i) poly.push_back(cubic_at(cubic, static_cast<double>(i) / n));
    }
    cur = s.p;
  }
  const std::vector<CubicSeg> fit = fit_curve(poly, tol * tol);
  if (fit.empty() || fit.size() >= run.size()) return unchanged();
  std::vector<FitPoint> fitted{fit.front().p0};
  fitted.reserve(fit.size() * 24 + 1);
  for (const CubicSeg& s : fit) {
    for (int i = 1; i <= 24; ++i) fitted.push_back(cubic_at(s, i / 24.0));
  }
  if (!(max_distance_to_polyline(poly, fitted, 1e-18) <= tol) ||
      !(max_distance_to_polyline(fitted, poly, 1e-18) <= tol)) {
    return unchanged();
  }
  for (const CubicSeg& s : fit) out.push_back({false, s.c1, s.c2, s.p3});
  out.back().p = end;
}

void write_point(std::string& out, FitPoint p) { append_r3_xy(out, p.x, p.y); }

void write_subpath(std::string& out, FitPoint start, const std::vector<CleanSeg>& segs,
                   bool closed) {
  if (!out.empty()) out += ' ';
  out += 'M';
  write_point(out, start);
  for (const CleanSeg& s : segs) {
    if (s.is_line) {
      out += " L";
    } else {
      out += " C";
      write_point(out, s.c1);
      out += ' ';
      write_point(out, s.c2);
      out += ' ';
    }
    write_point(out, s.p);
  }
  if (closed) out += " Z";
}

void clean_subpath(const CleanSubpath& sp, double tol, std::string& out) {
  // Drop segments that draw nothing: no length, and for a curve no bulge either.
  std::vector<CleanSeg> segs;
  std::vector<FitPoint> pts{sp.start};
  FitPoint cur = sp.start;
  for (const CleanSeg& s : sp.segs) {
    const bool keep =
        distance(s.p, cur) >= 0.001 ||
        (!s.is_line && (distance(s.c1, cur) >= 0.001 || distance(s.c2, s.p) >= 0.001));
    if (!keep) continue;
    segs.push_back(s);
    pts.push_back(s.p);
    cur = s.p;
  }
  if (segs.empty()) {
    // Nothing but dots: kept as they were, so that round caps still draw them.
    write_subpath(out, sp.start, sp.segs, sp.closed);
    return;
  }

  std::vector<CleanSeg> result;
  if (!sp.closed) {
    std::size_t from = 0;
    for (std::size_t j = 1; j <= segs.size(); ++j) {
      if (j < segs.size() && smooth_joint(segs[j - 1], pts[j - 1], segs[j], pts[j])) continue;
      refit_smooth_run(pts[from], std::span(segs).subspan(from, j - from), pts[j], result, tol);
      from = j;
    }
    write_subpath(out, sp.start, result, false);
    return;
  }

  if (distance(pts.back(), sp.start) > 0.001) {
    segs.push_back({true, {0, 0}, {0, 0}, sp.start});
    pts.push_back(sp.start);
  } else {
    segs.back().p = sp.start;
    pts.back() = sp.start;
  }
  const std::size_t n = segs.size();
  // Joint j joins segment j - 1 (the last one for j = 0) to segment j.
  auto joint_smooth = [&](std::size_t j) {
    const std::size_t prev = (j + n - 1) % n;
    return smooth_joint(segs[prev], pts[prev], segs[j], pts[j]);
  };
  std::size_t corner = n;
  for (std::size_t j = 0; j < n; ++j) {
    if (!joint_smooth(j)) {
      corner = j;
      break;
    }
  }

  FitPoint m = sp.start;
  if (corner == n) {
    refit_smooth_run(sp.start, segs, sp.start, result, tol);
  } else {
    m = pts[corner];
    std::vector<CleanSeg> run;
    std::size_t used = 0;
    while (used < n) {
      const std::size_t first = (corner + used) % n;
      run.clear();
      std::size_t k = first;
      for (;;) {
        run.push_back(segs[k]);
        ++used;
        k = (k + 1) % n;
        if (used == n || !joint_smooth(k)) break;
      }
      refit_smooth_run(pts[first], run, pts[k], result, tol);
    }
  }
  // The close command draws the last line.
  if (!result.empty() && result.back().is_line && distance(result.back().p, m) < 0.001) {
    result.pop_back();
  }
  write_subpath(out, m, result, true);
}

}  // namespace

std::string clean_path_d(std::string_view d, double tol) {
  if (d.empty()) return std::string(d);
  if (!(tol > 0)) tol = 1e-9;
  std::vector<CleanSubpath> paths;
  if (!Parser(d).run(paths) || paths.empty()) return std::string(d);
  std::string out;
  out.reserve(d.size());
  for (const CleanSubpath& sp : paths) clean_subpath(sp, tol, out);
  return out;
}

}  // namespace svgscene
