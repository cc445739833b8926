#include "document/groups.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "document/layers.h"
#include "document/structure_helpers.h"
#include "scene/node_builders.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool is_group_or_link(const Node& node) {
  if (!node.is_element()) return false;
  const std::string_view local = localName(node.tag);
  return local == "g" || local == "a";
}

bool is_plain_group(const Node& node) {
  return is_group_or_link(node) && !is_clip_or_mask_group(node);
}

// An opacity value: the number at its start, a trailing '%' read as a percentage, clamped to
// 0..1 as it renders. Nothing for text that does not begin with a finite number.
std::optional<double> read_opacity(std::string_view text) {
  double v = 0;
  const std::size_t used = read_c_double(text, v);
  if (used == 0 || !std::isfinite(v)) return std::nullopt;
  if (used < text.size() && text[used] == '%') v /= 100.0;
  return std::clamp(v, 0.0, 1.0);
}

struct PushDown {
  Mat3 transform;
  bool push_transform = false;
  std::optional<double> opacity;
  std::string blend;
  std::vector<std::pair<std::string, std::string>> inherited;
};

PushDown gather(const Node& group) {
  PushDown p;
  p.transform = local_transform(group);
  p.push_transform = !p.transform.isIdentity();
  // The opacity the group renders with: a `style` declaration wins over the attribute.
  if (auto op = read_opacity(presentation_value(group, "opacity")); op && *op != 1) p.opacity = op;
  p.blend = presentation_value(group, "mix-blend-mode");
  if (p.blend == "normal") p.blend.clear();
  for (const std::string& name : inherited_presentation_properties()) {
    std::string v = presentation_value(group, name);
    if (!v.empty() && v != "inherit") p.inherited.emplace_back(name, std::move(v));
  }
  return p;
}

void push_into_child(Scene& scene, Transaction& tx, std::uint64_t child_nid, const PushDown& p) {
  const Node* child = scene.find(child_nid);
  if (!child) return;
  if (p.push_transform) {
    tx.set_attr(child_nid, "transform", matrix_string(p.transform.mul(local_transform(*child))));
    child = scene.find(child_nid);
  }
  if (p.opacity) {
    const double own = read_opacity(presentation_value(*child, "opacity")).value_or(1.0);
    const double combined = std::round(own * *p.opacity * 100.0) / 100.0;
    const std::string text = js_number_to_string(combined);
    const std::string style = child->attr("style");
    // Where the child's `style` declares its opacity, that declaration is what renders.
    if (!style_property(style, "opacity").empty()) {
      tx.set_attr(child_nid, "style", style_set_property(style, "opacity", text));
    } else {
      tx.set_attr(child_nid, "opacity", text);
    }
    child = scene.find(child_nid);
  }
  if (!p.blend.empty()) {
    const std::string own = presentation_value(*child, "mix-blend-mode");
    if (own.empty() || own == "normal") {
      tx.set_attr(child_nid, "style",
                  style_set_property(child->attr("style"), "mix-blend-mode", p.blend));
      child = scene.find(child_nid);
    }
  }
  for (const auto& [name, value] : p.inherited) {
    if (!child) return;
    if (presentation_value(*child, name).empty()) {
      tx.set_attr(child_nid, name, value);
      child = scene.find(child_nid);
    }
  }
}

// One level: moves the group's children out and removes it. Returns the rendering children
// (for the caller to collapse a lone plain group) or nothing when the group was kept whole.
std::optional<std::vector<std::uint64_t>> dissolve_one(Scene& scene, Transaction& tx,
                                                       std::uint64_t nid) {
  const Node* group = scene.find(nid);
  if (!group) return std::vector<std::uint64_t>{};
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!find_parent_and_index(scene.root(), nid, parent, index) || parent == 0) return std::nullopt;
  if (carries_filter(*group)) return std::nullopt;

  const PushDown push = gather(*group);
  std::vector<std::uint64_t> moving;
  std::vector<std::uint64_t> rendering;
  for (const Node& c : group->children) {
    if (!c.is_element() || localName(c.tag) == "title") continue;
    moving.push_back(c.nid);
    if (!is_non_rendering(c)) rendering.push_back(c.nid);
  }
  for (std::uint64_t c : rendering) push_into_child(scene, tx, c, push);
  for (std::uint64_t c : moving) {
    std::uint64_t p = 0;
    std::size_t at = 0;
    if (!find_parent_and_index(scene.root(), nid, p, at)) break;
    tx.reorder(c, p, at);
  }
  tx.remove(nid);
  return rendering;
}

}  // namespace

