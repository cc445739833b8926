#include "scene/live_corners.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "scene/effective_geometry.h"
#include "scene/shapes.h"

namespace svgscene {
namespace {

constexpr double kMinAngle = 0.02617993877991494;  // 1.5 degrees
constexpr double kMaxAngle = 3.115412714809878;    // 178.5 degrees

bool is_trim_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_trim_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_trim_space(s.back())) s.remove_suffix(1);
  return s;
}

// atoi's grammar (C-locale white space, one sign, decimal digits; no digits read 0) without its
// undefined overflow: false when the value lies outside 0..2^31-1.
bool read_anchor(std::string_view s, std::int32_t& out) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
  }
  if (negative && v != 0) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// "%.3f" with trailing zeros and a trailing point cut, "-0" as "0".
std::string radius_text(double r) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 3);
  std::string s(buf, res.ptr);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

Point sub(const Point& a, const Point& b) { return Point{a.x - b.x, a.y - b.y}; }

bool close_to(const Point& a, const Point& b, double eps) { return a.dist(b) <= eps; }

PathSeg line_to(const Point& p) {
  PathSeg s;
  s.kind = SegKind::LineTo;
  s.pts[0] = p;
  return s;
}

PathSeg move_to(const Point& p) {
  PathSeg s;
  s.kind = SegKind::MoveTo;
  s.pts[0] = p;
  return s;
}

bool nonempty_attr(const Node& node, std::string_view name, const Attr*& out) {
  out = node.find(name);
  return out != nullptr && !out->value.empty();
}

bool same_within(double a, double b) { return std::fabs(a - b) <= 0.001; }

bool same_segments(const PathData& r, const PathData& d) {
  if (r.segs.size() != d.segs.size()) return false;
  for (std::size_t i = 0; i < r.segs.size(); ++i) {
    const PathSeg& a = r.segs[i];
    const PathSeg& b = d.segs[i];
    if (a.kind != b.kind) return false;
    if (a.kind == SegKind::Close) continue;
    for (std::size_t k = 0; k < 3; ++k)
      if (!same_within(a.pts[k].x, b.pts[k].x) || !same_within(a.pts[k].y, b.pts[k].y))
        return false;
    if (a.kind == SegKind::ArcTo &&
        (!same_within(a.rx, b.rx) || !same_within(a.ry, b.ry) ||
         !same_within(a.rotation, b.rotation) || a.large_arc != b.large_arc || a.sweep != b.sweep))
      return false;
  }
  return true;
}

// Later settings of the same anchor win.
std::map<std::int32_t, CornerSpec> lookup_of(const std::vector<CornerSpec>& specs,
                                             bool positive_only) {
  std::map<std::int32_t, CornerSpec> out;
  for (const CornerSpec& s : specs)
    if (!positive_only || s.radius > 0) out[s.anchor] = s;
  return out;
}

}  // namespace

const char* corner_type_name(CornerType type) {
  switch (type) {
    case CornerType::inverted:
      return "inverted";
    case CornerType::chamfer:
      return "chamfer";
    default:
      return "round";
  }
}

CornerType corner_type_from_name(std::string_view name) {
  std::string s(trim(name));
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (s == "inverted" || s == "invertedround" || s == "inverted-round") return CornerType::inverted;
  if (s == "chamfer" || s == "bevel") return CornerType::chamfer;
  return CornerType::round;
}

std::string corners_serialize(const std::vector<CornerSpec>& specs) {
  std::string out;
  for (const CornerSpec& s : specs) {
    if (s.anchor < 0 || !(s.radius > 0) || !std::isfinite(s.radius)) continue;
    if (!out.empty()) out += ',';
    out += std::to_string(s.anchor);
    out += ':';
    out += radius_text(s.radius);
    if (s.type == CornerType::inverted || s.type == CornerType::chamfer) {
      out += ':';
      out += corner_type_name(s.type);
    }
  }
  return out;
}

bool corner_radius_kept(double radius) {
  return radius > 0 && std::isfinite(radius) && radius_text(radius) != "0";
}

