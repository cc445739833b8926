#include "document/compound_paths.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>

#include "document/layers.h"
#include "document/structure_helpers.h"
#include "scene/node_builders.h"
#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

constexpr const char* kStyleNames[] = {
    "fill",           "fill-opacity",     "stroke",          "stroke-width",
    "stroke-opacity", "stroke-dasharray", "stroke-linejoin", "stroke-linecap",
    "opacity"};

bool is_sep(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

bool is_container(const Node& n) {
  const std::string_view local = localName(n.tag);
  return local == "g" || local == "a" || local == "switch";
}

// Elements that draw something no outline can stand for: they would vanish from the drawing.
bool draws_without_outline(const Node& n) {
  switch (n.kind) {
    case ElementKind::svg:
    case ElementKind::text:
    case ElementKind::tspan:
    case ElementKind::use:
      return true;
    default:
      return localName(n.tag) == "foreignObject";
  }
}

bool starts_with_absolute_move(std::string_view d) {
  std::size_t i = 0;
  while (i < d.size() && is_sep(d[i])) ++i;
  return i < d.size() && d[i] == 'M';
}

struct Outline {
  PathData path;
  bool have = false;
};

// The element's own outline: its geometry, or for a path its `d` read directly.
Outline outline_of(const Node& n) {
  Outline o;
  o.path = node_geometry(n);
  if (o.path.segs.empty() && localName(n.tag) == "path") o.path = parse_path_d(n.attr("d"));
  o.have = !o.path.segs.empty();
  return o;
}

std::vector<std::string> text_pieces(std::string_view d) {
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < d.size() && is_sep(d[i])) ++i;
  while (i < d.size() && d[i] != 'M' && d[i] != 'm') ++i;
  while (i < d.size()) {
    std::size_t j = i + 1;
    while (j < d.size() && d[j] != 'M' && d[j] != 'm') ++j;
    std::size_t end = j;
    while (end > i && is_sep(d[end - 1])) --end;
    pieces.emplace_back(d.substr(i, end - i));
    i = j;
  }
  return pieces;
}

}  // namespace

bool is_compound_path(const Node& node) {
  if (!node.is_element() || localName(node.tag) != "path") return false;
  const std::string d = node.attr("d");
  return std::count_if(d.begin(), d.end(), [](char c) { return c == 'M' || c == 'm'; }) >= 2;
}

std::vector<std::string> split_subpaths(std::string_view d) {
  std::vector<std::string> pieces = text_pieces(d);
  bool relative_start = false;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (!pieces[i].empty() && pieces[i][0] == 'm') relative_start = true;
  }
  if (pieces.size() < 2 || !relative_start) return pieces;
  PathData parsed = parse_path_d(d);
  if (!parsed.ok || parsed.segs.empty()) return pieces;
  std::vector<std::string> runs;
  PathData run;
  for (const PathSeg& s : parsed.segs) {
    if (s.kind == SegKind::MoveTo && !run.segs.empty()) {
      runs.push_back(run.toDString());
      run.segs.clear();
    }
    run.segs.push_back(s);
  }
  if (!run.segs.empty()) runs.push_back(run.toDString());
  return runs.size() == pieces.size() ? runs : pieces;
}

void collect_compound_paths(const Node& node, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element() || is_non_rendering(*n)) continue;
    if (localName(n->tag) == "path") {
      if (is_compound_path(*n)) out.push_back(n->nid);
      continue;
    }
    if (!is_container(*n)) continue;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

