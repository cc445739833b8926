#include "geometry/path_ops/selection_effects.h"

#include <cmath>
#include <optional>
#include <unordered_set>

#include "geometry/corners/live_corner_edits.h"
#include "geometry/path_edit/fillets.h"
#include "geometry/path_edit/subdivide.h"
#include "scene/live_corners.h"
#include "scene/node_builders.h"
#include "scene/shape_nodes.h"
#include "scene/shape_path_d.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

// The target's own geometry: a path's "d", a basic shape's outline, both in its own coordinates.
PathData target_geometry(const Node& node) {
  if (node.kind == ElementKind::path) return parse_path_d(node.attr("d"));
  return node_geometry(node);
}

// A path element that takes a basic shape's place: every attribute but the geometry ones, then d.
Node replacement_path(const Node& shape, const std::string& d) {
  Node path = make_empty_element("path");
  for (const Attr& a : shape.attrs)
    if (!is_geometry_attr(localName(a.name))) path.attrs.push_back(a);
  path.attrs.push_back(make_attr("d", d));
  return path;
}

// Ends a rewrite: rolled back when nothing changed, else the listed ids become the selection and
// the step is committed. Returns whether it was committed.
bool finish_rewrite(Scene& scene, Transaction& tx, std::int32_t changed,
                    std::vector<std::uint64_t>& listed, std::vector<std::uint64_t>& out) {
  if (changed == 0) {
    scene.rollback(tx);
    return false;
  }
  tx.set_selection(listed);
  scene.commit(tx);
  out = std::move(listed);
  return true;
}

}  // namespace

bool is_geometry_attr(std::string_view n) {
  for (std::string_view k : kShapeGeometryAttrs)
    if (n == k) return true;
  return n == "d" || n == "data-fnwa-nid" || n == "data-fnwa-corners" ||
         n == "data-fnwa-corner-src";
}

bool is_shape_name(std::string_view name) {
  return name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
         name == "line" || name == "polyline" || name == "polygon";
}

bool paint_is_visible(std::string_view paint) {
  const std::string p = lower_trimmed(paint);
  return !p.empty() && p != "none" && p != "transparent";
}

bool uses_evenodd(const Node& node) {
  std::string rule = inline_style_value(node, "fill-rule");
  if (rule.empty()) rule = node.attr("fill-rule");
  return lower_trimmed(rule) == "evenodd";
}

std::string ink_color_of(const Node& node) {
  std::string stroke = node.attr("stroke");
  if (paint_is_visible(stroke)) return stroke;
  std::string fill = node.attr("fill");
  if (paint_is_visible(fill)) return fill;
  return "#000000";
}

std::vector<std::uint64_t> collect_shape_targets(const Scene& scene,
                                                 const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;
  for (const std::uint64_t id : sort_in_document_order(scene, ids)) {
    const Node* start = scene.find(id);
    if (!start) continue;
    std::vector<const Node*> stack{start};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (!n->is_element()) continue;
      const std::string_view name = localName(n->tag);
      if (is_shape_name(name)) {
        // A path selected together with its group is processed once.
        if (seen.insert(n->nid).second) out.push_back(n->nid);
      } else if (name == "g" || name == "a") {
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
      }
    }
  }
  return out;
}

SelectionEditResult transform_selection_in_tx(Scene& scene, Transaction& tx,
                                              const std::vector<std::uint64_t>& ids,
                                              const SelectionPathFn& fn, bool replace) {
  SelectionEditResult r;
  std::vector<std::uint64_t> listed;
  for (const std::uint64_t nid : collect_shape_targets(scene, ids)) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) continue;
    const PathData geometry = target_geometry(*node);
    std::string d;
    if (!geometry.segs.empty()) {
      const PathData out = fn(geometry, *node);
      if (!out.segs.empty()) d = out.toDString();
    }
    if (d.empty()) {
      listed.push_back(nid);
      ++r.unchanged;
      continue;
    }
    if (node->kind == ElementKind::path) {
      tx.set_attr(nid, "d", d);
      tx_bake_corners(tx, scene, nid);
      listed.push_back(nid);
      ++r.changed;
      continue;
    }
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!parent_and_index(scene, *node, parent, index)) {
      listed.push_back(nid);
      continue;
    }
    const std::uint64_t created = tx.insert(parent, index, replacement_path(*node, d));
    if (replace) {
      tx.remove(nid);
    } else {
      tx.set_attr(nid, "display", std::string("none"));
    }
    listed.push_back(created);
    ++r.changed;
  }
  if (r.changed > 0) {
    if (replace) tx.set_selection(listed);
    r.ids = std::move(listed);
    r.ok = true;
  }
  return r;
}

