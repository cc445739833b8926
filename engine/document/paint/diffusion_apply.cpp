#include "document/paint/diffusion_apply.h"

#include <algorithm>
#include <cmath>

#include "document/appearance/colors.h"
#include "document/paint/diffusion_field.h"
#include "scene/attr_labels.h"
#include "scene/commit_hooks.h"
#include "scene/effective_geometry.h"
#include "scene/node_builders.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

double opacity3(double a) {
  if (!(a == a)) return 1;
  return std::round(std::clamp(a, 0.0, 1.0) * 1000) / 1000;
}

const Node* first_element(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  for (std::uint64_t nid : nids)
    if (const Node* n = scene.find(nid); n && n->is_element()) return n;
  return nullptr;
}

}  // namespace

std::string css_property_value(const Node& element, const std::string& property) {
  return effective_paint_value(element.attr_opt("style"), element.attr_opt(property), property);
}

bool inherited_evenodd(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  while (n != nullptr) {
    if (n->is_element()) {
      const std::string rule = lowercase_copy(trim_whitespace(css_property_value(*n, "fill-rule")));
      if (rule == "evenodd") return true;
      if (rule == "nonzero") return false;
    }
    n = scene.parent_of(n->nid);
  }
  return false;
}

std::vector<std::string> diffusion_palette(const std::string& seed) {
  if (!seed.empty())
    if (const std::optional<RGB> c = parse_paint(seed)) {
      auto tint = [&](double f) {
        return hex_from_rgb(c->r + (255 - c->r) * f, c->g + (255 - c->g) * f,
                            c->b + (255 - c->b) * f);
      };
      auto shade = [&](double f) { return hex_from_rgb(c->r * f, c->g * f, c->b * f); };
      return {tint(0.35), tint(0.10), shade(0.9), shade(0.65)};
    }
  return {"#ff5252", "#ffd740", "#40c4ff", "#69f0ae"};
}

std::vector<std::uint64_t> element_nids(const Scene& scene,
                                        const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : nids)
    if (const Node* n = scene.find(nid); n && n->is_element()) out.push_back(nid);
  return out;
}

const Node* diffusion_server(const Node& root, const Node& element, PaintTarget target) {
  const std::string id = paint_url_id(css_property_value(element, paintTargetName(target)));
  if (id.empty()) return nullptr;
  const Node* found = find_element_by_id(root, id);
  if (found == nullptr || !found->is_element() || localName(found->tag) != "meshgradient")
    return nullptr;
  return found;
}

bool diffusion_live(const Node& root, const Node& element, PaintTarget target) {
  if (!element.is_element()) return false;
  const std::string value =
      trim_whitespace(element.attr(diffusion_attr_name(static_cast<int>(target))));
  return !value.empty() && !diffusion_parse(value).empty() &&
         diffusion_server(root, element, target) != nullptr;
}

std::optional<Node> bake_diffusion_mesh(const Node& element, const PathData& path,
                                        const std::vector<DiffusionAnchor>& anchors, int even_odd) {
  const Rect box = path.bbox();
  if (!(box.x0 < box.x1 && box.y0 < box.y1)) return std::nullopt;
  DiffusionField field;
  if (!build_diffusion_field(element, path, anchors, even_odd, field)) return std::nullopt;
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  const int n = static_cast<int>(std::clamp(std::floor(std::max(w, h) / 40 + 0.5), 2.0, 8.0));
  MeshSpec spec;
  spec.rows = n;
  spec.cols = n;
  spec.type = "bilinear";
  spec.object_bbox = false;
  spec.colors.assign(static_cast<std::size_t>(n) + 1, std::vector<MeshColor>(n + 1));
  for (int r = 0; r <= n; ++r)
    for (int c = 0; c <= n; ++c) {
      const Point p{box.x0 + static_cast<double>(c) / n * w,
                    box.y0 + static_cast<double>(r) / n * h};
      const DiffusionColor col = diffusion_inside(field, p) ? diffusion_interior_color(field, p)
                                                            : diffusion_color_near(field, p);
      spec.colors[r][c] =
          MeshColor{hex_from_rgb(col.r * 255, col.g * 255, col.b * 255), opacity3(col.a)};
    }
  return build_mesh_node(spec, box);
}

