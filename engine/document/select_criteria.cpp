#include "document/select_criteria.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "document/artboards.h"
#include "document/bounds.h"
#include "document/layers.h"
#include "document/object_state.h"
#include "scene/hit_visibility.h"
#include "scene/scene.h"
#include "scene/style_decl.h"

namespace svgscene {

namespace {

bool is_local(const Node& node, std::string_view name) {
  return node.is_element() && localName(node.tag) == name;
}

// The attribute when it is not empty, else the last declaration of that name in "style".
std::string attr_or_style(const Node& node, std::string_view name) {
  std::string value = node.attr(name);
  if (!value.empty()) return value;
  const std::string style = node.attr("style");
  if (style.empty()) return value;
  for (const StyleDecl& d : parse_style_decls(style)) {
    if (d.name == name) value = d.value;
  }
  return value;
}

bool has_text_path(const Node& node) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n != &node && is_local(*n, "textPath")) return true;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

// The index of the candidate that is `nid` or holds it; none when no candidate does.
std::optional<std::size_t> candidate_holding(
    const Node& root, const std::unordered_map<std::uint64_t, std::size_t>& index,
    std::uint64_t nid) {
  for (std::uint64_t at = nid; at != 0;) {
    if (const auto it = index.find(at); it != index.end()) return it->second;
    const Node* parent = find_parent_indexed(root, at);
    at = parent ? parent->nid : 0;
  }
  return std::nullopt;
}

}  // namespace

std::vector<SelectCandidate> select_candidates(const Node& root) {
  std::vector<SelectCandidate> out;
  for (const LayerInfo& info : list_layers(root)) {
    const Node* layer = find_node_indexed(root, info.nid);
    if (!layer || layer->attr("id") == "fnwa_guides_layer") continue;
    if (layer->attr("display") == "none") continue;
    if (layer->attr("data-fnwa-locked") == "true" || layer->attr("data-locked") == "true") {
      continue;
    }
    HitVisibility state;
    hit_visibility_of(root, info.nid, state);
    for (const Node& c : layer->children) {
      if (!fnwa_is_selectable_content(c) || !fnwa_is_selectable_kind(c)) continue;
      const HitVisibility own = state.child(c);
      if (own.hidden || own.invisible) continue;
      out.push_back({c.nid, info.nid});
    }
  }
  return out;
}

std::string fnwa_comparable_attr(const Node& node, std::string_view name) {
  std::string value = attr_or_style(node, name);
  if (value.empty()) {
    if (name == "fill") value = "#000000";
    if (name == "stroke") value = "none";
    if (name == "stroke-width" || name == "opacity") value = "1";
    if (name == "mix-blend-mode") value = "normal";
  }
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') continue;
    if (name == "font-family" && (c == '"' || c == '\'')) continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (name == "font-weight") {
    if (out.empty() || out == "400") return "normal";
    if (out == "700") return "bold";
  }
  if (name == "font-style" && out.empty()) return "normal";
  return out;
}

std::vector<std::string> fnwa_criterion_attributes(std::string_view c) {
  if (c == "fill" || c == "text_fill") return {"fill"};
  if (c == "stroke" || c == "text_stroke") return {"stroke"};
  if (c == "weight") return {"stroke-width"};
  if (c == "style") return {"fill", "stroke", "stroke-width", "opacity"};
  if (c == "fillstroke" || c == "text_fillstroke") return {"fill", "stroke"};
  if (c == "blend") return {"mix-blend-mode"};
  if (c == "opacity") return {"opacity"};
  if (c == "font_family") return {"font-family"};
  if (c == "font_style") return {"font-family", "font-weight", "font-style"};
  if (c == "font_style_size") return {"font-family", "font-weight", "font-style", "font-size"};
  if (c == "font_size") return {"font-size"};
  return {};
}

bool fnwa_same_attributes(const Node& a, const Node& b, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (fnwa_comparable_attr(a, name) != fnwa_comparable_attr(b, name)) return false;
  }
  return true;
}

bool fnwa_is_text_element(const Node& node) { return is_local(node, "text"); }

bool fnwa_is_text_criterion(std::string_view c) {
  return c.starts_with("font_") || c.starts_with("text_");
}

bool fnwa_has_clip_or_mask(const Node& node) {
  std::string value = attr_or_style(node, "clip-path");
  if (value.empty()) value = attr_or_style(node, "mask");
  return !value.empty() && value != "none";
}

bool fnwa_is_stray_point(const Node& node) {
  if (!is_local(node, "path")) return false;
  int moves = 0;
  for (const char c : node.attr("d")) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) continue;
    if (c == 'M' || c == 'm') {
      ++moves;
    } else if (c != 'Z' && c != 'z') {
      return false;
    }
  }
  return moves == 1;
}

