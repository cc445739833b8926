#include "document/appearance/paint_colors.h"

#include <cctype>
#include <map>
#include <set>

#include "document/appearance/colors.h"
#include "document/appearance/stroke_attrs.h"
#include "document/appearance/unshadowed.h"
#include "scene/attr_labels.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

// A generator handing out ids already in the library would loop forever; after this many
// draws the colour gets no swatch.
constexpr int kIdDraws = 64;

std::string lower_local(const Node& n) {
  std::string s(localName(n.tag));
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool is_bare_hex(std::string_view v) {
  if (v.size() != 3 && v.size() != 6) return false;
  for (char c : v)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

std::vector<std::uint64_t> existing_elements(const Scene& scene,
                                             const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n && n->is_element()) kept.push_back(nid);
  }
  return kept;
}

void tx_apply_color(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& nids,
                    PaintTarget target, const std::string& paint, const PaintHook& hook,
                    const std::string& stroke_width) {
  const std::vector<std::uint64_t> targets = collect_paint_targets(scene, nids, target);
  const std::string attr = paintTargetName(target);
  for (std::uint64_t nid : targets)
    if (const Node* n = scene.find(nid)) tx_set_attr_unshadowed(tx, *n, attr, paint);
  if (target == PaintTarget::stroke && paint != "none")
    tx_ensure_visible_stroke_width(tx, scene, targets, stroke_width);
  if (hook) hook(tx);
  const std::string link = swatch_link_name(target);
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (!n) continue;
    std::vector<std::uint64_t> leaves;
    for_each_paint_leaf(*n, [&](std::uint64_t leaf) { leaves.push_back(leaf); });
    for (std::uint64_t leaf : leaves) tx.set_attr(leaf, link, std::nullopt);
  }
}

PaintResult finish(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& kept,
                   PaintResult r) {
  tx.set_selection(kept);
  r.ok = true;
  r.changed = !tx.set.empty();
  scene.commit(tx);
  return r;
}

}  // namespace

std::optional<std::string> paint_text_for(std::string_view value) {
  if (value == "none" || value == "one") return std::string("none");
  if (value.starts_with("#")) return std::string(value);
  if (parse_paint(value) || trim_lower_c_space(value) == "currentcolor") return std::string(value);
  if (is_bare_hex(value)) return "#" + std::string(value);
  return std::nullopt;
}

std::vector<std::uint64_t> collect_paint_targets(const Scene& scene,
                                                 const std::vector<std::uint64_t>& nids,
                                                 PaintTarget target) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (!n || !n->is_element()) continue;
    const std::string name = lower_local(*n);
    if (name == "g") {
      // Every element below, groups entered but not collected.
      std::vector<const Node*> stack;
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
      while (!stack.empty()) {
        const Node* c = stack.back();
        stack.pop_back();
        if (!c->is_element()) continue;
        if (lower_local(*c) != "g") out.push_back(c->nid);
        for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) stack.push_back(&*it);
      }
      continue;
    }
    if (target == PaintTarget::fill && (name == "line" || name == "polyline")) continue;
    out.push_back(nid);
  }
  return out;
}

void for_each_paint_leaf(const Node& node, const std::function<void(std::uint64_t)>& fn) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (lower_local(*n) != "g") {
      fn(n->nid);
      continue;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
      if (it->is_element()) stack.push_back(&*it);
  }
}

