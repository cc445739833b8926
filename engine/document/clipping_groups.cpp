#include "document/clipping_groups.h"

#include <unordered_set>
#include <utility>

#include "document/groups.h"
#include "document/structure_helpers.h"
#include "document/symbols.h"
#include "scene/node_builders.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

bool is_plain_g(const Node& n) {
  return n.is_element() && localName(n.tag) == "g" && !is_clip_or_mask_group(n);
}

// Element children of a plain group other than titles, when there are at least two.
std::vector<std::uint64_t> clip_candidates_of_group(const Node& g) {
  std::vector<std::uint64_t> out;
  if (!is_plain_g(g)) return out;
  for (const Node& c : g.children) {
    if (c.is_element() && localName(c.tag) != "title") out.push_back(c.nid);
  }
  if (out.size() < 2) out.clear();
  return out;
}

// clean_copy without the nid attributes of the source, ready to insert elsewhere.
Node cloneForInsert(const Node& node) {
  Node copy = clean_copy(node);
  std::vector<Node*> stack{&copy};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    std::erase_if(n->attrs, [](const Attr& a) { return localName(a.name) == "data-fnwa-nid"; });
    for (Node& c : n->children) stack.push_back(&c);
  }
  return copy;
}

void set_if_present(Transaction& tx, const Node& node, const char* name) {
  if (node.find(name)) tx.set_attr(node.nid, name, std::nullopt);
}

// Brings the content of one clipPath or mask back in front of G (nothing when the definition is
// missing). `freed` grows with the nodes placed; `to_remove` with the definition when nothing
// else refers to it; a shared definition keeps its content and lends copies.
void free_definition(Scene& scene, Transaction& tx, std::uint64_t g, std::uint64_t p,
                     const Mat3& mg, const char* tag, const std::string& id,
                     const std::function<std::string()>& ids, std::vector<std::uint64_t>& freed,
                     std::vector<std::uint64_t>& to_remove) {
  const Node* def = find_descendant_by_tag_id(scene.root(), tag, id);
  if (!def) return;
  std::size_t refs = 0;
  count_id_refs(scene.root(), id, refs);
  const bool shared = refs >= 2;
  const std::uint64_t def_nid = def->nid;
  const Mat3 md = local_transform(*def);
  std::vector<std::uint64_t> content;
  for (const Node& c : def->children) {
    if (c.is_element() && !is_non_rendering(c)) content.push_back(c.nid);
  }
  for (std::uint64_t c : content) {
    const Node* cn = scene.find(c);
    if (!cn) continue;
    const Mat3 t = mg.mul(md).mul(local_transform(*cn));
    std::uint64_t parent = 0;
    std::size_t gi = 0;
    if (!find_parent_and_index(scene.root(), g, parent, gi)) break;
    const std::size_t at = gi + 1 + freed.size();
    std::uint64_t placed = 0;
    if (!shared) {
      tx.reorder(c, p, at);
      placed = c;
    } else {
      Node copy = cloneForInsert(*cn);
      std::string new_id = ids ? ids() : std::string();
      if (!new_id.empty()) copy.attrs.insert(copy.attrs.begin(), make_attr("id", new_id));
      placed = tx.insert(p, at, std::move(copy));
      if (!placed) continue;
    }
    const Node* pn = scene.find(placed);
    if (!pn) continue;
    if (t.isIdentity()) {
      if (pn->find("transform")) tx.set_attr(placed, "transform", std::nullopt);
    } else {
      tx.set_attr(placed, "transform", matrix_string(t));
    }
    freed.push_back(placed);
  }
  if (!shared) to_remove.push_back(def_nid);
}

std::vector<std::uint64_t> release_one(Scene& scene, Transaction& tx, std::uint64_t g,
                                       const std::function<std::string()>& ids) {
  std::vector<std::uint64_t> freed;
  const Node* gn = scene.find(g);
  std::uint64_t p = 0;
  std::size_t index = 0;
  if (!gn || !find_parent_and_index(scene.root(), g, p, index) || p == 0) return freed;
  const Mat3 mg = local_transform(*gn);
  const std::string clip = clip_path_ref(*gn);
  const std::string mask = mask_ref(*gn);
  std::vector<std::uint64_t> to_remove;
  if (!clip.empty()) free_definition(scene, tx, g, p, mg, "clipPath", clip, ids, freed, to_remove);
  if (!mask.empty()) free_definition(scene, tx, g, p, mg, "mask", mask, ids, freed, to_remove);
  for (std::uint64_t d : to_remove) tx.remove(d);

  gn = scene.find(g);
  if (!gn) return freed;
  set_if_present(tx, *gn, "clip-path");
  set_if_present(tx, *gn, "mask");
  set_if_present(tx, *gn, "data-fnwa-mask");
  gn = scene.find(g);
  const std::string style = gn->attr("style");
  if (!style_property(style, "clip-path").empty() || !style_property(style, "mask").empty()) {
    std::string s = style_set_property(style, "clip-path", std::nullopt);
    s = style_set_property(s, "mask", std::nullopt);
    tx.set_attr(g, "style", s.empty() ? std::nullopt : std::optional<std::string>(s));
  }
  std::vector<std::uint64_t> rest;
  ungroup_into_parent(scene, tx, g, rest);
  freed.insert(freed.end(), rest.begin(), rest.end());
  return freed;
}

}  // namespace