std::vector<CornerSpec> corners_parse(std::string_view text) {
  std::vector<CornerSpec> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view piece = trim(text.substr(pos, comma - pos));
    pos = comma + 1;
    const std::size_t c1 = piece.find(':');
    if (piece.empty() || c1 == std::string_view::npos) continue;
    const std::size_t c2 = piece.find(':', c1 + 1);
    CornerSpec spec;
    if (!read_anchor(piece.substr(0, c1), spec.anchor)) continue;
    const std::string_view radius =
        c2 == std::string_view::npos ? piece.substr(c1 + 1) : piece.substr(c1 + 1, c2 - c1 - 1);
    double r = 0;
    if (read_c_double(radius, r) == 0) r = 0;
    spec.radius = r;
    if (c2 != std::string_view::npos) spec.type = corner_type_from_name(piece.substr(c2 + 1));
    if (!(spec.radius > 0) || !std::isfinite(spec.radius)) continue;
    out.push_back(spec);
  }
  return out;
}

std::vector<CornerRing> corner_rings(const PathData& path) {
  std::vector<CornerRing> rings;
  Point cur;
  Point sub_start;
  bool open = false;
  for (const PathSeg& s : path.segs) {
    switch (s.kind) {
      case SegKind::MoveTo:
        rings.push_back(CornerRing{s.pts[0], {}, false});
        cur = sub_start = s.pts[0];
        open = true;
        break;
      case SegKind::LineTo:
      case SegKind::QuadTo:
      case SegKind::CubicTo:
      case SegKind::ArcTo:
        if (!open) {
          rings.push_back(CornerRing{cur, {}, false});
          open = true;
        }
        rings.back().segs.push_back(s);
        cur = s.target();
        break;
      case SegKind::Close:
        if (open) {
          CornerRing& r = rings.back();
          r.closed = true;
          if (r.segs.empty() || r.segs.back().target().dist(r.start) > 1e-9)
            r.segs.push_back(line_to(r.start));
          open = false;
          cur = sub_start;
        }
        break;
      default:
        break;
    }
  }
  return rings;
}

std::vector<CornerVertex> corner_ring_vertices(const CornerRing& ring) {
  std::vector<CornerVertex> out;
  const std::size_t n = ring.segs.size();
  if (n == 0) return out;
  const std::int32_t last = static_cast<std::int32_t>(n) - 1;
  if (ring.closed) {
    out.reserve(n);
    out.push_back(CornerVertex{ring.start, last, 0});
    for (std::size_t k = 1; k < n; ++k)
      out.push_back(CornerVertex{ring.segs[k - 1].target(), static_cast<std::int32_t>(k) - 1,
                                 static_cast<std::int32_t>(k)});
  } else {
    out.reserve(n + 1);
    out.push_back(CornerVertex{ring.start, -1, 0});
    for (std::size_t k = 1; k <= n; ++k)
      out.push_back(CornerVertex{ring.segs[k - 1].target(), static_cast<std::int32_t>(k) - 1,
                                 k == n ? -1 : static_cast<std::int32_t>(k)});
  }
  return out;
}

