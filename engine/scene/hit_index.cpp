#include "scene/hit_index.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "scene/effective_geometry.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"
#include "scene/use_bounds.h"

namespace svgscene {

namespace {

// Flattening tolerance of outlines, in local units.
constexpr double kFlattenTolerance = 0.1;
// Fixed pick margin around outline bounds, in document units whatever the zoom.
constexpr double kBoundsMargin = 4;
// Deeper subtrees are cut into leaves whatever their size.
constexpr std::int32_t kMaxBvhDepth = 40;
constexpr std::uint32_t kMinSplit = 5;

bool is_svg(const Node& n) { return n.is_element() && n.kind == ElementKind::svg; }

void set_world(HitIndex::Prim& p, const Mat3& world) {
  p.world = world;
  const double det = std::fabs(world.a * world.d - world.b * world.c);
  // NaN compares false, so a matrix holding NaN counts as singular too.
  if (det >= 1e-12) {
    const double inv = 1.0 / (world.a * world.d - world.b * world.c);
    p.inverse = Mat3{world.d * inv,
                     -world.b * inv,
                     -world.c * inv,
                     world.a * inv,
                     (world.c * world.f - world.d * world.e) * inv,
                     (world.b * world.e - world.a * world.f) * inv};
  } else {
    p.inverse = Mat3{};
  }
  p.scale = std::sqrt(det >= 1e-12 ? det : 1e-12);
}

// Fills the outline fields from the element's geometry; false when it makes no primitive.
bool make_outline(HitIndex::Prim& p, const Node& element, const HitIndex::Paint& paint) {
  PathData path = effective_geometry(element);
  if (path.segs.empty()) return false;
  const Rect local = path.bbox();
  if (local.empty()) return false;
  p.is_box = false;
  p.polylines = path.flatten(kFlattenTolerance);
  p.closed = std::any_of(path.segs.begin(), path.segs.end(),
                         [](const PathSeg& s) { return s.kind == SegKind::Close; });
  p.path = std::move(path);
  p.has_fill = !paint.fill_none;
  p.even_odd = paint.even_odd;
  p.stroked = paint.stroke && paint.stroke_width > 0;
  p.half_width = paint.stroke_width / 2;
  if (paint.non_scaling) p.half_width /= std::max(p.scale, 1e-9);
  p.bounds = mapped_bounds(local, p.world);
  const double grow = p.half_width * p.scale + kBoundsMargin;
  p.bounds.x0 -= grow;
  p.bounds.y0 -= grow;
  p.bounds.x1 += grow;
  p.bounds.y1 += grow;
  return true;
}

// The local box of an image or use primitive, empty when it makes none.
Rect box_local(const Node& element, const IdMap* ids) {
  if (element.kind == ElementKind::image) {
    const double x = element.num("x", 0);
    const double y = element.num("y", 0);
    const double w = element.num("width", 0);
    const double h = element.num("height", 0);
    if (!(w > 0) || !(h > 0)) return Rect{};
    return Rect{x, y, x + w, y + h};
  }
  return ids ? use_bounds(element, *ids, 0) : Rect{};
}

bool make_box(HitIndex::Prim& p, const Node& element, const IdMap* ids) {
  const Rect local = box_local(element, ids);
  if (local.empty()) return false;
  p.is_box = true;
  p.has_fill = p.closed = p.even_odd = p.stroked = false;
  p.half_width = 0;
  p.path = PathData{};
  p.polylines.clear();
  p.bounds = mapped_bounds(local, p.world);
  return true;
}

// Every element below `root`: ids (first in document order wins) and the ids `use` elements name.
void collect_ids(const Node& root, IdMap& ids, std::vector<std::string>& use_refs) {
  std::vector<const Node*> stack;
  for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    if (const Attr* id = n->find("id"); id && !id->value.empty()) ids.try_emplace(id->value, n);
    if (n->kind == ElementKind::use) {
      std::string ref = n->href();
      if (!ref.empty() && ref.front() == '#') ref.erase(0, 1);
      if (!ref.empty()) use_refs.push_back(std::move(ref));
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

// The first node below `root` in document order (`root` excluded) for which `found(node)` holds,
// with its path from the root's child down to it; null (and `chain` empty) when there is none.
// A pre-order search with an explicit stack, so deep trees cannot overflow the call stack.
template <class Found>
const Node* find_first_with_chain(const Node& root, std::vector<const Node*>& chain, Found found) {
  struct Frame {
    const Node* node;
    std::size_t next;
  };
  std::vector<Frame> stack{{&root, 0}};
  chain.clear();
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.node->children.size()) {
      stack.pop_back();
      if (!chain.empty()) chain.pop_back();
      continue;
    }
    const Node* child = &top.node->children[top.next++];
    chain.push_back(child);
    if (found(*child)) return child;
    stack.push_back({child, 0});
  }
  chain.clear();
  return nullptr;
}

// The path from `root`'s child down to the node with `nid` (`root` excluded).
bool find_chain(const Node& root, std::uint64_t nid, std::vector<const Node*>& chain) {
  return find_first_with_chain(root, chain, [nid](const Node& n) { return n.nid == nid; }) !=
         nullptr;
}

// The first svg element below `root` in document order (`root` excluded), with its path from the
// root's child down to it; null when there is none.
const Node* find_document_element(const Node& root, std::vector<const Node*>& chain) {
  return find_first_with_chain(root, chain, is_svg);
}

// Whether `p` points at one of the nodes of `nodes`, compared by address only.
bool points_into(const std::vector<Node>& nodes, const Node* p) {
  if (nodes.empty()) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const auto lo = reinterpret_cast<std::uintptr_t>(nodes.data());
  const std::uintptr_t span = nodes.size() * sizeof(Node);
  return at >= lo && at - lo < span && (at - lo) % sizeof(Node) == 0;
}

// Centre coordinate (doubled) on an axis; NaN sorts as +infinity so the order stays strict.
double centre_key(const Rect& b, bool y_axis) {
  const double v = y_axis ? b.y0 + b.y1 : b.x0 + b.x1;
  return std::isnan(v) ? std::numeric_limits<double>::infinity() : v;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Paint

std::optional<std::string> paint_property(const Node& element, std::string_view name) {
  if (const Attr* style = element.find("style"); style && !style->value.empty()) {
    const StyleDeclarations decls = parse_style_declarations(style->value);
    const auto it = decls.find(trim_lower(name));
    if (it != decls.end()) return trim_ascii_space(it->second);
  }
  if (const Attr* a = element.find(name); a && a->has_value) return a->value;
  return std::nullopt;
}

HitIndex::Paint resolve_paint(const Node& element, const HitIndex::Paint& inherited) {
  HitIndex::Paint p = inherited;
  if (!element.is_element()) return p;
  // The style is parsed once for all five properties.
  StyleDeclarations decls;
  if (const Attr* style = element.find("style"); style && !style->value.empty()) {
    decls = parse_style_declarations(style->value);
  }
  const auto property = [&](std::string_view name) -> std::optional<std::string> {
    if (!decls.empty()) {
      const auto it = decls.find(std::string(name));
      if (it != decls.end()) return trim_ascii_space(it->second);
    }
    if (const Attr* a = element.find(name); a && a->has_value) return a->value;
    return std::nullopt;
  };
  if (const auto v = property("fill")) p.fill_none = *v == "none";
  if (const auto v = property("fill-rule")) p.even_odd = *v == "evenodd";
  if (const auto v = property("stroke")) p.stroke = !v->empty() && *v != "none";
  if (const auto v = property("stroke-width")) {
    double w = 0;
    // A width that reads as no number, or as an infinity or NaN, keeps the inherited one.
    if (read_c_double(*v, w) > 0 && std::isfinite(w)) p.stroke_width = w;
  }
  if (const auto v = property("vector-effect")) {
    p.non_scaling = v->find("non-scaling-stroke") != std::string::npos;
  }
  return p;
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and invalidation

HitIndex::HitIndex(const Node& root_node_ref) : root(root_node_ref) {}

HitIndex::~HitIndex() = default;

void HitIndex::on_applied(const ChangeSet&, Direction, const std::set<std::uint64_t>& dirty_ids) {
  invalidate(dirty_ids);
}

void HitIndex::invalidate(const std::set<std::uint64_t>& dirty_ids) {
  if (dirty_ids.empty()) return;
  if (!built) {
    dirty = true;
    return;
  }
  for (std::uint64_t nid : dirty_ids) {
    if (prim_of.find(nid) == prim_of.end()) {
      invalidate_all();
      return;
    }
    pending.insert(nid);
  }
}

void HitIndex::invalidate_all() {
  built = false;
  dirty = true;
  pending.clear();
}

// ---------------------------------------------------------------------------------------------
// Full build

void HitIndex::build() const {
  ++full_builds;
  prims.clear();
  nodes.clear();
  perm.clear();
  prim_of.clear();
  use_targets_.clear();
  use_refs_.clear();
  leaf_of_prim_.clear();
  parent_of_node_.clear();
  path_nodes_.clear();
  path_parent_.clear();
  path_of_prim_.clear();
  root_node = -1;
  pending.clear();
  built = true;
  dirty = false;

  // The document element: the first svg element below the root in document order.
  std::vector<const Node*> doc_chain;
  const Node* doc_element = find_document_element(root, doc_chain);
  if (!doc_element) return;
  const HitVisibility doc_vis = HitVisibility{}.child(*doc_element);
  if (doc_vis.hidden) return;

  // The id map serves `use` primitives only; it is made when the walk meets the first one.
  IdMap ids;
  bool ids_ready = false;
  const auto need_ids = [&]() -> const IdMap* {
    if (!ids_ready) {
      std::vector<std::string> refs;
      collect_ids(root, ids, refs);
      for (std::string& ref : refs) {
        const auto it = ids.find(ref);
        if (it != ids.end()) use_targets_.insert(it->second->nid);
        use_refs_.insert(std::move(ref));
      }
      ids_ready = true;
    }
    return &ids;
  };

  struct Context {
    Mat3 world;
    HitVisibility vis;
    bool locked;
    Paint paint;
    std::uint64_t top;
    bool layer_level;  // the parent is an svg element
  };
  struct Frame {
    const Node* parent;
    std::size_t next;
    Context ctx;
    std::int32_t path;  // the parent's path entry
  };
  const auto add_path = [&](const Node* n, std::int32_t parent) {
    path_nodes_.push_back(n);
    path_parent_.push_back(parent);
    return static_cast<std::int32_t>(path_nodes_.size() - 1);
  };
  std::int32_t doc_path = -1;
  for (const Node* n : doc_chain) doc_path = add_path(n, doc_path);

  std::uint32_t order = 0;
  std::vector<Frame> stack;
  stack.push_back({doc_element, 0,
                   Context{absolute_transform(root, doc_element->nid), doc_vis, false,
                           resolve_paint(*doc_element, Paint{}), 0, true},
                   doc_path});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.parent->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node& c = frame.parent->children[frame.next++];
    const Context& in = frame.ctx;
    if (!c.is_element() || is_non_rendering(c)) continue;
    const HitVisibility v = in.vis.child(c);
    if (v.hidden) continue;
    const Mat3 world = in.world.mul(local_transform(c));
    bool locked;
    std::uint64_t top;
    if (in.layer_level && c.kind == ElementKind::g) {
      locked = in.locked || locked_for_hit_self(c, true);
      top = in.top;  // a layer is never a top-level object; what lies directly in it is
    } else {
      locked = in.locked || locked_for_hit_self(c, false);
      top = in.top != 0 ? in.top : (c.kind == ElementKind::svg ? 0 : c.nid);
    }
    const Paint paint = resolve_paint(c, in.paint);
    const bool outline = is_basic_shape_kind(c.kind);
    if (outline || c.kind == ElementKind::image || c.kind == ElementKind::use) {
      if (v.invisible || locked) continue;
      Prim p;
      p.leaf = c.nid;
      p.top = top != 0 ? top : c.nid;
      p.order = order++;
      p.kind = static_cast<std::uint32_t>(c.kind);
      set_world(p, world);
      const bool made = outline ? make_outline(p, c, paint)
                                : make_box(p, c, c.kind == ElementKind::use ? need_ids() : nullptr);
      if (made) {
        prims.push_back(std::move(p));
        path_of_prim_.push_back(add_path(&c, frame.path));
      }
      continue;
    }
    Context next{world, v, locked, paint, top, c.kind == ElementKind::svg};
    const std::int32_t path = add_path(&c, frame.path);
    stack.push_back({&c, 0, next, path});  // `frame` is not used past this point
  }

  prim_of.reserve(prims.size());
  perm.resize(prims.size());
  leaf_of_prim_.assign(prims.size(), -1);
  for (std::uint32_t i = 0; i < prims.size(); ++i) {
    prim_of[prims[i].leaf] = i;
    perm[i] = i;
  }
  if (!prims.empty()) {
    nodes.reserve(prims.size());
    bvh_bounds_.resize(prims.size());
    for (std::size_t i = 0; i < prims.size(); ++i) bvh_bounds_[i] = prims[i].bounds;
    root_node = build_bvh(0, static_cast<std::uint32_t>(prims.size()), 0);
    bvh_bounds_.clear();
    bvh_bounds_.shrink_to_fit();
  }
}

std::int32_t HitIndex::build_bvh(std::uint32_t first, std::uint32_t count,
                                 std::int32_t depth) const {
  const auto index = static_cast<std::int32_t>(nodes.size());
  nodes.emplace_back();
  parent_of_node_.push_back(-1);
  const bool side = bvh_bounds_.size() == prims.size();
  const auto bounds_of = [&](std::uint32_t prim) -> const Rect& {
    return side ? bvh_bounds_[prim] : prims[prim].bounds;
  };
  Rect box;
  Rect centres;
  for (std::uint32_t i = first; i < first + count; ++i) {
    const Rect& b = bounds_of(perm[i]);
    box.unite(b);
    centres.add((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  }
  if (depth > kMaxBvhDepth || count < kMinSplit) {
    BvhNode& n = nodes[static_cast<std::size_t>(index)];
    n.box = box;
    n.first = first;
    n.count = count;
    for (std::uint32_t i = first; i < first + count; ++i) {
      if (perm[i] < leaf_of_prim_.size()) leaf_of_prim_[perm[i]] = index;
    }
    return index;
  }
  const double w = centres.empty() ? 0 : centres.x1 - centres.x0;
  const double h = centres.empty() ? 0 : centres.y1 - centres.y0;
  const bool y_axis = w < h;
  const std::uint32_t half = count / 2;
  std::nth_element(perm.begin() + first, perm.begin() + first + half, perm.begin() + first + count,
                   [&](std::uint32_t a, std::uint32_t b) {
                     return centre_key(bounds_of(a), y_axis) < centre_key(bounds_of(b), y_axis);
                   });
  const std::int32_t left = build_bvh(first, half, depth + 1);
  const std::int32_t right = build_bvh(first + half, count - half, depth + 1);
  BvhNode& n = nodes[static_cast<std::size_t>(index)];  // re-taken: the children grew `nodes`
  n.box = nodes[static_cast<std::size_t>(left)].box;
  n.box.unite(nodes[static_cast<std::size_t>(right)].box);
  n.left = left;
  n.right = right;
  n.first = 0;
  n.count = 0;
  parent_of_node_[static_cast<std::size_t>(left)] = index;
  parent_of_node_[static_cast<std::size_t>(right)] = index;
  return index;
}

// ---------------------------------------------------------------------------------------------
// Upkeep

bool HitIndex::cached_chain(std::uint32_t prim, std::uint64_t nid,
                            std::vector<const Node*>& chain) const {
  chain.clear();
  if (prim >= path_of_prim_.size()) return false;
  for (std::int32_t e = path_of_prim_[prim]; e >= 0;
       e = path_parent_[static_cast<std::size_t>(e)]) {
    chain.push_back(path_nodes_[static_cast<std::size_t>(e)]);
  }
  std::reverse(chain.begin(), chain.end());
  const Node* parent = &root;
  for (const Node* n : chain) {
    // Checked by address before it is read: a node that moved is not dereferenced.
    if (!points_into(parent->children, n)) {
      chain.clear();
      return false;
    }
    parent = n;
  }
  if (chain.empty() || chain.back()->nid != nid) {
    chain.clear();
    return false;
  }
  return true;
}

bool HitIndex::refresh_prim(std::uint64_t nid) const {
  const auto found = prim_of.find(nid);
  if (found == prim_of.end()) return false;
  std::vector<const Node*> chain;
  // Attribute edits move no node, so the path kept by the build normally still holds; when it
  // does not, the tree is searched.
  if (!cached_chain(found->second, nid, chain) && !find_chain(root, nid, chain)) {
    return false;  // the node is gone
  }

  HitVisibility vis;
  bool locked = false;
  Mat3 world;
  Paint paint;
  for (const Node* n : chain) {
    vis = vis.child(*n);
    // The object rule for every node, layers included: a layer that only it finds locked costs a
    // full build, which applies the layer rule.
    locked = locked || locked_for_hit_self(*n, false);
    world = world.mul(local_transform(*n));
    paint = resolve_paint(*n, paint);
  }
  if (vis.hidden || vis.invisible || locked) return false;

  // An instance's bounds depend on what it references: a change inside a referenced element, or
  // to an id that an instance names, is beyond an in-place refresh.
  if (!use_refs_.empty()) {
    for (const Node* n : chain) {
      if (use_targets_.count(n->nid)) return false;
      if (const Attr* id = n->find("id"); id && use_refs_.count(id->value)) return false;
    }
  }

  Prim& p = prims[found->second];
  const Node& element = *chain.back();
  set_world(p, world);
  if (p.is_box) {
    IdMap ids;
    if (element.kind == ElementKind::use) {
      std::vector<std::string> refs;
      collect_ids(root, ids, refs);
    }
    // A box that became empty (an image resized to zero, an instance that lost its content)
    // would stay hittable through its stale bounds; a full build drops it.
    return make_box(p, element, &ids);
  }
  // Likewise an outline whose geometry became empty.
  return make_outline(p, element, paint);
}

void HitIndex::ensure_built() const {
  if (!built || dirty) {
    build();
    return;
  }
  if (pending.empty()) return;
  bool rebuild = false;
  std::vector<std::uint32_t> recomputed;
  for (std::uint64_t nid : pending) {
    if (!refresh_prim(nid)) {
      rebuild = true;
      break;
    }
    recomputed.push_back(prim_of.find(nid)->second);
  }
  pending.clear();
  if (rebuild) {
    dirty = true;
    build();
    return;
  }
  refreshed_prims += recomputed.size();
  if (recomputed.empty() || root_node < 0) return;
  // Every other box already is the union below it, so refitting the paths of the recomputed
  // primitives gives the boxes of a whole refit; past a few primitives the whole refit is cheaper.
  if (recomputed.size() > 64 || leaf_of_prim_.size() != prims.size()) {
    refit(root_node);
  } else {
    for (std::uint32_t i : recomputed) refit_up(i);
  }
}

void HitIndex::refit_up(std::uint32_t prim) const {
  std::int32_t index = leaf_of_prim_[prim];
  if (index < 0) return;
  {
    BvhNode& leaf = nodes[static_cast<std::size_t>(index)];
    Rect box;
    for (std::uint32_t i = leaf.first; i < leaf.first + leaf.count; ++i) {
      box.unite(prims[perm[i]].bounds);
    }
    leaf.box = box;
  }
  for (index = parent_of_node_[static_cast<std::size_t>(index)]; index >= 0;
       index = parent_of_node_[static_cast<std::size_t>(index)]) {
    BvhNode& n = nodes[static_cast<std::size_t>(index)];
    Rect box = nodes[static_cast<std::size_t>(n.left)].box;
    box.unite(nodes[static_cast<std::size_t>(n.right)].box);
    n.box = box;
  }
}

void HitIndex::refit(std::int32_t index) const {
  if (index < 0) return;
  BvhNode& n = nodes[static_cast<std::size_t>(index)];
  if (n.left < 0 && n.right < 0) {
    Rect box;
    for (std::uint32_t i = n.first; i < n.first + n.count; ++i) box.unite(prims[perm[i]].bounds);
    n.box = box;
    return;
  }
  refit(n.left);
  refit(n.right);
  Rect box;
  if (n.left >= 0) box = nodes[static_cast<std::size_t>(n.left)].box;
  if (n.right >= 0) box.unite(nodes[static_cast<std::size_t>(n.right)].box);
  n.box = box;
}

}  // namespace svgscene
