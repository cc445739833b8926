#include "geometry/path_ops/expand.h"

#include <optional>
#include <set>
#include <unordered_set>

#include "geometry/path_ops/outline_stroke.h"
#include "geometry/path_ops/selection_effects.h"
#include "scene/node_builders.h"
#include "scene/path_data.h"
#include "scene/shape_nodes.h"
#include "scene/shape_path_d.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

constexpr std::string_view kStrokeProps[] = {
    "stroke",           "stroke-width",      "stroke-opacity",
    "stroke-dasharray", "stroke-dashoffset", "stroke-linecap",
    "stroke-linejoin",  "stroke-miterlimit"};

// The element's own value: inline style, else attribute, as written.
std::string own_value(const Node& node, std::string_view property) {
  std::string v = inline_style_value(node, property);
  return v.empty() ? node.attr(property) : v;
}

// The shape's geometry flattened into polylines in its own coordinates, for curved shapes.
std::vector<StrokeContour> flattened_contours(const Node& node) {
  const PathData geometry = node_geometry(node);
  std::vector<bool> closed;
  for (const PathSeg& s : geometry.segs) {
    if (s.kind == SegKind::MoveTo) closed.push_back(false);
    if (s.kind == SegKind::Close && !closed.empty()) closed.back() = true;
  }
  std::vector<StrokeContour> out;
  const std::vector<Polyline> lines = geometry.flatten(0.25);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    StrokeContour c{lines[i], i < closed.size() && closed[i]};
    if (c.points.size() < 2) continue;
    const Point& a = c.points.front();
    const Point& b = c.points.back();
    if (std::abs(a.x - b.x) <= 1e-6 && std::abs(a.y - b.y) <= 1e-6) {
      if (c.points.size() == 2) continue;
      c.points.pop_back();
      c.closed = true;
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Drops the stroke declarations from the copy's style and its stroke attributes: its stroke is
// now the outline beside it.
void strip_stroke(Node& copy) {
  if (const Attr* style = copy.find("style")) {
    const std::string text = style->value;
    const std::string name = style->name;
    std::string kept;
    std::size_t pos = 0;
    while (pos <= text.size()) {
      const std::size_t end = style_declaration_end(text, pos);
      std::string_view piece = std::string_view(text).substr(pos, end - pos);
      pos = end + 1;
      while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t' ||
                                piece.front() == '\n' || piece.front() == '\r'))
        piece.remove_prefix(1);
      if (trim_whitespace(piece).empty()) continue;
      const std::string prop = lower_trimmed(piece.substr(0, piece.find(':')));
      bool drop = false;
      for (std::string_view p : kStrokeProps) drop = drop || prop == p;
      if (drop) continue;
      if (!kept.empty()) kept += ';';
      kept += piece;
    }
    if (kept.empty()) {
      node_erase_attr(copy, name);
    } else {
      node_put_attr(copy, name, kept);
    }
  }
  for (std::string_view p : kStrokeProps)
    if (p != "stroke") node_erase_attr(copy, p);
  node_put_attr(copy, "stroke", "none");
  node_erase_attr(copy, "data-fnwa-diffuse-stroke");
}

}  // namespace

void collect_expand_targets(const Node& node, std::vector<std::uint64_t>& shapes,
                            std::vector<std::uint64_t>& texts) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    const std::string_view name = localName(n->tag);
    if (is_shape_name(name)) {
      shapes.push_back(n->nid);
    } else if (name == "text") {
      texts.push_back(n->nid);
    } else if (name == "g" || name == "a") {
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
}

void collect_blend_markers(const Node& node,
                           std::vector<std::pair<std::uint64_t, std::string>>& markers) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    const std::string_view name = localName(n->tag);
    if (name == "g" && !n->attr("data-fnwa-blendobj").empty()) {
      for (const char* a :
           {"data-fnwa-blendobj", "data-fnwa-blendobj-steps", "data-fnwa-blendobj-spacing"})
        if (n->find(a)) markers.emplace_back(n->nid, a);
      for (const Node& child : n->children) {
        if (!child.is_element()) continue;
        for (const char* a : {"data-fnwa-blendobj-step", "data-fnwa-blendobj-start"})
          if (child.find(a)) markers.emplace_back(child.nid, a);
      }
    }
    if (name == "g" || name == "a")
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

