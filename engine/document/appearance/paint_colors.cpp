#include "document/appearance/paint_colors.h"

#include <cctype>
#include <map>
#include <set>

#include "document/appearance/colors.h"
#include "document/appearance/stroke_attrs.h"
#include "document/appearance/unshadowed.h"
#include "scene/attr_labels.h"
#include "scene/svg_content.h"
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

// The given nids that name elements; none sets the error of an empty selection.
std::vector<std::uint64_t> selected_elements(const Scene& scene,
                                             const std::vector<std::uint64_t>& nids,
                                             PaintResult& r) {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n && n->is_element()) kept.push_back(nid);
  }
  if (kept.empty()) r.error = "empty selection";
  return kept;
}

PaintResult finish(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& kept,
                   PaintResult r) {
  tx.set_selection(kept);
  r.ok = true;
  r.changed = !tx.set.empty();
  scene.commit(tx);
  return r;
}

// What the harvest reads of one element, gathered in one pass over its attributes: the colour
// keys of both paints and views of both links. A link write can move the element's attribute
// list, so an element linked in the fill pass is read again before the stroke pass.
struct PaintedElement {
  const Node* node = nullptr;
  bool linkable = true;  // text spans are harvested but never linked
  bool stale = false;    // its attributes changed after they were read
  std::string key[2];    // canonical_swatch_hex of fill and stroke
  std::string_view link[2];
};

// Reads paints and links; returns whether the element is hidden from usage itself.
bool read_painted(const Node& n, PaintedElement& e) {
  e.key[0].clear();
  e.key[1].clear();
  e.link[0] = e.link[1] = {};
  bool seen[5] = {false, false, false, false, false};  // the first attribute of a name counts
  bool hidden = false;
  for (const Attr& a : n.attrs) {
    const std::string_view local = localName(a.name);
    int slot = -1;
    if (local == "fill")
      slot = 0;
    else if (local == "stroke")
      slot = 1;
    else if (local == "fill-swatch")
      slot = 2;
    else if (local == "stroke-swatch")
      slot = 3;
    else if (local == "id")
      slot = 4;
    else if (local == "data-fnwa-guides-layer" || local == "data-fnwa-guide" ||
             local == "data-fnwa-nonprint")
      hidden = true;
    if (slot < 0 || seen[slot]) continue;
    seen[slot] = true;
    if (slot < 2)
      e.key[slot] = canonical_swatch_hex(a.value);
    else if (slot < 4)
      e.link[slot - 2] = a.value;
    else if (a.value == "fnwa_guides_layer")
      hidden = true;
  }
  return hidden;
}

bool iequals_ascii(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// The element descendants of the root svg element that take part in the harvest, in document
// order: not hidden from usage, not below a hidden element, and not of a kind whose paint is
// no artwork colour (groups, definitions, stops, titles, styles, gradients). Pointers stay
// valid through the harvest: it changes attributes only, never the tree.
std::vector<PaintedElement> painted_elements(const Node& svg) {
  static constexpr std::string_view kSkipped[] = {
      "g", "svg", "defs", "stop", "title", "style", "lineargradient", "radialgradient"};
  std::vector<PaintedElement> out;
  std::vector<std::pair<const Node*, bool>> stack{{&svg, false}};
  bool is_root = true;
  while (!stack.empty()) {
    const auto [n, below_hidden] = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    PaintedElement e;
    e.node = n;
    const bool hidden = read_painted(*n, e) || below_hidden;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
      stack.push_back({&*it, hidden});
    if (is_root) {
      is_root = false;
      continue;
    }
    if (hidden) continue;
    const std::string_view name = localName(n->tag);
    bool skipped = false;
    for (std::string_view k : kSkipped) skipped = skipped || iequals_ascii(name, k);
    if (skipped) continue;
    e.linkable = !iequals_ascii(name, "tspan") && !iequals_ascii(name, "textpath");
    if (!e.key[0].empty() || !e.key[1].empty()) out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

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
  std::set<std::string, std::less<>> ids;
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
  std::vector<PaintedElement> painted = painted_elements(*svg);
  // The first link written declares the "se" namespace on the scene's svg element; when that
  // element is one of the painted ones, its attribute list moves too.
  PaintedElement* ns_holder = nullptr;
  if (const Node* holder = svg_content(scene.root()))
    for (PaintedElement& e : painted)
      if (e.node == holder) ns_holder = &e;

  bool wrote = false;
  for (PaintTarget target : {PaintTarget::fill, PaintTarget::stroke}) {
    const int t = static_cast<int>(target);
    const std::string link = swatch_link_name(target);
    for (PaintedElement& e : painted) {
      if (e.stale) {
        read_painted(*e.node, e);
        e.stale = false;
      }
      const std::string& key = e.key[t];
      if (key.empty()) continue;
      if (!e.link[t].empty() && ids.count(e.link[t])) continue;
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
        SwatchEntry entry;
        entry.id = id;
        entry.name = key;
        entry.hex = key;
        entries.push_back(std::move(entry));
        by_color[key] = entries.size() - 1;
        ids.insert(id);
        ++created;
        wrote = true;
      }
      if (!e.linkable) continue;
      tx.set_attr(e.node->nid, link, id);
      e.stale = true;
      if (ns_holder) ns_holder->stale = true;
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
  const std::vector<std::uint64_t> kept = selected_elements(scene, nids, r);
  if (kept.empty()) return r;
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
  const std::vector<std::uint64_t> kept = selected_elements(scene, nids, r);
  if (kept.empty()) return r;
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
