#include "facade/geometry_routines.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "document/svg_import.h"
#include "facade/deliverable_passes.h"
#include "facade/scene_passes.h"
#include "geometry/path_boolean.h"
#include "geometry/path_effects.h"
#include "geometry/path_ops/eraser.h"
#include "scene/boxes.h"
#include "scene/scene.h"
#include "scene/shapes.h"
#include "scene/transforms.h"

namespace fenwa {

using svgscene::ElementKind;
using svgscene::Mat3;
using svgscene::Node;
using svgscene::PathData;
using svgscene::Point;
using svgscene::Rect;

namespace {

constexpr std::string_view kBlanks = " \t\n\r";
constexpr int kMaxUseDepth = 24;

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_space(char c) { return is_blank_char(c) || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

void add_corners(Rect& box, const Rect& r, const Mat3& m) {
  box.unite(svgscene::mapped_bounds(r, m));
}

bool is_paint_server_or_defs(ElementKind k) {
  switch (k) {
    case ElementKind::defs:
    case ElementKind::linearGradient:
    case ElementKind::radialGradient:
    case ElementKind::pattern:
    case ElementKind::clipPath:
    case ElementKind::filter:
      return true;
    default:
      return false;
  }
}

}  // namespace

ShapeStyle ShapeStyle::over(const Node& node) const {
  ShapeStyle s = *this;
  const auto lay = [&](std::string& field, std::string_view name) {
    std::string v = fnwa_attr_or_style(node, name);
    if (!v.empty()) field = std::move(v);
  };
  lay(s.fill, "fill");
  lay(s.stroke, "stroke");
  lay(s.stroke_width, "stroke-width");
  lay(s.stroke_linecap, "stroke-linecap");
  lay(s.stroke_linejoin, "stroke-linejoin");
  lay(s.fill_rule, "fill-rule");
  return s;
}

Rect fnwa_area_frames_bbox(const Node& root, const Node& node) {
  Rect box;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node& n = *stack.back();
    stack.pop_back();
    if (!n.is_element()) continue;
    const std::string area = n.attr("data-fnwa-area");
    if (fnwa_lower_local_name(n) == "text" && !area.empty()) {
      double W = 0, H = 0;
      const std::size_t used = svgscene::read_c_double(area, W);
      if (used > 0 && used < area.size() && area[used] == ',')
        svgscene::read_c_double(std::string_view(area).substr(used + 1), H);
      const double x = n.num("x", 0);
      const double y = n.num("y", 0);
      const Mat3 M = svgscene::absolute_transform(root, n.nid);
      const double w = std::max(W, 1.0);
      const double h = std::max(H, 1.0);
      for (const Point& p : {Point{x, y}, Point{x + w, y}, Point{x + w, y + h}, Point{x, y + h}})
        box.add(M.apply(p));
    }
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
      if (it->is_element()) stack.push_back(&*it);
  }
  return box;
}

void fnwa_collect_group_shapes(const Node& group, const Mat3& m, const ShapeStyle& style,
                               std::vector<PathData>& shapes, std::vector<bool>& even_odd) {
  struct Frame {
    const Node* node;
    Mat3 m;
    ShapeStyle style;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{&group, m, style, 0});
  while (!stack.empty() && shapes.size() < kFNWAMaxGroupShapes) {
    Frame& top = stack.back();
    if (top.next >= top.node->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node& child = top.node->children[top.next++];
    if (!child.is_element() || fnwa_attr_or_style(child, "display") == "none" ||
        is_paint_server_or_defs(child.kind) || child.kind == ElementKind::meshgradient)
      continue;
    const Mat3 M = top.m.mul(svgscene::local_transform(child));
    const ShapeStyle s = top.style.over(child);
    PathData geometry = svgscene::node_geometry(child);
    if (geometry.segs.empty()) {
      if (child.kind == ElementKind::svg || child.kind == ElementKind::g)
        stack.push_back(Frame{&child, M, s, 0});  // `top` is not used past this point
      continue;
    }
    std::optional<PathData> area;
    bool eo = false;
    if (s.fill != "none") {
      area = geometry;
      eo = s.fill_rule == "evenodd";
    }
    if (!s.stroke.empty() && s.stroke != "none") {
      double width = 1;
      if (!s.stroke_width.empty() && svgscene::read_c_double(s.stroke_width, width) == 0) width = 0;
      if (width > 0) {
        PathData outline = svgscene::stroke_outline(
            geometry, width, s.stroke_linecap.empty() ? "butt" : s.stroke_linecap,
            s.stroke_linejoin.empty() ? "miter" : s.stroke_linejoin, 4);
        if (!outline.segs.empty()) {
          area = area ? svgscene::bool_op(*area, outline, svgscene::BoolOp::unite, eo, false)
                      : std::move(outline);
          eo = false;
        }
      }
    }
    if (area && !area->segs.empty()) {
      area->applyTransform(M);
      shapes.push_back(std::move(*area));
      even_odd.push_back(eo);
    }
  }
}

const Node* fnwa_first_geometry_node(const Node& node) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    if (!svgscene::node_geometry(*n).segs.empty()) return n;
    if (n->kind != ElementKind::svg && n->kind != ElementKind::g) continue;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

bool fnwa_path_area_at_least(const PathData& path, double threshold) {
  if (path.segs.empty()) return false;
  return svgscene::polylines_area(path.flatten(0.25)) >= threshold;
}

void fnwa_sort_document_order(const Node& root, std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> order;
  svgscene::collect_descendant_nids(root, order);
  std::unordered_map<std::uint64_t, std::size_t> pos;
  pos.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) pos.emplace(order[i], i);
  const auto at = [&](std::uint64_t nid) {
    auto it = pos.find(nid);
    return it == pos.end() ? order.size() : it->second;
  };
  std::stable_sort(nids.begin(), nids.end(),
                   [&](std::uint64_t a, std::uint64_t b) { return at(a) < at(b); });
}

void fnwa_add_use_aware_bbox(const Node& root, const Node& node, const Mat3& m, Rect& box,
                             int depth, std::int64_t visits) {
  struct Item {
    const Node* node;
    Mat3 m;  // the parent's matrix; the node's own transform is applied on entry
    int depth;
  };
  std::vector<Item> stack{{&node, m, depth}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const Node& n = *item.node;
    if (item.depth > kMaxUseDepth || !n.is_element()) continue;
    if (visits-- <= 0) return;  // the budget is spent: what was added so far stands
    const Mat3 M = item.m.mul(svgscene::local_transform(n));
    if (fnwa_lower_local_name(n) != "use") {
      const Rect own = svgscene::node_geometry(n).bbox();
      if (!own.empty()) add_corners(box, own, M);
      for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
        stack.push_back(Item{&*it, M, item.depth + 1});
      continue;
    }
    const Mat3 U = M.mul(Mat3{1, 0, 0, 1, n.num("x", 0), n.num("y", 0)});
    const double w = n.num("width", 0);
    const double h = n.num("height", 0);
    if (w > 0 && h > 0) {
      add_corners(box, Rect{0, 0, w, h}, U);
      continue;
    }
    std::string href = n.attr("href");
    if (href.size() < 2 || href[0] != '#') continue;
    const std::uint64_t nid = fnwa_find_nid_by_id(root, std::string_view(href).substr(1));
    const Node* target = nid != 0 ? svgscene::find_node_indexed(root, nid) : nullptr;
    if (target == nullptr) continue;
    const std::string l = fnwa_lower_local_name(*target);
    if (l == "symbol" || l == "svg") {
      for (auto it = target->children.rbegin(); it != target->children.rend(); ++it)
        stack.push_back(Item{&*it, U, item.depth + 1});
    } else {
      stack.push_back(Item{target, U, item.depth + 1});
    }
  }
}

void fnwa_add_transformed_bbox(const Node& root, const Node& node, const Mat3& m, Rect& box) {
  struct Frame {
    const Node* node;
    Mat3 m;
    Rect sub;
    std::size_t next = 0;
  };
  const auto skipped = [](const Node& n) {
    return is_paint_server_or_defs(n.kind) || n.kind == ElementKind::stop ||
           n.kind == ElementKind::fe;
  };
  // A node's own box under its matrix; true when it stands for the node.
  const auto own = [&](const Node& n, const Mat3& M, Rect& into) {
    Rect local = svgscene::node_geometry(n).bbox();
    if (local.empty()) {
      Rect t;
      if (svgscene::text_local_box(root, n, t)) local = t;
    }
    if (local.empty()) return false;
    add_corners(into, local, M);
    return true;
  };
  if (skipped(node) || own(node, m, box)) return;
  std::vector<Frame> stack{{&node, m, Rect{}, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.node->children.size()) {
      const Node& child = top.node->children[top.next++];
      if (!child.is_element() || skipped(child)) continue;
      const Mat3 M = top.m.mul(svgscene::parse_transform(child.attr("transform")));
      if (own(child, M, top.sub)) continue;
      stack.push_back(Frame{&child, M, Rect{}, 0});
      continue;
    }
    Frame done = std::move(top);
    stack.pop_back();
    if (!done.node->attr("clip-path").empty())
      done.sub = svgscene::clip_visible_box(root, *done.node, done.m, done.sub);
    (stack.empty() ? box : stack.back().sub).unite(done.sub);
  }
}

bool fnwa_point_near_path(std::string_view d, std::string_view transform, const Point& p,
                          double tolerance) {
  if (!(tolerance > 0) || d.empty()) return false;
  const std::unique_ptr<svgscene::ArcSampler> sampler = svgscene::make_arc_sampler(d);
  if (!sampler) return false;
  const Mat3 M = transform.empty() ? Mat3{} : svgscene::parse_transform(transform);
  const double L = sampler->length();
  if (!std::isfinite(L) || L < 0) return false;
  const double r = tolerance;
  Point a = M.apply(sampler->pointAt(0));
  if (std::hypot(p.x - a.x, p.y - a.y) <= r) return true;
  const double step = std::max(0.25 * r, L / 4000);
  for (double s = step;; s += step) {
    const Point b = M.apply(sampler->pointAt(std::min(s, L)));
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    if (std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) <= r) return true;
    if (!(s < L)) return false;
    a = b;
  }
}

