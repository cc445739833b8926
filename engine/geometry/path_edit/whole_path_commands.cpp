#include "geometry/path_edit/whole_path_commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "geometry/brushes/pressure.h"
#include "geometry/corners/live_corner_edits.h"
#include "geometry/path_edit/anchor_edit.h"
#include "geometry/path_edit/join_paths.h"
#include "geometry/path_edit/path_cmd.h"
#include "geometry/path_edit/smooth.h"
#include "geometry/path_edit/subpath_edit.h"
#include "scene/live_corners.h"
#include "scene/path_data.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

constexpr const char* kPressure = "data-fnwa-pressure";

const Node* path_node(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  return n != nullptr && n->is_element() && n->kind == ElementKind::path ? n : nullptr;
}

// Through the live corners when the path has them, else as "d".
void write_geometry(Transaction& tx, Scene& scene, std::uint64_t nid, const std::string& d) {
  if (!tx_set_sharp_geometry(tx, scene, nid, d)) tx.set_attr(nid, "d", d);
}

bool closable(const Node* n) {
  if (n == nullptr) return false;
  const std::string d = corner_source_d(*n);
  return !d.empty() && closable_open_subpaths(d) != 0;
}

// Commits when the transaction recorded something, else rolls it back.
bool finish(Scene& scene, Transaction& tx) {
  if (tx.set.empty()) {
    scene.rollback(tx);
    return false;
  }
  scene.commit(tx);
  return true;
}

}  // namespace

std::size_t path_anchor_count(std::string_view d) {
  return pressure::anchors(parse_path_d(d)).size();
}

const Node* single_closable_path(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  if (nids.size() != 1) return nullptr;
  const Node* n = path_node(scene, nids[0]);
  return closable(n) ? n : nullptr;
}

std::uint64_t join_paths_command(Scene& scene, const std::vector<std::uint64_t>& nids) {
  if (nids.size() != 2) return 0;
  const std::vector<std::uint64_t> ordered = sort_by_document_order(scene, nids);
  const Node* a = path_node(scene, ordered[0]);
  const Node* b = path_node(scene, ordered[1]);
  if (a == nullptr || b == nullptr || a == b) return 0;
  const std::string da = corner_source_d(*a);
  const std::string db = corner_source_d(*b);
  if (da.empty() || db.empty()) return 0;
  const std::optional<Mat3> inv = invert_transform(absolute_transform(scene.root(), a->nid));
  if (!inv) return 0;
  const Mat3 r = inv->mul(absolute_transform(scene.root(), b->nid));
  const std::array<double, 6> m{r.a, r.b, r.c, r.d, r.e, r.f};
  JoinEndsInfo info;
  const std::string joined =
      join_path_ends(da, -1, db, -1, r.isIdentity() ? nullptr : m.data(), 0.001, &info);
  if (joined.empty()) return 0;

  std::optional<std::string> pressureText;
  const Attr* pa = a->find(kPressure);
  const Attr* pb = b->find(kPressure);
  if (pa != nullptr || pb != nullptr) {
    std::vector<double> va, vb;
    if (pa != nullptr) pressure::parse(pa->value, va);
    if (pb != nullptr) pressure::parse(pb->value, vb);
    const std::size_t na = path_anchor_count(da);
    const std::size_t nb = path_anchor_count(db);
    va = pressure::fit_to(va, na);
    if (info.reversed_a) std::reverse(va.begin(), va.end());
    const std::vector<double> all = pressure::concat(va, na, vb, nb, info.reversed_b);
    pressureText = pressure::format(pressure::fit_to(all, path_anchor_count(joined)));
  }

  const std::uint64_t aNid = a->nid;
  const std::uint64_t bNid = b->nid;
  Transaction tx = scene.begin("Join paths");
  write_geometry(tx, scene, aNid, joined);
  if (pressureText) tx.set_attr(aNid, kPressure, *pressureText);
  tx.remove(bNid);
  tx.set_selection({aNid});
  return finish(scene, tx) ? aNid : 0;
}

std::uint64_t close_path_command(Scene& scene, const std::vector<std::uint64_t>& nids) {
  const Node* p = single_closable_path(scene, nids);
  if (p == nullptr) return 0;
  const std::string closed = close_open_subpaths(corner_source_d(*p));
  if (closed.empty()) return 0;
  const std::uint64_t nid = p->nid;
  Transaction tx = scene.begin("Join paths");
  write_geometry(tx, scene, nid, closed);
  tx.set_selection({nid});
  return finish(scene, tx) ? nid : 0;
}

int join_mode(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  if (nids.size() == 2)
    return closable(path_node(scene, nids[0])) && closable(path_node(scene, nids[1])) ? 1 : 0;
  return single_closable_path(scene, nids) != nullptr ? 2 : 0;
}

bool smooth_paths_command(Scene& scene, const std::vector<std::uint64_t>& nids) {
  if (nids.empty()) return false;
  Transaction tx = scene.begin("Smooth");
  bool changed = false;
  for (std::uint64_t nid : nids) {
    const Node* n = path_node(scene, nid);
    if (n == nullptr) continue;
    const std::string d = n->attr("d");
    if (d.empty()) continue;
    const std::string smoothed = smooth_path_d(d);
    if (smoothed.empty()) continue;
    tx.set_attr(nid, "d", smoothed);
    tx_bake_corners(tx, scene, nid);
    changed = true;
  }
  if (!changed || tx.set.empty()) {
    scene.rollback(tx);
    return false;
  }
  tx.set_selection(nids);
  scene.commit(tx);
  return true;
}

bool add_anchor_points_command(Scene& scene, const std::vector<std::uint64_t>& nids) {
  if (nids.empty()) return false;
  Transaction tx = scene.begin("Add Anchor Points");
  bool changed = false;
  for (std::uint64_t nid : nids) {
    const Node* n = path_node(scene, nid);
    if (n == nullptr) continue;
    const std::string e = node_edit_d(corner_source_d(*n));
    if (e.empty()) continue;
    const PathData parsed = parse_path_d(e);
    std::vector<std::int32_t> segments;
    for (std::size_t i = 1; i < parsed.segs.size(); ++i) {
      const SegKind k = parsed.segs[i].kind;
      if (k == SegKind::LineTo || k == SegKind::CubicTo)
        segments.push_back(static_cast<std::int32_t>(i));
    }
    if (segments.empty()) continue;
    const std::string added = path_clone_nodes(e, segments, 0.5);
    if (added.empty() || added == e) continue;
    if (const Attr* p = n->find(kPressure)) {
      std::string reconciled;
      if (pressure::reconciled_attr(p->value, e, added, reconciled))
        tx.set_attr(nid, kPressure, reconciled);
    }
    write_geometry(tx, scene, nid, added);
    changed = true;
  }
  if (!changed) {
    scene.rollback(tx);
    return false;
  }
  return finish(scene, tx);
}

}  // namespace svgscene