void tx_autolink_swatches(Scene& scene, Transaction& tx, const SwatchIdMaker& make_id,
                          std::int32_t& created, std::int32_t& linked) {
  const Node* svg = document_root_element(scene.root());
  if (!svg || !swatch_library_writable(scene)) return;
  const std::uint64_t svg_nid = svg->nid;

  std::vector<SwatchEntry> entries = read_swatch_entries(scene);
  std::set<std::string> ids;
  std::map<std::string, std::size_t> by_color;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const SwatchEntry& e = entries[i];
    if (!e.id.empty()) ids.insert(e.id);
    if (e.hex.empty() || e.gradient) continue;
    std::string key = e.hex;
    for (char& c : key)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    by_color[key] = i;
  }
  const std::set<std::string> tombs = read_swatch_tombs(scene);
  std::set<std::uint64_t> hidden;
  collect_hidden_nids(*svg, false, hidden);
  std::vector<std::uint64_t> elements;
  collect_element_nids(*svg, elements);

  bool wrote = false;
  for (PaintTarget target : {PaintTarget::fill, PaintTarget::stroke}) {
    const std::string attr = paintTargetName(target);
    const std::string link_local = attr + "-swatch";
    const std::string link = swatch_link_name(target);
    for (std::uint64_t nid : elements) {
      const Node* n = scene.find(nid);
      if (!n || !n->is_element() || hidden.count(nid)) continue;
      const std::string name = lower_local(*n);
      if (name == "g" || name == "svg" || name == "defs" || name == "stop" || name == "title" ||
          name == "style" || name == "lineargradient" || name == "radialgradient")
        continue;
      const std::string key = canonical_swatch_hex(n->attr(attr));
      if (key.empty()) continue;
      const std::string current = n->attr(link_local);
      if (!current.empty() && ids.count(current)) continue;
      std::string id;
      if (auto it = by_color.find(key); it != by_color.end()) {
        id = entries[it->second].id;
      } else if (tombs.count(key)) {
        continue;
      } else {
        // A fresh id; one that the library already holds is drawn again.
        for (int draw = 0; draw < kIdDraws && (id.empty() || ids.count(id)); ++draw)
          id = make_id ? make_id() : make_swatch_id();
        if (id.empty() || ids.count(id)) continue;
        SwatchEntry e;
        e.id = id;
        e.name = key;
        e.hex = key;
        entries.push_back(std::move(e));
        by_color[key] = entries.size() - 1;
        ids.insert(id);
        ++created;
        wrote = true;
      }
      if (name == "tspan" || name == "textpath") continue;
      tx.set_attr(nid, link, id);
      ++linked;
      wrote = true;
    }
  }
  if (wrote) tx.set_attr(svg_nid, "se:swatches", write_swatch_entries(entries));
}

PaintResult set_color(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                      std::string_view value, const SwatchIdMaker& make_id, const PaintHook& hook,
                      const std::string& stroke_width) {
  PaintResult r;
  const std::vector<std::uint64_t> kept = existing_elements(scene, nids);
  if (kept.empty()) {
    r.error = "empty selection";
    return r;
  }
  const std::optional<std::string> paint = paint_text_for(value);
  if (!paint) {
    r.error = "invalid color";
    return r;
  }
  Transaction tx = scene.begin(attr_change_label(paintTargetName(target)), false);
  tx_apply_color(scene, tx, kept, target, *paint, hook, stroke_width);
  tx_autolink_swatches(scene, tx, make_id, r.created, r.linked);
  return finish(scene, tx, kept, r);
}

PaintResult set_default_paints(Scene& scene, const std::vector<std::uint64_t>& nids,
                               const SwatchIdMaker& make_id, const PaintHook& hook,
                               const std::string& stroke_width) {
  PaintResult r;
  const std::vector<std::uint64_t> kept = existing_elements(scene, nids);
  if (kept.empty()) {
    r.error = "empty selection";
    return r;
  }
  Transaction tx = scene.begin("Default Fill and Stroke", false);
  tx_apply_color(scene, tx, kept, PaintTarget::stroke, "#000000", {}, stroke_width);
  tx_autolink_swatches(scene, tx, make_id, r.created, r.linked);
  tx_apply_color(scene, tx, kept, PaintTarget::fill, "#ffffff", hook, std::string());
  tx_autolink_swatches(scene, tx, make_id, r.created, r.linked);
  return finish(scene, tx, kept, r);
}

PaintResult swatch_autocreate(Scene& scene, const SwatchIdMaker& make_id, bool undoable) {
  PaintResult r;
  Transaction tx = scene.begin("Add Unused Colors", false);
  tx_autolink_swatches(scene, tx, make_id, r.created, r.linked);
  r.ok = true;
  r.changed = !tx.set.empty();
  if (undoable)
    scene.commit(tx);
  else
    scene.commit_silent(tx);
  return r;
}

}  // namespace svgscene
