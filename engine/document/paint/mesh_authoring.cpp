#include "document/paint/mesh_authoring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "document/appearance/unshadowed.h"
#include "scene/attr_labels.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

bool all_hex(const std::string& t, std::size_t from, std::size_t n) {
  for (std::size_t k = from; k < from + n; ++k)
    if (hex_digit_value(t[k]) < 0) return false;
  return true;
}

std::string lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// The three integers of an rgb() text: "rgb" first, a "(" that is not last, three digit runs
// before any ")".
bool rgb_numbers(const std::string& t, long long out[3]) {
  if (t.rfind("rgb", 0) != 0) return false;
  const std::size_t open = t.find('(');
  if (open == std::string::npos || open + 1 >= t.size()) return false;
  std::size_t i = open + 1;
  for (int k = 0; k < 3; ++k) {
    while (i < t.size() && t[i] != ')' && !(t[i] >= '0' && t[i] <= '9')) ++i;
    if (i >= t.size() || t[i] == ')') return false;
    long long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
      if (v < 1000000) v = v * 10 + (t[i] - '0');
    out[k] = v;
  }
  return true;
}

std::string hex3(long long r, long long g, long long b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02llx%02llx%02llx", r, g, b);
  return buf;
}

long long channel(double v) {
  if (!(v == v)) return 0;
  return static_cast<long long>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

}  // namespace

std::string normalize_mesh_color(const std::string& text) {
  const std::string t = trim_whitespace(text);
  if (t.size() == 4 && t[0] == '#' && all_hex(t, 1, 3))
    return lower(std::string{'#', t[1], t[1], t[2], t[2], t[3], t[3]});
  if (t.size() == 7 && t[0] == '#' && all_hex(t, 1, 6)) return lower(t);
  long long v[3];
  if (rgb_numbers(lower(t), v))
    return hex3(std::clamp(v[0], 0LL, 255LL), std::clamp(v[1], 0LL, 255LL),
                std::clamp(v[2], 0LL, 255LL));
  return t.empty() ? "#000000" : t;
}

std::optional<std::array<double, 3>> mesh_color_rgb(const std::string& text) {
  const std::string t = normalize_mesh_color(text);
  if (t.size() < 5) return std::nullopt;
  std::array<double, 3> out{};
  for (int k = 0; k < 3; ++k) {
    const std::size_t at = 1 + 2 * static_cast<std::size_t>(k);
    int v = 0;
    for (std::size_t i = at; i < at + 2 && i < t.size() && hex_digit_value(t[i]) >= 0; ++i)
      v = v * 16 + hex_digit_value(t[i]);
    out[static_cast<std::size_t>(k)] = v;
  }
  return out;
}

std::string mesh_hex_from_rgb(double r, double g, double b) {
  return hex3(channel(r), channel(g), channel(b));
}

std::string format_mesh_coord(double v) {
  if (!std::isfinite(v)) return "0";
  v = std::round(v * 1e4) / 1e4;
  if (!std::isfinite(v)) return "0";
  if (v == 0) return "0";
  char buf[400];
  const bool whole = std::abs(v) < 1e15 && v == std::trunc(v);
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, whole ? 0 : 4);
  std::string s(buf, res.ptr);
  if (!whole) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::optional<std::vector<std::vector<MeshColor>>> mesh_color_grid(const MeshSpec& spec) {
  const int R = std::clamp(spec.rows, 1, 20), C = std::clamp(spec.cols, 1, 20);
  const auto& g = spec.colors;
  bool given = static_cast<int>(g.size()) > R;
  for (int j = 0; given && j <= R; ++j) given = static_cast<int>(g[j].size()) > C;
  std::vector<std::vector<MeshColor>> out(R + 1, std::vector<MeshColor>(C + 1));
  if (given) {
    for (int j = 0; j <= R; ++j)
      for (int k = 0; k <= C; ++k) {
        const MeshColor& in = g[j][k];
        const std::string& css =
            !in.css.empty() ? in.css : (!spec.base_color.empty() ? spec.base_color : "#808080");
        out[j][k] = {normalize_mesh_color(css), in.opacity};
      }
    return out;
  }
  std::array<double, 3> A{}, B{}, D{}, E{};
  if (!spec.base_color.empty()) {
    const auto b = mesh_color_rgb(spec.base_color);
    if (!b) return std::nullopt;
    auto corner = [&](auto f) {
      const std::string hex = mesh_hex_from_rgb(f((*b)[0]), f((*b)[1]), f((*b)[2]));
      return *mesh_color_rgb(hex);
    };
    A = corner([](double v) { return v + 0.35 * (255 - v); });
    B = corner([](double v) { return v + 0.1 * (255 - v); });
    D = corner([](double v) { return 0.9 * v; });
    E = corner([](double v) { return 0.65 * v; });
  } else {
    A = *mesh_color_rgb("#ff5252");
    B = *mesh_color_rgb("#ffd740");
    D = *mesh_color_rgb("#40c4ff");
    E = *mesh_color_rgb("#69f0ae");
  }
  for (int j = 0; j <= R; ++j)
    for (int k = 0; k <= C; ++k) {
      const double u = static_cast<double>(k) / C, v = static_cast<double>(j) / R;
      double ch[3];
      for (int i = 0; i < 3; ++i) {
        const double top = A[i] + (B[i] - A[i]) * u, bottom = D[i] + (E[i] - D[i]) * u;
        ch[i] = top + (bottom - top) * v;
      }
      out[j][k] = {mesh_hex_from_rgb(ch[0], ch[1], ch[2]), 1};
    }
  return out;
}

