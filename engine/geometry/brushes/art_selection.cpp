#include "geometry/brushes/art_selection.h"

#include <cmath>
#include <string>
#include <utility>

#include "geometry/brushes/library.h"
#include "scene/effective_geometry.h"
#include "scene/scene.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"

namespace svgscene::brushlib {
namespace {

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// The leading number of a text (blanks skipped, a "%" after it ignored), or 1.
double number_or_one(std::string_view text) {
  const std::string t = trim_whitespace(text);
  double v = 0;
  if (read_c_double(t, v) == 0 || !std::isfinite(v)) return 1;
  return v;
}

bool art_paint(const Node& root, const std::string& paint, const std::string& colour, RGB& out) {
  const std::string t = lower_trimmed(paint);
  if (t.empty() || t == "none" || t == "transparent") return false;
  if (t == "currentcolor") {
    if (!parse_color(trim_whitespace(colour), out)) out = RGB{};
    return true;
  }
  if (t.rfind("url(", 0) == 0) {
    out = RGB{};
    const std::size_t hash = paint.find('#');
    const std::size_t close = paint.find(')');
    if (hash == std::string::npos || close == std::string::npos || hash > close) return true;
    const std::string id =
        trim_whitespace(std::string_view(paint).substr(hash + 1, close - hash - 1));
    const Node* server = find_element_by_id(root, id);
    if (server == nullptr) return true;
    for (const Node& c : server->children) {
      if (!is_named_element(c, "stop")) continue;
      std::string sc;
      if (declared_property(c, "stop-color", sc) && !parse_color(trim_whitespace(sc), out))
        out = RGB{};
      break;
    }
    return true;
  }
  if (!parse_color(trim_whitespace(paint), out)) out = RGB{};
  return true;
}

double node_opacity(const Node& node) {
  std::string v;
  if (!declared_property(node, "opacity", v)) return 1;
  return clamp01(number_or_one(v));
}

bool is_group_like(const Node& node) {
  return node.kind == ElementKind::svg || node.kind == ElementKind::g ||
         (node.kind == ElementKind::unknown && localName(node.tag) == "a");
}

// A shape's leaf; false when it has no geometry.
bool shape_leaf(const Node& root, const Node& node, const Mat3& m, const Inh& inh, ArtNode& out) {
  const PathData geometry = effective_geometry(node);
  if (geometry.segs.empty()) return false;
  out = ArtNode{};
  out.kind = 0;
  out.path = cubic_path(geometry);
  transform_path_points(out.path, m);
  std::string rule;
  out.even_odd = declared_property(node, "fill-rule", rule) && lower_trimmed(rule) == "evenodd";
  out.filled = art_paint(root, inh.fill, inh.color, out.fill);
  std::string fo;
  out.fill_opacity = declared_property(node, "fill-opacity", fo) ? clamp01(number_or_one(fo)) : 1;
  out.stroked = art_paint(root, inh.stroke, inh.color, out.stroke);
  if (out.stroked) {
    // A width in percent counts as 1, as the brushed stroke itself reads it.
    out.stroke_width = stroke_info(inh).width * std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    out.stroke_opacity = clamp01(number_or_one(inh.stroke_opacity));
  }
  out.opacity = node_opacity(node);
  return true;
}

// Converts a node and everything under it with an explicit stack, so deep documents are safe.
bool art_from_node(const Node& root, const Node& node, const Mat3& m, const Inh& inherited,
                   ArtNode& out) {
  struct Frame {
    const Node* node;
    Mat3 m;
    Inh inh;
    ArtNode art;
    std::size_t next = 0;
  };
  auto enter = [&](const Node& n, const Mat3& t, Inh inh, std::vector<Frame>& stack,
                   ArtNode& leaf) -> int {
    // -1 no art, 0 leaf built into `leaf`, 1 group frame pushed.
    if (!n.is_element() || is_definition_container(n)) return -1;
    inherit_from(inh, n);
    const double opacity = node_opacity(n);
    std::string display;
    if (declared_property(n, "display", display) && lower_trimmed(display) == "none") return -1;
    if (is_shape_element(n)) return shape_leaf(root, n, t, inh, leaf) ? 0 : -1;
    if (!is_group_like(n)) return -1;
    Frame f{&n, t, std::move(inh), ArtNode{}, 0};
    f.art.kind = 1;
    f.art.opacity = opacity;
    stack.push_back(std::move(f));
    return 1;
  };
  std::vector<Frame> stack;
  ArtNode leaf;
  const int first = enter(node, m, inherited, stack, leaf);
  if (first < 0) return false;
  if (first == 0) {
    out = std::move(leaf);
    return true;
  }
  while (true) {
    Frame& f = stack.back();
    if (f.next == f.node->children.size()) {
      ArtNode done = std::move(f.art);
      stack.pop_back();
      const bool ok = !done.children.empty();
      if (stack.empty()) {
        if (ok) out = std::move(done);
        return ok;
      }
      if (ok) stack.back().art.children.push_back(std::move(done));
      continue;
    }
    const Node& child = f.node->children[f.next++];
    if (!child.is_element()) continue;
    const Mat3 t = f.m.mul(local_transform(child));
    const Inh inh = f.inh;
    const std::size_t depth = stack.size();
    const int r = enter(child, t, inh, stack, leaf);
    if (r == 0) stack[depth - 1].art.children.push_back(std::move(leaf));
  }
}

}  // namespace

bool art_from_selection(const Node& root, const std::vector<std::uint64_t>& ids, ArtNode& out) {
  std::vector<ArtNode> collected;
  for (std::uint64_t id : ids) {
    const Node* node = find_node_indexed(root, id);
    if (node == nullptr) continue;
    Inh inh;
    std::vector<const Node*> chain;
    if (find_chain_indexed(root, id, chain))
      for (const Node* n : chain)
        if (n != node) inherit_from(inh, *n);
    ArtNode art;
    if (art_from_node(root, *node, absolute_transform(root, id), inh, art))
      collected.push_back(std::move(art));
  }
  if (collected.empty()) return false;
  if (collected.size() == 1)
    out = std::move(collected.front());
  else
    out = art_group(std::move(collected));
  const Rect b = art_bounds(out);
  if (b.empty()) return false;
  return b.x1 - b.x0 > 1e-6;
}

}  // namespace svgscene::brushlib
