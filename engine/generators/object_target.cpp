// Objects as generator targets: classification, the walk that collects their shapes, and the
// clip markup written from them.
#include <algorithm>

#include "generators/markup.h"
#include "generators/object_fill.h"
#include "scene/scene.h"
#include "scene/style_decl.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"

namespace svgscene::gen {
namespace {

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view trim_end(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

std::string translate_text(double x, double y) {
  return "translate(" + format_number(x) + " " + format_number(y) + ")";
}

bool is_symbol(const Node& node) { return node.is_element() && localName(node.tag) == "symbol"; }

void push_mask_item(std::vector<MaskItem>& items, const Node& node, const std::string& transform,
                    const std::string& fill_rule, bool copy) {
  MaskItem item;
  item.transform = transform;
  item.fill_rule = fill_rule;
  item.writes_clip_rule = node.kind == ElementKind::path || node.kind == ElementKind::polygon;
  if (copy) {
    item.node = node;
    clear_nids(item.node);
  } else {
    item.nid = node.nid;
  }
  items.push_back(std::move(item));
}

// A temporary group holding a copy of a use element, so that the walk resolves its reference.
Node use_wrapper(const Node& use) {
  Node g;
  g.type = NodeType::Element;
  g.tag = "g";
  g.kind = ElementKind::g;
  g.children.push_back(use);
  return g;
}

}  // namespace

std::string generator_target_kind_name(std::int32_t kind) {
  switch (kind) {
    case 1:
      return "shape";
    case 2:
      return "compound";
    case 3:
      return "group";
    case 4:
      return "instance";
    case 5:
      return "text";
    default:
      return {};
  }
}

std::string effective_property(const Node& node, std::string_view name) {
  std::string result;
  const std::string style = node.attr("style");
  std::size_t start = 0;
  while (start <= style.size()) {
    std::size_t end = style.find(';', start);
    if (end == std::string::npos) end = style.size();
    const std::string_view piece(style.data() + start, end - start);
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos && trim_lower(piece.substr(0, colon)) == name) {
      result = trim_lower(piece.substr(colon + 1));
    }
    start = end + 1;
  }
  if (result.empty()) {
    if (const Attr* a = node.find(name)) result = trim_lower(a->value);
  }
  if (result == "inherit") result.clear();
  return result;
}

bool is_display_none(const Node& node) { return effective_property(node, "display") == "none"; }

bool has_clip_or_mask(const Node& node) {
  for (const char* name : {"clip-path", "mask"}) {
    const std::string v = trim_lower(node.attr(name));
    if (!v.empty() && v != "none") return true;
  }
  return false;
}

std::string effective_fill_rule(const Node& node, const std::string& inherited) {
  std::string rule = effective_property(node, "fill-rule");
  if (rule == "evenodd" || rule == "nonzero") return rule;
  return inherited;
}

std::string inherited_fill_rule(const Scene& scene, std::uint64_t nid) {
  std::vector<const Node*> chain;
  for (const Node* p = scene.parent_of(nid); p != nullptr && p->is_element();
       p = scene.parent_of(p->nid)) {
    chain.push_back(p);
  }
  std::string rule = "nonzero";
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) rule = effective_fill_rule(**it, rule);
  return rule;
}

std::string join_transforms(const std::string& outer, const std::string& inner) {
  const bool no_outer = trim_lower(outer).empty(), no_inner = trim_lower(inner).empty();
  if (no_outer) return no_inner ? std::string() : inner;
  if (no_inner) return outer;
  return outer + " " + inner;
}

bool text_has_content(const Node& node) {
  std::vector<const Node*> stack;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    } else if (n->type == NodeType::Text || n->type == NodeType::CData) {
      for (const char c : n->text) {
        if (!is_c_space(c)) return true;
      }
    }
  }
  return false;
}

bool is_group_like(const Node& node) {
  return node.is_element() && (node.kind == ElementKind::g || localName(node.tag) == "a");
}

