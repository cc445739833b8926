#include "geometry/freehand/brush_stroke.h"

#include <algorithm>
#include <deque>
#include <set>

#include "geometry/freehand/insert_step.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

bool is_trim_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim_view(std::string_view s) {
  while (!s.empty() && is_trim_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_trim_space(s.back())) s.remove_suffix(1);
  return s;
}

// Where the first declaration of `property` in a style text keeps its value: [begin, end) of
// the text after its ':' up to its ';'. False when no declaration names it.
bool find_style_value(std::string_view style, std::string_view property, std::size_t& begin,
                      std::size_t& end) {
  std::size_t at = 0;
  while (at <= style.size()) {
    std::size_t semi = style.find(';', at);
    if (semi == std::string_view::npos) semi = style.size();
    const std::string_view decl = style.substr(at, semi - at);
    const std::size_t colon = decl.find(':');
    if (colon != std::string_view::npos && brush_trim_lower(decl.substr(0, colon)) == property) {
      begin = at + colon + 1;
      end = semi;
      return true;
    }
    at = semi + 1;
  }
  return false;
}

// Writes the new paint where the old one was read: the style declaration's value, else the
// attribute of that local name (appended when absent).
void brush_set_paint(Node& node, std::string_view property, const std::string& value,
                     bool from_style) {
  if (from_style) {
    if (Attr* style = node.find("style")) {
      std::size_t b = 0, e = 0;
      if (find_style_value(style->value, property, b, e)) {
        style->value.replace(b, e - b, value);
        style->rebuild = true;
        return;
      }
    }
  }
  if (Attr* a = node.find(property)) {
    a->value = value;
    a->has_value = true;
    a->rebuild = true;
    return;
  }
  node.attrs.push_back(make_attr(std::string(property), value));
}

// Every element of the artwork groups, in pre-order, through an explicit stack.
template <typename F>
void for_each_element(std::vector<std::vector<Node>>& groups, F visit) {
  std::vector<Node*> stack;
  for (auto& group : groups) {
    for (auto it = group.rbegin(); it != group.rend(); ++it) stack.push_back(&*it);
  }
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) visit(*n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

std::set<std::string> brush_collect_colors(std::vector<std::vector<Node>>& groups) {
  std::set<std::string> colors;
  for_each_element(groups, [&](Node& n) {
    for (std::string_view prop : {"fill", "stroke"}) {
      bool from_style = false;
      const std::string v = brush_style_or_attr(n, prop, from_style);
      if (brush_paint_is_flat(v)) colors.insert(brush_norm_color(v));
    }
  });
  return colors;
}

void brush_recolor(std::vector<std::vector<Node>>& groups, const std::string& fill,
                   const std::string& stroke) {
  for_each_element(groups, [&](Node& n) {
    bool from_style = false;
    if (brush_paint_is_flat(brush_style_or_attr(n, "fill", from_style))) {
      brush_set_paint(n, "fill", fill, from_style);
    }
    if (brush_paint_is_flat(brush_style_or_attr(n, "stroke", from_style))) {
      brush_set_paint(n, "stroke", stroke, from_style);
    }
  });
}

std::size_t subtree_size(const Node& node) {
  std::size_t count = 0;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    ++count;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return count;
}

}  // namespace