CompoundMakeResult compound_make(Scene& scene, const std::vector<std::uint64_t>& nids,
                                 const std::string& id) {
  CompoundMakeResult r;
  std::vector<std::uint64_t> kept = resolved_elements(scene, nids);
  if (kept.size() < 2) {
    r.error = "need >=2 selected elements";
    return r;
  }
  kept = sort_by_document_order(scene, kept);
  const std::uint64_t bottom = kept.front();
  if (!scene.find(bottom)) {
    r.error = "bottom gone";
    return r;
  }
  // An element inside another selected one comes with its ancestor.
  std::vector<std::uint64_t> tops;
  for (std::uint64_t k : kept) {
    bool inside = false;
    for (std::uint64_t t : tops) {
      const Node* tn = scene.find(t);
      if (tn && subtree_contains(*tn, k)) inside = true;
    }
    if (!inside) tops.push_back(k);
  }

  std::uint64_t parent = 0;
  std::size_t index = 0;
  const bool placed = find_parent_and_index(scene.root(), bottom, parent, index) && parent != 0;
  // Outlines are written in the coordinates of the parent that receives the new path.
  const Mat3 parent_abs = placed ? absolute_transform(scene.root(), parent) : Mat3{};
  const std::optional<Mat3> to_parent = invert_transform(parent_abs);

  std::string joined;
  std::uint64_t style_source = 0;
  std::uint64_t style_top = 0;
  struct Item {
    const Node* node;
    Mat3 abs;
    std::uint64_t parent;
  };
  for (std::uint64_t t : tops) {
    const Node* top = scene.find(t);
    const Node* top_parent = scene.parent_of(t);
    std::vector<Item> stack{
        {top, absolute_transform(scene.root(), t), top_parent ? top_parent->nid : 0}};
    while (!stack.empty()) {
      Item it = stack.back();
      stack.pop_back();
      const Node& n = *it.node;
      if (!n.is_element() || is_non_rendering(n)) continue;
      if (is_container(n)) {
        for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) {
          if (c->is_element()) stack.push_back({&*c, it.abs.mul(local_transform(*c)), n.nid});
        }
        continue;
      }
      Outline o = outline_of(n);
      if (!o.have) {
        if (draws_without_outline(n)) {
          r.error = "artwork without an outline";
          return r;
        }
        continue;
      }
      std::string piece;
      const bool as_written = localName(n.tag) == "path" && it.parent == parent &&
                              local_transform(n).isIdentity() && o.path.ok &&
                              starts_with_absolute_move(n.attr("d"));
      if (as_written) {
        piece = n.attr("d");
      } else {
        if (!to_parent) {
          r.error = "cannot map geometry";
          return r;
        }
        const Mat3 m = to_parent->mul(it.abs);
        if (!m.isIdentity()) o.path.applyTransform(m);
        piece = o.path.toDString();
      }
      if (piece.empty()) continue;
      if (!style_source) {
        style_source = n.nid;
        style_top = t;
      }
      if (!joined.empty()) joined += ' ';
      joined += piece;
    }
  }
  if (joined.empty()) {
    r.error = "no path data";
    return r;
  }

  std::vector<std::pair<std::string, std::string>> attrs{
      {"id", id}, {"d", joined}, {"fill-rule", "evenodd"}};
  // The paint the backmost outline is drawn with: its own declarations (a `style` declaration
  // wins over the attribute), then what it inherits from groups inside the selection.
  std::vector<const Node*> chain;
  find_chain_indexed(scene.root(), style_source, chain);
  for (const char* name : kStyleNames) {
    std::string v;
    const bool inheritable = std::string_view(name) != "opacity";
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      v = presentation_value(**it, name);
      if (!v.empty() && v != "inherit") break;
      v.clear();
      if (!inheritable || (*it)->nid == style_top) break;
    }
    if (!v.empty()) attrs.emplace_back(name, v);
  }

  if (!placed) {
    r.error = "bottom has no parent";
    return r;
  }
  Transaction tx = scene.begin("Make compound path", false);
  const std::uint64_t path = tx.insert(parent, index, make_element("path", attrs));
  for (std::uint64_t t : tops) tx.remove(t);
  tx.set_selection({path});
  scene.commit(tx);
  r.ok = true;
  r.nid = path;
  return r;
}