bool is_closed_shape(const Node& node) {
  if (!node.is_element()) return false;
  switch (node.kind) {
    case ElementKind::path: {
      const std::string d = node.attr("d");
      if (d.empty()) return false;
      bool seen_m = false, open = false;
      char last = 0;
      for (const char c : d) {
        if (!is_alpha(c) || c == 'e' || c == 'E') continue;
        if (c == 'M' || c == 'm') {
          if (seen_m && open) return false;
          seen_m = true;
          last = 'M';
          open = true;
        } else {
          last = c;
          if (c == 'Z' || c == 'z') open = false;
        }
      }
      return seen_m && !open && (last == 'Z' || last == 'z');
    }
    case ElementKind::rect:
      return node.num("width", 0) > 0 && node.num("height", 0) > 0;
    case ElementKind::circle:
      return node.num("r", 0) > 0;
    case ElementKind::ellipse:
      return node.num("rx", 0) > 0 && node.num("ry", 0) > 0;
    case ElementKind::polygon:
      return !node.attr("points").empty();
    default:
      return false;
  }
}

void collect_mask_shapes(const Node& root, const Node& parent, const std::string& transform,
                         const std::string& fill_rule, unsigned depth, bool in_instance,
                         const std::vector<std::uint64_t>& members, bool member,
                         std::vector<MaskItem>* items, std::vector<std::uint64_t>* texts,
                         std::int32_t& counter) {
  for (const Node& child : parent.children) {
    if (!child.is_element() || is_display_none(child) || has_clip_or_mask(child)) continue;
    if (items != nullptr && items->size() > kMaxMaskItems - 1) return;
    const std::string fr = effective_fill_rule(child, fill_rule);
    const std::string t = join_transforms(transform, child.attr("transform"));
    const bool child_member =
        member || std::find(members.begin(), members.end(), child.nid) != members.end();
    const bool outline_path =
        member && child.kind == ElementKind::path && !trim_lower(child.attr("d")).empty();
    if (is_closed_shape(child) || outline_path) {
      ++counter;
      if (items != nullptr) push_mask_item(*items, child, t, fr, in_instance);
      continue;
    }
    if (is_group_like(child)) {
      if (depth <= kMaxMaskDepth) {
        collect_mask_shapes(root, child, t, fr, depth + 1, in_instance, members, child_member,
                            items, texts, counter);
      }
      continue;
    }
    if (child.kind != ElementKind::use) {
      if (child.kind == ElementKind::text && !in_instance && text_has_content(child)) {
        ++counter;
        if (texts != nullptr) texts->push_back(child.nid);
      }
      continue;
    }
    const std::string href_text = child.href();
    std::string_view href = href_text;
    while (!href.empty() && is_c_space(href.front())) href.remove_prefix(1);
    if (href.empty() || href.front() != '#') continue;
    const std::string id(trim_end(href.substr(1), " \t\n\r\v\f"));
    const Node* target = find_element_by_id(root, id);
    if (target == nullptr || depth > kMaxMaskDepth || is_display_none(*target) ||
        has_clip_or_mask(*target)) {
      continue;
    }
    const double ux = child.num("x", 0), uy = child.num("y", 0);
    const std::string t2 = ux != 0 || uy != 0 ? join_transforms(t, translate_text(ux, uy)) : t;
    const std::string target_rule = effective_fill_rule(*target, fr);
    if (is_closed_shape(*target)) {
      ++counter;
      if (items != nullptr) {
        push_mask_item(*items, *target, join_transforms(t2, target->attr("transform")), target_rule,
                       true);
      }
    } else if (is_group_like(*target) ||
               (is_symbol(*target) && target->find("viewBox") == nullptr)) {
      const std::string inner =
          is_group_like(*target) ? join_transforms(t2, target->attr("transform")) : t2;
      collect_mask_shapes(root, *target, inner, target_rule, depth + 1, true, members, false, items,
                          nullptr, counter);
    }
  }
}

