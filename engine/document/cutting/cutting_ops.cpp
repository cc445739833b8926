#include "document/cutting/cutting_ops.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "document/bounds.h"
#include "document/cutting/cut_pieces.h"
#include "document/layers.h"
#include "geometry/freehand/path_cleanup.h"
#include "geometry/path_ops/convert.h"
#include "geometry/path_ops/eraser.h"
#include "geometry/path_ops/knife.h"
#include "geometry/path_ops/region_cut.h"
#include "geometry/shape_builder/operands.h"
#include "scene/effective_geometry.h"
#include "scene/hit_visibility.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"
#include "scene/shape_nodes.h"
#include "scene/shapes.h"
#include "scene/transforms.h"

namespace svgscene {

namespace {

constexpr const char* kGuidesLayer = "fnwa_guides_layer";

bool is_shape_tag(std::string_view tag) {
  return tag == "path" || tag == "rect" || tag == "circle" || tag == "ellipse" || tag == "line" ||
         tag == "polyline" || tag == "polygon";
}

std::vector<Point> finite_points(const std::vector<Point>& in) {
  std::vector<Point> out;
  out.reserve(in.size());
  for (const Point& p : in) {
    if (std::isfinite(p.x) && std::isfinite(p.y)) out.push_back(p);
  }
  return out;
}

double det(const Mat3& m) { return m.a * m.d - m.b * m.c; }

// The square root of the inverse's area scale: how a document length reads in local units.
double local_scale(const Mat3& inv) {
  const double d = std::fabs(det(inv));
  const double s = std::sqrt(d);
  return d == 0 || !std::isfinite(s) ? 1.0 : s;
}

bool overlaps(const Rect& a, const Rect& b) {
  return !(a.x1 < b.x0 || a.y1 < b.y0 || b.x1 < a.x0 || b.y1 < a.y0);
}

PathData mapped(PathData path, const Mat3& m) {
  path.applyTransform(m);
  return path;
}

bool even_odd(const Node& n) { return attr_or_style(n, "fill-rule") == "evenodd"; }

// Shapes below `from` in pre-order, starting from `from`'s own visibility. Hidden subtrees and
// locked elements are skipped; an invisible group is still opened, since a child may undo it.
void collect_visible(const Node& from, const HitVisibility& from_state,
                     std::vector<std::uint64_t>& out, std::unordered_set<std::uint64_t>& seen) {
  std::vector<std::pair<const Node*, HitVisibility>> stack;
  auto push_children = [&](const Node& n, const HitVisibility& st) {
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
      if (it->is_element()) stack.emplace_back(&*it, st.child(*it));
    }
  };
  push_children(from, from_state);
  while (!stack.empty()) {
    auto [n, st] = stack.back();
    stack.pop_back();
    if (st.hidden || locked_for_hit_self(*n, false)) continue;
    const std::string_view tag = localName(n->tag);
    if (tag == "g") {
      push_children(*n, st);
    } else if (is_shape_tag(tag) && !st.invisible && n->attr("data-fnwa-area-text").empty() &&
               seen.insert(n->nid).second) {
      out.push_back(n->nid);
    }
  }
}

// Every shape of the visible, unlocked layers other than the guides layer.
std::vector<std::uint64_t> layer_candidates(Scene& scene) {
  const Node& root = scene.root();
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;
  for (const LayerInfo& layer : list_layers(root)) {
    if (!layer.visible || layer.locked) continue;
    const Node* node = scene.find(layer.nid);
    if (node == nullptr || node->attr("id") == kGuidesLayer) continue;
    HitVisibility st;
    if (!hit_visibility_of(root, layer.nid, st) || st.hidden || st.invisible) continue;
    if (locked_for_hit_self(*node, true) || locked_for_hit(root, layer.nid)) continue;
    collect_visible(*node, st, out, seen);
  }
  return out;
}

// The document boxes of the candidates, measured before any edit: an edit invalidates the
// scene's index, and cutting one shape never moves another.
std::vector<Rect> boxes_of(const Node& root, const std::vector<std::uint64_t>& nids) {
  std::vector<Rect> out;
  out.reserve(nids.size());
  for (std::uint64_t n : nids) out.push_back(absolute_bbox(root, n));
  return out;
}

struct Step {
  Scene& scene;
  IdAllocator ids;
  Transaction tx;
  std::vector<std::uint64_t> created;
  Step(Scene& s, const std::string& label) : scene(s), ids(s.root()), tx(s.begin(label)) {}
};

CutOpResult finish(Step& step, std::vector<std::uint64_t> selection) {
  CutOpResult res;
  if (step.tx.set.empty()) {
    step.scene.rollback(step.tx);
    return res;
  }
  step.tx.set_selection(selection);
  step.scene.commit(step.tx);
  res.changed = true;
  res.created = std::move(step.created);
  res.selection = std::move(selection);
  return res;
}

}  // namespace

