// The hit index: what the canvas asks on every pointer move. One primitive per hittable leaf
// (the seven shape elements, `image` and `use`) with its world transform, paint state, flattened
// outline and world bounds, under a bounding volume hierarchy. Built lazily at the first query
// after an invalidation; as a scene observer it refreshes the primitives of attribute-only edits
// in place and drops itself for a full rebuild after anything else.
//
// One thread: queries are const to their callers but build, refresh and refit the index, so two
// queries must never run at once.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scene/geometry.h"
#include "scene/hit_visibility.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/scene.h"

namespace svgscene {

// Filled by the caller for each query.
struct HitOptions {
  bool top_level = false;   // report hits by their top-level object instead of the leaf
  double zoom = 1;          // screen pixels per document unit
  double tolerance_px = 3;  // stroke pick tolerance in screen pixels
  bool hit_strokes = true;  // strokes can be hit
  bool hit_area = false;    // hit_test falls back to the inside of unfilled closed outlines
};

// No hit: 0, 0, HitKind::none.
struct HitResult {
  std::uint64_t node = 0;  // `top` with top_level, else `leaf`
  std::uint64_t leaf = 0;
  HitKind kind = HitKind::none;
};

enum class RectMode : std::uint32_t {
  intersect = 0,  // the primitive's bounds meet the rectangle
  contain = 1,    // its bounds lie inside the rectangle
  touch = 2,      // its geometry touches the rectangle
};

// Ray casting towards +x over the polylines, each closed back to its start: odd crossings
// (even-odd) or a non-zero winding number. No polylines: outside.
bool polylines_contain(const std::vector<Polyline>& polylines, const Point& p, bool even_odd);

class HitIndex : public UndoObserver {
 public:
  struct Prim {
    std::uint64_t leaf = 0;   // the element that made the primitive
    std::uint64_t top = 0;    // its top-level object (the leaf itself when there is none)
    std::uint32_t order = 0;  // paint order: greater is in front
    std::uint32_t kind = 0;   // ElementKind of the leaf
    bool is_box = false;      // image and use: hit by their bounds alone
    bool has_fill = false;
    bool closed = false;  // the geometry holds a close segment
    bool even_odd = false;
    bool stroked = false;
    double half_width = 0;  // local units
    Mat3 world;             // local -> document
    Mat3 inverse;           // document -> local; the identity for a singular `world`
    double scale = 1e-6;    // linear scale of `world`, at least 1e-6
    Rect bounds;            // document coordinates, stroke and pick margin included
    PathData path;          // outline primitives only, local coordinates
    std::vector<Polyline> polylines;
  };

  struct BvhNode {
    Rect box;
    std::int32_t left = -1;  // both -1 for a leaf
    std::int32_t right = -1;
    std::uint32_t first = 0;  // a leaf covers perm[first, first + count)
    std::uint32_t count = 0;
  };

  // The paint state that an element inherits and sets.
  struct Paint {
    bool fill_none = false;
    bool even_odd = false;
    bool stroke = false;
    double stroke_width = 1.0;
    bool non_scaling = false;
  };

  // `root` is the document's root node; the scene keeps it alive as long as the index lives.
  explicit HitIndex(const Node& root);
  ~HitIndex() override;
  HitIndex(const HitIndex&) = delete;
  HitIndex& operator=(const HitIndex&) = delete;

  // The scene observer slot: invalidates by the dirty ids.
  void on_applied(const ChangeSet& set, Direction direction,
                  const std::set<std::uint64_t>& dirty) override;
  // Ids that are all primitive leaves queue those primitives for an in-place refresh; any other
  // id drops the index.
  void invalidate(const std::set<std::uint64_t>& dirty);
  void invalidate_all();
  // Brings the index up to date: the first step of every query.
  void ensure_built() const;
  void build() const;
  std::int32_t build_bvh(std::uint32_t first, std::uint32_t count, std::int32_t depth) const;
  void refit(std::int32_t node) const;

  // --- Queries (points and rectangles in document coordinates)