SelectionEditResult transform_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                        const std::string& label, const SelectionPathFn& fn) {
  Transaction tx = scene.begin(label, false);
  SelectionEditResult r = transform_selection_in_tx(scene, tx, ids, fn, true);
  if (r.ok) {
    scene.commit(tx);
  } else {
    scene.rollback(tx);
  }
  return r;
}

SelectionEditResult generate_from_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                            const std::string& label, const SelectionPathFn& fn,
                                            const SelectionAttrFn& attrs, const IdSource& next_id) {
  SelectionEditResult r;
  // Every new element needs a fresh id; without a source the command cannot run.
  if (!next_id) return r;
  const std::vector<std::uint64_t> targets = collect_shape_targets(scene, ids);
  if (targets.empty()) return r;
  Transaction tx = scene.begin(label, false);
  std::vector<std::uint64_t> created;
  for (const std::uint64_t nid : targets) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) continue;
    PathData geometry = target_geometry(*node);
    if (geometry.segs.empty()) {
      ++r.unchanged;
      continue;
    }
    const Mat3 m = local_transform(*node);
    if (!m.isIdentity()) geometry.applyTransform(m);
    const PathData out = fn(geometry, *node);
    const std::string d = out.segs.empty() ? std::string() : out.toDString();
    if (d.empty()) {
      ++r.unchanged;
      continue;
    }
    std::vector<std::pair<std::string, std::string>> list{{"d", d}, {"id", next_id()}};
    if (attrs)
      for (auto& p : attrs(*node)) list.push_back(std::move(p));
    list.emplace_back("style", "pointer-events:inherit");
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!parent_and_index(scene, *node, parent, index)) continue;
    created.push_back(tx.insert(parent, index + 1, make_empty_element("path", list)));
    ++r.changed;
  }
  r.ok = finish_rewrite(scene, tx, r.changed, created, r.ids);
  return r;
}

PathData pattern_stamp_path(PatternStamp stamp, double size) {
  const double r = size / 2;
  const std::string n = js_number_to_string(r);
  const std::string m = js_number_to_string(-r);
  std::string d;
  switch (stamp) {
    case PatternStamp::square:
      d = "M" + m + "," + m + "L" + n + "," + m + "L" + n + "," + n + "L" + m + "," + n + "Z";
      break;
    case PatternStamp::triangle:
      d = "M0," + m + "L" + n + "," + n + "L" + m + "," + n + "Z";
      break;
    case PatternStamp::bar: {
      const double h = std::max(0.1, size / 6);
      const std::string hp = js_number_to_string(h);
      const std::string hm = js_number_to_string(-h);
      d = "M" + m + "," + hm + "L" + n + "," + hm + "L" + n + "," + hp + "L" + m + "," + hp + "Z";
      break;
    }
    default:
      d = "M" + m + ",0A" + n + "," + n + " 0 1 0 " + n + ",0A" + n + "," + n + " 0 1 0 " + m +
          ",0Z";
      break;
  }
  return parse_path_d(d);
}

SelectionEditResult roughen_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                      double segment_length, double deviation, unsigned seed,
                                      const IdSource&) {
  if (!(segment_length > 0) || !(deviation > 0)) return {};
  return transform_selection(scene, ids, "Roughen", [=](const PathData& g, const Node&) {
    return path_roughen(g, segment_length, deviation, seed);
  });
}