std::vector<std::uint64_t> collect_erasable(const Node& root, std::uint64_t from) {
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;
  const Node* node = from == root.nid ? &root : nullptr;
  std::vector<const Node*> stack{&root};
  while (node == nullptr && !stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->nid == from) node = n;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  HitVisibility st;
  if (node == nullptr || (node != &root && !hit_visibility_of(root, from, st))) return out;
  if (st.hidden || (node != &root && locked_for_hit(root, from))) return out;
  collect_visible(*node, st, out, seen);
  return out;
}

CutOpResult erase_stroke(Scene& scene, const std::vector<Point>& track_in, double width) {
  const std::vector<Point> track = finite_points(track_in);
  if (track.size() < 2) return {};
  const double r = eraser_width(width, 1.5) / 2;
  const PathData brush = eraser_shape(track, r);
  if (brush.segs.empty()) return {};
  const Rect brush_box = brush.bbox();
  const std::vector<std::uint64_t> candidates = layer_candidates(scene);
  if (candidates.empty()) return {};
  const Node& root = scene.root();
  const std::vector<Rect> boxes = boxes_of(root, candidates);
  Step step(scene, "Erase");
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::uint64_t n = candidates[i];
    const Rect& box = boxes[i];
    if (box.empty() || !overlaps(box, brush_box)) continue;
    const Node* s = scene.find(n);
    if (s == nullptr) continue;
    const bool unfilled = localName(s->tag) == "line" || attr_or_style(*s, "fill") == "none";
    const PathData e = node_geometry(*s);
    if (e.segs.empty()) continue;
    const std::optional<Mat3> inv = invert_transform(absolute_transform(root, n));
    if (!inv) continue;
    const PathData local = mapped(brush, *inv);
    const double lr = r * local_scale(*inv);
    std::vector<std::string> pieces;
    WriteBackOptions opts;
    if (unfilled) {
      const CutResult c = erase_open(e, local, lr, 0);
      if (c.status == kEraseUntouched) continue;
      if (c.status == kEraseGone) {
        step.tx.remove(n);
        continue;
      }
      pieces = cut_result_pieces(e, c.pieces, false);
      opts.open_marking = true;
    } else {
      const EraseResult c = erase_filled(e, local, even_odd(*s), lr);
      if (c.status == kEraseUntouched) continue;
      if (c.status == kEraseGone) {
        step.tx.remove(n);
        continue;
      }
      pieces = cut_result_pieces(e, separate_shapes(c.path), false);
      opts.area_marking = true;
    }
    write_back_pieces(scene, step.tx, step.ids, n, pieces, opts, step.created);
  }
  return finish(step, {});
}

CutOpResult path_erase_stroke(Scene& scene, const std::vector<Point>& track_in, double width,
                              const std::vector<std::uint64_t>& targets) {
  const std::vector<Point> track = finite_points(track_in);
  if (track.size() < 2 || targets.empty()) return {};
  const double r = eraser_width(width, 1.5) / 2;
  const PathData brush = eraser_shape(track, r);
  if (brush.segs.empty()) return {};
  const Rect brush_box = brush.bbox();
  const Node& root = scene.root();
  std::vector<std::uint64_t> resolved;
  for (std::uint64_t t : targets) {
    if (t != 0 && scene.find(t) != nullptr) resolved.push_back(t);
  }
  if (resolved.empty()) return {};
  std::vector<std::uint64_t> candidates;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t t : resolved) {
    const Node* node = scene.find(t);
    HitVisibility st;
    if (node == nullptr || !hit_visibility_of(root, t, st)) continue;
    if (st.hidden || locked_for_hit(root, t)) continue;
    const std::string_view tag = localName(node->tag);
    if (tag == "g") {
      collect_visible(*node, st, candidates, seen);
    } else if (is_shape_tag(tag) && !st.invisible && node->attr("data-fnwa-area-text").empty() &&
               seen.insert(t).second) {
      candidates.push_back(t);
    }
  }
  if (candidates.empty()) return {};
  const std::unordered_set<std::uint64_t> target_set(resolved.begin(), resolved.end());
  std::vector<std::uint64_t> selection = resolved;
  auto drop = [&](std::uint64_t n) {
    selection.erase(std::remove(selection.begin(), selection.end(), n), selection.end());
  };
  const std::vector<Rect> boxes = boxes_of(root, candidates);
  Step step(scene, "Path Eraser");
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::uint64_t n = candidates[i];
    const Rect& box = boxes[i];
    if (!box.empty() && !overlaps(box, brush_box)) continue;
    const Node* s = scene.find(n);
    if (s == nullptr) continue;
    if (box.empty() && localName(s->tag) != "line") continue;
    const PathData e = node_geometry(*s);
    if (e.segs.empty()) continue;
    const std::optional<Mat3> inv = invert_transform(absolute_transform(root, n));
    if (!inv) continue;
    const CutResult c = path_erase(e, mapped(brush, *inv), r * local_scale(*inv), 0);
    if (c.status == kEraseUntouched) continue;
    const std::vector<std::string> pieces =
        c.status == kEraseGone ? std::vector<std::string>{} : cut_result_pieces(e, c.pieces, true);
    if (pieces.empty()) {
      step.tx.remove(n);
      drop(n);
      continue;
    }
    WriteBackOptions opts;
    opts.builder = PieceBuilder::full;
    const WriteBackResult w =
        write_back_pieces(scene, step.tx, step.ids, n, pieces, opts, step.created);
    if (target_set.count(n) != 0) {
      if (w.removed) drop(n);
      selection.insert(selection.end(), w.inserted.begin(), w.inserted.end());
    }
  }
  return finish(step, std::move(selection));
}

