#include "geometry/corners/live_corner_edits.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "scene/node_builders.h"
#include "scene/shapes.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

bool nonempty(const Node& node, const char* name) {
  const Attr* a = node.find(name);
  return a != nullptr && !a->value.empty();
}

bool is_corner_kind(ElementKind k) {
  return k == ElementKind::path || k == ElementKind::rect || k == ElementKind::polyline ||
         k == ElementKind::polygon;
}

std::vector<Point> all_vertices(const PathData& p) {
  std::vector<Point> out;
  for (const std::vector<Point>& ring : corner_anchor_rings(p))
    out.insert(out.end(), ring.begin(), ring.end());
  return out;
}

// Attributes a node converted into a path leaves behind.
bool dropped_on_conversion(std::string_view name) {
  static constexpr std::string_view kDropped[] = {"points", "d",          "data-fnwa-nid", "x",
                                                  "y",      "width",      "height",        "rx",
                                                  "ry",     kCornersAttr, kCornerSrcAttr};
  const std::string_view local = localName(name);
  return std::find(std::begin(kDropped), std::end(kDropped), local) != std::end(kDropped);
}

// Which elements of the subtree a walk edits, collected first: the edits must not run while the
// walk holds pointers into the tree. An explicit stack keeps deep documents off the call stack.
template <typename Visit>
void walk_subtree(const Node& top, Visit&& visit) {
  std::vector<const Node*> stack{&top};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) visit(*n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

void remove_corner_attrs(Transaction& tx, std::uint64_t nid) {
  tx.set_attr(nid, kCornersAttr, std::nullopt);
  tx.set_attr(nid, kCornerSrcAttr, std::nullopt);
}

}  // namespace

bool corner_model_coherent(const Node& node) {
  PathData applied;
  return evaluate_corner_model(node, applied);
}

bool corner_capable(const Node& node) {
  if (!node.is_element()) return false;
  switch (node.kind) {
    case ElementKind::path:
    case ElementKind::polyline:
    case ElementKind::polygon:
      return !corner_anchors(corner_sharp_geometry(node), {}).empty();
    case ElementKind::rect:
      return node.num("width", 0) > 0 && node.num("height", 0) > 0;
    default:
      return false;
  }
}

CornerState corner_state(const Node& node) {
  CornerState st;
  if (!node.is_element()) return st;
  st.sharp = corner_sharp_geometry(node);
  st.is_rect = node.kind == ElementKind::rect;
  std::string corners = node.attr(kCornersAttr);
  if (!corners.empty() && !corner_model_coherent(node)) {
    corners.clear();
    st.sharp = node_geometry(node);
  }
  if (!corners.empty()) {
    st.specs = corners_parse(corners);
    st.has_model = true;
  } else if (st.is_rect) {
    const double rx = node.num("rx", -1);
    const double ry = node.num("ry", -1);
    const double r = rx >= 0 && ry >= 0 ? std::min(rx, ry) : std::max(rx, ry);
    if (r > 0) {
      st.has_model = true;
      for (std::int32_t i = 0; i < 4; ++i) st.specs.push_back(CornerSpec{i, r, CornerType::round});
    }
  }
  st.anchors = corner_anchors(st.sharp, st.specs);
  return st;
}

std::optional<double> corners_uniform_radius(const Scene& scene,
                                             const std::vector<std::uint64_t>& ids) {
  std::optional<double> first;
  for (std::uint64_t id : ids) {
    const Node* n = scene.find(id);
    if (n == nullptr || !n->is_element() || !corner_capable(*n)) continue;
    const CornerState st = corner_state(*n);
    for (const CornerAnchor& a : st.anchors) {
      if (!first) first = a.radius;
      if (!(std::fabs(a.radius - *first) <= 1e-6)) return std::nullopt;
    }
  }
  return first;
}

