#include "geometry/baking/paint_follow.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "geometry/baking/transform_bake.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"
#include "scene/paint_ref.h"
#include "scene/scene.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool g_scale_strokes = true;
bool g_pattern_tiles = false;

// A server and the ids of the baked nodes whose fill names it, in the order given.
struct ServerUse {
  std::uint64_t nid = 0;
  std::string id;
  std::string attr;  // "gradientTransform" or "patternTransform"
  std::vector<std::uint64_t> referrers;
};

bool all_in(const std::vector<std::uint64_t>& ids, const std::unordered_set<std::uint64_t>& set) {
  for (std::uint64_t id : ids) {
    if (!set.count(id)) return false;
  }
  return true;
}

// Inserts a copy of the server (fresh nids, a fresh id) right after it with `attr` = `value`,
// and points the referrers' fills at it. False, with nothing written, when the server has no
// parent.
bool copy_server_for(const Node& root, Transaction& tx, std::optional<IdAllocator>& ids,
                     std::uint64_t server_nid, const std::string& attr, const std::string& value,
                     const std::vector<std::uint64_t>& referrers) {
  const Node* parent = parent_by_nid(root, server_nid);
  const Node* server = find_node_indexed(root, server_nid);
  if (!parent || !server) return false;
  std::size_t index = parent->children.size();
  for (std::size_t i = 0; i < parent->children.size(); ++i) {
    if (parent->children[i].nid == server_nid) {
      index = i + 1;
      break;
    }
  }
  if (!ids) ids.emplace(root);
  const std::string new_id = ids->next();
  Node copy = *server;
  clear_nids(copy);
  bool named = false;
  for (Attr& a : copy.attrs) {
    if (a.name == "id") {
      a.value = new_id;
      a.has_value = true;
      a.rebuild = true;
      named = true;
      break;
    }
  }
  if (!named) copy.attrs.push_back(make_attr("id", new_id));
  const std::uint64_t copy_nid = tx.insert(parent->nid, index, std::move(copy));
  if (copy_nid == 0) return false;
  tx.set_attr(copy_nid, attr, value);
  for (std::uint64_t r : referrers) tx.set_attr(r, "fill", "url(#" + new_id + ")");
  return true;
}

std::string server_transform_attr(ElementKind kind) {
  switch (kind) {
    case ElementKind::linearGradient:
    case ElementKind::radialGradient:
      return "gradientTransform";
    case ElementKind::pattern:
      return "patternTransform";
    default:
      return {};
  }
}

std::string units_attr(ElementKind kind) {
  return kind == ElementKind::pattern ? "patternUnits" : "gradientUnits";
}

// The first element, and the first pattern, that carries each of the wanted ids (what
// find_element_by_id and find_pattern_by_id answer), and every element whose fill names one of
// them (what collect_fill_referrers gives), from one walk of the document.
struct FirstById {
  FirstById(const Node& root, const std::unordered_set<std::string>& wanted) {
    if (wanted.empty()) return;
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element()) {
        const Attr* a = n->find("id");
        if (a && wanted.count(a->value)) {
          element.emplace(a->value, n);
          if (n->kind == ElementKind::pattern) pattern.emplace(a->value, n);
        }
        if (const Attr* fill = n->find("fill")) {
          std::string ref = paint_ref_id(fill->value);
          if (!ref.empty() && wanted.count(ref)) referrers[std::move(ref)].push_back(n->nid);
        }
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
  static const Node* get(const std::unordered_map<std::string, const Node*>& map,
                         const std::string& id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
  }
  std::unordered_map<std::string, const Node*> element;
  std::unordered_map<std::string, const Node*> pattern;
  std::unordered_map<std::string, std::vector<std::uint64_t>> referrers;
};

// The fill reference of each listed element (empty for anything else), and the set of them.
std::vector<std::string> fill_refs(const Node& root, const std::vector<std::uint64_t>& ids,
                                   std::unordered_set<std::string>& wanted) {
  std::vector<std::string> refs(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Node* n = find_node_indexed(root, ids[i]);
    if (!n || !n->is_element()) continue;
    if (const Attr* fill = n->find("fill")) refs[i] = paint_ref_id(fill->value);
    if (!refs[i].empty()) wanted.insert(refs[i]);
  }
  return refs;
}

// The userSpaceOnUse servers that the listed nodes' fills name, in first-seen order, each with
// the ids that named it (an id listed twice is recorded twice). `patterns_only` resolves a
// reference to the first pattern with that id, else to the first element.
struct Gathered {
  std::vector<ServerUse> servers;
  // The fill referrers of each server's id, over the whole document.
  std::unordered_map<std::string, std::vector<std::uint64_t>> referrers;
};

Gathered gather_servers(const Node& root, const std::vector<std::uint64_t>& ids,
                        bool patterns_only) {
  Gathered g;
  std::vector<ServerUse>& servers = g.servers;
  std::unordered_map<std::uint64_t, std::size_t> at;
  std::unordered_set<std::string> wanted;
  const std::vector<std::string> refs = fill_refs(root, ids, wanted);
  FirstById by_id(root, wanted);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (refs[i].empty()) continue;
    const Node* srv = FirstById::get(patterns_only ? by_id.pattern : by_id.element, refs[i]);
    if (!srv || !srv->is_element()) continue;
    const std::string attr = server_transform_attr(srv->kind);
    if (attr.empty() || srv->attr(units_attr(srv->kind)) != "userSpaceOnUse") continue;
    auto [it, fresh] = at.emplace(srv->nid, servers.size());
    if (fresh) servers.push_back(ServerUse{srv->nid, srv->attr("id"), attr, {}});
    servers[it->second].referrers.push_back(ids[i]);
  }
  g.referrers = std::move(by_id.referrers);
  return g;
}

}  // namespace

