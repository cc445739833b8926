#include "geometry/path_ops/convert.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/baking/transform_bake.h"
#include "geometry/corners/live_corner_edits.h"
#include "scene/path_data.h"
#include "scene/shape_nodes.h"
#include "scene/shape_path_d.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/transaction.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

// The parent's nid and the node's index among its children, by the scene's index rather than a
// walk of the whole tree.
bool parent_and_index(const Scene& scene, const Node& node, std::uint64_t& parent,
                      std::size_t& index) {
  const Node* p = scene.parent_of(node.nid);
  if (!p || p->nid == 0 || p->children.empty()) return false;
  const Node* first = p->children.data();
  if (&node < first || &node >= first + p->children.size()) return false;
  parent = p->nid;
  index = static_cast<std::size_t>(&node - first);
  return true;
}

std::string fresh_id(const IdSource& next_id) { return next_id ? next_id() : std::string(); }

// A detached path copy of `node` carrying `d`, ready to insert in its place.
Node path_copy(const Node& node, const std::string& d) {
  Node copy = node;
  make_path_node(copy);
  clear_nids(copy);
  node_erase_attr(copy, "data-fnwa-nid");
  node_put_attr(copy, "d", d);
  return copy;
}

// The stroke width scaled by the transform's mean scale, when the stroke is painted and the
// scale is not 1.
std::optional<std::string> compensated_stroke_width(const Node& node, const Mat3& m) {
  const double det = m.a * m.d - m.b * m.c;
  const double s = std::sqrt(std::abs(det));
  if (!std::isfinite(s) || det == 0 || !(std::abs(s - 1) > 1e-9)) return std::nullopt;
  const std::string stroke = effective_style_value(node, "stroke");
  if (stroke.empty() || stroke == "none") return std::nullopt;
  const std::string text = effective_style_value(node, "stroke-width");
  double width = 1;
  if (!text.empty() && read_c_double(text, width) == 0) width = 1;
  if (!(width > 0)) width = 1;
  return format_js_number(s * width);
}

// Drops the copy's own "style" declaration of `property`, so a new attribute is not overridden.
void drop_style_decl(Node& node, const std::string& property) {
  const Attr* style = node.find("style");
  if (!style || style->value.empty()) return;
  std::vector<StyleDecl> decls = parse_style_decls(style->value);
  const std::size_t before = decls.size();
  std::erase_if(decls, [&](const StyleDecl& d) { return d.name == property; });
  if (decls.size() == before) return;
  const std::string text = serialize_style_decls(decls);
  if (text.empty()) {
    node_erase_attr(node, style->name);
  } else {
    node_put_attr(node, style->name, text);
  }
}

}  // namespace

ConvertToPathResult convert_to_path(Scene& scene, const std::vector<std::uint64_t>& ids,
                                    const IdSource& next_id) {
  ConvertToPathResult result;
  const std::vector<std::uint64_t> sorted = sort_in_document_order(scene, ids);
  Transaction tx = scene.begin("Convert to Path", false);
  for (const std::uint64_t nid : sorted) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) {
      ++result.skipped;
      continue;
    }
    const std::string d = shape_to_path_d(*node);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (d.empty() || !parent_and_index(scene, *node, parent, index)) {
      ++result.skipped;
      continue;
    }
    Node copy = path_copy(*node, d);
    if (node->attr("id").empty()) node_put_attr(copy, "id", fresh_id(next_id));
    const std::uint64_t created = tx.insert(parent, index, std::move(copy));
    tx.remove(nid);
    result.created.push_back(created);
    ++result.converted;
  }
  if (result.converted > 0) {
    tx.set_selection(result.created);
    result.ok = true;
  }
  scene.commit(tx);  // an empty transaction leaves no undo step
  return result;
}

bool bbox_resettable(const Node& root, const Node& node) {
  if (!node.is_element() || !is_basic_shape_kind(node.kind)) return false;
  const std::string transform = node.attr("transform");
  if (transform.empty()) return false;
  const Mat3 m = parse_transform(transform);
  const double tol =
      1e-9 * std::max({1.0, std::abs(m.a), std::abs(m.b), std::abs(m.c), std::abs(m.d)});
  if (!(std::abs(m.b) > tol || std::abs(m.c) > tol)) return false;
  return !transform_must_stay_live(root, node.nid);
}

bool can_reset_bounding_box(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  for (const std::uint64_t nid : ids) {
    const Node* node = scene.find(nid);
    if (node && bbox_resettable(scene.root(), *node)) return true;
  }
  return false;
}

ResetBoundingBoxResult reset_bounding_box(Scene& scene, const std::vector<std::uint64_t>& ids,
                                          const IdSource& next_id) {
  ResetBoundingBoxResult result;
  const std::vector<std::uint64_t> sorted = sort_in_document_order(scene, ids);
  Transaction tx = scene.begin("Reset Bounding Box", false);
  const auto keep_skipped = [&](std::uint64_t nid) {
    result.ids.push_back(nid);
    ++result.skipped;
  };
  for (const std::uint64_t nid : sorted) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) {
      ++result.skipped;
      continue;
    }
    if (!bbox_resettable(scene.root(), *node)) {
      keep_skipped(nid);
      continue;
    }
    const Mat3 m = local_transform(*node);
    const std::string spine = shape_to_spine_d(*node);
    PathData path = parse_path_d(spine);
    if (spine.empty() || path.segs.empty()) {
      keep_skipped(nid);
      continue;
    }
    path.applyTransform(m);
    const std::string d = path.toDString();
    if (d.empty()) {
      keep_skipped(nid);
      continue;
    }
    const std::optional<std::string> width = compensated_stroke_width(*node, m);
    if (node->kind == ElementKind::path) {
      tx.set_attr(nid, "d", d);
      tx.set_attr(nid, "transform", std::nullopt);
      tx_bake_corners(tx, scene, nid);
      // The width read may come from the inline style, which would keep overriding a plain
      // attribute: write it so that no declaration hides it.
      if (width) {
        if (const Node* now = scene.find(nid))
          tx_set_attr_unshadowed(tx, *now, "stroke-width", width);
      }
      result.ids.push_back(nid);
      ++result.reset;
      continue;
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!parent_and_index(scene, *node, parent, index)) {
      keep_skipped(nid);
      continue;
    }
    Node copy = path_copy(*node, d);
    node_erase_attr(copy, "transform");
    if (width) {
      node_put_attr(copy, "stroke-width", *width);
      drop_style_decl(copy, "stroke-width");
    }
    if (node->attr("id").empty()) node_put_attr(copy, "id", fresh_id(next_id));
    const std::uint64_t created = tx.insert(parent, index, std::move(copy));
    tx.remove(nid);
    result.ids.push_back(created);
    ++result.reset;
  }
  if (result.reset == 0) {
    scene.rollback(tx);
    result.ids.clear();
    return result;
  }
  tx.set_selection(result.ids);
  scene.commit(tx);
  result.ok = true;
  return result;
}

}  // namespace svgscene
