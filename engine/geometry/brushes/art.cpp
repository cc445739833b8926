#include "geometry/brushes/art.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "scene/node.h"
#include "scene/writer.h"

namespace svgscene::brushlib {
namespace {

double clamp01(double v) {
  if (std::isnan(v)) return 1;
  return v < 0 ? 0.0 : (v > 1 ? 1.0 : v);
}

// ASCII rules on unsigned bytes: the C library's classes depend on the locale and are undefined
// for negative chars.
bool ascii_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

const std::map<std::string, RGB, std::less<>>& named_colours() {
  // Built on first use; a throw while building leaves it unbuilt for the next call.
  static const std::map<std::string, RGB, std::less<>> table = {
      {"black", rgb8(0, 0, 0)},       {"white", rgb8(255, 255, 255)},
      {"red", rgb8(255, 0, 0)},       {"lime", rgb8(0, 255, 0)},
      {"green", rgb8(0, 128, 0)},     {"blue", rgb8(0, 0, 255)},
      {"yellow", rgb8(255, 255, 0)},  {"cyan", rgb8(0, 255, 255)},
      {"aqua", rgb8(0, 255, 255)},    {"magenta", rgb8(255, 0, 255)},
      {"fuchsia", rgb8(255, 0, 255)}, {"gray", rgb8(128, 128, 128)},
      {"grey", rgb8(128, 128, 128)},  {"silver", rgb8(192, 192, 192)},
      {"maroon", rgb8(128, 0, 0)},    {"olive", rgb8(128, 128, 0)},
      {"purple", rgb8(128, 0, 128)},  {"teal", rgb8(0, 128, 128)},
      {"navy", rgb8(0, 0, 128)},      {"orange", rgb8(255, 165, 0)},
  };
  return table;
}

bool parse_functional(std::string_view w, RGB& out) {
  const std::size_t open = w.find('(');
  const std::size_t close = w.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return false;
  const std::string_view inner = w.substr(open + 1, close - open - 1);
  double v[3];
  std::size_t pos = 0;
  for (double& value : v) {
    if (pos >= inner.size()) return false;
    double x = 0;
    const std::size_t used = read_c_double(inner.substr(pos), x);
    if (used == 0) return false;
    pos += used;
    if (pos < inner.size() && inner[pos] == '%') {
      ++pos;
      x /= 100;
    } else {
      x /= 255;
    }
    if (std::isnan(x)) return false;  // no colour at all
    value = x < 0 ? 0.0 : (x > 1 ? 1.0 : x);
    while (pos < inner.size() && (inner[pos] == ',' || inner[pos] == ' ')) ++pos;
  }
  out = RGB{v[0], v[1], v[2]};
  return true;
}

double hue_of(const RGB& c) {
  const double M = std::max({c.r, c.g, c.b});
  const double m = std::min({c.r, c.g, c.b});
  const double C = M - m;
  if (C <= 0) return 0;
  if (c.r == M) {
    double h = std::fmod((c.g - c.b) / C, 6.0);
    if (h < 0) h += 6;
    return 60 * h;
  }
  if (c.g == M) return 60 * ((c.b - c.r) / C + 2);
  return 60 * ((c.r - c.g) / C + 4);
}

double rounded3(double v) {
  const double p = v * 1000;
  const double half = std::copysign(0.49999999999999994, p);
  return std::trunc(p + half) / 1000;
}

void append_number(std::string& out, double v, bool exact) {
  out += format_js_number(exact ? v : rounded3(v));
}

}  // namespace

ArtNode::~ArtNode() {
  if (children.empty()) return;
  // Children are moved into one list and emptied before they die, so no destructor below this
  // one has children of its own to free.
  std::vector<ArtNode> pending = std::move(children);
  while (!pending.empty()) {
    ArtNode last = std::move(pending.back());
    pending.pop_back();
    for (ArtNode& c : last.children) pending.push_back(std::move(c));
    last.children.clear();
  }
}

RGB rgb8(int r, int g, int b) { return RGB{r / 255.0, g / 255.0, b / 255.0}; }

RGB gray(double v) { return RGB{1 - v, 1 - v, 1 - v}; }

std::string to_hex(const RGB& c) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (double v : {c.r, c.g, c.b}) {
    const int n = static_cast<int>(std::round(clamp01(v) * 255));
    out += digits[(n >> 4) & 15];
    out += digits[n & 15];
  }
  return out;
}