CutOpResult knife_cut_stroke(Scene& scene, const std::vector<Point>& stroke_in,
                             const std::vector<std::uint64_t>& targets) {
  const std::vector<Point> stroke = finite_points(stroke_in);
  if (stroke.size() < 2) return {};
  const Node& root = scene.root();
  std::vector<std::uint64_t> candidates;
  if (!targets.empty()) {
    // Explicit targets are cut even when hidden or locked; each shape once.
    std::unordered_set<std::uint64_t> seen;
    for (std::uint64_t t : targets) {
      const Node* node = t == 0 ? nullptr : scene.find(t);
      if (node == nullptr) continue;
      std::vector<const Node*> stack{node};
      while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!n->is_element()) continue;
        if (is_shape_tag(localName(n->tag)) && seen.insert(n->nid).second) {
          candidates.push_back(n->nid);
        }
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
      }
    }
  } else {
    candidates = layer_candidates(scene);
  }
  if (candidates.empty()) return {};
  const std::vector<Rect> boxes = boxes_of(root, candidates);
  Rect extent;
  for (const Rect& b : boxes) {
    if (b.empty()) continue;
    extent.add(b.x0, b.y0);
    extent.add(b.x1, b.y1);
  }
  for (const Point& p : stroke) extent.add(p);
  if (extent.empty()) return {};
  const double diag = std::hypot(extent.x1 - extent.x0, extent.y1 - extent.y0);
  if (!std::isfinite(diag)) return {};
  const PathData region = knife_region(stroke, std::max(4 * diag, 1.0), 0.02 * diag);
  if (region.segs.empty()) return {};
  const Rect region_box = region.bbox();
  Step step(scene, "Knife");
  double tol = diag * 0.00001;
  tol = tol < 0.000001 ? 0.000001 : std::min(tol, 0.01);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::uint64_t n = candidates[i];
    const Rect& box = boxes[i];
    if (!box.empty() && !overlaps(box, region_box)) continue;
    const Node* s = scene.find(n);
    if (s == nullptr) continue;
    if (box.empty() && localName(s->tag) != "line") continue;
    const PathData e = node_geometry(*s);
    if (e.segs.empty()) continue;
    const Mat3 t = absolute_transform(root, n);
    if (std::fabs(det(t)) < 1e-12) continue;
    const std::optional<Mat3> inv = invert_transform(t);
    if (!inv) continue;
    const bool eo = even_odd(*s);
    const bool open = is_open_operand(*s);
    if (!knife_touches(mapped(e, t), stroke, !open, eo, tol)) continue;
    const double sc = local_scale(*inv);
    if (open) {
      std::vector<Point> local;
      local.reserve(stroke.size());
      for (const Point& p : stroke) local.push_back(inv->apply(p));
      const std::vector<PathData> parts = knife_cut_open(e, local, tol * sc);
      if (parts.size() < 2) continue;
      const std::vector<std::string> pieces = cut_result_pieces(e, parts, true);
      if (pieces.empty()) continue;
      WriteBackOptions opts;
      opts.builder = PieceBuilder::full;
      opts.remove_when_empty = false;
      write_back_pieces(scene, step.tx, step.ids, n, pieces, opts, step.created);
      continue;
    }
    const Rect eb = e.bbox();
    double v = eb.empty() ? 0 : 0.002 * std::min(eb.x1 - eb.x0, eb.y1 - eb.y0);
    if (det(*inv) == 0 || !std::isfinite(v)) v = 0;
    const CutResult c = knife_cut_filled(e, mapped(region, *inv), eo, v);
    if (c.status != kEraseChanged) continue;
    const std::vector<std::string> pieces = cut_result_pieces(e, c.pieces, false);
    if (pieces.size() < 2) continue;
    WriteBackOptions opts;
    opts.area_marking = true;
    opts.remove_when_empty = false;
    write_back_pieces(scene, step.tx, step.ids, n, pieces, opts, step.created);
  }
  return finish(step, {});
}

std::vector<std::pair<std::string, std::string>> new_shape_style_attrs(const ShapePaint& paint,
                                                                       bool round) {
  std::vector<std::pair<std::string, std::string>> out;
  out.emplace_back("fill", paint.fill);
  const bool stroke = !is_no_paint(paint.stroke);
  if (stroke) out.emplace_back("stroke", paint.stroke);
  out.emplace_back("stroke-width", paint.width);
  if (stroke && round) {
    out.emplace_back("stroke-linejoin", "round");
    out.emplace_back("stroke-linecap", "round");
  }
  return out;
}

}  // namespace svgscene