std::int32_t tx_apply_live_corners(Transaction& tx, Scene& scene,
                                   const std::vector<std::uint64_t>& ids, const CornerEdit& edit,
                                   std::vector<std::uint64_t>& out_ids) {
  out_ids.clear();
  std::int32_t count = 0;
  for (std::uint64_t id : ids) {
    const Node* node = scene.find(id);
    if (node == nullptr) continue;
    if (!node->is_element() || !is_corner_kind(node->kind) || !corner_capable(*node)) {
      out_ids.push_back(id);
      continue;
    }
    const CornerState st = corner_state(*node);
    if (st.anchors.empty()) {
      out_ids.push_back(id);
      continue;
    }

    // Targets, and the per-anchor overrides of explicit values (the later value wins).
    std::map<std::int32_t, CornerSpec> overrides;
    for (const CornerSpec& v : edit.values)
      if (std::isfinite(v.radius)) overrides[v.anchor] = v;
    auto targeted = [&](std::int32_t index) {
      if (!edit.values.empty()) return overrides.count(index) != 0;
      if (edit.anchors.empty()) return true;
      return std::find(edit.anchors.begin(), edit.anchors.end(), index) != edit.anchors.end();
    };
    bool any_target = false;
    std::vector<CornerSpec> settings;
    for (const CornerAnchor& a : st.anchors) {
      double radius = a.radius;
      CornerType type = a.type;
      if (targeted(a.index)) {
        any_target = true;
        const auto it = overrides.find(a.index);
        const double want = it != overrides.end() ? it->second.radius : edit.radius;
        const CornerType want_type = it != overrides.end() ? it->second.type : edit.type;
        if (edit.set_radius) {
          const double r = std::min(a.max_radius, want);
          radius = r > 0 ? r : 0;
        }
        if (edit.set_type) type = want_type;
      }
      // A radius the corners text would write as "0" is no corner.
      if (radius > 0 && corner_radius_kept(radius))
        settings.push_back(CornerSpec{a.index, radius, type});
    }
    if (!any_target) {
      out_ids.push_back(id);
      continue;
    }

    if (node->kind == ElementKind::rect) {
      bool uniform = settings.size() == st.anchors.size();
      for (const CornerSpec& s : settings)
        uniform = uniform && s.type == CornerType::round &&
                  std::fabs(s.radius - settings.front().radius) <= 1e-6;
      if (settings.empty() || uniform) {
        const std::optional<std::string> r =
            settings.empty() ? std::nullopt
                             : std::optional<std::string>(js_number_to_string(settings[0].radius));
        tx.set_attr(id, "rx", r);
        tx.set_attr(id, "ry", r);
        if (nonempty(*node, kCornersAttr)) tx.set_attr(id, kCornersAttr, std::nullopt);
        if (nonempty(*node, kCornerSrcAttr)) tx.set_attr(id, kCornerSrcAttr, std::nullopt);
        out_ids.push_back(id);
        ++count;
        continue;
      }
    }

    const std::string corner_text = corners_serialize(settings);
    const std::string source_text = st.sharp.toDStringExact();
    // Applied to the texts as they read back: the corners text keeps three decimals of each
    // radius (at a sharp vertex the rounding moves the tangent points past what the coherence
    // test allows), and the source text writes a number no double holds as 0.
    const std::string new_d =
        settings.empty()
            ? source_text
            : apply_corners(parse_path_d(source_text), corners_parse(corner_text)).toDStringExact();
    if (new_d.empty()) {
      out_ids.push_back(id);
      continue;
    }
    if (node->kind == ElementKind::path) {
      tx.set_attr(id, "d", new_d);
      if (!corner_text.empty()) {
        tx.set_attr(id, kCornersAttr, corner_text);
        tx.set_attr(id, kCornerSrcAttr, source_text);
      } else {
        remove_corner_attrs(tx, id);
      }
      out_ids.push_back(id);
      ++count;
      continue;
    }

    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!find_parent_and_index(scene.root(), id, parent, index)) {
      out_ids.push_back(id);
      continue;
    }
    std::vector<std::pair<std::string, std::string>> attrs;
    for (const Attr& a : node->attrs)
      if (!dropped_on_conversion(a.name)) attrs.emplace_back(a.name, a.value);
    attrs.emplace_back("d", new_d);
    if (!corner_text.empty()) {
      attrs.emplace_back(kCornersAttr, corner_text);
      attrs.emplace_back(kCornerSrcAttr, source_text);
    }
    Node path = make_element("path", attrs);
    make_self_closing(path);
    const std::uint64_t fresh = tx.insert(parent, index, std::move(path));
    tx.remove(id);
    out_ids.push_back(fresh);
    ++count;
  }
  return count;
}