bool parse_color(std::string_view text, RGB& out) {
  std::string w;
  w.reserve(text.size());
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (ascii_space(c)) continue;
    w += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : ch;
  }
  if (w.empty()) return false;
  if (w[0] == '#') {
    if (w.size() != 4 && w.size() != 7) return false;
    int d[6];
    for (std::size_t i = 1; i < w.size(); ++i)
      if ((d[i - 1] = hex_value(w[i])) < 0) return false;
    if (w.size() == 4)
      out = RGB{d[0] * 17 / 255.0, d[1] * 17 / 255.0, d[2] * 17 / 255.0};
    else
      out = RGB{(16 * d[0] + d[1]) / 255.0, (16 * d[2] + d[3]) / 255.0, (16 * d[4] + d[5]) / 255.0};
    return true;
  }
  if (w.rfind("rgb(", 0) == 0 || w.rfind("rgba(", 0) == 0) return parse_functional(w, out);
  const auto& table = named_colours();
  const auto it = table.find(w);
  if (it == table.end()) return false;
  out = it->second;
  return true;
}

ArtNode art_path(const PathData& path, bool filled, const RGB& colour) {
  ArtNode n;
  n.path = cubic_path(path);
  n.filled = filled;
  n.fill = colour;
  return n;
}

ArtNode art_group(std::vector<ArtNode>& children) {
  ArtNode n;
  n.kind = 1;
  n.children = std::move(children);
  children.clear();
  return n;
}

ArtNode art_group(std::vector<ArtNode>&& children) { return art_group(children); }

Rect art_bounds(const ArtNode& art) {
  Rect r;
  std::vector<const ArtNode*> stack{&art};
  while (!stack.empty()) {
    const ArtNode* n = stack.back();
    stack.pop_back();
    if (n->kind == 1) {
      for (const ArtNode& c : n->children) stack.push_back(&c);
    } else {
      r.unite(n->path.bbox());
    }
  }
  return r;
}

void art_transform(ArtNode& art, const Mat3& m, bool scale_stroke) {
  const double scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  std::vector<ArtNode*> stack{&art};
  while (!stack.empty()) {
    ArtNode* n = stack.back();
    stack.pop_back();
    for (ArtNode& c : n->children) stack.push_back(&c);
    if (n->kind == 1) continue;
    transform_path_points(n->path, m);
    if (scale_stroke && n->stroked) n->stroke_width *= scale;
  }
}

void transform_path_points(PathData& path, const Mat3& m) {
  for (PathSeg& s : path.segs) {
    int count = 0;
    switch (s.kind) {
      case SegKind::MoveTo:
      case SegKind::LineTo:
        count = 1;
        break;
      case SegKind::QuadTo:
        count = 2;
        break;
      case SegKind::CubicTo:
        count = 3;
        break;
      default:
        break;
    }
    for (int i = 0; i < count; ++i) s.pts[i] = m.apply(s.pts[i]);
  }
}

