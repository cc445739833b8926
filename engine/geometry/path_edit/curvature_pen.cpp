#include "geometry/path_edit/curvature_pen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "geometry/path_edit/path_cmd.h"
#include "scene/node.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool differs(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) >= 1e-7 || std::fabs(a.y - b.y) >= 1e-7;
}

Point lerp(const Point& a, const Point& b, double t) {
  return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

struct Bezier {
  Point p[4];
  Point at(double t) const {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return Point{a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
                 a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
  }
};

Bezier segment_curve(const CurvatureNode& a, const CurvatureNode& b) {
  return Bezier{{a.position, a.has_out ? a.handle_out : a.position,
                 b.has_in ? b.handle_in : b.position, b.position}};
}

std::int32_t node_count(const CurvaturePath& p) {
  return static_cast<std::int32_t>(p.nodes.size());
}

bool in_range(const CurvaturePath& p, std::int32_t i) { return i >= 0 && i < node_count(p); }

void append_numbers(std::string& out, std::initializer_list<double> values) {
  for (double v : values) {
    out += ' ';
    append_js_number(out, v);
  }
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

void skip_separators_and_commas(std::string_view t, std::size_t& pos) {
  while (pos < t.size() && (is_blank(t[pos]) || t[pos] == ',')) ++pos;
}

bool number_start(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::int32_t curvature_prev_index(const CurvaturePath& path, std::int32_t i) {
  const std::int32_t n = node_count(path);
  if (i > 0) return i - 1;
  return (path.closed && n > 1) ? n - 1 : -1;
}

std::int32_t curvature_next_index(const CurvaturePath& path, std::int32_t i) {
  const std::int32_t n = node_count(path);
  if (i < n - 1) return i + 1;
  return (path.closed && n > 1) ? 0 : -1;
}

void curvature_auto_handles(CurvaturePath& path) {
  const std::int32_t n = node_count(path);
  if (n < 1) return;
  for (std::int32_t i = 0; i < n; ++i) {
    CurvatureNode& P = path.nodes[static_cast<std::size_t>(i)];
    if (P.fixed) continue;
    P.has_in = P.has_out = false;
    if (P.corner) continue;
    const std::int32_t ia = curvature_prev_index(path, i);
    const std::int32_t ib = curvature_next_index(path, i);
    if (ia < 0 || ib < 0) continue;
    const Point A = path.nodes[static_cast<std::size_t>(ia)].position;
    const Point B = path.nodes[static_cast<std::size_t>(ib)].position;
    const double f = P.position.dist(A);
    const double h = B.dist(P.position);
    if (f < 1e-9 || h < 1e-9) continue;
    Point c{B.x - A.x, B.y - A.y};
    double l = c.length();
    if (l < (f + h) * 1e-6) {
      c = Point{-(B.y - P.position.y), B.x - P.position.x};
      l = c.length();
      if (l < 1e-9) continue;
    }
    P.handle_out = Point{P.position.x + c.x / l * 0.39 * h, P.position.y + c.y / l * 0.39 * h};
    P.handle_in = Point{P.position.x - c.x / l * 0.39 * f, P.position.y - c.y / l * 0.39 * f};
    P.has_in = P.has_out = true;
  }
  if (path.closed || n == 1) return;
  CurvatureNode& first = path.nodes.front();
  const CurvatureNode& second = path.nodes[1];
  if (!first.fixed && !first.corner && second.has_in) {
    const Point Q = lerp(second.position, second.handle_in, 1.5);
    const Point h = lerp(first.position, Q, 2.0 / 3.0);
    if (differs(h, first.position)) {
      first.handle_out = h;
      first.has_out = true;
    }
  }
  CurvatureNode& last = path.nodes.back();
  const CurvatureNode& before = path.nodes[static_cast<std::size_t>(n - 2)];
  if (!last.fixed && !last.corner && before.has_out) {
    const Point Q = lerp(before.position, before.handle_out, 1.5);
    const Point h = lerp(last.position, Q, 2.0 / 3.0);
    if (differs(h, last.position)) {
      last.handle_in = h;
      last.has_in = true;
    }
  }
}

void curvature_append_segment(std::string& text, const CurvatureNode& a, const CurvatureNode& b) {
  if (a.has_out || b.has_in) {
    const Bezier c = segment_curve(a, b);
    text += " C";
    append_numbers(text, {c.p[1].x, c.p[1].y, c.p[2].x, c.p[2].y, b.position.x, b.position.y});
  } else {
    text += " L";
    append_numbers(text, {b.position.x, b.position.y});
  }
}

std::string curvature_path_text(const CurvaturePath& path) {
  if (path.nodes.size() < 2) return {};
  std::string t = "M";
  append_numbers(t, {path.nodes[0].position.x, path.nodes[0].position.y});
  for (std::size_t i = 0; i + 1 < path.nodes.size(); ++i) {
    curvature_append_segment(t, path.nodes[i], path.nodes[i + 1]);
  }
  if (path.closed) {
    const CurvatureNode& last = path.nodes.back();
    if (last.has_out || path.nodes[0].has_in) curvature_append_segment(t, last, path.nodes[0]);
    t += " Z";
  }
  return t;
}

std::string curvature_path_d(const CurvaturePath& path) {
  const std::string t = curvature_path_text(path);
  if (t.empty()) return t;
  return node_edit_d(t);
}

bool curvature_read_number(std::string_view text, std::size_t& pos, double& out) {
  skip_separators_and_commas(text, pos);
  if (pos >= text.size() || !number_start(text[pos])) return false;
  // from_chars finds the number's extent without copying the rest of the text (so a long text
  // reads in linear time); strtod's own value is then read from exactly that extent.
  std::size_t at = pos;
  if (text[at] == '+') {
    ++at;
    if (at >= text.size() || text[at] == '-' || text[at] == '+') return false;
  }
  double v = 0;
  const char* first = text.data() + at;
  const char* last = text.data() + text.size();
  const auto r = std::from_chars(first, last, v, std::chars_format::general);
  if (r.ptr == first) return false;
  const std::size_t end = static_cast<std::size_t>(r.ptr - text.data());
  double exact = 0;
  if (read_c_double(text.substr(pos, end - pos), exact) == 0 || !std::isfinite(exact)) return false;
  out = exact;
  pos = end;
  return true;
}

bool curvature_load_d(std::string_view d, CurvaturePath& out) {
  out.nodes.clear();
  out.closed = false;
  Point cur{0, 0};
  Point start{0, 0};
  char prev = 0;        // the previous command letter as written
  Point last_c2{0, 0};  // second control of the previous C or S
  Point last_q{0, 0};   // control of the previous Q or T
  bool have_move = false;
  std::size_t pos = 0;

  auto add_node = [&](const Point& p) {
    CurvatureNode n;
    n.position = p;
    out.nodes.push_back(n);
  };
  auto add_curve = [&](const Point& c1, const Point& c2, const Point& end) {
    CurvatureNode& a = out.nodes.back();
    if (differs(c1, a.position)) {
      a.handle_out = c1;
      a.has_out = true;
    }
    CurvatureNode n;
    n.position = end;
    if (differs(c2, end)) {
      n.handle_in = c2;
      n.has_in = true;
    }
    out.nodes.push_back(n);
  };

  while (true) {
    skip_separators_and_commas(d, pos);
    if (pos >= d.size()) break;
    const char c = d[pos];
    if (out.closed) {
      // After a close only a final move, read and ignored, may follow.
      if (c != 'M' && c != 'm') return false;
      ++pos;
      double x, y;
      if (!curvature_read_number(d, pos, x) || !curvature_read_number(d, pos, y)) return false;
      skip_separators_and_commas(d, pos);
      if (pos != d.size()) return false;
      break;
    }
    char cmd;
    if (is_letter(c)) {
      cmd = c;
      ++pos;
    } else if (number_start(c)) {
      if (prev == 0 || prev == 'Z' || prev == 'z') return false;
      cmd = prev == 'M' ? 'L' : prev == 'm' ? 'l' : prev;
    } else {
      return false;
    }
    const bool rel = cmd >= 'a' && cmd <= 'z';
    const char up = static_cast<char>(rel ? cmd - 'a' + 'A' : cmd);
    const Point base = rel ? cur : Point{0, 0};
    auto read_point = [&](Point& p) {
      double x, y;
      if (!curvature_read_number(d, pos, x) || !curvature_read_number(d, pos, y)) return false;
      p = Point{base.x + x, base.y + y};
      return true;
    };
    if (up != 'M' && !have_move) return false;
    const char prev_up = static_cast<char>((prev >= 'a' && prev <= 'z') ? prev - 'a' + 'A' : prev);
    switch (up) {
      case 'M': {
        Point p;
        if (!read_point(p)) return false;
        if (out.nodes.size() >= 2) return false;
        out.nodes.clear();
        add_node(p);
        cur = start = p;
        have_move = true;
        break;
      }
      case 'L': {
        Point p;
        if (!read_point(p)) return false;
        add_node(p);
        cur = p;
        break;
      }
      case 'H':
      case 'V': {
        double v;
        if (!curvature_read_number(d, pos, v)) return false;
        Point p = cur;
        if (up == 'H') {
          p.x = rel ? cur.x + v : v;
        } else {
          p.y = rel ? cur.y + v : v;
        }
        add_node(p);
        cur = p;
        break;
      }
      case 'C':
      case 'S': {
        Point c1, c2, e;
        if (up == 'C') {
          if (!read_point(c1)) return false;
        } else {
          c1 = (prev_up == 'C' || prev_up == 'S')
                   ? Point{2 * cur.x - last_c2.x, 2 * cur.y - last_c2.y}
                   : cur;
        }
        if (!read_point(c2) || !read_point(e)) return false;
        add_curve(c1, c2, e);
        last_c2 = c2;
        cur = e;
        break;
      }
      case 'Q':
      case 'T': {
        Point q, e;
        if (up == 'Q') {
          if (!read_point(q)) return false;
        } else {
          q = (prev_up == 'Q' || prev_up == 'T') ? Point{2 * cur.x - last_q.x, 2 * cur.y - last_q.y}
                                                 : cur;
        }
        if (!read_point(e)) return false;
        add_curve(lerp(cur, q, 2.0 / 3.0), lerp(e, q, 2.0 / 3.0), e);
        last_q = q;
        cur = e;
        break;
      }
      case 'Z':
        if (out.nodes.empty()) return false;
        out.closed = true;
        cur = start;
        break;
      default:
        return false;
    }
    prev = cmd;
  }

  if (out.closed && out.nodes.size() >= 2) {
    const CurvatureNode& last = out.nodes.back();
    const CurvatureNode& first = out.nodes.front();
    if (std::fabs(last.position.x - first.position.x) <= 1e-7 &&
        std::fabs(last.position.y - first.position.y) <= 1e-7) {
      out.nodes.front().handle_in = last.handle_in;
      out.nodes.front().has_in = last.has_in;
      out.nodes.pop_back();
    }
  }
  if (out.nodes.size() < 2) return false;
  const std::size_t n = out.nodes.size();
  for (std::size_t i = 0; i < n; ++i) {
    CurvatureNode& node = out.nodes[i];
    node.fixed = true;
    bool smooth = false;
    if (node.has_in && node.has_out) {
      const Point a{node.handle_in.x - node.position.x, node.handle_in.y - node.position.y};
      const Point b{node.handle_out.x - node.position.x, node.handle_out.y - node.position.y};
      const double la = a.length();
      const double lb = b.length();
      if (la >= 1e-9 && lb >= 1e-9 && a.x * b.x + a.y * b.y < 0 &&
          std::fabs(a.x * b.y - a.y * b.x) / (la * lb) < 0.035)
        smooth = true;
    } else if (!out.closed) {
      smooth =
          (i == 0 && node.has_out && !node.has_in) || (i == n - 1 && node.has_in && !node.has_out);
    }
    node.corner = !smooth;
  }
  return true;
}

CurvatureSegmentHit curvature_segment_hit(const CurvaturePath& path, const Point& probe) {
  CurvatureSegmentHit best;
  const std::int32_t n = node_count(path);
  if (n < 2) return best;
  const std::int32_t segs = path.closed ? n : n - 1;
  double best_d = std::numeric_limits<double>::infinity();
  for (std::int32_t s = 0; s < segs; ++s) {
    const Bezier c = segment_curve(path.nodes[static_cast<std::size_t>(s)],
                                   path.nodes[static_cast<std::size_t>((s + 1) % n)]);
    double t = 0;
    double dist = std::numeric_limits<double>::infinity();
    for (int k = 0; k <= 48; ++k) {
      const double tk = k / 48.0;
      const double dk = c.at(tk).dist(probe);
      if (dk < dist) {
        dist = dk;
        t = tk;
      }
    }
    double step = 1.0 / 48.0;
    for (int r = 0; r < 24; ++r) {
      const double t0 = std::max(0.0, t - step);
      const double t1 = std::min(1.0, t + step);
      const double d0 = c.at(t0).dist(probe);
      const double d1 = c.at(t1).dist(probe);
      if (d1 < dist && d1 < d0) {
        t = t1;
        dist = d1;
      } else if (d0 < dist) {
        t = t0;
        dist = d0;
      }
      step /= 2;
    }
    if (s == 0 || dist < best_d) {
      best_d = dist;
      best.hit = true;
      best.seg = s;
      best.t = t;
      best.point = c.at(t);
      best.distance = dist;
    }
  }
  return best;
}

std::int32_t curvature_insert_node(CurvaturePath& path, std::int32_t seg, double t) {
  const std::int32_t n = node_count(path);
  if (seg < 0 || n <= 1) return -1;
  const std::int32_t segs = path.closed ? n : n - 1;
  if (seg >= segs || !(t > 1e-4 && t < 0.9999)) return -1;
  CurvatureNode& a = path.nodes[static_cast<std::size_t>(seg)];
  CurvatureNode& b = path.nodes[static_cast<std::size_t>((seg + 1) % n)];
  CurvatureNode m;
  if (a.has_out || b.has_in) {
    const Bezier c = segment_curve(a, b);
    const Point p01 = lerp(c.p[0], c.p[1], t);
    const Point p12 = lerp(c.p[1], c.p[2], t);
    const Point p23 = lerp(c.p[2], c.p[3], t);
    const Point p012 = lerp(p01, p12, t);
    const Point p123 = lerp(p12, p23, t);
    m.position = lerp(p012, p123, t);
    if (a.has_out) a.handle_out = p01;
    if (b.has_in) b.handle_in = p23;
    if (differs(p012, m.position)) {
      m.handle_in = p012;
      m.has_in = true;
    }
    if (differs(p123, m.position)) {
      m.handle_out = p123;
      m.has_out = true;
    }
  } else {
    m.position = lerp(a.position, b.position, t);
  }
  m.fixed = true;
  a.fixed = true;
  b.fixed = true;
  path.nodes.insert(path.nodes.begin() + seg + 1, m);
  return seg + 1;
}

void curvature_move_node(CurvaturePath& path, std::int32_t i, const Point& p) {
  if (!in_range(path, i)) return;
  CurvatureNode& node = path.nodes[static_cast<std::size_t>(i)];
  const Point off{p.x - node.position.x, p.y - node.position.y};
  node.position = p;
  if (node.corner) {
    if (node.has_in) node.handle_in = Point{node.handle_in.x + off.x, node.handle_in.y + off.y};
    if (node.has_out) node.handle_out = Point{node.handle_out.x + off.x, node.handle_out.y + off.y};
  } else {
    node.fixed = false;
  }
  for (std::int32_t j : {curvature_prev_index(path, i), curvature_next_index(path, i)}) {
    if (j >= 0 && !path.nodes[static_cast<std::size_t>(j)].corner)
      path.nodes[static_cast<std::size_t>(j)].fixed = false;
  }
}

void curvature_toggle_corner(CurvaturePath& path, std::int32_t i) {
  if (!in_range(path, i)) return;
  CurvatureNode& node = path.nodes[static_cast<std::size_t>(i)];
  node.corner = !node.corner;
  node.fixed = false;
}

void curvature_delete_node(CurvaturePath& path, std::int32_t i) {
  if (!in_range(path, i)) return;
  const std::int32_t ip = curvature_prev_index(path, i);
  const std::int32_t in = curvature_next_index(path, i);
  if (ip >= 0 && ip != i) {
    CurvatureNode& p = path.nodes[static_cast<std::size_t>(ip)];
    if (p.corner) {
      p.has_out = false;
    } else {
      p.fixed = false;
    }
  }
  if (in >= 0 && in != i) {
    CurvatureNode& nx = path.nodes[static_cast<std::size_t>(in)];
    if (nx.corner) {
      nx.has_in = false;
    } else {
      nx.fixed = false;
    }
  }
  path.nodes.erase(path.nodes.begin() + i);
  if (path.closed && path.nodes.size() <= 2) path.closed = false;
}

}  // namespace svgscene