SelectionEditResult roughen_selection_in_tx(Scene& scene, Transaction& tx,
                                            const std::vector<std::uint64_t>& ids,
                                            double segment_length, double deviation, unsigned seed,
                                            bool replace) {
  if (!(segment_length > 0) || !(deviation > 0)) return {};
  return transform_selection_in_tx(
      scene, tx, ids,
      [=](const PathData& g, const Node&) {
        return path_roughen(g, segment_length, deviation, seed);
      },
      replace);
}

SelectionEditResult trim_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                   double start, double stop, bool complement, const IdSource&) {
  if (!(stop > start) || !(stop < 1 || start > 0 || complement)) return {};
  return transform_selection(scene, ids, "Trim Path", [=](const PathData& g, const Node&) {
    return path_trim(g, start, stop, complement);
  });
}

SelectionEditResult hatch_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                    double angle_degrees, double spacing, double line_width,
                                    const std::string& color, const IdSource& next_id) {
  if (!(spacing > 0) || !(line_width > 0)) return {};
  const bool usable = paint_is_visible(color);
  const std::string width = js_number_to_string(line_width);
  return generate_from_selection(
      scene, ids, "Hatch Fill",
      [=](const PathData& g, const Node& node) {
        return path_hatch(g, angle_degrees, spacing, uses_evenodd(node));
      },
      [=](const Node& node) -> std::vector<std::pair<std::string, std::string>> {
        return {{"fill", "none"},
                {"stroke", usable ? color : ink_color_of(node)},
                {"stroke-width", width},
                {"stroke-linecap", "butt"}};
      },
      next_id);
}

SelectionEditResult pattern_along_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                            PatternStamp stamp, double size, double spacing,
                                            double phase, StampStyle style,
                                            const IdSource& next_id) {
  if (!(size > 0) || !(spacing > 0)) return {};
  const PathData stamp_path = pattern_stamp_path(stamp, size);
  return generate_from_selection(
      scene, ids, "Pattern Along Path",
      [=](const PathData& g, const Node& node) {
        return path_pattern_along(g, stamp_path, spacing, phase, style, uses_evenodd(node));
      },
      [](const Node& node) -> std::vector<std::pair<std::string, std::string>> {
        return {{"fill", ink_color_of(node)}, {"stroke", "none"}, {"fill-rule", "nonzero"}};
      },
      next_id);
}

namespace {

// Rounded path data text: straight closed contours by filleting, anything else by the kernel's
// corner effect; empty when neither rounds anything.
std::string rounded_d(const std::string& d, double radius) {
  std::string out = round_corners_whole(d, radius);
  if (!out.empty()) return out;
  const PathData rounded = path_round_corners(parse_path_d(d), radius);
  return rounded.segs.empty() ? std::string() : rounded.toDString();
}

}  // namespace

SelectionEditResult round_corners(Scene& scene, const std::vector<std::uint64_t>& ids,
                                  double radius, const IdSource&) {
  SelectionEditResult r;
  if (!(radius > 0)) return r;
  const std::vector<std::uint64_t> targets = collect_shape_targets(scene, ids);
  if (targets.empty()) return r;
  Transaction tx = scene.begin("Round Corners", false);
  std::vector<std::uint64_t> listed;
  for (const std::uint64_t nid : targets) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) continue;
    const std::string_view name = localName(node->tag);
    if (name == "circle" || name == "ellipse") {
      listed.push_back(nid);
      ++r.unchanged;
    } else if (name == "path") {
      const std::string d = rounded_d(node->attr("d"), radius);
      if (d.empty()) {
        listed.push_back(nid);
        ++r.unchanged;
        continue;
      }
      tx.set_attr(nid, "d", d);
      tx_bake_corners(tx, scene, nid);
      listed.push_back(nid);
      ++r.changed;
    } else if (name == "rect") {
      const std::string text = js_number_to_string(radius);
      tx_set_attr_unshadowed(tx, *node, "rx", text);
      // The first edit may have moved nodes in memory: find the rect again.
      const Node* again = scene.find(nid);
      if (again) tx_set_attr_unshadowed(tx, *again, "ry", text);
      listed.push_back(nid);
      ++r.changed;
    } else {
      const std::string source = shape_to_path_d(*node);
      const std::string d = source.empty() ? std::string() : rounded_d(source, radius);
      if (d.empty()) {
        listed.push_back(nid);
        ++r.unchanged;
        continue;
      }
      std::uint64_t parent = 0;
      std::size_t index = 0;
      if (!parent_and_index(scene, *node, parent, index)) {
        listed.push_back(nid);
        continue;
      }
      const std::uint64_t created = tx.insert(parent, index, replacement_path(*node, d));
      tx.remove(nid);
      listed.push_back(created);
      ++r.changed;
    }
  }
  r.ok = finish_rewrite(scene, tx, r.changed, listed, r.ids);
  return r;
}

