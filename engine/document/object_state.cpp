#include "document/object_state.h"

#include <charconv>
#include <cstdint>
#include <unordered_set>

#include "document/bounds.h"
#include "document/layers.h"
#include "scene/hit_visibility.h"
#include "scene/node_builders.h"
#include "scene/scene.h"
#include "scene/svg_content.h"

namespace svgscene {

namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string fnwa_strip_visibility_decls(std::string_view style) {
  std::vector<std::string> kept;
  bool dropped = false;
  std::size_t pos = 0;
  while (pos <= style.size()) {
    const std::size_t semi = style.find(';', pos);
    const std::size_t end = semi == std::string_view::npos ? style.size() : semi;
    std::string piece = trim_ascii_space(style.substr(pos, end - pos));
    if (!piece.empty()) {
      const std::size_t colon = piece.find(':');
      const std::string name =
          colon == std::string_view::npos
              ? std::string()
              : lower_ascii(trim_ascii_space(std::string_view(piece).substr(0, colon)));
      if (name == "display" || name == "visibility") {
        dropped = true;
      } else {
        kept.push_back(std::move(piece));
      }
    }
    if (semi == std::string_view::npos) break;
    pos = semi + 1;
  }
  if (!dropped) return std::string(style);
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) out += "; ";
    out += kept[i];
  }
  return out;
}

bool fnwa_is_selectable_kind(const Node& node) {
  static const std::unordered_set<std::string_view> names = {
      "a",       "circle",   "ellipse", "foreignObject", "g",      "image", "line", "path",
      "polygon", "polyline", "rect",    "svg",           "switch", "text",  "use"};
  if (!node.is_element()) return false;
  const std::size_t colon = node.tag.find(':');
  if (colon != std::string::npos && node.tag.compare(0, colon, "svg") != 0) return false;
  return names.count(localName(node.tag)) != 0;
}

void fnwa_ensure_nid_attr(Node& node, std::string_view text) {
  for (const Attr& a : node.attrs) {
    if (a.name == "data-fnwa-nid") return;
  }
  node.attrs.push_back(make_attr("data-fnwa-nid", std::string(text)));
  forget_nid_text_index();  // written outside a transaction: the text index must not trust itself
}

std::optional<std::uint64_t> fnwa_nid_counter_value(std::string_view text) {
  std::uint64_t v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p == text.data() || v > kMaxNidCounter) return std::nullopt;
  return v;
}

std::uint64_t max_numeric_nid(const Node& root) {
  std::uint64_t best = 0;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      for (const Attr& a : n->attrs) {
        if (a.name != "data-fnwa-nid") continue;
        if (const std::optional<std::uint64_t> v = fnwa_nid_counter_value(a.value))
          best = std::max(best, *v);
        break;
      }
    }
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return best;
}

std::vector<std::uint64_t> fnwa_nids_centred_in_rect(const Node& root, const Rect& rect) {
  std::vector<std::uint64_t> out;
  if (rect.empty()) return out;
  for (const LayerInfo& layer : list_layers(root)) {
    if (!layer.visible || layer.locked) continue;
    const Node* g = find_node_indexed(root, layer.nid);
    if (!g) continue;
    for (const Node& c : g->children) {
      if (!fnwa_is_selectable_content(c)) continue;
      const Rect b = absolute_ink_bbox(root, c.nid);
      if (b.empty()) continue;
      const double cx = (b.x0 + b.x1) / 2;
      const double cy = (b.y0 + b.y1) / 2;
      if (cx >= rect.x0 && cx <= rect.x1 && cy >= rect.y0 && cy <= rect.y1) out.push_back(c.nid);
    }
  }
  return out;
}

bool fnwa_is_selectable_content(const Node& node) {
  if (!node.is_element()) return false;
  const std::string_view l = localName(node.tag);
  if (l == "title" || l == "defs" || l == "metadata" || l == "style" || l == "script") {
    return false;
  }
  if (node.attr("id") == "fnwa_guides_layer" || !node.attr("data-fnwa-guide").empty()) return false;
  if (locked_for_hit_self(node, false)) return false;
  const HitVisibility own = HitVisibility{}.child(node);
  return !own.hidden && !own.invisible;
}

ShowEdit show_edit(const Node& element) {
  ShowEdit edit;
  edit.nid = element.nid;
  const std::string visibility = element.attr("visibility");
  edit.remove_visibility = visibility == "hidden" || visibility == "collapse";
  edit.remove_display = element.attr("display") == "none";
  const std::string style = element.attr("style");
  if (!style.empty()) {
    std::string cleaned = fnwa_strip_visibility_decls(style);
    if (cleaned != style) edit.style = std::move(cleaned);
  }
  return edit;
}

std::vector<ShowEdit> show_all_edits(const Node& root) {
  std::unordered_set<std::uint64_t> layers;
  for (const LayerInfo& info : list_layers(root)) layers.insert(info.nid);
  std::vector<ShowEdit> out;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && !layers.count(n->nid)) {
      ShowEdit edit = show_edit(*n);
      if (edit.remove_visibility || edit.remove_display || edit.style)
        out.push_back(std::move(edit));
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

void locked_elements(const Node& root, std::vector<std::uint64_t>& by_flag,
                     std::vector<std::uint64_t>& by_data) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      if (n->attr("locked") == "1") by_flag.push_back(n->nid);
      if (n->attr("data-fnwa-locked") == "true" || n->attr("data-locked") == "true") {
        by_data.push_back(n->nid);
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

std::uint64_t fnwa_selectable_nid_for_id(const Node& root, std::string_view id) {
  std::vector<const Node*> stack;
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!fnwa_is_selectable_content(*n)) continue;
    const Attr* a = n->find("id");
    if (a && a->name == "id" && a->value == id) return n->nid;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return 0;
}

std::vector<std::uint64_t> select_all_candidates(const Node& root, std::uint64_t layer_nid) {
  std::vector<std::uint64_t> out;
  const Node* content = svg_content(root);
  const Node* layer = layer_nid ? find_node_indexed(root, layer_nid) : nullptr;
  if (!layer) {
    if (!content) return out;
    for (const Node& c : content->children) {
      if (fnwa_is_selectable_content(c)) out.push_back(c.nid);
    }
    return out;
  }
  HitVisibility state;
  hit_visibility_of(root, layer_nid, state);
  if (!locked_for_hit(root, layer_nid)) {
    for (const Node& c : layer->children) {
      if (!c.is_element()) continue;
      const HitVisibility own = state.child(c);
      if (own.hidden || own.invisible) continue;
      if (fnwa_is_selectable_content(c)) out.push_back(c.nid);
    }
  }
  if (!content) return out;
  std::unordered_set<std::uint64_t> layers;
  for (const LayerInfo& info : list_layers(root)) layers.insert(info.nid);
  for (const Node& c : content->children) {
    if (!layers.count(c.nid) && fnwa_is_selectable_content(c)) out.push_back(c.nid);
  }
  return out;
}

}  // namespace svgscene