const std::vector<std::string>& inherited_presentation_properties() {
  static const std::vector<std::string> kNames = {"fill",
                                                  "fill-opacity",
                                                  "fill-rule",
                                                  "stroke",
                                                  "stroke-width",
                                                  "stroke-opacity",
                                                  "stroke-linecap",
                                                  "stroke-linejoin",
                                                  "stroke-miterlimit",
                                                  "stroke-dasharray",
                                                  "stroke-dashoffset",
                                                  "color",
                                                  "font-family",
                                                  "font-size",
                                                  "font-weight",
                                                  "font-style",
                                                  "text-anchor",
                                                  "letter-spacing"};
  return kNames;
}

bool carries_filter(const Node& node) {
  const std::string v = presentation_value(node, "filter");
  return !v.empty() && v != "none";
}

GroupResult group_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                            std::uint64_t target, const std::string& id) {
  GroupResult r;
  std::vector<std::uint64_t> kept = resolved_elements(scene, nids);
  if (kept.empty()) {
    r.error = "empty selection";
    return r;
  }
  const Node* target_node = scene.find(target);
  if (!target_node || !target_node->is_element()) {
    r.error = "no layer";
    return r;
  }
  for (std::uint64_t k : kept) {
    const Node* n = scene.find(k);
    if (k == target || (n && subtree_contains(*n, target))) {
      r.error = "target inside selection";
      return r;
    }
  }
  kept = sort_by_document_order(scene, kept);

  Transaction tx = scene.begin("Group Elements", false);
  const std::uint64_t parent = open_for_children(scene, tx, target);
  const Node* t = scene.find(parent);
  const std::uint64_t group =
      t ? tx.insert(parent, t->children.size(), make_element("g", {{"id", id}})) : 0;
  if (!group) {
    scene.rollback(tx);
    r.error = "no layer";
    return r;
  }
  for (std::uint64_t k : kept) {
    const Node* g = scene.find(group);
    if (!g || !scene.find(k)) continue;
    tx.reorder(k, group, g->children.size());
  }
  tx.set_selection({group});
  scene.commit(tx);
  r.ok = true;
  r.nid = group;
  return r;
}

UngroupResult ungroup_selection(Scene& scene, const std::vector<std::uint64_t>& nids) {
  UngroupResult r;
  std::vector<std::uint64_t> kept = resolved_elements(scene, nids);
  if (kept.empty()) {
    r.error = "empty selection";
    return r;
  }
  kept = sort_by_document_order(scene, kept);
  bool any = false;
  bool filtered = false;
  for (std::uint64_t k : kept) {
    const Node* n = scene.find(k);
    if (!n || !is_plain_group(*n)) continue;
    if (carries_filter(*n)) {
      filtered = true;
      continue;
    }
    any = true;
  }
  if (!any) {
    r.error = filtered ? "group has a filter" : "no group in selection";
    return r;
  }
  Transaction tx = scene.begin("Ungroup Elements", false);
  std::vector<std::uint64_t> out;
  for (std::uint64_t k : kept) {
    const Node* n = scene.find(k);
    if (!n) continue;
    if (is_plain_group(*n)) {
      ungroup_into_parent(scene, tx, k, out);
    } else {
      out.push_back(k);
    }
  }
  tx.set_selection(out);
  scene.commit(tx);
  r.ok = true;
  r.nids = std::move(out);
  return r;
}

void ungroup_into_parent(Scene& scene, Transaction& tx, std::uint64_t nid,
                         std::vector<std::uint64_t>& out) {
  // A chain of groups that each wrap one plain group collapses level by level in a loop, so a
  // deep chain cannot exhaust the call stack.
  std::uint64_t current = nid;
  while (true) {
    if (!scene.find(current)) return;
    std::optional<std::vector<std::uint64_t>> rendering = dissolve_one(scene, tx, current);
    if (!rendering) {
      out.push_back(current);
      return;
    }
    if (rendering->size() == 1) {
      const Node* only = scene.find(rendering->front());
      if (only && is_plain_group(*only)) {
        current = rendering->front();
        continue;
      }
    }
    out.insert(out.end(), rendering->begin(), rendering->end());
    return;
  }
}

}  // namespace svgscene