CornerEditResult set_live_corners(Scene& scene, const std::vector<std::uint64_t>& ids,
                                  const CornerEdit& edit, const std::string& label) {
  // Only a radius that is being set must be usable: a type-only edit carries whatever radius.
  if (edit.set_radius && (!std::isfinite(edit.radius) || edit.radius < 0)) return {};
  Transaction tx = scene.begin(label.empty() ? "Live Corners" : label);
  std::vector<std::uint64_t> out;
  const std::int32_t count = tx_apply_live_corners(tx, scene, ids, edit, out);
  if (count >= 1 && !tx.set.empty()) {
    tx.set_selection(out);
    scene.commit(tx);
    return CornerEditResult{true, count, out};
  }
  scene.rollback(tx);
  return CornerEditResult{false, count, ids};
}

bool tx_set_sharp_geometry(Transaction& tx, Scene& scene, std::uint64_t nid,
                           const std::string& source_d) {
  const Node* node = scene.find(nid);
  if (node == nullptr || !node->is_element() || !nonempty(*node, kCornersAttr) ||
      !nonempty(*node, kCornerSrcAttr) || source_d.empty())
    return false;
  const PathData fresh = parse_path_d(source_d);
  if (fresh.segs.empty()) return false;

  std::vector<CornerSpec> settings = corners_parse(node->attr(kCornersAttr));
  const std::vector<Point> old_vertices = all_vertices(parse_path_d(node->attr(kCornerSrcAttr)));
  const std::vector<Point> new_vertices = all_vertices(fresh);
  if (old_vertices.size() != new_vertices.size()) {
    std::vector<CornerSpec> moved;
    for (const CornerSpec& s : settings) {
      if (s.anchor < 0 || static_cast<std::size_t>(s.anchor) >= old_vertices.size()) continue;
      const Point at = old_vertices[static_cast<std::size_t>(s.anchor)];
      for (std::size_t k = 0; k < new_vertices.size(); ++k)
        if (std::fabs(new_vertices[k].x - at.x) <= 1e-6 &&
            std::fabs(new_vertices[k].y - at.y) <= 1e-6) {
          if (k <= static_cast<std::size_t>(INT32_MAX))
            moved.push_back(CornerSpec{static_cast<std::int32_t>(k), s.radius, s.type});
          break;
        }
    }
    settings = std::move(moved);
  }
  std::vector<CornerSpec> final_settings;
  for (const CornerAnchor& a : corner_anchors(fresh, settings))
    if (a.radius > 1e-9 && corner_radius_kept(a.radius))
      final_settings.push_back(CornerSpec{a.index, a.radius, a.type});
  const std::string text = corners_serialize(final_settings);
  if (!text.empty()) {
    tx.set_attr(nid, "d", apply_corners(fresh, corners_parse(text)).toDStringExact());
    tx.set_attr(nid, kCornersAttr, text);
    tx.set_attr(nid, kCornerSrcAttr, source_d);
  } else {
    tx.set_attr(nid, "d", source_d);
    remove_corner_attrs(tx, nid);
  }
  return true;
}

std::int32_t tx_bake_corners(Transaction& tx, Scene& scene, std::uint64_t nid) {
  const Node* top = scene.find(nid);
  if (top == nullptr) return 0;
  std::vector<std::uint64_t> corners;
  std::vector<std::uint64_t> effects;
  walk_subtree(*top, [&](const Node& n) {
    if (nonempty(n, kCornersAttr) || nonempty(n, kCornerSrcAttr)) corners.push_back(n.nid);
    if (nonempty(n, "data-fnwa-effect") || nonempty(n, "data-fnwa-effect-src"))
      effects.push_back(n.nid);
  });
  for (std::uint64_t id : corners) remove_corner_attrs(tx, id);
  for (std::uint64_t id : effects)
    for (const char* name : {"data-fnwa-effect", "data-fnwa-effect-params", "data-fnwa-effect-src"})
      tx.set_attr(id, name, std::nullopt);
  return static_cast<std::int32_t>(corners.size());
}

std::int32_t tx_drop_stale_corner_models(Transaction& tx, Scene& scene, std::uint64_t nid) {
  const Node* top = scene.find(nid);
  if (top == nullptr) return 0;
  std::vector<std::uint64_t> stale;
  walk_subtree(*top, [&](const Node& n) {
    if ((nonempty(n, kCornersAttr) || nonempty(n, kCornerSrcAttr)) && !corner_model_coherent(n))
      stale.push_back(n.nid);
  });
  for (std::uint64_t id : stale) remove_corner_attrs(tx, id);
  return static_cast<std::int32_t>(stale.size());
}

}  // namespace svgscene