void set_scale_strokes_enabled(bool enabled) { g_scale_strokes = enabled; }
bool scale_strokes_enabled() { return g_scale_strokes; }
void set_transform_pattern_tiles_enabled(bool enabled) { g_pattern_tiles = enabled; }
bool transform_pattern_tiles_enabled() { return g_pattern_tiles; }

const Node* find_pattern_by_id(const Node& start, std::string_view id) {
  std::vector<const Node*> stack{&start};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->kind == ElementKind::pattern) {
      const Attr* a = n->find("id");
      if (a && a->value == id) return n;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

void collect_fill_referrers(const Node& start, std::string_view id,
                            std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack{&start};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && paint_ref_id(n->attr("fill")) == id) out.push_back(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

void scale_strokes_on_baked(const Node& root, Transaction& tx,
                            const std::vector<std::uint64_t>& ids, double k) {
  if (!std::isfinite(k) || std::fabs(k - 1) < 1e-6 || ids.empty()) return;
  for (std::uint64_t id : ids) {
    const Node* n = find_node_indexed(root, id);
    if (!n || !n->is_element()) continue;
    if (n->attr("vector-effect") == "non-scaling-stroke") continue;
    const std::string stroke = n->attr("stroke");
    const bool visible = !stroke.empty() && stroke != "none";
    if (!n->find("stroke-width") && !visible) continue;
    const double sw = n->num("stroke-width", 1);
    if (std::isfinite(sw)) tx.set_attr(id, "stroke-width", js_number_to_string(sw * k));
  }
}

void transform_pattern_tiles_on_baked(const Node& root, Transaction& tx,
                                      const std::vector<std::uint64_t>& ids, const Mat3& m) {
  if (m.isIdentity()) return;
  for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    if (!std::isfinite(v)) return;
  }
  Gathered g = gather_servers(root, ids, true);
  const std::vector<ServerUse>& patterns = g.servers;
  if (patterns.empty()) return;
  const std::unordered_set<std::uint64_t> baked(ids.begin(), ids.end());
  std::optional<IdAllocator> allocator;
  for (const ServerUse& p : patterns) {
    const Node* pat = find_node_indexed(root, p.nid);
    if (!pat) continue;
    const std::string value = matrix_string(m.mul(parse_transform(pat->attr(p.attr))));
    const std::vector<std::uint64_t>& all = g.referrers[p.id];
    // A pattern that also fills untouched nodes keeps their tiles: the baked ones get a copy.
    if (all_in(all, baked) ||
        !copy_server_for(root, tx, allocator, p.nid, p.attr, value, p.referrers)) {
      tx.set_attr(p.nid, p.attr, value);
    }
  }
}

void follow_move_paint_servers(const Node& root, Transaction& tx,
                               const std::vector<std::uint64_t>& ids, const Point& offset) {
  if (ids.empty() || (offset.x == 0 && offset.y == 0)) return;
  const std::unordered_set<std::uint64_t> moved(ids.begin(), ids.end());
  Gathered g = gather_servers(root, ids, false);
  const std::vector<ServerUse>& servers = g.servers;
  if (servers.empty()) return;
  std::optional<IdAllocator> allocator;  // made on the first copy, before any insertion
  for (const ServerUse& s : servers) {
    const Node* srv = find_node_indexed(root, s.nid);
    if (!srv) continue;
    const Mat3 p = parse_transform(srv->attr(s.attr));
    // Moved referrers grouped by their local offset, first-seen order kept.
    struct Group {
      Point local;
      std::vector<std::uint64_t> ids;
    };
    std::vector<Group> groups;
    for (std::uint64_t r : s.referrers) {
      const Point l = local_offset(absolute_transform(root, r), offset);
      auto g = std::find_if(groups.begin(), groups.end(),
                            [&](const Group& x) { return x.local.x == l.x && x.local.y == l.y; });
      if (g == groups.end()) {
        groups.push_back(Group{l, {r}});
      } else {
        g->ids.push_back(r);
      }
    }
    const bool only_moved = all_in(g.referrers[s.id], moved);
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
      const Group& g = groups[gi];
      if (g.local.x == 0 && g.local.y == 0) continue;
      if (!std::isfinite(g.local.x) || !std::isfinite(g.local.y)) continue;
      const std::string value = matrix_string(Mat3{1, 0, 0, 1, g.local.x, g.local.y}.mul(p));
      // The first group takes the server itself when nothing else paints with it.
      const bool in_place = only_moved && gi == 0;
      if (in_place || !copy_server_for(root, tx, allocator, s.nid, s.attr, value, g.ids)) {
        tx.set_attr(s.nid, s.attr, value);
      }
    }
  }
}

}  // namespace svgscene
