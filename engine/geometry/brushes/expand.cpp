#include "geometry/brushes/expand.h"

#include <utility>

#include "geometry/brushes/operations.h"
#include "geometry/brushes/pieces.h"
#include "scene/node_builders.h"

namespace svgscene::brushlib {
namespace {

// Properties that apply to the shape as a whole: the group carries them for the pieces too.
constexpr const char* kGroupProperties[] = {"clip-path", "mask", "filter"};

void drop_ids(Node& group) {
  for (Node& c : group.children)
    if (c.is_element())
      std::erase_if(c.attrs, [](const Attr& a) { return localName(a.name) == "id"; });
}

bool is_candidate(const Node& n) {
  return is_shape_element(n) && (!node_brush(n).empty() || n.find("data-fnwa-pressure") != nullptr);
}

}  // namespace

void set_node_property(Node& node, const std::string& name,
                       const std::optional<std::string>& value) {
  if (style_declares(node, name)) {
    const std::optional<std::string> rest = style_without(node.attr("style"), name);
    for (auto it = node.attrs.begin(); it != node.attrs.end(); ++it)
      if (it->name == "style") {
        if (rest) {
          it->value = *rest;
          it->has_value = true;
          it->rebuild = true;
        } else {
          node.attrs.erase(it);
        }
        break;
      }
  }
  for (auto it = node.attrs.begin(); it != node.attrs.end(); ++it)
    if (localName(it->name) == name) {
      if (value) {
        it->value = *value;
        it->has_value = true;
        it->rebuild = true;
      } else {
        node.attrs.erase(it);
      }
      return;
    }
  if (value) node.attrs.push_back(make_attr(name, *value));
}

Node expansion_group(const Node& shape, const Inh& inh, const std::vector<Piece>& pieces,
                     const StrokeInfo& info, const std::string& id) {
  std::vector<std::pair<std::string, std::string>> attrs;
  if (!id.empty()) attrs.emplace_back("id", id);
  if (const std::string t = shape.attr("transform"); !t.empty()) attrs.emplace_back("transform", t);
  std::string v;
  if (declared_property(shape, "opacity", v) && !v.empty() && v != "1")
    attrs.emplace_back("opacity", v);
  for (const char* p : kGroupProperties)
    if (declared_property(shape, p, v) && !v.empty()) attrs.emplace_back(p, v);
  Node group = make_element("g", attrs);

  const std::string f = lower_trimmed(inh.fill);
  if (!f.empty() && f != "none" && f != "transparent") {
    Node copy = shape;
    clear_nids(copy);
    for (const char* p : {"transform", "opacity", "data-fnwa-brush", "data-fnwa-pressure",
                          "data-fnwa-pressure-width", "data-fnwa-nid"})
      set_node_property(copy, p, std::nullopt);
    for (const char* p : kGroupProperties) set_node_property(copy, p, std::nullopt);
    set_node_property(copy, "stroke", "none");
    group.children.push_back(std::move(copy));
  }
  for (const Piece& piece : pieces) {
    std::vector<std::pair<std::string, std::string>> pa;
    pa.emplace_back("d", piece_path_d(piece.path, false));
    if (piece.filled) {
      pa.emplace_back("fill", piece.ink && !info.paint.empty() ? info.paint : to_hex(piece.fill));
      if (piece.fill_opacity < 1)
        pa.emplace_back("fill-opacity", three_decimals(piece.fill_opacity));
    } else {
      pa.emplace_back("fill", "none");
    }
    if (piece.even_odd) pa.emplace_back("fill-rule", "evenodd");
    if (piece.stroked) {
      pa.emplace_back("stroke", to_hex(piece.stroke));
      pa.emplace_back("stroke-width", three_decimals(piece.stroke_width));
      if (piece.stroke_opacity < 1)
        pa.emplace_back("stroke-opacity", three_decimals(piece.stroke_opacity));
    } else {
      pa.emplace_back("stroke", "none");
    }
    if (piece.opacity < 1) pa.emplace_back("opacity", three_decimals(piece.opacity));
    group.children.push_back(make_empty_element("path", pa));
  }
  return group;
}

std::vector<std::uint64_t> expand_brushes(Scene& scene, const std::vector<std::uint64_t>& ids,
                                          const IdGenerator& next_id) {
  const std::vector<Brush> lib = library(scene.root());
  Transaction tx = scene.begin("Expand Appearance");
  std::vector<std::uint64_t> result;
  for (const std::uint64_t id : brush_targets(scene.root(), ids)) {
    const Node* n = scene.find(id);
    if (n == nullptr) continue;
    const std::string name = node_brush(*n);
    if (!((!name.empty() && find(lib, name) != nullptr) || pressure_width_active(*n, lib)))
      continue;
    const Node* parent = find_parent_indexed(scene.root(), id);
    if (parent == nullptr || scene.find(parent->nid) == nullptr) continue;
    std::size_t index = 0;
    while (index < parent->children.size() && parent->children[index].nid != id) ++index;
    const std::uint64_t parent_id = parent->nid;
    const Inh inh = inherited_paint(scene.root(), *n);
    StrokeInfo info;
    const std::vector<Piece> pieces = pieces_for_node(*n, inh, lib, &info);
    Node group = expansion_group(*n, inh, pieces, info, next_id ? next_id() : std::string());
    // A target with nothing to draw stays: removing it would read as "unchanged".
    if (group.children.empty()) continue;
    for (Node& c : group.children) {
      if (!c.is_element() || c.find("id") == nullptr) continue;
      if (next_id)
        set_node_property(c, "id", next_id());
      else
        set_node_property(c, "id", std::nullopt);
    }
    tx.remove(id);
    if (const std::uint64_t g = tx.insert(parent_id, index, std::move(group)); g != 0)
      result.push_back(g);
  }
  if (tx.set.empty()) {
    scene.rollback(tx);
    return {};
  }
  tx.set_selection(result);
  scene.commit(tx);
  return result;
}

std::size_t brush_expand_document(Node& root) {
  const std::vector<Brush> lib = library(root);
  std::size_t count = 0;
  // Explicit stack: documents may nest deeper than the call stack allows.
  std::vector<std::pair<Node*, Inh>> stack;
  stack.emplace_back(&root, Inh{});
  while (!stack.empty()) {
    Node* node = stack.back().first;
    Inh inh = std::move(stack.back().second);
    stack.pop_back();
    if (node != &root) {
      if (!node->is_element() || is_definition_container(*node)) continue;
      inherit_from(inh, *node);
    }
    std::vector<std::size_t> descend;
    for (std::size_t i = 0; i < node->children.size();) {
      Node& child = node->children[i];
      if (!is_candidate(child)) {
        descend.push_back(i++);
        continue;
      }
      Inh own = inh;
      inherit_from(own, child);
      StrokeInfo info;
      const std::vector<Piece> pieces = pieces_for_node(child, own, lib, &info);
      const std::string name = node_brush(child);
      if (!((!name.empty() && find(lib, name) != nullptr) || pressure_width_active(child, lib))) {
        ++i;
        continue;
      }
      Node group = expansion_group(child, own, pieces, info, child.attr("id"));
      ++count;
      if (group.children.empty()) {
        node->children.erase(node->children.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      drop_ids(group);
      node->children[i] = std::move(group);
      ++i;
    }
    for (const std::size_t i : descend) stack.emplace_back(&node->children[i], inh);
  }
  return count;
}

}  // namespace svgscene::brushlib
