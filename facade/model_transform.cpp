// Committed moves and transforms of the selection (optionally of copies) and their live
// previews in the model's one preview slot. The matrices, the bake-or-prepend rules and the
// reference point are the geometry module's; the facade resolves marks, owns the preview and
// stamps the copies' marks.
#include <cmath>
#include <exception>
#include <optional>
#include <random>
#include <string>

#include "document/area_partners.h"
#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "facade/scene_passes.h"
#include "facade/selection_copies.h"
#include "geometry/baking/offset_move.h"
#include "geometry/baking/paint_follow.h"
#include "geometry/baking/transform_ops.h"
#include "scene/id_allocator.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace fenwa {

using svgscene::Node;

namespace {

// The targets of a move or transform and the selection after it: with `copy` the copies (the
// selection: those of the given nids), else the nids with their area-text partners appended.
// False when copying inserted nothing.
bool edit_targets(const Node& root, svgscene::Transaction& tx,
                  const std::vector<std::uint64_t>& nids, bool copy,
                  std::vector<std::uint64_t>& targets, std::vector<std::uint64_t>& selection) {
  if (!copy) {
    targets = nids;
    svgscene::fnwa_append_area_text_partners(root, targets);
    selection = nids;
    return true;
  }
  // Reading every id of the document is only worth it when copies need fresh ones.
  svgscene::IdAllocator ids(root);
  CopiesInParents copies = fnwa_copy_into_parents(root, tx, ids, nids);
  targets = std::move(copies.inserted);
  selection = std::move(copies.selected);
  return !targets.empty();
}

std::optional<svgscene::Point> anchor_point(const Node& root,
                                            const std::vector<std::uint64_t>& nids,
                                            std::int64_t anchor) {
  return svgscene::fnwa_transform_anchor_point(root, nids, anchor, fnwa_page_box);
}

}  // namespace

