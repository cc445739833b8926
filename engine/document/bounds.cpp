#include "document/bounds.h"

#include <cmath>
#include <vector>

#include "scene/boxes.h"
#include "scene/effective_geometry.h"
#include "scene/scene.h"
#include "scene/transforms.h"

namespace svgscene {

namespace {

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

Mat3 finite_matrix(const Mat3& m) {
  return Mat3{finite_or_zero(m.a), finite_or_zero(m.b), finite_or_zero(m.c),
              finite_or_zero(m.d), finite_or_zero(m.e), finite_or_zero(m.f)};
}

void add_mapped(Rect& r, const Mat3& m, Point p) {
  p.x = finite_or_zero(p.x);
  p.y = finite_or_zero(p.y);
  Point q = m.apply(p);
  // A huge but finite point can still overflow under the matrix.
  r.add(finite_or_zero(q.x), finite_or_zero(q.y));
}

// The box of the path under `m`, every coordinate made finite first. Curves are measured on
// their own box after mapping, so non-finite control points never enter the box either.
Rect mapped_path_box(PathData path, const Mat3& m) {
  for (PathSeg& s : path.segs) {
    for (Point& p : s.pts) {
      p.x = finite_or_zero(p.x);
      p.y = finite_or_zero(p.y);
    }
    s.rx = finite_or_zero(s.rx);
    s.ry = finite_or_zero(s.ry);
    s.rotation = finite_or_zero(s.rotation);
  }
  path.applyTransform(m);
  Rect b = path.bbox();
  if (b.empty()) return b;
  Rect out;
  add_mapped(out, Mat3{}, Point{b.x0, b.y0});
  add_mapped(out, Mat3{}, Point{b.x1, b.y1});
  return out;
}

Rect own_ink_box(const Node& root, const Node& node, const Mat3& m) {
  Rect own;
  PathData outline = effective_geometry(node);
  if (!outline.segs.empty()) {
    own = mapped_path_box(std::move(outline), m);
  } else {
    Rect local;
    if (!text_local_box(root, node, local)) return own;
    add_mapped(own, m, Point{local.x0, local.y0});
    add_mapped(own, m, Point{local.x1, local.y0});
    add_mapped(own, m, Point{local.x1, local.y1});
    add_mapped(own, m, Point{local.x0, local.y1});
  }
  if (own.empty()) return own;
  const double det = m.a * m.d - m.b * m.c;
  double s = det == 0 ? 1.0 : std::sqrt(std::fabs(det));
  if (!std::isfinite(s)) s = 1.0;
  const double o = finite_or_zero(stroke_outset(node, s));
  if (o != 0) {
    own.x0 = finite_or_zero(own.x0 - o);
    own.y0 = finite_or_zero(own.y0 - o);
    own.x1 = finite_or_zero(own.x1 + o);
    own.y1 = finite_or_zero(own.y1 + o);
  }
  return own;
}

bool has_no_ink(const Node& node) {
  switch (node.kind) {
    case ElementKind::defs:
    case ElementKind::linearGradient:
    case ElementKind::radialGradient:
    case ElementKind::stop:
    case ElementKind::pattern:
    case ElementKind::clipPath:
    case ElementKind::filter:
    case ElementKind::fe:
      return true;
    default:
      return false;
  }
}

}  // namespace

Rect absolute_bbox(const Node& root, std::uint64_t nid) {
  const Node* node = find_node_indexed(root, nid);
  if (!node) return Rect{};
  PathData outline = effective_geometry(*node);
  if (outline.segs.empty()) return Rect{};
  return mapped_path_box(std::move(outline), finite_matrix(absolute_transform(root, nid)));
}

Rect absolute_ink_bbox(const Node& root, std::uint64_t nid) {
  const Node* node = find_node_indexed(root, nid);
  if (!node) return Rect{};
  return ink_bbox_of(root, *node);
}

Rect ink_bbox_of(const Node& root, const Node& node) {
  if (!node.is_element() || has_no_ink(node)) return Rect{};
  // Walks the subtree with an explicit stack carrying each node's absolute matrix, so deep
  // documents do not overflow the call stack; children are united in child order.
  struct Item {
    const Node* node;
    Mat3 m;
  };
  Rect out;
  std::vector<Item> stack{{&node, finite_matrix(absolute_transform(root, node.nid))}};
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    out.unite(own_ink_box(root, *it.node, it.m));
    const auto& kids = it.node->children;
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) {
      if (!k->is_element() || has_no_ink(*k)) continue;
      stack.push_back({&*k, finite_matrix(it.m.mul(local_transform(*k)))});
    }
  }
  return out;
}

}  // namespace svgscene