int fnwa_scan_view_box(std::string_view text, double out[4]) {
  std::string s(text);
  std::replace(s.begin(), s.end(), ',', ' ');
  std::string_view rest = s;
  int n = 0;
  while (n < 4) {
    double v = 0;
    const std::size_t used = svgscene::read_c_double(rest, v);  // skips leading blanks as %lf
    if (used == 0) break;
    out[n++] = v;
    rest.remove_prefix(used);
  }
  return n;
}

Point parse_view_box(std::string_view text) {
  double v[4] = {0, 0, 0, 0};
  if (fnwa_scan_view_box(text, v) == 4 && v[2] > 0 && v[3] > 0) return Point{v[2], v[3]};
  return Point{100, 100};
}

std::optional<double> fnwa_parse_length_pt(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return svgscene::length_in_points(text);
}

double fnwa_num_or_percent(const Node& node, std::string_view name, double fallback) {
  const std::string value = node.attr(name);
  const std::string_view t = trim(value);
  if (t.empty()) return fallback;
  double v = 0;
  if (svgscene::read_c_double(t, v) == 0) return fallback;
  return t.back() == '%' ? v / 100 : v;
}

std::string fnwa_select_same_value(const Node& node, std::string_view property) {
  std::string v = fnwa_attr_or_style(node, property);
  if (v.empty()) {
    if (property == "fill")
      v = "#000000";
    else if (property == "stroke")
      v = "none";
    else if (property == "stroke-width" || property == "opacity")
      v = "1";
    else if (property == "mix-blend-mode")
      v = "normal";
  }
  std::string out;
  out.reserve(v.size());
  for (char c : v)
    if (!is_space(c)) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (property == "font-family") {
    out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == '"' || c == '\''; }),
              out.end());
  } else if (property == "font-weight") {
    if (out == "400" || out.empty())
      out = "normal";
    else if (out == "700")
      out = "bold";
  } else if (property == "font-style" && out.empty()) {
    out = "normal";
  }
  return out;
}