CornerGeometry vertex_corner_geometry(const CornerRing& ring,
                                      const std::vector<CornerVertex>& vertices, std::size_t j) {
  CornerGeometry g;
  if (j >= vertices.size()) return g;
  const CornerVertex& v = vertices[j];
  if (v.in_seg < 0 || v.out_seg < 0) return g;
  if (ring.segs[static_cast<std::size_t>(v.in_seg)].kind != SegKind::LineTo ||
      ring.segs[static_cast<std::size_t>(v.out_seg)].kind != SegKind::LineTo)
    return g;
  const std::size_t m = vertices.size();
  if (ring.closed) {
    g.prev = vertices[(j + m - 1) % m].position;
    g.next = vertices[(j + 1) % m].position;
  } else {
    if (j == 0 || j + 1 >= m) return g;
    g.prev = vertices[j - 1].position;
    g.next = vertices[j + 1].position;
  }
  const Point p = v.position;
  const Point a = sub(p, g.prev);
  const Point b = sub(g.next, p);
  const double la = a.length();
  const double lb = b.length();
  if (la < 1e-9 || lb < 1e-9) return g;
  g.dir_in = Point{a.x / la, a.y / la};
  g.dir_out = Point{b.x / lb, b.y / lb};
  const double dot = -g.dir_in.x * g.dir_out.x - g.dir_in.y * g.dir_out.y;
  g.angle = std::acos(std::clamp(dot, -1.0, 1.0));
  if (g.angle < kMinAngle || g.angle > kMaxAngle) return g;
  g.tan_half = std::tan(g.angle * 0.5);
  g.max_radius = std::min(la, lb) * 0.5 * g.tan_half;
  const Point bis{g.dir_out.x - g.dir_in.x, g.dir_out.y - g.dir_in.y};
  const double bl = bis.length();
  g.bisector = bl > 1e-9 ? Point{bis.x / bl, bis.y / bl} : Point{};
  g.valid = g.max_radius > 1e-9;
  return g;
}

std::vector<CornerAnchor> corner_anchors(const PathData& sharp,
                                         const std::vector<CornerSpec>& specs) {
  const std::map<std::int32_t, CornerSpec> lookup = lookup_of(specs, false);
  std::vector<CornerAnchor> out;
  std::int64_t index = 0;
  for (const CornerRing& ring : corner_rings(sharp)) {
    const std::vector<CornerVertex> vs = corner_ring_vertices(ring);
    for (std::size_t j = 0; j < vs.size(); ++j, ++index) {
      const CornerGeometry g = vertex_corner_geometry(ring, vs, j);
      if (!g.valid || index > std::numeric_limits<std::int32_t>::max()) continue;
      CornerAnchor a;
      a.index = static_cast<std::int32_t>(index);
      a.position = vs[j].position;
      a.bisector = g.bisector;
      a.angle = g.angle;
      a.max_radius = g.max_radius;
      if (auto it = lookup.find(a.index); it != lookup.end()) {
        a.radius = std::min(g.max_radius, it->second.radius);
        a.type = it->second.type;
      }
      out.push_back(a);
    }
  }
  return out;
}

std::vector<std::vector<Point>> corner_anchor_rings(const PathData& sharp,
                                                    std::vector<bool>* closed) {
  if (closed != nullptr) closed->clear();
  std::vector<std::vector<Point>> out;
  for (const CornerRing& ring : corner_rings(sharp)) {
    const std::vector<CornerVertex> vs = corner_ring_vertices(ring);
    if (vs.empty()) continue;
    std::vector<Point> pts;
    pts.reserve(vs.size());
    for (const CornerVertex& v : vs) pts.push_back(v.position);
    out.push_back(std::move(pts));
    if (closed != nullptr) closed->push_back(ring.closed);
  }
  return out;
}

