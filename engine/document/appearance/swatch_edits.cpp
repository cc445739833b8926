#include "document/appearance/swatch_edits.h"

#include <algorithm>
#include <set>

#include "document/appearance/paint_colors.h"
#include "document/appearance/unshadowed.h"
#include "scene/attr_labels.h"
#include "scene/base64.h"
#include "scene/commit_hooks.h"
#include "scene/style_decl.h"
#include "scene/tree_helpers.h"
#include "text/editing/char_styles.h"

namespace svgscene {

namespace {

constexpr PaintTarget kTargets[] = {PaintTarget::fill, PaintTarget::stroke};

std::string link_local_name(PaintTarget target) {
  return target == PaintTarget::stroke ? "stroke-swatch" : "fill-swatch";
}

// The root's element descendants, or nothing when the document has no root element.
bool root_elements(const Scene& scene, std::vector<std::uint64_t>& out) {
  const Node* svg = document_root_element(scene.root());
  if (!svg) return false;
  collect_element_nids(*svg, out);
  return true;
}

template <typename Drop>
void drop_links(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& elements,
                Drop&& drop) {
  for (PaintTarget target : kTargets) {
    const std::string local = link_local_name(target);
    for (std::uint64_t nid : elements) {
      const Node* n = scene.find(nid);
      const Attr* link = n && n->is_element() ? n->find(local) : nullptr;
      if (link && drop(link->value)) tx.set_attr(nid, swatch_link_name(target), std::nullopt);
    }
  }
}

bool commit_noting_change(Scene& scene, Transaction& tx) {
  const bool changed = !tx.set.changes.empty();
  scene.commit(tx);
  return changed;
}

}  // namespace

bool char_style_runs_json(std::string_view stored, std::string_view id, std::string_view color,
                          std::string& out) {
  if (stored.empty() || id.empty() || color.empty()) return false;
  std::vector<CharStyleRun> runs = parse_char_style_runs(stored);
  bool changed = false;
  for (CharStyleRun& run : runs) {
    const auto fsw = run.st.find("fsw");
    if (fsw == run.st.end() || fsw->second != id) continue;
    const auto fill = run.st.find("fill");
    if (fill != run.st.end() && fill->second == color) continue;
    run.st["fill"] = std::string(color);
    changed = true;
  }
  if (changed) out = encode_char_style_runs(runs);
  return changed;
}

bool swatch_apply(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                  const std::string& id, const std::string& color) {
  std::vector<std::uint64_t> kept;
  for (std::uint64_t nid : nids)
    if (const Node* n = scene.find(nid); n && n->is_element()) kept.push_back(nid);
  const std::optional<std::string> paint = paint_text_for(color);
  if (kept.empty() || id.empty() || !paint) return false;
  const std::string attr = paintTargetName(target);
  const std::string link = swatch_link_name(target);
  const std::string key = canonical_swatch_hex(color);
  Transaction tx = scene.begin(attr_change_label(attr));
  const std::vector<std::uint64_t> targets = collect_paint_targets(scene, kept, target);
  for (std::uint64_t t : targets)
    if (const Node* n = scene.find(t)) tx_set_attr_unshadowed(tx, *n, attr, *paint);
  for (std::uint64_t nid : kept) {
    const Node* n = scene.find(nid);
    if (!n) continue;
    std::vector<std::uint64_t> leaves;
    for_each_paint_leaf(*n, [&](std::uint64_t leaf) { leaves.push_back(leaf); });
    for (std::uint64_t leaf : leaves)
      if (const Node* l = scene.find(leaf); l && l->find(link_local_name(target)))
        tx.set_attr(leaf, link, std::nullopt);
  }
  const bool none = color == "none" || color == "one";
  for (std::uint64_t t : targets) {
    const Node* n = scene.find(t);
    if (!n || !n->is_element()) continue;
    const std::optional<std::string> now = n->attr_opt(attr);
    bool took;
    if (none)
      took = now && *now == "none";
    else if (!key.empty())
      took = now && canonical_swatch_hex(*now) == key;
    else
      took = now && *now == *paint;
    if (took) tx.set_attr(t, link, id);
  }
  tx.set_selection(kept);
  return commit_noting_change(scene, tx);
}

std::int32_t swatch_update_in_tx(const Scene& scene, Transaction& tx, const std::string& id,
                                 const std::string& color) {
  if (id.empty() || color.empty()) return 0;
  std::vector<std::uint64_t> elements;
  if (!root_elements(scene, elements)) return 0;
  std::int32_t count = 0;
  for (PaintTarget target : kTargets) {
    const std::string attr = paintTargetName(target);
    const std::string local = link_local_name(target);
    for (std::uint64_t nid : elements) {
      const Node* n = scene.find(nid);
      const Attr* link = n && n->is_element() ? n->find(local) : nullptr;
      if (!link || link->value != id) continue;
      ++count;
      // A style declaration would hide the attribute: what shows must be the new colour.
      const std::optional<std::string> own = n->attr_opt(attr);
      const std::string shown = effective_paint_value(n->attr_opt("style"), own, attr);
      if (own != color || shown != color) tx_set_attr_unshadowed(tx, *n, attr, color);
    }
  }
  for (std::uint64_t nid : elements) {
    const Node* n = scene.find(nid);
    if (!n || !n->is_element()) continue;
    const std::string runs = n->attr("data-fnwa-charstyles");
    std::string rewritten;
    if (!runs.empty() && char_style_runs_json(runs, id, color, rewritten))
      tx.set_attr(nid, "data-fnwa-charstyles", rewritten);
  }
  return count;
}

std::int32_t swatch_update(Scene& scene, const std::string& id, const std::string& color) {
  if (id.empty() || color.empty()) return 0;
  Transaction tx = scene.begin("Update Swatch");
  const std::int32_t count = swatch_update_in_tx(scene, tx, id, color);
  scene.commit(tx);
  return count;
}

bool swatch_delete_refs(Scene& scene, const std::string& id) {
  if (id.empty()) return false;
  std::vector<std::uint64_t> elements;
  if (!root_elements(scene, elements)) return false;
  Transaction tx = scene.begin("Delete Swatch");
  drop_links(scene, tx, elements, [&](const std::string& v) { return v == id; });
  return commit_noting_change(scene, tx);
}

bool swatch_delete_batch(Scene& scene, const std::string& library_json,
                         const std::string& tombs_json, const std::vector<std::string>& ids) {
  const Node* svg = document_root_element(scene.root());
  if (!svg) return false;
  const std::uint64_t root = svg->nid;
  std::set<std::string> gone;
  for (const std::string& id : ids)
    if (!id.empty()) gone.insert(id);
  std::vector<std::uint64_t> elements;
  collect_element_nids(*svg, elements);
  Transaction tx = scene.begin(gone.size() < 2 ? "Delete Swatch" : "Delete Swatches");
  tx.set_attr(root, "se:swatches", base64_encode(library_json));
  tx.set_attr(root, "se:swatch-tombs", base64_encode(tombs_json));
  if (!gone.empty())
    drop_links(scene, tx, elements, [&](const std::string& v) { return gone.count(v) > 0; });
  return commit_noting_change(scene, tx);
}

// --- usage index

SwatchUsageIndex::Entry SwatchUsageIndex::make_entry(const Node& element, std::uint64_t parent,
                                                     bool inherited_hidden) const {
  Entry e;
  e.parent = parent;
  e.self_hidden = is_hidden_from_usage(element);
  e.hidden = inherited_hidden || e.self_hidden;
  if (e.hidden) return e;
  const auto linked = [&](std::string_view link, std::string_view paint) -> std::string {
    const Attr* l = element.find(link);
    if (!l || l->value.empty()) return {};
    std::string p = element.attr(paint);
    std::transform(p.begin(), p.end(), p.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return p.starts_with("url(") ? std::string() : l->value;
  };
  e.fill = linked("fill-swatch", "fill");
  e.stroke = linked("stroke-swatch", "stroke");
  return e;
}

void SwatchUsageIndex::count_entry(const Entry& entry, int delta) {
  for (const std::string* id : {&entry.fill, &entry.stroke}) {
    if (id->empty()) continue;
    const std::int32_t n = (counts_[*id] += delta);
    if (n == 0) counts_.erase(*id);
  }
}

void SwatchUsageIndex::index_subtree(const Node& element, std::uint64_t parent,
                                     bool inherited_hidden) {
  struct Item {
    const Node* node;
    std::uint64_t parent;
    bool hidden;
  };
  std::vector<Item> stack{{&element, parent, inherited_hidden}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    if (!item.node->is_element()) continue;
    if (auto it = entries_.find(item.node->nid); it != entries_.end()) {
      count_entry(it->second, -1);
      entries_.erase(it);
    }
    Entry e = make_entry(*item.node, item.parent, item.hidden);
    count_entry(e, +1);
    const bool hidden = e.hidden;
    entries_[item.node->nid] = std::move(e);
    for (auto it = item.node->children.rbegin(); it != item.node->children.rend(); ++it)
      stack.push_back({&*it, item.node->nid, hidden});
  }
}

void SwatchUsageIndex::rebuild(const Scene& scene) {
  entries_.clear();
  counts_.clear();
  const Node* root = document_root_element(scene.root());
  root_ = root ? root->nid : 0;
  if (root) {
    const bool hidden = is_hidden_from_usage(*root);
    entries_.reserve(1024);
    for (const Node& c : root->children) index_subtree(c, root_, hidden);
  }
  lastMode_ = 2;
}

bool swatch_usage(SwatchUsageIndex& index, const Scene& scene) {
  index.lastMode_ = 0;
  const std::uint64_t gen = scene.revision();
  const std::uint64_t struct_gen = scene.structure_revision();
  const bool same_scene = index.valid_ && index.scene_ == &scene;
  if (same_scene && gen == index.gen_ && struct_gen == index.structGen_) return false;
  const std::map<std::string, std::int32_t> before = index.counts_;
  std::vector<std::uint64_t> changed;
  const auto finish = [&] {
    index.scene_ = &scene;
    index.valid_ = true;
    index.gen_ = gen;
    index.structGen_ = struct_gen;
    return index.counts_ != before;
  };
  const Node* root = document_root_element(scene.root());
  const std::uint64_t root_nid = root ? root->nid : 0;
  if (!same_scene || !scene.changed_since(index.gen_, changed) || root_nid != index.root_) {
    index.rebuild(scene);
    return finish();
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  if (changed.size() > 20000) {
    index.rebuild(scene);
    return finish();
  }
  if (struct_gen != index.structGen_) {
    for (auto it = index.entries_.begin(); it != index.entries_.end();) {
      if (scene.find(it->first)) {
        ++it;
        continue;
      }
      index.count_entry(it->second, -1);
      it = index.entries_.erase(it);
    }
  }
  index.lastMode_ = 1;
  const bool root_hidden = root && is_hidden_from_usage(*root);
  for (std::uint64_t nid : changed) {
    if (nid == index.root_) {
      if (root && root_hidden) {
        index.rebuild(scene);
        break;
      }
      continue;
    }
    const Node* n = scene.find(nid);
    const Node* parent = n && n->is_element() ? scene.parent_of(nid) : nullptr;
    if (!parent) continue;
    bool inherited = root_hidden;
    if (parent->nid != index.root_) {
      const auto p = index.entries_.find(parent->nid);
      if (p == index.entries_.end()) continue;
      inherited = p->second.hidden;
    }
    const auto it = index.entries_.find(nid);
    if (it == index.entries_.end()) {
      index.index_subtree(*n, parent->nid, inherited);
      continue;
    }
    SwatchUsageIndex::Entry fresh = index.make_entry(*n, parent->nid, inherited);
    if (fresh.hidden == it->second.hidden && fresh.parent == it->second.parent) {
      index.count_entry(it->second, -1);
      index.count_entry(fresh, +1);
      it->second = std::move(fresh);
    } else {
      index.index_subtree(*n, parent->nid, inherited);
    }
  }
  return finish();
}

}  // namespace svgscene