std::optional<std::vector<std::uint64_t>> select_by_criterion(
    const Node& root, std::string_view criterion, const std::vector<std::uint64_t>& current,
    const AreaTextPartner& partner) {
  if (criterion == "paint") criterion = "fillstroke";
  const std::vector<SelectCandidate> candidates = select_candidates(root);
  std::vector<std::uint64_t> out;
  const auto node_of = [&](std::uint64_t nid) { return find_node_indexed(root, nid); };
  const auto pick_if = [&](auto&& test) {
    for (const SelectCandidate& c : candidates) {
      const Node* n = node_of(c.nid);
      if (n && test(*n)) out.push_back(c.nid);
    }
  };

  if (criterion == "artboard") {
    const std::vector<Artboard> boards = artboards(root);
    if (boards.empty()) return std::nullopt;
    const std::size_t at = std::min(current_artboard_index(root), boards.size() - 1);
    const std::vector<std::uint64_t> inside = fnwa_nids_centred_in_rect(root, boards[at].rect());
    const std::unordered_set<std::uint64_t> in(inside.begin(), inside.end());
    for (const SelectCandidate& c : candidates) {
      if (in.count(c.nid)) out.push_back(c.nid);
    }
    return out;
  }
  if (criterion == "samelayers") {
    std::unordered_map<std::uint64_t, std::size_t> index;
    for (std::size_t i = 0; i < candidates.size(); ++i) index.emplace(candidates[i].nid, i);
    std::unordered_set<std::uint64_t> layers;
    for (const std::uint64_t nid : current) {
      if (const auto i = candidate_holding(root, index, nid)) layers.insert(candidates[*i].layer);
    }
    if (layers.empty()) return std::nullopt;
    for (const SelectCandidate& c : candidates) {
      if (layers.count(c.layer)) out.push_back(c.nid);
    }
    return out;
  }
  if (criterion == "above" || criterion == "below") {
    std::vector<std::uint64_t> list;
    for (const SelectCandidate& c : candidates) {
      const Node* n = node_of(c.nid);
      // An area text's frame moves with its text: the text stands for both.
      if (n && partner && !fnwa_is_text_element(*n) && partner(*n)) continue;
      list.push_back(c.nid);
    }
    std::unordered_map<std::uint64_t, std::size_t> index;
    for (std::size_t i = 0; i < list.size(); ++i) index.emplace(list[i], i);
    std::vector<std::size_t> held;
    for (const std::uint64_t nid : current) {
      std::optional<std::size_t> i = candidate_holding(root, index, nid);
      if (!i && partner) {
        if (const Node* n = node_of(nid)) {
          if (const Node* p = partner(*n)) i = candidate_holding(root, index, p->nid);
        }
      }
      if (i) held.push_back(*i);
    }
    if (held.empty()) return std::nullopt;
    std::sort(held.begin(), held.end());
    if (criterion == "above") {
      if (held.back() + 1 >= list.size()) return std::nullopt;
      out.push_back(list[held.back() + 1]);
    } else {
      if (held.front() == 0) return std::nullopt;
      out.push_back(list[held.front() - 1]);
    }
    return out;
  }
  if (criterion == "inverse") {
    const std::unordered_set<std::uint64_t> sel(current.begin(), current.end());
    for (const SelectCandidate& c : candidates) {
      if (!sel.count(c.nid)) out.push_back(c.nid);
    }
    return out;
  }
  if (criterion == "text") {
    pick_if([](const Node& n) { return fnwa_is_text_element(n); });
    return out;
  }
  if (criterion == "pointtext") {
    pick_if([](const Node& n) {
      return fnwa_is_text_element(n) && !n.find("data-fnwa-area") && !has_text_path(n);
    });
    return out;
  }
  if (criterion == "areatext") {
    pick_if([](const Node& n) { return fnwa_is_text_element(n) && n.find("data-fnwa-area"); });
    return out;
  }
  if (criterion == "brush") {
    pick_if([](const Node& n) {
      return (" " + n.attr("class") + " ").find(" fnwa-brush-stroke ") != std::string::npos;
    });
    return out;
  }
  if (criterion == "masks") {
    pick_if([](const Node& n) { return fnwa_has_clip_or_mask(n); });
    return out;
  }
  if (criterion == "stray") {
    pick_if([](const Node& n) { return fnwa_is_stray_point(n); });
    return out;
  }

  const std::vector<std::string> names = fnwa_criterion_attributes(criterion);
  const Node* reference = nullptr;
  const bool text_only = fnwa_is_text_criterion(criterion);
  for (const std::uint64_t nid : current) {
    const Node* n = node_of(nid);
    if (!n) continue;
    if (!text_only || fnwa_is_text_element(*n)) {
      reference = n;
      break;
    }
    if (!text_only) break;
  }
  if (!reference || names.empty()) return std::nullopt;
  pick_if([&](const Node& n) {
    return (!text_only || fnwa_is_text_element(n)) && fnwa_same_attributes(*reference, n, names);
  });
  return out;
}

}  // namespace svgscene
