#include "facade/deliverable_passes.h"

#include <algorithm>
#include <cctype>

#include "document/artboards.h"
#include "document/document_settings.h"
#include "document/layers.h"
#include "facade/box_walk.h"
#include "facade/node_helpers.h"
#include "facade/save_passes.h"
#include "facade/scene_passes.h"
#include "geometry/brushes/expand.h"
#include "scene/boxes.h"
#include "scene/svg_content.h"
#include "scene/transforms.h"
#include "scene/writer.h"
#include "svg/deliverable.h"

namespace fenwa {

using svgscene::Node;
using svgscene::Rect;

namespace {

constexpr std::string_view kBlanks = " \t\n\r";

bool is_blank_text(const Node& n) {
  return n.type == svgscene::NodeType::Text &&
         n.text.find_first_not_of(kBlanks) == std::string::npos;
}

bool begins(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// No element child and only blank text.
bool is_hollow(const Node& n) {
  for (const Node& c : n.children) {
    if (c.is_element()) return false;
    if (c.type == svgscene::NodeType::Text && !is_blank_text(c)) return false;
  }
  return true;
}

void add_url_refs(std::string_view text, IdRefSet& out) {
  IdSet ids;
  fnwa_collect_url_refs(text, ids);
  out.insert(ids.begin(), ids.end());
}

}  // namespace

bool fnwa_is_guides_layer(const Node& node) {
  return node.is_element() && svgscene::localName(node.tag) == "g" &&
         (node.attr("id") == "fnwa_guides_layer" || !node.attr("data-fnwa-guides-layer").empty());
}

void fnwa_collect_id_refs(const Node& node, const NidSet& skip, IdRefSet& out) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      if (skip.count(n->nid)) continue;
      for (const svgscene::Attr& a : n->attrs) {
        if (a.value.empty()) continue;
        add_url_refs(a.value, out);
        if (svgscene::localName(a.name) == "href" && a.value.size() > 1 && a.value[0] == '#') {
          out.insert(a.value.substr(1));
        }
      }
      if (svgscene::localName(n->tag) == "style") {
        for (const Node& c : n->children) {
          if (c.type == svgscene::NodeType::Text || c.type == svgscene::NodeType::CData) {
            add_url_refs(c.text, out);
          }
        }
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

bool fnwa_subtree_defines_id(const Node& node, const IdRefSet& ids) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      const std::string id = n->attr("id");
      if (!id.empty() && ids.count(id)) return true;
    }
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

void fnwa_remove_matching_children(Node& node, const ElementPredicate& pred) {
  std::vector<Node> kept;
  kept.reserve(node.children.size());
  for (Node& c : node.children) {
    if (c.is_element() && pred(c)) {
      if (!kept.empty() && is_blank_text(kept.back())) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(c));
  }
  node.children = std::move(kept);
}

void fnwa_remove_matching_deep(Node& node, const ElementPredicate& pred) {
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    fnwa_remove_matching_children(*n, pred);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

bool fnwa_is_editor_attr_name(std::string_view name) {
  return begins(name, "se:") || begins(name, "fnwa:") || begins(name, "data-fnwa-") ||
         name == "xmlns:se" || name == "xmlns:fnwa";
}

void fnwa_strip_editor_attrs(Node& node) {
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      std::erase_if(n->attrs,
                    [](const svgscene::Attr& a) { return fnwa_is_editor_attr_name(a.name); });
    }
    for (Node& c : n->children) stack.push_back(&c);
  }
}

std::string fnwa_lower_local_name(const Node& element) {
  const std::size_t colon = element.tag.find(':');
  std::string out = colon == std::string::npos ? element.tag : element.tag.substr(colon + 1);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

bool fnwa_is_description_element(const Node& element) {
  if (!element.is_element()) return false;
  const std::string l = fnwa_lower_local_name(element);
  return l == "metadata" || l == "title" || l == "desc";
}

bool fnwa_is_definition_element(const Node& element) {
  if (!element.is_element()) return false;
  const std::string l = fnwa_lower_local_name(element);
  static const std::unordered_set<std::string> names = {
      "defs",         "lineargradient", "radialgradient", "stop",   "pattern", "clippath", "filter",
      "meshgradient", "meshrow",        "meshpatch",      "symbol", "marker",  "mask",     "style"};
  return names.count(l) || (l.size() > 2 && l.compare(0, 2, "fe") == 0);
}

Rect fnwa_deliverable_bounds(const Node& root, const Node& node, bool* unmeasured) {
  static const std::unordered_set<std::string> shapes = {"path", "rect",     "circle",  "ellipse",
                                                         "line", "polyline", "polygon", "image"};
  auto own = [&](const Node& n) -> OwnBox {
    if (fnwa_is_description_element(n) || fnwa_is_definition_element(n)) return {};
    const std::string l = fnwa_lower_local_name(n);
    if (l == "use") {
      const double w = n.num("width", 0);
      const double h = n.num("height", 0);
      if (w > 0 && h > 0) {
        const double x = n.num("x", 0);
        const double y = n.num("y", 0);
        return {svgscene::mapped_bounds(Rect{x, y, x + w, y + h},
                                        svgscene::absolute_transform(root, n.nid)),
                false};
      }
      *unmeasured = true;
      return {};
    }
    const Rect r = visual_bounds_with_stroke(root, n);
    if (!r.empty() || shapes.count(l)) return {r, false};
    if (l == "g" || l == "a" || l == "switch") return {{}, true};
    *unmeasured = true;  // text and elements of other kinds
    return {};
  };
  auto finish = [&](const Node& n, Rect acc) {
    if (!acc.empty() && !n.attr("clip-path").empty()) {
      acc = svgscene::clip_visible_box(root, n, svgscene::absolute_transform(root, n.nid), acc);
    }
    return acc;
  };
  return fnwa_union_box(node, own, finish);
}

std::optional<std::string> fnwa_artboard_export_svg(const svgscene::Document& doc,
                                                    std::int64_t index) {
  if (index < 0) return std::nullopt;
  const std::vector<svgscene::Artboard> boards = svgscene::artboards(doc.root);
  if (static_cast<std::uint64_t>(index) >= boards.size()) return std::nullopt;
  svgscene::Document copy = doc;
  fnwa_strip_nid_attrs(copy.root);
  fnwa_bake_unstroked_markers(copy.root);
  fnwa_text_on_path_save_pass(copy.root);
  fnwa_declare_namespaces(copy.root);
  svgscene::set_page_rect_on_document(copy.root, boards[static_cast<std::size_t>(index)].rect());
  std::string text = svgscene::serialize(copy);
  if (text.empty()) return std::nullopt;
  return text;
}

namespace {

// The top-level elements, layers and layer children that do not reach the artboard.
NidSet choose_dropped(const Node& root, const Node& content, const Rect& board,
                      const NidSet& layers, const NidSet& hidden, bool include_editor_data) {
  NidSet drop;
  auto crop = [&](const Node& n) {
    bool unmeasured = false;
    const Rect b = fnwa_deliverable_bounds(root, n, &unmeasured);
    if (unmeasured) return;
    const bool overlaps =
        !b.empty() && b.x1 > board.x0 && b.x0 < board.x1 && b.y1 > board.y0 && b.y0 < board.y1;
    if (!overlaps) drop.insert(n.nid);
  };
  for (const Node& c : content.children) {
    if (!c.is_element()) continue;
    if (fnwa_is_guides_layer(c)) {
      drop.insert(c.nid);
    } else if (layers.count(c.nid)) {
      if (!include_editor_data && hidden.count(c.nid)) {
        drop.insert(c.nid);
        continue;
      }
      for (const Node& k : c.children) {
        if (fnwa_is_selectable_kind(k)) crop(k);
      }
    } else if (fnwa_is_selectable_kind(c)) {
      crop(c);
    }
  }
  return drop;
}

// Dropped elements that define what kept artwork uses come back. An element taken back may
// itself reference definitions inside other dropped elements (a gradient whose href leads to
// another), so this repeats until nothing more comes back.
void take_back_referenced(const Node& root, NidSet& drop) {
  while (!drop.empty()) {
    IdRefSet refs;
    fnwa_collect_id_refs(root, drop, refs);
    bool changed = false;
    for (auto it = drop.begin(); it != drop.end();) {
      const Node* n = svgscene::find_node_indexed(root, *it);
      if (n && !fnwa_is_guides_layer(*n) && fnwa_subtree_defines_id(*n, refs)) {
        it = drop.erase(it);
        changed = true;
      } else {
        ++it;
      }
    }
    if (!changed) break;
  }
}

}  // namespace

std::optional<std::string> fnwa_artboard_deliverable_svg(
    const svgscene::Document& doc, std::int64_t index, const ArtboardDeliverableOptions& options) {
  if (index < 0) return std::nullopt;
  const Node& root = doc.root;
  const std::vector<svgscene::Artboard> boards = svgscene::artboards(root);
  if (static_cast<std::uint64_t>(index) >= boards.size()) return std::nullopt;
  const svgscene::Artboard& board = boards[static_cast<std::size_t>(index)];
  const Node* content = svgscene::svg_content(root);
  if (!content) return std::nullopt;
  const bool keep_editor = options.include_editor_data;

  NidSet layers;
  NidSet hidden;
  for (const svgscene::LayerInfo& l : svgscene::list_layers(root)) {
    layers.insert(l.nid);
    if (!l.visible) hidden.insert(l.nid);
  }
  NidSet drop = choose_dropped(root, *content, board.rect(), layers, hidden, keep_editor);
  take_back_referenced(root, drop);

  svgscene::Document copy = doc;
  fnwa_remove_matching_deep(copy.root, [&](const Node& n) {
    return drop.count(n.nid) ||
           (begins(n.tag, "fnwa:") && svgscene::localName(n.tag) == "artboards");
  });
  fnwa_strip_nid_attrs(copy.root);
  fnwa_save_path_data(copy.root);
  fnwa_bake_stroke_align_pass(copy.root);
  fnwa_bake_unstroked_markers(copy.root);
  fnwa_text_on_path_save_pass(copy.root);
  fnwa_declare_namespaces(copy.root);
  if (!keep_editor) {
    svgscene::brushlib::brush_expand_document(copy.root);
    fnwa_strip_editor_attrs(copy.root);
    fnwa_remove_matching_deep(
        copy.root, [](const Node& n) { return begins(n.tag, "se:") || begins(n.tag, "fnwa:"); });
    for (int pass = 0; pass < 64; ++pass) {
      IdRefSet refs;
      fnwa_collect_id_refs(copy.root, {}, refs);
      std::unordered_set<std::string> referenced(refs.begin(), refs.end());
      bool removed = false;
      fnwa_remove_matching_deep(copy.root, [&](const Node& n) {
        const bool gone = fnwa_dv_gc_predicate(n, referenced);
        removed = removed || gone;
        return gone;
      });
      if (!removed) break;
    }
  }
  fnwa_gc_unused_defs_pass(copy.root);
  fnwa_remove_matching_deep(copy.root, [](const Node& n) {
    const std::string_view l = svgscene::localName(n.tag);
    return (l == "defs" || l == "metadata") && is_hollow(n);
  });
  Node* copy_content = svgscene::svg_content(copy.root);
  if (!copy_content) return std::nullopt;
  if (!keep_editor) {
    for (Node& l : copy_content->children) {
      if (!l.is_element() || !layers.count(l.nid)) continue;
      fnwa_remove_matching_children(
          l, [](const Node& n) { return svgscene::localName(n.tag) == "title"; });
      if (const svgscene::Attr* cls = l.find("class")) {
        std::string kept;
        std::string_view v = cls->value;
        std::size_t p = 0;
        while (p < v.size()) {
          const std::size_t a = v.find_first_not_of(kBlanks, p);
          if (a == std::string_view::npos) break;
          std::size_t b = v.find_first_of(kBlanks, a);
          if (b == std::string_view::npos) b = v.size();
          const std::string_view token = v.substr(a, b - a);
          if (token != "layer") {
            if (!kept.empty()) kept += ' ';
            kept += token;
          }
          p = b;
        }
        if (kept.empty()) {
          fnwa_remove_attrs_named(l, "class");
        } else {
          fnwa_set_attr_exact(l, "class", kept);
        }
      }
    }
    fnwa_remove_matching_children(
        *copy_content, [&](const Node& n) { return layers.count(n.nid) && is_hollow(n); });
  }
  if (board.x != 0 || board.y != 0) {
    const std::string translate = "translate(" + svgscene::js_number_to_string(-board.x) + "," +
                                  svgscene::js_number_to_string(-board.y) + ")";
    for (Node& c : copy_content->children) {
      if (!c.is_element() || !(layers.count(c.nid) || fnwa_is_selectable_kind(c))) continue;
      const std::string old = c.attr("transform");
      fnwa_set_attr_exact(c, "transform", old.empty() ? translate : translate + " " + old);
    }
  }
  svgscene::set_page_rect_on_document(copy.root, Rect{0, 0, board.width, board.height});
  svgnorm::DeliverableOptions writer;
  writer.decimals = static_cast<std::int32_t>(options.decimals);
  writer.minify = options.minify;
  writer.styling = options.styling == 2   ? svgnorm::DeliverableStyling::css_classes
                   : options.styling == 1 ? svgnorm::DeliverableStyling::presentation_attributes
                                          : svgnorm::DeliverableStyling::keep_style;
  writer.strip_editor_data = !keep_editor;
  writer.layer_nids = layers;
  svgnorm::write_deliverable_svg(copy.root, writer);
  std::string text = svgscene::serialize(copy);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace fenwa
