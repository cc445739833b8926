#include "scene/hit_visibility.h"

#include <unordered_map>

#include "scene/style_decl.h"

namespace svgscene {

namespace {

char lower_ascii(char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool contains_ignoring_case(std::string_view text, std::string_view word) {
  if (word.empty()) return true;
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && lower_ascii(text[i + k]) == lower_ascii(word[k])) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

bool is_svg(const Node& n) { return n.is_element() && n.kind == ElementKind::svg; }
bool is_group(const Node& n) { return n.is_element() && n.kind == ElementKind::g; }

// Pre-order over element children below `root`, carrying the inherited lock and whether the
// parent is an svg element. `visit(node, locked)` returns false to stop the walk.
template <typename Visit>
void walk_locks(const Node& root, Visit&& visit) {
  struct Item {
    const Node* node;
    bool inherited;
    bool parent_svg;
  };
  std::vector<Item> stack;
  const auto push_children = [&](const Node& parent, bool locked) {
    const bool svg_parent = is_svg(parent);
    for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
      if (it->is_element()) stack.push_back({&*it, locked, svg_parent});
    }
  };
  push_children(root, false);
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const Node& c = *item.node;
    const bool locked = item.inherited || locked_for_hit_self(c, item.parent_svg && is_group(c));
    if (!visit(c, locked)) return;
    push_children(c, locked);
  }
}

}  // namespace

std::optional<std::string> hit_style_value(const Node& node, std::string_view property) {
  if (const Attr* style = node.find("style");
      style && style->has_value && contains_ignoring_case(style->value, property)) {
    const StyleDeclarations decls = parse_style_declarations(style->value);
    const auto it = decls.find(std::string(property));
    if (it != decls.end()) return trim_lower(it->second);
  }
  if (const Attr* a = node.find(property); a && a->has_value) return trim_lower(a->value);
  return std::nullopt;
}

HitVisibility HitVisibility::child(const Node& node) const {
  if (!node.is_element()) return *this;
  HitVisibility v = *this;
  if (hit_style_value(node, "display") == "none") v.hidden = true;
  if (const std::optional<std::string> vis = hit_style_value(node, "visibility")) {
    if (*vis == "hidden" || *vis == "collapse") {
      v.invisible = true;
    } else if (*vis == "visible") {
      v.invisible = false;
    }
  }
  return v;
}

const char* hitKindName(HitKind kind) {
  switch (kind) {
    case HitKind::none:
      return "none";
    case HitKind::fill:
      return "fill";
    case HitKind::stroke:
      return "stroke";
    case HitKind::bbox:
      return "bbox";
    case HitKind::area:
      return "area";
  }
  return "?";
}

bool hit_visibility_of(const Node& root, std::uint64_t nid, HitVisibility& out) {
  if (nid == 0) return false;
  const HitVisibility top = HitVisibility{}.child(root);
  if (root.nid == nid) {
    out = top;
    return true;
  }
  std::vector<std::pair<const Node*, HitVisibility>> stack;
  const auto push_children = [&](const Node& parent, const HitVisibility& state) {
    for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
      if (it->is_element()) stack.push_back({&*it, state});
    }
  };
  push_children(root, top);
  while (!stack.empty()) {
    const auto [node, parent_state] = stack.back();
    stack.pop_back();
    const HitVisibility state = parent_state.child(*node);
    if (node->nid == nid) {
      out = state;
      return true;
    }
    push_children(*node, state);
  }
  return false;
}

bool hidden_for_hit(const Node& root, std::uint64_t nid) {
  HitVisibility v;
  if (!hit_visibility_of(root, nid, v)) return false;
  return v.hidden || v.invisible;
}

bool locked_for_hit_self(const Node& node, bool layer) {
  if (!layer && node.attr("locked") == "1") return true;
  return node.attr("data-fnwa-locked") == "true" || node.attr("data-locked") == "true";
}

bool locked_for_hit(const Node& root, std::uint64_t nid) {
  if (nid == 0) return false;
  bool result = false;
  walk_locks(root, [&](const Node& c, bool locked) {
    if (c.nid != nid) return true;
    result = locked;
    return false;
  });
  return result;
}

std::vector<std::uint64_t> drop_locked_for_hit(const Node& root,
                                               const std::vector<std::uint64_t>& nids) {
  if (nids.empty()) return {};
  struct Seen {
    bool met = false;
    bool locked = false;
  };
  std::unordered_map<std::uint64_t, Seen> wanted;
  for (std::uint64_t nid : nids) {
    if (nid != 0) wanted.try_emplace(nid);
  }
  std::size_t left = wanted.size();
  if (left > 0) {
    walk_locks(root, [&](const Node& c, bool locked) {
      const auto it = wanted.find(c.nid);
      if (it != wanted.end() && !it->second.met) {
        it->second.met = true;
        it->second.locked = locked;
        if (--left == 0) return false;
      }
      return true;
    });
  }
  std::vector<std::uint64_t> out;
  out.reserve(nids.size());
  for (std::uint64_t nid : nids) {
    const auto it = wanted.find(nid);
    if (it == wanted.end() || !it->second.locked) out.push_back(nid);
  }
  return out;
}

}  // namespace svgscene