GeneratorTarget generator_object_target(const Node& root, const Node& node) {
  GeneratorTarget out;
  if (!node.is_element() || has_clip_or_mask(node)) return out;
  if (is_closed_shape(node)) {
    out.kind = GeneratorTargetKind::Shape;
    if (node.kind == ElementKind::path) {
      const std::string d = node.attr("d");
      if (std::count_if(d.begin(), d.end(), [](char c) { return c == 'Z' || c == 'z'; }) >= 2)
        out.kind = GeneratorTargetKind::Compound;
    }
    out.count = 1;
    return out;
  }
  if (node.kind == ElementKind::text && text_has_content(node)) {
    out.kind = GeneratorTargetKind::Text;
    out.count = 1;
    out.text_count = 1;
    return out;
  }
  if (is_group_like(node)) {
    std::vector<std::uint64_t> texts;
    std::int32_t count = 0;
    collect_mask_shapes(root, node, "", "nonzero", 0, false, {}, false, nullptr, &texts, count);
    if (count > 0) {
      out.kind = GeneratorTargetKind::Group;
      out.count = count;
      out.text_count = static_cast<std::int32_t>(texts.size());
    }
    return out;
  }
  if (node.kind == ElementKind::use) {
    std::int32_t count = 0;
    collect_mask_shapes(root, use_wrapper(node), "", "nonzero", 0, false, {}, false, nullptr,
                        nullptr, count);
    if (count > 0) {
      out.kind = GeneratorTargetKind::Instance;
      out.count = count;
    }
  }
  return out;
}

std::int32_t generator_mask_items(const Scene& scene, std::uint64_t nid,
                                  const GeneratorTarget& target,
                                  const std::vector<std::uint64_t>& members,
                                  std::vector<MaskItem>& items) {
  if (nid == 0 || target.kind == GeneratorTargetKind::None) return 0;
  const Node* node = scene.find(nid);
  if (node == nullptr) return 0;
  const Node& root = scene.root();
  std::int32_t counter = 0;
  switch (target.kind) {
    case GeneratorTargetKind::Shape:
    case GeneratorTargetKind::Compound:
      push_mask_item(items, *node, node->attr("transform"),
                     effective_fill_rule(*node, inherited_fill_rule(scene, nid)), false);
      break;
    case GeneratorTargetKind::Instance:
      collect_mask_shapes(root, use_wrapper(*node), "", inherited_fill_rule(scene, nid), 0, false,
                          {}, false, &items, nullptr, counter);
      break;
    case GeneratorTargetKind::Group:
    case GeneratorTargetKind::Text:
      collect_mask_shapes(root, *node, node->attr("transform"),
                          effective_fill_rule(*node, inherited_fill_rule(scene, nid)), 0, false,
                          members, target.kind == GeneratorTargetKind::Text, &items, nullptr,
                          counter);
      break;
    default:
      break;
  }
  return items.empty() ? 0 : static_cast<std::int32_t>(target.kind);
}

std::string mask_item_markup(const Node& node, const MaskItem& item, std::string_view prefix) {
  std::string out = "<";
  out += localName(node.tag);
  for (const Attr& a : node.attrs) {
    if (a.name.find(':') != std::string::npos) continue;
    if (a.name == "id" || a.name == "data-fnwa-nid" || a.name == "transform") continue;
    if (item.writes_clip_rule && a.name == "clip-rule") continue;
    // Written as the scene writer writes a value: double quotes, references kept.
    Attr copy = a;
    copy.lead = " ";
    copy.quote = '"';
    copy.rebuild = true;
    out += copy.emit();
  }
  const std::string t = join_transforms(std::string(prefix), item.transform);
  if (!t.empty()) {
    out += " transform=\"";
    out += xml_attr_escape(t);
    out += '"';
  }
  if (item.writes_clip_rule) {
    out += " clip-rule=\"";
    out += item.fill_rule;
    out += '"';
  }
  out += "/>";
  return out;
}