SelectionEditResult round_corners_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                            double radius) {
  SelectionEditResult r;
  if (!(radius > 0)) return r;
  const std::vector<std::uint64_t> sorted = sort_in_document_order(scene, ids);
  Transaction tx = scene.begin("Round Corners", false);
  std::vector<std::uint64_t> listed;
  for (const std::uint64_t nid : sorted) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) {
      listed.push_back(nid);
      continue;
    }
    const std::string_view name = localName(node->tag);
    std::string d;
    if (name == "path" || name == "polygon")
      d = round_corners_whole(name == "path" ? node->attr("d") : shape_to_path_d(*node), radius);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (name == "path" && !d.empty()) {
      tx.set_attr(nid, "d", d);
      tx_bake_corners(tx, scene, nid);
      listed.push_back(nid);
      ++r.changed;
    } else if (name == "polygon" && !d.empty() && parent_and_index(scene, *node, parent, index)) {
      const std::uint64_t created = tx.insert(parent, index, replacement_path(*node, d));
      tx.remove(nid);
      listed.push_back(created);
      ++r.changed;
    } else if (name == "rect") {
      const std::string text = js_number_to_string(radius);
      tx.set_attr(nid, "rx", text);
      tx.set_attr(nid, "ry", text);
      listed.push_back(nid);
      ++r.changed;
    } else {
      listed.push_back(nid);
    }
  }
  r.ok = finish_rewrite(scene, tx, r.changed, listed, r.ids);
  return r;
}

SubdivideResult subdivide_selection(Scene& scene, const std::vector<std::uint64_t>& ids,
                                    const IdSource& next_id) {
  SubdivideResult r;
  const std::vector<std::uint64_t> sorted = sort_in_document_order(scene, ids);
  Transaction tx = scene.begin("Subdivide", false);
  std::vector<std::uint64_t> listed;
  for (const std::uint64_t nid : sorted) {
    const Node* node = scene.find(nid);
    if (!node || !node->is_element()) {
      listed.push_back(nid);
      continue;
    }
    if (localName(node->tag) == "path") {
      const std::string d = subdivide_path_d(corner_source_d(*node));
      if (!d.empty() && !tx_set_sharp_geometry(tx, scene, nid, d)) tx.set_attr(nid, "d", d);
      listed.push_back(nid);
      if (!d.empty()) ++r.changed;
      continue;
    }
    const std::string source = shape_to_path_d(*node);
    const std::string d = source.empty() ? std::string() : subdivide_path_d(source);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (d.empty() || !parent_and_index(scene, *node, parent, index)) {
      listed.push_back(nid);
      continue;
    }
    Node path = make_empty_element("path");
    bool has_id = false;
    for (const Attr& a : node->attrs) {
      if (is_geometry_attr(a.name)) continue;
      if (a.name == "id") has_id = true;
      path.attrs.push_back(a);
    }
    if (!has_id && next_id) path.attrs.push_back(make_attr("id", next_id()));
    path.attrs.push_back(make_attr("d", d));
    const std::uint64_t created = tx.insert(parent, index, std::move(path));
    tx.remove(nid);
    listed.push_back(created);
    ++r.changed;
  }
  r.ok = finish_rewrite(scene, tx, r.changed, listed, r.ids);
  return r;
}

}  // namespace svgscene