  // The front-most object at `q`.
  HitResult hit_test(const Point& q, const HitOptions& o) const;
  // The same answer by a linear scan of every primitive, without the tree.
  HitResult hit_test_bruteforce(const Point& q, const HitOptions& o) const;
  // Everything at `q`, front to back, one entry per reported id.
  std::vector<HitResult> hit_test_all(const Point& q, const HitOptions& o) const;
  // The ids selected by `r`, back to front, each once; only `top_level` of `o` counts.
  std::vector<std::uint64_t> nodes_in_rect(const Rect& r, RectMode mode, const HitOptions& o) const;

  HitKind score(const Prim& p, const Point& q, const HitOptions& o) const;
  HitKind score_area(const Prim& p, const Point& q) const;
  void gather_point(std::int32_t node, const Point& q, std::vector<std::uint32_t>& out) const;
  void gather_rect(std::int32_t node, const Rect& r, RectMode mode,
                   std::vector<std::uint32_t>& out) const;
  bool touches_rect(const Prim& p, const Rect& r) const;

  // --- State, kept up to date by the members above; callers only read it.

  const Node& root;
  mutable std::unordered_map<std::uint64_t, std::uint32_t> prim_of;  // leaf -> primitive
  mutable std::vector<Prim> prims;                                   // creation order
  mutable std::vector<BvhNode> nodes;                                // the root is node 0
  mutable std::vector<std::uint32_t> perm;
  mutable std::int32_t root_node = -1;
  mutable bool built = false;
  mutable bool dirty = true;
  mutable std::set<std::uint64_t> pending;  // leaves to refresh at the next query
  // Counts full builds and in-place refreshes, for tests and benchmarks.
  mutable std::uint64_t full_builds = 0;
  mutable std::uint64_t refreshed_prims = 0;

 private:
  // Recomputes the primitive of pending leaf `nid` in place; false when that cannot be done
  // exactly and the index must be rebuilt.
  bool refresh_prim(std::uint64_t nid) const;
  // The path from the root's child down to the leaf of primitive `prim`, from the pointers the
  // build kept, after checking that each still is a child of the one before; false when the tree
  // no longer matches them.
  bool cached_chain(std::uint32_t prim, std::uint64_t nid, std::vector<const Node*>& chain) const;
  // Recomputes the boxes on the way from primitive `prim`'s tree leaf up to the root: the same
  // boxes as refit(root_node), at the cost of the tree's depth.
  void refit_up(std::uint32_t prim) const;

  // The primitives' bounds side by side while the tree is built: the splits read them many times.
  mutable std::vector<Rect> bvh_bounds_;
  // Per primitive, its tree leaf; per tree node, its parent (-1 for the root).
  mutable std::vector<std::int32_t> leaf_of_prim_;
  mutable std::vector<std::int32_t> parent_of_node_;
  // The nodes the build passed on its way to each primitive, as a tree of entries: each entry a
  // node and the entry of its parent (-1 below the root). Per primitive, the entry of its leaf.
  // O(elements) however deep the document; only ever read through cached_chain, which checks
  // every pointer against the live tree before it follows it.
  mutable std::vector<const Node*> path_nodes_;
  mutable std::vector<std::int32_t> path_parent_;
  mutable std::vector<std::int32_t> path_of_prim_;

  // Nids of the elements that `use` instances resolve to, and every id text a `use` names: a
  // change below such an element, or to an element's id that an instance names, changes an
  // instance's bounds, which only a full build recomputes.
  mutable std::unordered_set<std::uint64_t> use_targets_;
  mutable std::unordered_set<std::string> use_refs_;
};

// A paint property of an element: its inline style's declaration (trimmed), else the attribute's
// value exactly as written, else nothing.
std::optional<std::string> paint_property(const Node& element, std::string_view name);
// The paint state of `element` given the state it inherits.
HitIndex::Paint resolve_paint(const Node& element, const HitIndex::Paint& inherited);

}  // namespace svgscene