std::vector<std::string> FNWASkiaModel::masterMoveSelection(const std::vector<std::string>& marks,
                                                            double dx, double dy, bool copy,
                                                            std::optional<std::string_view> label) {
  if (!master_) return {};
  try {
    closePreview();
    // A non-finite offset would be written as text that reads back as 0.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return {};
    if (dx == 0 && dy == 0 && !copy) return {};
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return {};
    svgscene::Transaction tx = master_->begin(std::string(label.value_or("Move")), false);
    std::vector<std::uint64_t> targets;
    std::vector<std::uint64_t> selection;
    if (!edit_targets(root, tx, nids, copy, targets, selection)) {
      master_->rollback(tx);
      return {};
    }
    svgscene::move_by_offset(root, tx, targets, {dx, dy}, svgscene::OffsetFrame::kParent);
    tx.set_selection(selection);
    if (tx.set.empty()) {
      master_->rollback(tx);
      return {};
    }
    master_->commit(tx);
    masterSeedUnmarkedNids();
    return fnwa_nid_strings_for_nodes(*master_, selection);
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterTransformCommit(
    const std::vector<std::string>& marks, std::optional<std::string_view> kind, double sx,
    double sy, double angle, std::optional<std::string_view> axis, std::int64_t anchor,
    double pivotX, double pivotY, bool hasPivot, bool copy, std::optional<std::string_view> label) {
  if (!master_ || !kind) return {};
  try {
    closePreview();
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return {};
    svgscene::Point pivot{pivotX, pivotY};
    if (!hasPivot || (anchor >= 0 && anchor <= 8)) {
      const std::optional<svgscene::Point> p = anchor_point(root, nids, anchor);
      if (!p) return {};
      pivot = *p;
    }
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) return {};
    svgscene::Transaction tx = master_->begin(std::string(label.value_or("Transform")), false);
    std::vector<std::uint64_t> targets;
    std::vector<std::uint64_t> selection;
    if (!edit_targets(root, tx, nids, copy, targets, selection)) {
      master_->rollback(tx);
      return {};
    }
    if (*kind == "scale") {
      svgscene::scale_bake_or_prepend(root, tx, targets, sx, sy, pivot.x, pivot.y);
    } else {
      const std::string text = svgscene::fnwa_transform_matrix_for(*kind, axis.value_or(""), sx, sy,
                                                                   angle, pivot.x, pivot.y);
      if (text.empty() && !copy) {
        master_->rollback(tx);
        return {};
      }
      svgscene::fnwa_prepend_transform(root, tx, targets, text);
    }
    tx.set_selection(selection);
    if (tx.set.empty()) {
      master_->rollback(tx);
      return {};
    }
    master_->commit(tx);
    masterSeedUnmarkedNids();
    return fnwa_nid_strings_for_nodes(*master_, selection);
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterTransformCommit(
    const std::vector<std::string>& marks, std::optional<std::string_view> kind, double sx,
    double sy, double angle, std::optional<std::string_view> axis, std::int64_t anchor, bool copy,
    std::optional<std::string_view> label) {
  return masterTransformCommit(marks, kind, sx, sy, angle, axis, anchor, 0, 0, false, copy, label);
}

bool FNWASkiaModel::masterTransformPreview(const std::vector<std::string>& marks,
                                           std::optional<std::string_view> kind, double sx,
                                           double sy, double angle,
                                           std::optional<std::string_view> axis,
                                           std::int64_t anchor) {
  if (!master_ || !kind) return false;
  try {
    closePreview();
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return false;
    const std::optional<svgscene::Point> p = anchor_point(root, nids, anchor);
    if (!p) return false;
    const std::string text =
        svgscene::fnwa_transform_matrix_for(*kind, axis.value_or(""), sx, sy, angle, p->x, p->y);
    if (text.empty()) return false;
    svgscene::Transaction* tx = openPreview("transform-preview");
    if (!tx) return false;
    svgscene::fnwa_prepend_transform(root, *tx, nids, text);
    return true;
  } catch (const std::exception&) {
    closePreview();
    return false;
  }
}

bool FNWASkiaModel::masterMovePreview(const std::vector<std::string>& marks, double dx, double dy) {
  if (!master_) return false;
  try {
    closePreview();
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return false;
    const Node& root = master_->root();
    std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return false;
    svgscene::fnwa_append_area_text_partners(root, nids);
    const std::string text = "matrix(1,0,0,1," + svgscene::js_number_to_string(dx) + "," +
                             svgscene::js_number_to_string(dy) + ")";
    svgscene::Transaction* tx = openPreview("move-preview");
    if (!tx) return false;
    svgscene::fnwa_prepend_transform(root, *tx, nids, text);
    return true;
  } catch (const std::exception&) {
    closePreview();
    return false;
  }
}

void FNWASkiaModel::masterTransformClearPreview() { closePreview(); }

std::vector<std::string> FNWASkiaModel::masterTransformEach(const std::vector<std::string>& marks,
                                                            double scaleH, double scaleV,
                                                            double moveH, double moveV,
                                                            double angle, bool random, bool copy) {
  if (!master_) return {};
  try {
    closePreview();
    if (scaleH == 100 && scaleV == 100 && moveH == 0 && moveV == 0 && angle == 0 && !random) {
      return {};
    }
    // Non-finite numbers would be written as text that reads back as 0.
    for (const double v : {scaleH, scaleV, moveH, moveV, angle}) {
      if (!std::isfinite(v)) return {};
    }
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return {};
    std::optional<svgscene::IdAllocator> ids;
    if (copy) ids.emplace(root);
    svgscene::Transaction tx = master_->begin("Transform Each");
    std::vector<std::uint64_t> work = nids;
    if (copy) {
      CopiesInParents copies = fnwa_copy_into_parents(root, tx, *ids, nids);
      if (copies.inserted.empty()) {
        master_->rollback(tx);
        return {};
      }
      work = std::move(copies.selected);
    }
    std::mt19937 rng(std::random_device{}());
    std::uniform_real_distribution<double> signed_unit(-1.0, 1.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::size_t counted = 0;
    for (const std::uint64_t nid : work) {
      const Node* n = svgscene::find_node_indexed(root, nid);
      if (!n) continue;
      const svgscene::Rect box = visual_bounds_with_stroke(root, *n);
      if (box.empty() || (box.x1 - box.x0 == 0 && box.y1 - box.y0 == 0)) continue;
      const svgscene::Point centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
      double dx = moveH, dy = moveV, a = angle, sx = scaleH / 100, sy = scaleV / 100;
      if (random) {
        dx = moveH * signed_unit(rng);
        dy = moveV * signed_unit(rng);
        a = angle * signed_unit(rng);
        sx = 1 + (scaleH / 100 - 1) * unit(rng);
        sy = 1 + (scaleV / 100 - 1) * unit(rng);
      }
      const svgscene::Mat3 m = svgscene::transform_each_matrix(centre, dx, dy, a, sx, sy);
      if (m.isIdentity()) continue;
      const std::string text = svgscene::matrix_string(m);
      svgscene::fnwa_prepend_transform(root, tx, {nid}, text);
      if (const Node* partner = svgscene::fnwa_area_text_partner(root, *n)) {
        svgscene::fnwa_prepend_transform(root, tx, {partner->nid}, text);
      }
      ++counted;
    }
    if (counted == 0) {
      master_->rollback(tx);
      return {};
    }
    tx.set_selection(work);
    if (tx.set.empty()) {
      master_->rollback(tx);
      return {};
    }
    master_->commit(tx);
    masterSeedUnmarkedNids();
    return fnwa_nid_strings_for_nodes(*master_, work);
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterSetRotationAngle(
    const std::vector<std::string>& marks, double angle) {
  if (!master_) return {};
  try {
    closePreview();
    // A non-finite angle would be written into the rotation.
    if (!std::isfinite(angle)) return {};
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return {};
    const Node* n = svgscene::find_node_indexed(root, nids.front());
    if (!n) return {};
    const svgscene::Rect box = svgscene::local_box_before_transform(root, *n);
    if (box.empty()) return {};
    const std::optional<std::string> text = svgscene::rotation_angle_transform(
        n->attr("transform"), {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2}, angle);
    if (!text) return {};
    svgscene::Transaction tx = master_->begin("Rotate");
    if (text->empty()) {
      tx.set_attr(n->nid, "transform", std::nullopt);
    } else {
      tx.set_attr(n->nid, "transform", *text);
    }
    tx.set_selection(nids);
    if (tx.set.empty()) {
      master_->rollback(tx);
      return {};
    }
    master_->commit(tx);
    return fnwa_nid_strings_for_nodes(*master_, nids);
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterResetTransform(
    const std::vector<std::string>& marks) {
  if (!master_) return {};
  try {
    closePreview();
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return {};
    svgscene::Transaction tx = master_->begin("Reset Transformation");
    for (const std::uint64_t nid : svgscene::fnwa_with_area_text_partners(root, nids)) {
      const Node* n = svgscene::find_node_indexed(root, nid);
      if (n && !n->attr("transform").empty()) tx.set_attr(nid, "transform", std::nullopt);
    }
    tx.set_selection(nids);
    if (tx.set.empty()) {
      master_->rollback(tx);
      return {};
    }
    master_->commit(tx);
    return fnwa_nid_strings_for_nodes(*master_, nids);
  } catch (const std::exception&) {
    return {};
  }
}

void FNWASkiaModel::masterSetScaleStrokes(bool on) { svgscene::set_scale_strokes_enabled(on); }
bool FNWASkiaModel::masterGetScaleStrokes() { return svgscene::scale_strokes_enabled(); }
void FNWASkiaModel::masterSetTransformPatternTiles(bool on) {
  svgscene::set_transform_pattern_tiles_enabled(on);
}
bool FNWASkiaModel::masterGetTransformPatternTiles() {
  return svgscene::transform_pattern_tiles_enabled();
}

}  // namespace fenwa