PaintServerResult set_diffusion_gradient(Scene& scene, const std::vector<std::uint64_t>& nids,
                                         PaintTarget target, const DiffusionSpec& spec,
                                         const std::string& id) {
  PaintServerResult res;
  const Node* element = first_element(scene, nids);
  if (element == nullptr) {
    res.error = "empty selection";
    return res;
  }
  const std::size_t N = diffusion_anchor_points(*element).size();
  if (N == 0) {
    res.error = "the selected element has no outline anchors";
    return res;
  }
  const PathData geometry = effective_geometry(*element);
  const Rect box = geometry.bbox();
  if (!(box.x0 < box.x1 && box.y0 < box.y1)) {
    res.error = "no bbox";
    return res;
  }
  const std::string name = paintTargetName(target);
  std::vector<DiffusionAnchor> store;
  if (spec.anchors.empty()) {
    std::string seed = spec.seed_color;
    if (seed.empty()) {
      seed = trim_whitespace(css_property_value(*element, name));
      const std::string low = lowercase_copy(seed);
      if (low.rfind("url(", 0) == 0 || low == "none") seed.clear();
    }
    const std::vector<std::string> palette = diffusion_palette(seed);
    for (std::size_t i = 0; i < N; ++i)
      store.push_back({static_cast<std::int32_t>(i), palette[i % 4], 1});
  } else {
    for (const DiffusionAnchor& a : spec.anchors) {
      if (a.index < 0 || static_cast<std::size_t>(a.index) >= N) continue;
      const std::optional<RGB> c = parse_paint(a.color);
      if (!c) continue;
      store.push_back({a.index, hex_from_rgb(c->r, c->g, c->b), opacity3(a.opacity)});
    }
    if (store.empty()) {
      res.error = "no anchor in range with a valid colour (the element has " + std::to_string(N) +
                  " anchors)";
      return res;
    }
  }
  const std::string value = diffusion_serialize(store);
  const std::uint64_t nid = element->nid;
  const int even_odd = inherited_evenodd(scene, nid) ? 1 : 0;
  std::optional<Node> baked =
      bake_diffusion_mesh(*element, geometry, diffusion_parse(value), even_odd);
  if (!baked) {
    res.error = "the outline cannot carry a diffusion";
    return res;
  }
  baked->attrs.push_back(make_attr("id", id));
  Transaction tx = scene.begin(attr_change_label(name));
  const std::uint64_t defs = ensure_defs(scene, tx);
  const Node* defs_node = defs ? scene.find(defs) : nullptr;
  if (defs_node == nullptr) {
    scene.rollback(tx);
    res.error = "no bbox";
    return res;
  }
  res.nid = tx.insert(defs, defs_node->children.size(), std::move(*baked));
  if (const Node* n = scene.find(nid)) {
    tx_set_paint_property(tx, *n, name, "url(#" + id + ")");
    tx.set_attr(nid, swatch_link_name(target), std::nullopt);
    tx.set_attr(nid, diffusion_attr_name(static_cast<int>(target)), value);
  }
  tx.set_selection(element_nids(scene, nids));
  scene.commit(tx);
  res.ok = true;
  res.id = id;
  return res;
}

DiffusionInfo get_diffusion_gradient(const Scene& scene, const std::vector<std::uint64_t>& nids,
                                     PaintTarget target) {
  DiffusionInfo info;
  info.target = target;
  const Node* element = first_element(scene, nids);
  if (element == nullptr || !diffusion_live(scene.root(), *element, target)) return info;
  DiffusionField field;
  const std::vector<DiffusionAnchor> anchors =
      diffusion_parse(element->attr(diffusion_attr_name(static_cast<int>(target))));
  if (!build_diffusion_field(*element, effective_geometry(*element), anchors,
                             inherited_evenodd(scene, element->nid) ? 1 : 0, field))
    return info;
  info.ok = true;
  info.nid = element->nid;
  info.id = diffusion_server(scene.root(), *element, target)->attr("id");
  info.anchor_count = static_cast<int>(field.anchors.size());
  for (const DiffusionFieldAnchor& a : field.anchors)
    info.anchors.push_back({a.index,
                            hex_from_rgb(a.color.r * 255, a.color.g * 255, a.color.b * 255),
                            opacity3(a.color.a), a.has_color, a.position});
  return info;
}

}  // namespace svgscene