PathData cubic_path(const PathData& path) {
  PathData out;
  out.segs.reserve(path.segs.size() + 1);
  Point cur;
  Point start;
  bool open = false;
  auto open_here = [&] {
    if (open) return;
    PathSeg m;
    m.kind = SegKind::MoveTo;
    m.pts[0] = cur;
    out.segs.push_back(m);
    start = cur;
    open = true;
  };
  for (const PathSeg& s : path.segs) {
    switch (s.kind) {
      case SegKind::MoveTo: {
        PathSeg m;
        m.kind = SegKind::MoveTo;
        m.pts[0] = s.pts[0];
        out.segs.push_back(m);
        cur = start = s.pts[0];
        open = true;
        break;
      }
      case SegKind::LineTo: {
        open_here();
        PathSeg l;
        l.kind = SegKind::LineTo;
        l.pts[0] = s.pts[0];
        out.segs.push_back(l);
        cur = s.pts[0];
        break;
      }
      case SegKind::QuadTo: {
        open_here();
        const Point q = s.pts[0];
        const Point p = s.pts[1];
        PathSeg c;
        c.kind = SegKind::CubicTo;
        c.pts[0] = Point{cur.x + 2.0 / 3.0 * (q.x - cur.x), cur.y + 2.0 / 3.0 * (q.y - cur.y)};
        c.pts[1] = Point{p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)};
        c.pts[2] = p;
        out.segs.push_back(c);
        cur = p;
        break;
      }
      case SegKind::CubicTo: {
        open_here();
        PathSeg c;
        c.kind = SegKind::CubicTo;
        c.pts = s.pts;
        out.segs.push_back(c);
        cur = s.pts[2];
        break;
      }
      case SegKind::ArcTo: {
        open_here();
        for (const Cubic& k : arc_cubics(cur, s)) {
          PathSeg c;
          c.kind = SegKind::CubicTo;
          c.pts = {k.c1, k.c2, k.p3};
          out.segs.push_back(c);
        }
        cur = s.pts[0];
        break;
      }
      case SegKind::Close: {
        if (open) {
          PathSeg c;
          c.kind = SegKind::Close;
          out.segs.push_back(c);
        }
        cur = start;
        open = false;
        break;
      }
      default:
        break;
    }
  }
  return out;
}

std::vector<Cubic> arc_cubics(const Point& from, const PathSeg& arc) {
  PathData two;
  PathSeg m;
  m.kind = SegKind::MoveTo;
  m.pts[0] = from;
  two.segs = {m, arc};
  return two.toCubics();
}

std::string piece_path_d(const PathData& path, bool exact) {
  std::string out;
  out.reserve(path.segs.size() * 24);
  for (const PathSeg& s : path.segs) {
    if (!out.empty()) out += ' ';
    int count = 0;
    switch (s.kind) {
      case SegKind::MoveTo:
        out += 'M';
        count = 1;
        break;
      case SegKind::LineTo:
        out += 'L';
        count = 1;
        break;
      case SegKind::QuadTo:
        out += 'Q';
        count = 2;
        break;
      case SegKind::CubicTo:
        out += 'C';
        count = 3;
        break;
      case SegKind::ArcTo:
        out += 'L';
        count = 1;
        break;
      default:
        out += 'Z';
        break;
    }
    for (int i = 0; i < count; ++i) {
      if (i > 0) out += ' ';
      append_number(out, s.pts[i].x, exact);
      out += ' ';
      append_number(out, s.pts[i].y, exact);
    }
  }
  return out;
}

RGB colorize_color(const RGB& c, const Colorization& z, const RGB& s) {
  const double L = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
  switch (z.method) {
    case 1:
      return RGB{s.r + L * (1 - s.r), s.g + L * (1 - s.g), s.b + L * (1 - s.b)};
    case 2: {
      if (L < 0.5) return RGB{2 * L * s.r, 2 * L * s.g, 2 * L * s.b};
      const double u = 2 * (L - 0.5);
      return RGB{s.r + u * (1 - s.r), s.g + u * (1 - s.g), s.b + u * (1 - s.b)};
    }
    case 3: {
      const RGB& k = z.key;
      if (std::fabs(c.r - k.r) + std::fabs(c.g - k.g) + std::fabs(c.b - k.b) < 0.02) return s;
      double H = std::fmod(hue_of(c) + hue_of(s) - hue_of(k), 360.0);
      if (H < 0) H += 360;
      const double V = std::max({c.r, c.g, c.b});
      const double m = std::min({c.r, c.g, c.b});
      const double C = V <= 0 ? 0.0 : V - m;
      const double h = H / 60;
      const double X = C * (1 - std::fabs(h - 2 * std::trunc(h / 2) - 1));
      RGB o;
      switch (static_cast<int>(std::isfinite(h) ? std::trunc(h) : 0)) {
        case 0:
          o = RGB{C, X, 0};
          break;
        case 1:
          o = RGB{X, C, 0};
          break;
        case 2:
          o = RGB{0, C, X};
          break;
        case 3:
          o = RGB{0, X, C};
          break;
        case 4:
          o = RGB{X, 0, C};
          break;
        default:
          o = RGB{C, 0, X};
          break;
      }
      return RGB{o.r + V - C, o.g + V - C, o.b + V - C};
    }
    default:
      return c;
  }
}

}  // namespace svgscene::brushlib
