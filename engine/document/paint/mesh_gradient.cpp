#include "document/paint/mesh_gradient.h"

#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "scene/transforms.h"

namespace svgscene {
namespace {

std::vector<const Node*> children_by_local_name(const Node& n, std::string_view local) {
  std::vector<const Node*> out;
  for (const Node& c : n.children)
    if (c.is_element() && localName(c.tag) == local) out.push_back(&c);
  return out;
}

// A number from the start of the text; infinities and NaN are unreadable like any other junk.
bool leading_number(std::string_view text, double& out) {
  double v = 0;
  if (read_c_double(text, v) == 0 || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool is_blank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

// The stop's command ('l' or 'c', upper case for absolute) and its points.
char read_stop_path(const Node& stop, std::vector<Point>& pts) {
  pts.clear();
  const auto path = stop.attr_opt("path");
  if (!path) return 'l';
  std::string_view t = *path;
  std::size_t i = 0;
  while (i < t.size() && is_blank(t[i])) ++i;
  char cmd = 'l';
  if (i < t.size() && (t[i] == 'l' || t[i] == 'L' || t[i] == 'c' || t[i] == 'C')) {
    cmd = t[i++];
    while (i < t.size() && is_blank(t[i])) ++i;
  }
  std::vector<double> nums;
  while (i < t.size()) {
    if (t[i] == ' ' || t[i] == ',') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < t.size() && t[j] != ' ' && t[j] != ',') ++j;
    double v = 0;
    if (!leading_number(t.substr(i, j - i), v)) break;
    nums.push_back(v);
    i = j;
  }
  for (std::size_t k = 0; k + 1 < nums.size(); k += 2) pts.push_back({nums[k], nums[k + 1]});
  return cmd;
}

// Three runs of decimal digits after the "(" of an rgb text, before any ")".
bool rgb_triplet(std::string_view t, long long out[3]) {
  const std::size_t open = t.find('(');
  if (open == std::string_view::npos) return false;
  std::size_t i = open + 1;
  for (int k = 0; k < 3; ++k) {
    while (i < t.size() && t[i] != ')' && !std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    if (i >= t.size() || t[i] == ')') return false;
    long long v = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
      if (v < 1000000000LL) v = v * 10 + (t[i] - '0');
      ++i;
    }
    out[k] = v;
  }
  return true;
}

bool read_stop_rgb(const Node& stop, MeshRGBA& c) {
  const std::string t = trim_whitespace(stop.attr("stop-color"));
  auto hex = [&](std::size_t from, std::size_t n) {
    for (std::size_t k = from; k < from + n; ++k)
      if (hex_digit_value(t[k]) < 0) return false;
    return true;
  };
  if (t.size() == 4 && t[0] == '#' && hex(1, 3)) {
    c.r = hex_digit_value(t[1]) * 17;
    c.g = hex_digit_value(t[2]) * 17;
    c.b = hex_digit_value(t[3]) * 17;
    return true;
  }
  if (t.size() == 7 && t[0] == '#' && hex(1, 6)) {
    c.r = hex_digit_value(t[1]) * 16 + hex_digit_value(t[2]);
    c.g = hex_digit_value(t[3]) * 16 + hex_digit_value(t[4]);
    c.b = hex_digit_value(t[5]) * 16 + hex_digit_value(t[6]);
    return true;
  }
  if (t.size() >= 3 && std::tolower(static_cast<unsigned char>(t[0])) == 'r' &&
      std::tolower(static_cast<unsigned char>(t[1])) == 'g' &&
      std::tolower(static_cast<unsigned char>(t[2])) == 'b') {
    long long v[3];
    if (!rgb_triplet(t, v)) return false;
    c.r = static_cast<double>(v[0]);
    c.g = static_cast<double>(v[1]);
    c.b = static_cast<double>(v[2]);
    return true;
  }
  return false;
}

double read_stop_alpha(const Node& stop) {
  const std::string t = trim_whitespace(stop.attr("stop-opacity"));
  double v = 1;
  if (t.empty() || t == "inherit" || !leading_number(t, v)) v = 1;
  v = v < 0 ? 0 : (v > 1 ? 1 : v);
  return std::floor(v * 255 + 0.5);
}

Point lerp3(const Point& a, const Point& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

bool readMeshGrid(const Node& mesh, const Rect& box, MeshGrid& grid) {
  grid = MeshGrid{};
  if (!(box.x0 < box.x1 && box.y0 < box.y1)) return false;
  const auto rows = children_by_local_name(mesh, "meshrow");
  if (rows.empty()) return false;
  const std::size_t C = children_by_local_name(*rows[0], "meshpatch").size();
  const std::size_t R = rows.size();
  // The document sets the grid's size: refuse one far beyond any authored mesh.
  if (C == 0 || static_cast<long long>(R) * static_cast<long long>(C) > kMaxMeshPatches)
    return false;
  auto& P = grid.points;
  P.assign(3 * R + 1, std::vector<Point>(3 * C + 1, Point{0, 0}));
  grid.corner_colors.assign(R + 1, std::vector<MeshRGBA>(C + 1));
  double x = 0, y = 0;
  leading_number(mesh.attr("x"), x);
  leading_number(mesh.attr("y"), y);
  P[0][0] = {x, y};

  std::vector<Point> pts;
  for (std::size_t r = 0; r < R; ++r) {
    const auto patches = children_by_local_name(*rows[r], "meshpatch");
    for (std::size_t c = 0; c < C && c < patches.size(); ++c) {
      const auto stops = children_by_local_name(*patches[c], "stop");
      const std::size_t r3 = 3 * r, c3 = 3 * c;
      for (std::size_t s = 0; s < stops.size(); ++s) {
        const std::size_t e = r == 0 ? s : s + 1;
        const char cmd = read_stop_path(*stops[s], pts);
        const bool rel = cmd == 'l' || cmd == 'c';
        // The edge's start corner and the grid cells it writes.
        Point* A = nullptr;
        Point* B = nullptr;
        Point* m1 = nullptr;  // next to A
        Point* m2 = nullptr;  // next to B
        switch (e) {
          case 0:
            A = &P[r3][c3], B = &P[r3][c3 + 3], m1 = &P[r3][c3 + 1], m2 = &P[r3][c3 + 2];
            break;
          case 1:
            A = &P[r3][c3 + 3], B = &P[r3 + 3][c3 + 3], m1 = &P[r3 + 1][c3 + 3],
            m2 = &P[r3 + 2][c3 + 3];
            break;
          case 2:
            A = &P[r3 + 3][c3 + 3], B = &P[r3 + 3][c3], m1 = &P[r3 + 3][c3 + 2],
            m2 = &P[r3 + 3][c3 + 1];
            break;
          default:
            A = &P[r3 + 3][c3], B = &P[r3][c3], m1 = &P[r3 + 2][c3], m2 = &P[r3 + 1][c3];
            break;
        }
        const Point a = *A;
        auto at = [&](const Point& p) { return rel ? Point{a.x + p.x, a.y + p.y} : p; };
        const bool sets_end = e <= 1 || (e == 2 && c == 0);
        if (cmd == 'l' || cmd == 'L') {
          if (sets_end) {
            if (pts.empty()) return false;
            *B = at(pts[0]);
          }
          *m1 = lerp3(a, *B, 1.0 / 3);
          *m2 = lerp3(a, *B, 2.0 / 3);
        } else {
          const std::size_t need = sets_end ? 3 : 2;
          if (pts.size() < need) return false;
          *m1 = at(pts[0]);
          *m2 = at(pts[1]);
          if (sets_end) *B = at(pts[2]);
        }
        const bool owns_start = s > 0 || (r == 0 && c == 0);
        if (owns_start && e <= 3) {
          MeshRGBA& corner = e == 0   ? grid.corner_colors[r][c]
                             : e == 1 ? grid.corner_colors[r][c + 1]
                             : e == 2 ? grid.corner_colors[r + 1][c + 1]
                                      : grid.corner_colors[r + 1][c];
          MeshRGBA rgb = corner;
          if (read_stop_rgb(*stops[s], rgb)) corner.r = rgb.r, corner.g = rgb.g, corner.b = rgb.b;
          corner.a = read_stop_alpha(*stops[s]);
        }
      }
      // Coons boundary to tensor interior.
      auto p = [&](int i, int j) -> const Point& { return P[r3 + i][c3 + j]; };
      auto mix = [&](int i, int j, std::array<std::pair<double, Point>, 8> t) {
        Point q{0, 0};
        for (const auto& [w, v] : t) q.x += w * v.x, q.y += w * v.y;
        P[r3 + i][c3 + j] = {q.x / 9, q.y / 9};
      };
      mix(1, 1,
          {{{-4, p(0, 0)},
            {6, p(0, 1)},
            {6, p(1, 0)},
            {-2, p(0, 3)},
            {-2, p(3, 0)},
            {3, p(3, 1)},
            {3, p(1, 3)},
            {-1, p(3, 3)}}});
      mix(1, 2,
          {{{-4, p(0, 3)},
            {6, p(0, 2)},
            {6, p(1, 3)},
            {-2, p(0, 0)},
            {-2, p(3, 3)},
            {3, p(1, 0)},
            {3, p(3, 2)},
            {-1, p(3, 0)}}});
      mix(2, 1,
          {{{-4, p(3, 0)},
            {6, p(3, 1)},
            {6, p(2, 0)},
            {-2, p(0, 0)},
            {-2, p(3, 3)},
            {3, p(0, 1)},
            {3, p(2, 3)},
            {-1, p(0, 3)}}});
      mix(2, 2,
          {{{-4, p(3, 3)},
            {6, p(3, 2)},
            {6, p(2, 3)},
            {-2, p(0, 3)},
            {-2, p(3, 0)},
            {3, p(0, 2)},
            {3, p(2, 0)},
            {-1, p(0, 0)}}});
    }
  }
  grid.ok = true;

  const bool bbox_units = trim_whitespace(mesh.attr("gradientUnits")) == "objectBoundingBox";
  const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  auto each = [&](auto&& f) {
    for (auto& row : P)
      for (Point& q : row) f(q);
  };
  if (!bbox_units) {
    Rect corners;
    for (std::size_t i = 0; i < P.size(); i += 3)
      for (std::size_t j = 0; j < P[i].size(); j += 3) corners.add(P[i][j].x, P[i][j].y);
    const double cw = corners.x1 - corners.x0, ch = corners.y1 - corners.y0;
    if (cw > 0 && ch > 0) {
      const double sx = bw / cw, sy = bh / ch;
      if (!(std::abs(sx - 1) < 1e-9 && std::abs(sy - 1) < 1e-9 &&
            std::abs(corners.x0 - box.x0) < 1e-9 && std::abs(corners.y0 - box.y0) < 1e-9))
        each([&](Point& q) {
          q = {(q.x - corners.x0) * sx + box.x0, (q.y - corners.y0) * sy + box.y0};
        });
    }
  } else {
    each([&](Point& q) { q = {q.x * bw, q.y * bh}; });
  }
  const std::string transform = mesh.attr("gradientTransform");
  if (!transform.empty()) {
    const Mat3 m = parse_transform(transform);
    each([&](Point& q) { q = {m.a * q.x + m.c * q.y + m.e, m.b * q.x + m.d * q.y + m.f}; });
  }
  if (!bbox_units) each([&](Point& q) { q = {q.x - box.x0, q.y - box.y0}; });
  // Huge coordinates can overflow on the way; such a grid cannot be drawn.
  bool finite = true;
  each([&](Point& q) { finite = finite && std::isfinite(q.x) && std::isfinite(q.y); });
  if (!finite) {
    grid.ok = false;
    return false;
  }
  return true;
}

bool meshPatches(const Node& mesh, const Rect& box, std::vector<MeshPatch>& out) {
  out.clear();
  MeshGrid grid;
  if (!readMeshGrid(mesh, box, grid)) return false;
  const int R = grid.rows(), C = grid.cols();
  out.reserve(static_cast<std::size_t>(R) * static_cast<std::size_t>(C));
  static constexpr int kOrder[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                        {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      MeshPatch p;
      for (int k = 0; k < 12; ++k) {
        const Point& q = grid.points[3 * r + kOrder[k][0]][3 * c + kOrder[k][1]];
        p.points[k] = {q.x + box.x0, q.y + box.y0};
      }
      const auto& cc = grid.corner_colors;
      p.colors = {cc[r][c], cc[r][c + 1], cc[r + 1][c + 1], cc[r + 1][c]};
      out.push_back(p);
    }
  return !out.empty();
}

}  // namespace svgscene