std::optional<Node> build_mesh_node(const MeshSpec& spec, const Rect& box) {
  const int R = std::clamp(spec.rows, 1, 20), C = std::clamp(spec.cols, 1, 20);
  const auto colors = mesh_color_grid(spec);
  if (!colors) return std::nullopt;
  const bool ordered = box.x0 <= box.x1 && box.y0 <= box.y1;
  const double W = ordered ? box.x1 - box.x0 : 0, H = ordered ? box.y1 - box.y0 : 0;
  auto X = [&](int k) { return format_mesh_coord(box.x0 + static_cast<double>(k) / C * W); };
  auto Y = [&](int j) { return format_mesh_coord(box.y0 + static_cast<double>(j) / R * H); };
  Node mesh = make_element(
      "meshgradient", {{"x", format_mesh_coord(box.x0)},
                       {"y", format_mesh_coord(box.y0)},
                       {"gradientUnits", spec.object_bbox ? "objectBoundingBox" : "userSpaceOnUse"},
                       {"type", spec.type == "bicubic" ? "bicubic" : "bilinear"}});
  auto stop = [&](int end_k, int end_j, const MeshColor& start) {
    std::vector<std::pair<std::string, std::string>> attrs = {
        {"path", "L " + X(end_k) + " " + Y(end_j)}, {"stop-color", start.css}};
    if (start.opacity != 1) attrs.emplace_back("stop-opacity", format_js_number(start.opacity));
    return make_empty_element("stop", attrs);
  };
  const auto& cg = *colors;
  for (int r = 0; r < R; ++r) {
    Node row = make_element("meshrow");
    for (int c = 0; c < C; ++c) {
      Node patch = make_element("meshpatch");
      if (r == 0) patch.children.push_back(stop(c + 1, r, cg[r][c]));
      patch.children.push_back(stop(c + 1, r + 1, cg[r][c + 1]));
      patch.children.push_back(stop(c, r + 1, cg[r + 1][c + 1]));
      if (c == 0) patch.children.push_back(stop(c, r, cg[r + 1][c]));
      row.children.push_back(std::move(patch));
    }
    mesh.children.push_back(std::move(row));
  }
  return mesh;
}

void tx_set_paint_property(Transaction& tx, const Node& element, const std::string& name,
                           const std::string& value) {
  tx_set_attr_unshadowed(tx, element, name, value);
}

PaintServerResult set_mesh_gradient(Scene& scene, const std::vector<std::uint64_t>& nids,
                                    PaintTarget target, const MeshSpec& spec,
                                    const std::string& id) {
  PaintServerResult res;
  std::vector<std::uint64_t> eligible;
  for (std::uint64_t nid : nids)
    if (const Node* n = scene.find(nid); n && n->is_element()) eligible.push_back(nid);
  if (eligible.empty()) {
    res.error = "empty selection";
    return res;
  }
  const Node* first = scene.find(eligible[0]);
  if (!first) {
    res.error = "no element";
    return res;
  }
  const Rect box = node_geometry(*first).bbox();
  if (!(box.x0 < box.x1 && box.y0 < box.y1)) {
    res.error = "no bbox";
    return res;
  }
  const std::string name = paintTargetName(target);
  MeshSpec request = spec;
  if (request.colors.empty() && request.base_color.empty()) {
    const std::string current = first->attr(name);
    if (!current.empty() && current[0] == '#') request.base_color = current;
  }
  auto node = build_mesh_node(request, box);
  if (!node) {
    res.error = "unreadable base colour";
    return res;
  }
  node->attrs.push_back(make_attr("id", id));
  Transaction tx = scene.begin(attr_change_label(name));
  const std::uint64_t defs = ensure_defs(scene, tx);
  const Node* defs_node = defs ? scene.find(defs) : nullptr;
  if (!defs_node) {
    scene.rollback(tx);
    res.error = "no element";
    return res;
  }
  res.nid = tx.insert(defs, defs_node->children.size(), std::move(*node));
  const std::string url = "url(#" + id + ")";
  // Through the unshadowed setter: a "fill" or "stroke" declaration in "style" would hide the
  // attribute, and the mesh would be reported applied while nothing showed it.
  for (std::uint64_t nid : eligible)
    if (const Node* n = scene.find(nid)) tx_set_paint_property(tx, *n, name, url);
  tx.set_selection(eligible);
  scene.commit(tx);
  res.ok = true;
  res.id = id;
  return res;
}

}  // namespace svgscene