ExpandResult expand_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                              const IdSource& next_id, bool outline_stroke,
                              const ExpandTextOutliner& text_outliner) {
  ExpandResult r;
  if (!next_id) return r;  // stroke outlines and fill copies need fresh ids
  const std::vector<std::uint64_t> sorted = sort_in_document_order(scene, ids);
  std::vector<std::uint64_t> shapes, texts;
  for (const std::uint64_t id : sorted)
    if (const Node* node = scene.find(id)) collect_expand_targets(*node, shapes, texts);
  // A node selected with its group is expanded once; the outliner sees each text once.
  std::unordered_set<std::uint64_t> seen;
  std::erase_if(shapes, [&](std::uint64_t id) { return !seen.insert(id).second; });
  std::erase_if(texts, [&](std::uint64_t id) { return !seen.insert(id).second; });
  if (!text_outliner) texts.clear();
  if (shapes.empty() && texts.empty()) return r;
  Transaction tx = scene.begin("Expand", false);

  std::vector<std::pair<std::uint64_t, std::string>> markers;
  for (const std::uint64_t id : sorted)
    if (const Node* node = scene.find(id)) collect_blend_markers(*node, markers);
  std::set<std::pair<std::uint64_t, std::string>> removed;
  for (const auto& m : markers)
    if (removed.insert(m).second) tx.set_attr(m.first, m.second, std::nullopt);

  for (const std::uint64_t nid : shapes) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) continue;
    const std::string fill = effective_style_value(*node, "fill");
    const std::string stroke = effective_style_value(*node, "stroke");
    double width = 0;
    read_c_double(effective_style_value(*node, "stroke-width"), width);
    std::string cap = node->attr("stroke-linecap");
    if (cap.empty()) cap = effective_style_value(*node, "stroke-linecap");
    if (cap.empty()) cap = "butt";
    const std::string opacity = node->attr("opacity");
    const std::string transform = node->attr("transform");
    const bool unfilled = fill.empty() || fill == "none";

    const bool outlined = outline_stroke && !stroke.empty() && stroke != "none" &&
                          !stroke.starts_with("url(") && width > 0;
    std::string d;
    if (outlined) {
      // In the shape's own coordinates; the outline takes the shape's transform.
      auto contours = straight_contours(*node, false);
      const std::vector<StrokeContour> pieces =
          contours ? std::move(*contours) : flattened_contours(*node);
      if (!pieces.empty()) d = stroke_outline_d(*node, pieces, cap, width * 0.5);
    }
    const std::string fill_d = shape_to_path_d(*node);
    std::optional<Node> kept;
    if (!node->attr("data-fnwa-diffuse").empty() || !node->attr("data-fnwa-diffuse-stroke").empty())
      kept = *node;
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!parent_and_index(scene, *node, parent, index)) continue;

    std::optional<Node> fill_copy;
    if (!(outlined && unfilled) && !fill_d.empty()) {
      Node copy = *node;
      make_path_node(copy);
      clear_nids(copy);
      for (const char* a : {"data-fnwa-nid", "data-fnwa-corners", "data-fnwa-corner-src"})
        node_erase_attr(copy, a);
      node_put_attr(copy, "d", fill_d);
      if (own_value(copy, "fill-rule").empty()) {
        const std::string clip_rule = own_value(*node, "clip-rule");
        if (!clip_rule.empty()) node_put_attr(copy, "fill-rule", clip_rule);
      }
      if (!d.empty()) strip_stroke(copy);
      if (copy.attr("id").empty()) node_put_attr(copy, "id", next_id());
      fill_copy = std::move(copy);
    }
    std::optional<Node> outline;
    if (!d.empty()) {
      std::string paint = own_value(*node, "stroke");
      if (paint.empty()) paint = stroke;
      AttrList attrs{{"d", d},
                     {"id", next_id()},
                     {"fill-rule", "evenodd"},
                     {"fill", paint},
                     {"stroke", "none"}};
      const std::string stroke_opacity = own_value(*node, "stroke-opacity");
      if (!stroke_opacity.empty()) attrs.emplace_back("fill-opacity", stroke_opacity);
      if (!transform.empty()) attrs.emplace_back("transform", transform);
      outline = make_path_element(attrs);
    }
    if (!fill_copy && !outline) continue;

    std::uint64_t created = 0;
    if (fill_copy && outline) {
      AttrList group_attrs;
      if (!opacity.empty()) group_attrs.emplace_back("opacity", opacity);
      const std::string own_fill = own_value(*node, "fill");
      const std::string key = lower_trimmed(own_fill);
      if (!key.empty() && key != "none") group_attrs.emplace_back("fill", own_fill);
      Node group = make_group_element(group_attrs);
      if (!opacity.empty()) {
        node_erase_attr(*fill_copy, "opacity");
        node_erase_attr(*outline, "opacity");
      }
      group.children.push_back(std::move(*fill_copy));
      group.children.push_back(std::move(*outline));
      created = tx.insert(parent, index, std::move(group));
      if (kept) {
        const Node* inserted = scene.find(created);
        if (inserted && !inserted->children.empty())
          tx.derive_geometry(inserted->children.front().nid, std::move(*kept));
      }
    } else if (outline) {
      const std::string id = node->attr("id");
      if (!id.empty()) node_put_attr(*outline, "id", id);
      if (!opacity.empty()) node_put_attr(*outline, "opacity", opacity);
      created = tx.insert(parent, index, std::move(*outline));
    } else {
      created = tx.insert(parent, index, std::move(*fill_copy));
      if (kept) tx.derive_geometry(created, std::move(*kept));
    }
    tx.remove(nid);
    r.ids.push_back(created);
  }
  if (!texts.empty())
    for (const std::uint64_t id : text_outliner(tx, texts)) r.ids.push_back(id);
  if (r.ids.empty()) {
    scene.commit(tx);  // keeps the removed blend markers, if any
    return r;
  }
  tx.set_selection(r.ids);
  scene.commit(tx);
  r.ok = true;
  r.count = static_cast<std::int32_t>(r.ids.size());
  return r;
}

}  // namespace svgscene
