#include "geometry/brushes/operations.h"

#include <algorithm>

#include "geometry/brushes/pieces.h"
#include "geometry/brushes/width.h"
#include "scene/effective_geometry.h"

namespace svgscene::brushlib {
namespace {

bool finish(Scene& scene, Transaction& tx) {
  if (tx.set.empty()) {
    scene.rollback(tx);
    return false;
  }
  tx.set_selection(scene.selection);
  scene.commit(tx);
  return true;
}

const Brush& default_calligraphic() {
  static const Brush brush = make_brush("", Kind::calligraphic);
  return brush;
}

}  // namespace

std::string free_brush_name(const std::vector<Brush>& library, const std::string& base) {
  const auto taken = [&](const std::string& name) {
    if (legacy_brush_name(name) != nullptr) return true;
    return std::any_of(library.begin(), library.end(),
                       [&](const Brush& b) { return b.name == name; });
  };
  if (!taken(base)) return base;
  for (std::size_t n = 2;; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

bool style_declares(const Node& node, std::string_view property) {
  const Attr* style = node.find("style");
  if (style == nullptr || !style->has_value) return false;
  Node only;
  only.type = NodeType::Element;
  only.attrs.push_back(*style);
  std::string v;
  return declared_property(only, property, v);
}

std::optional<std::string> style_without(std::string_view style, std::string_view property) {
  std::string out;
  while (!style.empty()) {
    const std::size_t semi = style.find(';');
    const std::string_view piece = style.substr(0, semi);
    style = semi == std::string_view::npos ? std::string_view() : style.substr(semi + 1);
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos && lower_trimmed(piece.substr(0, colon)) == property)
      continue;
    const std::string kept = trim_whitespace(piece);
    if (kept.empty()) continue;
    if (!out.empty()) out += ';';
    out += kept;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

void set_paint_attribute(Transaction& tx, const Node& node, const std::string& property,
                         const std::string& value) {
  const std::uint64_t nid = node.nid;
  if (style_declares(node, property))
    tx.set_attr(nid, "style", style_without(node.attr("style"), property));
  tx.set_attr(nid, property, value);
}

bool apply_brush(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& name,
                 const std::string& stroke_colour) {
  const std::vector<Brush> lib = library(scene.root());
  if (find(lib, name) == nullptr) return false;
  const std::vector<std::uint64_t> targets = brush_targets(scene.root(), ids);
  if (targets.empty()) return false;
  Transaction tx = scene.begin("Apply Brush");
  for (const std::uint64_t id : targets) {
    const Node* n = scene.find(id);
    if (n == nullptr) continue;
    const StrokeInfo info = stroke_info(inherited_paint(scene.root(), *n));
    if (!info.has_stroke)
      set_paint_attribute(tx, *n, "stroke", stroke_colour.empty() ? "#000000" : stroke_colour);
    if ((n = scene.find(id)) == nullptr) continue;
    if (!(info.width > 0)) set_paint_attribute(tx, *n, "stroke-width", "1");
    if ((n = scene.find(id)) == nullptr) continue;
    if (node_brush(*n) != name) tx.set_attr(id, kBrushAttr, name);
  }
  return finish(scene, tx);
}

bool remove_brush(Scene& scene, const std::vector<std::uint64_t>& ids) {
  const std::vector<std::uint64_t> targets = brush_targets(scene.root(), ids);
  Transaction tx = scene.begin("Remove Brush Stroke");
  for (const std::uint64_t id : targets) {
    const Node* n = scene.find(id);
    if (n != nullptr && n->find(kBrushAttr) != nullptr) tx.set_attr(id, kBrushAttr, std::nullopt);
  }
  return finish(scene, tx);
}

void collect_brush_users(const Node& node, const std::string& name,
                         std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->nid != 0) {
      const Attr* a = n->find(kBrushAttr);
      if (a != nullptr && a->has_value && a->value == name) out.push_back(n->nid);
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

bool commit_library(Scene& scene, const std::string& label, const std::vector<Brush>& library,
                    const std::string& previous, const std::optional<std::string>& next) {
  Transaction tx = scene.begin(label);
  if (!write_library(scene, tx, library)) {
    scene.rollback(tx);
    return false;
  }
  if (!previous.empty()) {
    std::vector<std::uint64_t> users;
    collect_brush_users(scene.root(), previous, users);
    for (const std::uint64_t id : users) tx.set_attr(id, kBrushAttr, next);
  }
  return finish(scene, tx);
}

bool add_brush(Scene& scene, Brush brush, std::string* final_name) {
  std::vector<Brush> lib = library(scene.root());
  if (brush.name.empty()) brush.name = std::string("New ") + kind_label(brush.kind) + " Brush";
  brush.name = free_brush_name(lib, brush.name);
  if (final_name != nullptr) *final_name = brush.name;
  lib.push_back(std::move(brush));
  return commit_library(scene, "New Brush", lib, "", std::nullopt);
}

bool replace_brush(Scene& scene, const std::string& current, Brush brush, std::string* final_name) {
  std::vector<Brush> lib = library(scene.root());
  auto it = std::find_if(lib.begin(), lib.end(), [&](const Brush& b) { return b.name == current; });
  if (it == lib.end()) return false;
  std::string name = trim_whitespace(brush.name);
  if (name.empty()) name = current;
  const bool renamed = name != current;
  // A legacy name would vanish on the next read of the library: it counts as taken.
  if (renamed && (find(lib, name) != nullptr || legacy_brush_name(name) != nullptr)) return false;
  brush.name = name;
  brush.kind = it->kind;
  *it = std::move(brush);
  if (final_name != nullptr) *final_name = name;
  if (renamed) return commit_library(scene, "Brush Options", lib, current, name);
  return commit_library(scene, "Brush Options", lib, "", std::nullopt);
}

bool delete_brush(Scene& scene, const std::string& name) {
  std::vector<Brush> lib = library(scene.root());
  const std::size_t before = lib.size();
  std::erase_if(lib, [&](const Brush& b) { return b.name == name; });
  if (lib.size() == before) return false;
  return commit_library(scene, "Delete Brush", lib, name, std::nullopt);
}

bool duplicate_brush(Scene& scene, const std::string& name, std::string* copy_name) {
  std::vector<Brush> lib = library(scene.root());
  const Brush* found = find(lib, name);
  if (found == nullptr) return false;
  Brush copy = *found;
  copy.name = free_brush_name(lib, name + " copy");
  if (copy_name != nullptr) *copy_name = copy.name;
  lib.push_back(std::move(copy));
  return commit_library(scene, "Duplicate Brush", lib, "", std::nullopt);
}

std::vector<Piece> pieces_for_node(const Node& node, const Inh& inh,
                                   const std::vector<Brush>& library, StrokeInfo* out_info) {
  const std::string name = node_brush(node);
  const Brush* brush = name.empty() ? nullptr : find(library, name);
  std::vector<double> values;
  const bool has_values = node_pressure(node, values);
  if (brush == nullptr && !pressure_width_active(node, library)) return {};
  const StrokeInfo info = stroke_info(inh);
  if (out_info != nullptr) *out_info = info;
  if (!info.has_stroke || !(info.width > 0)) return {};
  const PathData path = effective_geometry(node);
  if (path.segs.empty()) return {};
  std::vector<Piece> pieces;
  if (brush != nullptr) {
    pieces = stroke_pieces(*brush, path, info.width, info.color, info.plain_color,
                           has_values ? &values : nullptr);
  } else {
    pieces = pressure_width_geometry(path, info.width, values);
    paint_pieces(default_calligraphic(), pieces, info.color, info.plain_color);
  }
  if (info.opacity < 1)
    for (Piece& p : pieces) p.opacity *= info.opacity;
  return pieces;
}

std::vector<Piece> node_pieces(const Node& root, const Node& node,
                               const std::vector<Brush>& library) {
  return pieces_for_node(node, inherited_paint(root, node), library, nullptr);
}

bool any_brushed(const Node& root, const std::vector<std::uint64_t>& ids) {
  if (ids.empty()) return false;
  const std::vector<Brush> lib = library(root);
  for (const std::uint64_t id : brush_targets(root, ids)) {
    const Node* n = find_node_indexed(root, id);
    if (n == nullptr) continue;
    const std::string name = node_brush(*n);
    if ((!name.empty() && find(lib, name) != nullptr) || pressure_width_active(*n, lib))
      return true;
  }
  return false;
}

}  // namespace svgscene::brushlib