bool fnwa_first_text_chain(const Node& node, std::vector<const Node*>& chain) {
  struct Frame {
    const Node* node;
    std::size_t next = 0;
  };
  const std::size_t base = chain.size();
  std::vector<Frame> stack{{&node, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.node->children.size()) {
      stack.pop_back();
      if (!stack.empty()) chain.pop_back();  // the element led nowhere
      continue;
    }
    const Node& child = top.node->children[top.next++];
    if (child.type == svgscene::NodeType::Text) {
      if (child.text.find_first_not_of(kBlanks) != std::string::npos) return true;
      continue;
    }
    if (!child.is_element()) continue;
    const std::string l = fnwa_lower_local_name(child);
    if (l == "title" || l == "desc" || l == "metadata") continue;
    chain.push_back(&child);
    stack.push_back(Frame{&child, 0});
  }
  chain.resize(base);
  return false;
}

std::string fnwa_json_text(const nlohmann::json& dict, std::string_view key) {
  if (!dict.is_object()) return {};
  auto it = dict.find(key);
  return it != dict.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void fnwa_json_number(const nlohmann::json& dict, std::string_view key, double& out) {
  if (!dict.is_object()) return;
  auto it = dict.find(key);
  if (it != dict.end() && it->is_number()) out = it->get<double>();
}

const std::string& fnwa_placeholder_text() {
  static const std::string kText = "The quick brown fox jumps over the lazy dog";
  return kText;
}

}  // namespace fenwa
