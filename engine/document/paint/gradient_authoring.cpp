#include "document/paint/gradient_authoring.h"

#include <cmath>
#include <utility>

#include "document/paint/paint_servers.h"
#include "scene/attr_labels.h"
#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/transforms.h"

namespace svgscene {
namespace {

std::string matrix_text(double a, double b, double c, double d, double e, double f) {
  return "matrix(" + fmt_num4(a) + " " + fmt_num4(b) + " " + fmt_num4(c) + " " + fmt_num4(d) + " " +
         fmt_num4(e) + " " + fmt_num4(f) + ")";
}

bool near_equal(const Mat3& m, const Mat3& r) {
  auto close = [](double x, double y, double tol) { return std::fabs(x - y) <= tol; };
  return close(m.a, r.a, 1e-9) && close(m.b, r.b, 1e-9) && close(m.c, r.c, 1e-9) &&
         close(m.d, r.d, 1e-9) && close(m.e, r.e, 1e-6) && close(m.f, r.f, 1e-6);
}

// The selection's union box, when it spans at least two shapes, as the matrix mapping the unit box
// onto it.
struct SelectionBox {
  bool has = false;
  Mat3 box;
  std::string text;
  Mat3 reference;  // the space the box is in
};

SelectionBox selection_box(const Scene& scene, const std::vector<std::uint64_t>& kept) {
  SelectionBox out;
  Rect u;
  int shapes = 0;
  if (kept.size() == 1) {
    if (const Node* n = scene.find(kept.front())) accumulate_shape_bbox(*n, Mat3{}, u, shapes);
    out.reference = absolute_transform(scene.root(), kept.front());
  } else {
    for (std::uint64_t nid : kept)
      if (const Node* n = scene.find(nid))
        accumulate_shape_bbox(*n, absolute_transform(scene.root(), nid), u, shapes);
  }
  if (shapes < 2 || u.empty()) return out;
  double w = u.x1 - u.x0;
  double h = u.y1 - u.y0;
  if (!(w > 0)) w = 1;
  if (!(h > 0)) h = 1;
  out.has = true;
  out.box = Mat3{w, 0, 0, h, u.x0, u.y0};
  out.text = matrix_text(w, 0, 0, h, u.x0, u.y0);
  return out;
}

// The gradientTransform that puts the union box into the node's own coordinates.
std::string transform_key(const Scene& scene, std::uint64_t nid, const SelectionBox& sel) {
  if (!sel.has) return {};
  const Mat3 m = absolute_transform(scene.root(), nid);
  if (near_equal(m, sel.reference)) return sel.text;
  const std::optional<Mat3> inv = invert_transform(m);
  if (!inv) return sel.text;  // a singular node keeps the plain box
  const Mat3 t = inv->mul(sel.reference).mul(sel.box);
  return matrix_text(t.a, t.b, t.c, t.d, t.e, t.f);
}

}  // namespace

void accumulate_shape_bbox(const Node& node, const Mat3& m, Rect& box, int& shapes) {
  std::vector<std::pair<const Node*, Mat3>> stack{{&node, m}};
  while (!stack.empty()) {
    auto [n, at] = stack.back();
    stack.pop_back();
    if (is_basic_shape_kind(n->kind)) {
      const Rect b = node_geometry(*n).bbox();
      if (!b.empty()) {
        box.unite(mapped_bounds(b, at));
        ++shapes;
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
      if (it->is_element()) stack.emplace_back(&*it, at.mul(local_transform(*it)));
  }
}

SetGradientResult set_gradient_in_tx(Scene& scene, Transaction& tx,
                                     const std::vector<std::uint64_t>& nids, PaintTarget target,
                                     const GradientDefSpec& spec, const std::string& first_id) {
  SetGradientResult res;
  const std::vector<std::uint64_t> kept = existing_elements(scene, nids);
  if (kept.empty()) {
    res.error = "empty selection";
    return res;
  }
  const SelectionBox sel = selection_box(scene, kept);
  const std::string name = paintTargetName(target);
  std::vector<std::pair<std::string, std::string>> cache;  // transform key -> id
  std::string last_created;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::string key = transform_key(scene, kept[i], sel);
    std::string id;
    for (const auto& [k, v] : cache)
      if (k == key) id = v;
    if (id.empty()) {
      GradientDefSpec copy = spec;
      if (sel.has) {
        copy.userSpace = true;
        copy.transform = key;
      }
      Node element = build_gradient_element(copy);
      std::uint64_t server = 0;
      bool reused = false;
      if (const Node* equal = find_equal_paint_server(scene, element);
          equal != nullptr && !equal->attr("id").empty()) {
        id = equal->attr("id");
        server = equal->nid;
        reused = true;
      } else {
        id = last_created.empty() ? first_id : next_derived_id(scene.root(), last_created);
        server = insert_paint_server_def(scene, tx, std::move(element), id);
        // A paint pointing at an element that was never inserted would be a dangling reference.
        if (server == 0) return SetGradientResult{false, 0, {}, false, "insertDef failed"};
        last_created = id;
      }
      cache.emplace_back(key, id);
      if (i == 0) {
        res.nid = server;
        res.id = id;
        res.reused = reused;
      }
    }
    set_paint_attr(tx, scene, kept[i], name, "url(#" + id + ")");
  }
  res.ok = true;
  return res;
}

SetGradientResult set_gradient(Scene& scene, const std::vector<std::uint64_t>& nids,
                               PaintTarget target, const GradientDefSpec& spec,
                               const std::string& first_id) {
  std::vector<std::uint64_t> kept = existing_elements(scene, nids);
  if (kept.empty()) return SetGradientResult{false, 0, {}, false, "empty selection"};
  Transaction tx = scene.begin(attr_change_label(paintTargetName(target)), false);
  SetGradientResult res = set_gradient_in_tx(scene, tx, kept, target, spec, first_id);
  if (res.ok) {
    tx.set_selection(std::move(kept));
    scene.commit(tx);
  } else {
    scene.rollback(tx);
  }
  return res;
}

SetGradientResult author_gradient_def_in_tx(Scene& scene, Transaction& tx,
                                            const GradientDefSpec& spec, const std::string& id) {
  Node element = build_gradient_element(spec);
  if (const Node* equal = find_equal_paint_server(scene, element);
      equal != nullptr && !equal->attr("id").empty())
    return SetGradientResult{true, equal->nid, equal->attr("id"), true, {}};
  const std::uint64_t server = insert_paint_server_def(scene, tx, std::move(element), id);
  if (server == 0) return SetGradientResult{false, 0, {}, false, "insertDef failed"};
  return SetGradientResult{true, server, id, false, {}};
}

}  // namespace svgscene