bool release_compound_path(Scene& scene, Transaction& tx, std::uint64_t nid, const IdGenerator& ids,
                           std::vector<std::uint64_t>& out) {
  const Node* path = scene.find(nid);
  if (!path || !path->is_element() || localName(path->tag) != "path") return false;
  const std::vector<std::string> pieces = split_subpaths(path->attr("d"));
  if (pieces.size() < 2) return false;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!find_parent_and_index(scene.root(), nid, parent, index) || parent == 0) return false;
  std::vector<std::pair<std::string, std::string>> copied;
  for (const Attr& a : path->attrs) {
    const std::string_view local = localName(a.name);
    if (local == "d" || local == "id" || local == "data-fnwa-nid" ||
        local == "data-fnwa-corner-src") {
      continue;
    }
    copied.emplace_back(a.name, a.has_value ? a.value : std::string());
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string new_id = ids ? ids() : std::string();
    if (!new_id.empty()) attrs.emplace_back("id", std::move(new_id));
    attrs.emplace_back("d", pieces[i]);
    attrs.insert(attrs.end(), copied.begin(), copied.end());
    const std::uint64_t piece = tx.insert(parent, index + i, make_element("path", attrs));
    if (piece) out.push_back(piece);
  }
  tx.remove(nid);
  return true;
}

CompoundReleaseResult compound_release(Scene& scene, const std::vector<std::uint64_t>& nids,
                                       const IdGenerator& ids) {
  CompoundReleaseResult r;
  std::vector<std::uint64_t> kept = sort_by_document_order(scene, resolved_elements(scene, nids));
  std::vector<std::uint64_t> found;
  for (std::uint64_t k : kept) {
    if (const Node* n = scene.find(k)) collect_compound_paths(*n, found);
  }
  std::unordered_set<std::uint64_t> seen;
  std::vector<std::uint64_t> compounds;
  for (std::uint64_t f : found) {
    if (seen.insert(f).second) compounds.push_back(f);
  }
  compounds = sort_by_document_order(scene, compounds);
  if (compounds.empty()) {
    r.error = "no compound path in selection";
    return r;
  }
  Transaction tx = scene.begin("Release compound path", false);
  std::vector<std::uint64_t> selection;
  for (std::uint64_t k : kept) {
    if (!seen.count(k)) selection.push_back(k);
  }
  const std::unordered_set<std::uint64_t> selected(kept.begin(), kept.end());
  for (std::uint64_t c : compounds) {
    std::vector<std::uint64_t> pieces;
    if (!release_compound_path(scene, tx, c, ids, pieces)) continue;
    r.nids.insert(r.nids.end(), pieces.begin(), pieces.end());
    if (selected.count(c)) selection.insert(selection.end(), pieces.begin(), pieces.end());
  }
  if (r.nids.empty()) {
    scene.rollback(tx);
    r.error = "nothing released";
    return r;
  }
  tx.set_selection(selection);
  scene.commit(tx);
  r.ok = true;
  return r;
}

CompoundReleaseResult compound_release(Scene& scene, std::uint64_t nid,
                                       const std::vector<std::string>& ids) {
  CompoundReleaseResult r;
  const Node* path = scene.find(nid);
  if (!path || !path->is_element() || localName(path->tag) != "path") {
    r.error = "not a <path>";
    return r;
  }
  if (split_subpaths(path->attr("d")).size() < 2) {
    r.error = "single subpath";
    return r;
  }
  std::size_t next = 0;
  IdGenerator gen = [&]() { return next < ids.size() ? ids[next++] : std::string(); };
  Transaction tx = scene.begin("Release compound path", false);
  std::vector<std::uint64_t> pieces;
  if (!release_compound_path(scene, tx, nid, gen, pieces)) {
    scene.rollback(tx);
    r.error = "no parent";
    return r;
  }
  tx.set_selection(pieces);
  scene.commit(tx);
  r.ok = true;
  r.nids = std::move(pieces);
  return r;
}

StructureCaps structure_caps(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  StructureCaps caps;
  bool plain = false;
  bool clipped = false;
  std::vector<std::uint64_t> compounds;
  for (std::uint64_t id : nids) {
    const Node* n = scene.find(id);
    if (!n || !n->is_element()) continue;
    const std::string_view local = localName(n->tag);
    if (local == "g" || local == "a") {
      if (is_clip_or_mask_group(*n)) {
        clipped = true;
      } else {
        plain = true;
      }
    }
    if (compounds.empty()) collect_compound_paths(*n, compounds);
  }
  caps.ungroup = plain;
  caps.ungroupClippedOnly = clipped && !plain;
  caps.compoundRelease = !compounds.empty();
  return caps;
}

}  // namespace svgscene