void collect_clip_groups(const Node& node, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element() || is_non_rendering(*n)) continue;
    if (is_clip_or_mask_group(*n)) {
      out.push_back(n->nid);
      continue;
    }
    const std::string_view local = localName(n->tag);
    if (local != "g" && local != "a") continue;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

const Node* find_descendant_by_tag_id(const Node& node, std::string_view local_name,
                                      const std::string& id) {
  std::vector<const Node*> stack;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && localName(n->tag) == local_name && n->attr("id") == id) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

void count_id_refs(const Node& node, const std::string& id, std::size_t& count) {
  const std::string hash_ref = "#" + id;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    for (const Node& c : n->children) stack.push_back(&c);
    if (!n->is_element()) continue;
    for (const Attr& a : n->attrs) {
      if (!a.has_value) continue;
      const std::string& v = a.value;
      if (v == hash_ref) {
        ++count;
        continue;
      }
      std::size_t at = v.find("url(");
      while (at != std::string::npos) {
        const std::size_t close = v.find(')', at);
        const std::size_t end = close == std::string::npos ? v.size() : close + 1;
        if (url_ref_id(std::string_view(v).substr(at, end - at)) == id) ++count;
        at = v.find("url(", at + 4);
      }
    }
  }
}

ClipMakeResult clip_make(Scene& scene, const std::vector<std::uint64_t>& nids,
                         const std::string& group_id, const std::string& clip_id) {
  ClipMakeResult r;
  std::vector<std::uint64_t> kept = resolved_elements(scene, nids);
  if (kept.size() == 1) kept = clip_candidates_of_group(*scene.find(kept.front()));
  if (kept.size() < 2) {
    r.error = "need >=2 selected elements";
    return r;
  }
  kept = sort_by_document_order(scene, kept);
  const std::uint64_t clip_shape = kept.back();
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!find_parent_and_index(scene.root(), kept.front(), parent, index) || parent == 0) {
    r.error = "no parent";
    return r;
  }
  Transaction tx = scene.begin("Make mask", false);
  const std::uint64_t group = tx.insert(parent, index, make_element("g", {{"id", group_id}}));
  for (std::uint64_t k : kept) {
    const Node* g = scene.find(group);
    if (g && scene.find(k)) tx.reorder(k, group, g->children.size());
  }
  const std::uint64_t defs = ensure_defs(scene, tx);
  const Node* defs_node = defs ? scene.find(defs) : nullptr;
  const std::uint64_t clip =
      defs_node ? tx.insert(defs, defs_node->children.size(),
                            make_element("clipPath",
                                         {{"id", clip_id}, {"clipPathUnits", "userSpaceOnUse"}}))
                : 0;
  if (!group || !clip) {
    scene.rollback(tx);
    r.error = "no parent";
    return r;
  }
  tx.reorder(clip_shape, clip, 0);
  tx.set_attr(group, "clip-path", "url(#" + clip_id + ")");
  tx.set_attr(group, "data-fnwa-mask", clip_id);
  tx.set_selection({group});
  scene.commit(tx);
  r.ok = true;
  r.group = group;
  r.clip = clip;
  return r;
}

ClipReleaseResult clip_release(Scene& scene, const std::vector<std::uint64_t>& nids,
                               const std::function<std::string()>& ids) {
  ClipReleaseResult r;
  const std::vector<std::uint64_t> kept =
      sort_by_document_order(scene, resolved_elements(scene, nids));
  std::vector<std::uint64_t> found;
  for (std::uint64_t k : kept) collect_clip_groups(*scene.find(k), found);
  std::unordered_set<std::uint64_t> seen;
  std::vector<std::uint64_t> groups;
  for (std::uint64_t f : found) {
    if (seen.insert(f).second) groups.push_back(f);
  }
  groups = sort_by_document_order(scene, groups);
  if (groups.empty()) {
    const Node* first = kept.empty() ? nullptr : scene.find(kept.front());
    r.error = first && localName(first->tag) == "g" ? "no clip-path" : "not a <g>";
    return r;
  }
  Transaction tx = scene.begin("Release mask", false);
  std::vector<std::uint64_t> selection;
  for (std::uint64_t k : kept) {
    if (!seen.count(k)) selection.push_back(k);
  }
  const std::unordered_set<std::uint64_t> selected(kept.begin(), kept.end());
  for (std::uint64_t g : groups) {
    std::vector<std::uint64_t> freed = release_one(scene, tx, g, ids);
    r.nids.insert(r.nids.end(), freed.begin(), freed.end());
    if (selected.count(g)) selection.insert(selection.end(), freed.begin(), freed.end());
  }
  tx.set_selection(selection);
  scene.commit(tx);
  r.ok = true;
  return r;
}

ClipReleaseResult clip_release(Scene& scene, std::uint64_t nid) {
  return clip_release(scene, std::vector<std::uint64_t>{nid}, nullptr);
}

ClipCaps clip_caps(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  ClipCaps caps;
  std::vector<const Node*> kept;
  for (std::uint64_t id : nids) {
    const Node* n = scene.find(id);
    if (n && n->is_element()) kept.push_back(n);
  }
  std::vector<std::uint64_t> found;
  for (const Node* n : kept) {
    collect_clip_groups(*n, found);
    if (!found.empty()) break;
  }
  caps.release = !found.empty();
  if (kept.size() >= 2) {
    caps.make = true;
  } else if (kept.size() == 1) {
    caps.make = !clip_candidates_of_group(*kept.front()).empty();
  }
  return caps;
}

}  // namespace svgscene