PathData apply_corners(const PathData& sharp, const std::vector<CornerSpec>& specs) {
  if (specs.empty()) return sharp;
  const std::map<std::int32_t, CornerSpec> lookup = lookup_of(specs, true);
  if (lookup.empty()) return sharp;

  struct Cut {
    bool cut = false;
    Point entry;
    Point exit;
    double r = 0;
    bool sweep = false;
    CornerType type = CornerType::round;
  };
  PathData out;
  bool any_cut = false;
  std::int64_t index = 0;
  std::vector<Cut> cuts;
  for (const CornerRing& ring : corner_rings(sharp)) {
    const std::vector<CornerVertex> vs = corner_ring_vertices(ring);
    const std::size_t m = vs.size();
    cuts.assign(m, Cut{});
    for (std::size_t j = 0; j < m; ++j, ++index) {
      const CornerGeometry g = vertex_corner_geometry(ring, vs, j);
      if (!g.valid || index > std::numeric_limits<std::int32_t>::max()) continue;
      const auto it = lookup.find(static_cast<std::int32_t>(index));
      if (it == lookup.end()) continue;
      const double r = std::min(g.max_radius, it->second.radius);
      if (!(r > 1e-9)) continue;
      Cut& c = cuts[j];
      c.cut = true;
      const double t = r / g.tan_half;
      const Point p = vs[j].position;
      c.entry = Point{p.x - g.dir_in.x * t, p.y - g.dir_in.y * t};
      c.exit = Point{p.x + g.dir_out.x * t, p.y + g.dir_out.y * t};
      bool sweep = (g.dir_in.x * g.dir_out.y - g.dir_in.y * g.dir_out.x) > 0;
      if (it->second.type == CornerType::inverted) sweep = !sweep;
      c.sweep = sweep;
      c.r = r;
      c.type = it->second.type;
      any_cut = true;
    }
    if (m == 0) continue;
    out.segs.push_back(move_to(cuts[0].cut ? cuts[0].exit : vs[0].position));
    const std::size_t n = ring.segs.size();
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t e = ring.closed ? (k + 1) % m : k + 1;
      const PathSeg& seg = ring.segs[k];
      if (seg.kind != SegKind::LineTo) {
        out.segs.push_back(seg);
      } else {
        const Point from = cuts[k].cut ? cuts[k].exit : vs[k].position;
        const Point to = cuts[e].cut ? cuts[e].entry : vs[e].position;
        if (!close_to(from, to, 1e-9)) out.segs.push_back(line_to(to));
      }
      if (cuts[e].cut) {
        if (cuts[e].type == CornerType::chamfer) {
          out.segs.push_back(line_to(cuts[e].exit));
        } else {
          PathSeg arc;
          arc.kind = SegKind::ArcTo;
          arc.pts[0] = cuts[e].exit;
          arc.rx = arc.ry = cuts[e].r;
          arc.sweep = cuts[e].sweep;
          out.segs.push_back(arc);
        }
      }
    }
    if (ring.closed) {
      PathSeg close;
      close.kind = SegKind::Close;
      out.segs.push_back(close);
    }
  }
  if (!any_cut) return sharp;
  return out;
}

bool evaluate_corner_model(const Node& node, PathData& applied) {
  if (!node.is_element()) return false;
  const Attr* corners = nullptr;
  const Attr* src = nullptr;
  if (!nonempty_attr(node, kCornersAttr, corners) || !nonempty_attr(node, kCornerSrcAttr, src))
    return false;
  const std::vector<CornerSpec> specs = corners_parse(corners->value);
  if (specs.empty()) return false;
  const PathData source = parse_path_d(src->value);
  if (source.segs.empty()) return false;
  PathData r = apply_corners(source, specs);
  const Attr* d = node.find("d");
  const PathData dd = parse_path_d(d != nullptr ? std::string_view(d->value) : std::string_view());
  if (!same_segments(r, dd)) return false;
  applied = std::move(r);
  return true;
}

PathData corner_sharp_geometry(const Node& node) {
  if (!node.is_element()) return PathData{};
  const Attr* src = nullptr;
  if (nonempty_attr(node, kCornerSrcAttr, src)) return parse_path_d(src->value);
  if (node.kind == ElementKind::rect)
    return rect_to_path(node.num("x", 0), node.num("y", 0), node.num("width", 0),
                        node.num("height", 0), -1, -1);
  return node_geometry(node);
}

std::string corner_source_d(const Node& node) {
  if (!node.is_element()) return "";
  PathData applied;
  if (evaluate_corner_model(node, applied)) return node.attr(kCornerSrcAttr);
  return node.attr("d");
}

PathData effective_geometry(const Node& node) {
  if (!node.is_element()) return PathData{};
  // Most nodes have no model: one attribute look-up and they fall through.
  const Attr* corners = node.find(kCornersAttr);
  if (corners != nullptr && !corners->value.empty()) {
    PathData applied;
    if (evaluate_corner_model(node, applied)) return applied;
  }
  return node_geometry(node);
}

}  // namespace svgscene