std::string brush_trim_lower(std::string_view s) {
  std::string out(trim_view(s));
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool brush_paint_is_flat(const std::string& value) {
  const std::string v = brush_trim_lower(value);
  return !(v.empty() || v == "none" || v == "inherit" || v == "transparent" ||
           v == "currentcolor" || v.starts_with("url("));
}

std::string brush_style_or_attr(const Node& node, std::string_view property, bool& from_style) {
  if (const Attr* style = node.find("style")) {
    std::size_t b = 0, e = 0;
    if (find_style_value(style->value, property, b, e)) {
      const std::string_view v = trim_view(std::string_view(style->value).substr(b, e - b));
      if (!v.empty()) {
        from_style = true;
        return std::string(v);
      }
    }
  }
  from_style = false;
  return node.attr(property);
}

BrushPaint brush_paint_read(const Node& group) {
  BrushPaint paint;
  std::deque<const Node*> queue{&group};
  while (!queue.empty() && (paint.fill.empty() || paint.stroke.empty())) {
    const Node* n = queue.front();
    queue.pop_front();
    if (n->is_element()) {
      bool from_style = false;
      if (paint.fill.empty()) {
        std::string v = brush_style_or_attr(*n, "fill", from_style);
        if (brush_paint_is_flat(v)) paint.fill = std::move(v);
      }
      if (paint.stroke.empty()) {
        std::string v = brush_style_or_attr(*n, "stroke", from_style);
        if (brush_paint_is_flat(v)) paint.stroke = std::move(v);
      }
    }
    for (const Node& c : n->children) queue.push_back(&c);
  }
  return paint;
}

bool brush_meta_read(const Node& node, BrushMeta& meta) {
  if (!node.is_element()) return false;
  const std::string spine = node.attr("data-fnwa-brush-spine");
  if (spine.empty()) return false;
  meta.spine = spine;
  meta.brush_id = node.attr("data-fnwa-brush-id");
  meta.def = node.attr("data-fnwa-brush-def");
  meta.id = node.attr("id");
  return true;
}

std::string brush_norm_color(const std::string& value) {
  std::string v = brush_trim_lower(value);
  if (v.size() == 4 && v[0] == '#') v = {'#', v[1], v[1], v[2], v[2], v[3], v[3]};
  return v;
}

Node brush_copy_stamp_node(const Node& node) { return rebuilt_copy(node, CopyDrop::first_id); }

BrushBuild brush_stamp_build(const ArcSampler& spine, const BrushBBox& box, const BrushDef& def,
                             const std::function<std::string()>& make_id, const BrushMeta* meta,
                             const BrushVelocity* velocity, const BrushPaint* paint,
                             std::size_t node_budget) {
  BrushBuild build;
  BrushDef working = def;
  working.markups.clear();
  std::vector<std::vector<Node>> groups;
  std::vector<std::size_t> group_sizes;
  for (const std::string& art : brush_artworks(def)) {
    const Document parsed = parse("<svg xmlns=\"http://www.w3.org/2000/svg\">" + art + "</svg>");
    const Node* svg = nullptr;
    for (const Node& c : parsed.root.children) {
      if (c.is_element() && localName(c.tag) == "svg") {
        svg = &c;
        break;
      }
    }
    if (!svg) continue;
    std::vector<Node> copies;
    std::size_t size = 0;
    for (const Node& c : svg->children) {
      if (!c.is_element()) continue;
      copies.push_back(brush_copy_stamp_node(c));
      size += subtree_size(copies.back());
    }
    if (copies.empty()) continue;
    groups.push_back(std::move(copies));
    group_sizes.push_back(size);
    working.markups.push_back(art);
  }
  if (groups.empty()) return build;

  if (paint && (!paint->fill.empty() || !paint->stroke.empty())) {
    const std::set<std::string> colors = brush_collect_colors(groups);
    if (colors.size() < 2) {
      const std::string fill = brush_paint_is_flat(paint->fill)     ? paint->fill
                               : brush_paint_is_flat(paint->stroke) ? paint->stroke
                                                                    : std::string("#000000");
      const std::string stroke = brush_paint_is_flat(paint->stroke) ? paint->stroke : fill;
      brush_recolor(groups, fill, stroke);
      if (colors.empty()) {
        for (auto& group : groups) {
          for (Node& top : group) {
            bool from_style = false;
            if (top.is_element() && brush_style_or_attr(top, "fill", from_style).empty() &&
                brush_style_or_attr(top, "stroke", from_style).empty()) {
              top.attrs.push_back(make_attr("fill", fill));
            }
          }
        }
      }
    }
  }

  // More stamps than the budget can hold fail below anyway: placing them is not worth the time.
  std::size_t smallest = group_sizes.front();
  for (std::size_t s : group_sizes) smallest = std::min(smallest, s);
  const std::size_t max_stamps = std::min(kMaxBrushStamps, node_budget / (1 + smallest) + 1);
  const std::vector<BrushPlacement> placements =
      brush_stamp_placements(spine, box, working, velocity, max_stamps);
  if (placements.empty()) return build;

  std::size_t all_size = 0;
  for (std::size_t s : group_sizes) all_size += s;
  std::size_t budget_used = 0;
  for (const BrushPlacement& p : placements) {
    const bool one = p.art >= 0 && static_cast<std::size_t>(p.art) < groups.size();
    budget_used += 1 + (one ? group_sizes[static_cast<std::size_t>(p.art)] : all_size);
    if (budget_used > node_budget) return build;
  }

  std::string id = meta && !meta->id.empty() ? meta->id : std::string();
  if (id.empty()) {
    if (!make_id) return build;
    id = make_id();
  }
  build.group = make_element(
      "g", {{"id", id}, {"style", "pointer-events:inherit"}, {"class", "fnwa-brush-stroke"}});
  if (meta && !meta->spine.empty()) {
    build.group.attrs.push_back(make_attr("data-fnwa-brush-spine", meta->spine));
    if (!meta->brush_id.empty()) {
      build.group.attrs.push_back(make_attr("data-fnwa-brush-id", meta->brush_id));
    }
    if (!meta->def.empty())
      build.group.attrs.push_back(make_attr("data-fnwa-brush-def", meta->def));
  }
  build.group.children.reserve(placements.size());
  for (const BrushPlacement& p : placements) {
    Node child = make_element("g", {{"transform", p.transform}});
    if (p.opacity < 1) {
      child.attrs.push_back(
          make_attr("opacity", format_js_number(std::floor(p.opacity * 1000 + 0.5) / 1000)));
    }
    auto add = [&](const std::vector<Node>& group) {
      for (const Node& n : group) child.children.push_back(brush_copy_stamp_node(n));
    };
    if (p.art >= 0 && static_cast<std::size_t>(p.art) < groups.size()) {
      add(groups[static_cast<std::size_t>(p.art)]);
    } else {
      for (const auto& group : groups) add(group);
    }
    build.group.children.push_back(std::move(child));
  }
  build.ok = true;
  build.stamps = static_cast<int>(placements.size());
  return build;
}

BrushStampResult brush_stamp(Scene& scene, std::uint64_t parent, std::size_t index,
                             const ArcSampler& spine, const BrushBBox& box, const BrushDef& def,
                             const std::function<std::string()>& make_id, bool select,
                             std::uint64_t replace, const std::string& label, const BrushMeta* meta,
                             const BrushVelocity* velocity, const BrushPaint* paint) {
  BrushStampResult result;
  BrushBuild build = brush_stamp_build(spine, box, def, make_id, meta, velocity, paint);
  if (!build.ok) return result;
  const std::string used = label.empty() ? std::string("Brush Stroke") : label;
  const std::uint64_t nid =
      insert_step(scene, used, parent, index, std::move(build.group), replace, select);
  if (nid == 0) return result;  // no parent: the stroke it would replace stays
  result.ok = true;
  result.nid = nid;
  result.stamps = build.stamps;
  result.label = used;
  return result;
}

PencilResult brush_unstamp(Scene& scene, std::uint64_t parent, std::size_t index,
                           std::uint64_t group, const BrushMeta& meta, const CurShapePaint& paint,
                           const std::function<std::string()>& make_id, bool select,
                           const std::vector<std::pair<std::string, std::string>>& extra,
                           const std::string& label) {
  PencilResult result;
  if (group == 0 || parent == 0 || meta.spine.empty()) return result;
  std::string id = meta.id;
  if (id.empty()) {
    if (!make_id) return result;
    id = make_id();
  }
  Node path = pencil_path_node(id, meta.spine, resolve_pencil_paint(paint));
  node_set_attrs(path, extra);
  const std::string used = label.empty() ? std::string("Remove Brush") : label;
  // Inserted before the group goes: without its path the stroke would be lost.
  const std::uint64_t nid = insert_step(scene, used, parent, index, std::move(path), group, select);
  if (nid == 0) return result;
  result.ok = true;
  result.nid = nid;
  result.d = meta.spine;
  result.label = used;
  return result;
}

}  // namespace svgscene