void append_mask_markup(const Scene& scene, GeneratorMask& mask, std::int32_t kind,
                        const std::vector<MaskItem>& items, std::string_view prefix) {
  if (kind == 0) return;
  for (const MaskItem& item : items) {
    const Node* node = item.nid != 0 ? scene.find(item.nid) : &item.node;
    if (node == nullptr || !node->is_element()) continue;
    mask.markup += mask_item_markup(*node, item, prefix);
    ++mask.count;
  }
  if (mask.count > 0) mask.kind = kind;
}

GeneratorMask generator_object_mask(Scene& scene, std::uint64_t nid, const TextOutliner& outliner,
                                    double x0, double y0) {
  GeneratorMask mask;
  const Node* node = scene.find(nid);
  if (node == nullptr || !node->is_element()) return mask;
  const std::string prefix = x0 != 0 || y0 != 0 ? translate_text(-x0, -y0) : std::string();
  const Node& root = scene.root();
  if (!generator_def_attr(*node).empty()) {
    const std::string lowered = trim_lower(node->attr("clip-path"));
    if (lowered.rfind("url(#", 0) != 0 || lowered.empty() || lowered.back() != ')') return mask;
    const std::string stored = node->attr("clip-path");
    const std::size_t hash = stored.find('#'), close = stored.rfind(')');
    if (hash == std::string::npos || close == std::string::npos || close < hash) return mask;
    const std::string id(
        trim_end(std::string_view(stored).substr(hash + 1, close - hash - 1), "\"' \t\n\r\v\f"));
    const Node* clip = find_element_by_id(root, id);
    if (clip == nullptr || localName(clip->tag) != "clipPath" ||
        trim_lower(clip->attr("clipPathUnits")) == "objectboundingbox") {
      return mask;
    }
    for (const Node& child : clip->children) {
      if (!child.is_element() || is_display_none(child)) continue;
      switch (child.kind) {
        case ElementKind::path:
        case ElementKind::rect:
        case ElementKind::circle:
        case ElementKind::ellipse:
        case ElementKind::polygon: {
          MaskItem item;
          item.transform = child.attr("transform");
          mask.markup += mask_item_markup(child, item, prefix);
          ++mask.count;
          break;
        }
        default:
          break;
      }
    }
    if (mask.count == 1)
      mask.kind = static_cast<std::int32_t>(GeneratorTargetKind::Shape);
    else if (mask.count > 1)
      mask.kind = static_cast<std::int32_t>(GeneratorTargetKind::Group);
    return mask;
  }
  const GeneratorTarget target = generator_object_target(root, *node);
  if (target.kind == GeneratorTargetKind::None) return mask;
  std::vector<std::uint64_t> texts;
  if (target.kind == GeneratorTargetKind::Text) {
    texts.push_back(nid);
  } else if (target.kind == GeneratorTargetKind::Group && target.text_count > 0) {
    std::int32_t count = 0;
    collect_mask_shapes(root, *node, "", "nonzero", 0, false, {}, false, nullptr, &texts, count);
  }
  std::vector<MaskItem> items;
  if (outliner && !texts.empty()) {
    Transaction tx = scene.begin("Mask Preview", true);
    const std::vector<std::uint64_t> outlines = outliner(tx, texts);
    std::uint64_t walked = nid;
    if (target.kind == GeneratorTargetKind::Text) walked = outlines.empty() ? 0 : outlines.front();
    const std::int32_t kind = generator_mask_items(scene, walked, target, outlines, items);
    append_mask_markup(scene, mask, kind, items, prefix);
    scene.rollback(tx);
    return mask;
  }
  const std::int32_t kind = generator_mask_items(scene, nid, target, {}, items);
  append_mask_markup(scene, mask, kind, items, prefix);
  return mask;
}

}  // namespace svgscene::gen
