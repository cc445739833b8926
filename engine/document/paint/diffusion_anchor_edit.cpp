#include "document/paint/diffusion_anchor_edit.h"

#include <algorithm>
#include <map>
#include <set>

#include "document/appearance/colors.h"
#include "document/paint/diffusion_anchors.h"
#include "document/paint/diffusion_apply.h"
#include "scene/effective_geometry.h"
#include "scene/node_builders.h"

namespace svgscene {
namespace {

const Node* first_element(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  for (std::uint64_t nid : nids)
    if (const Node* n = scene.find(nid); n && n->is_element()) return n;
  return nullptr;
}

}  // namespace

bool solid_hex(const std::string& paint, std::string& out) {
  const std::optional<RGB> c = parse_paint(paint);
  if (!c) return false;
  out = hex_from_rgb(c->r, c->g, c->b);
  return true;
}

bool tx_replace_node(Transaction& tx, Scene& scene, std::uint64_t nid, Node replacement) {
  const Node* parent = scene.parent_of(nid);
  if (parent == nullptr) return false;
  std::size_t index = 0;
  bool found = false;
  for (; index < parent->children.size(); ++index)
    if (parent->children[index].nid == nid) {
      found = true;
      break;
    }
  if (!found) return false;
  const std::uint64_t parent_nid = parent->nid;
  tx.remove(nid);
  tx.insert(parent_nid, index, std::move(replacement));
  return true;
}

bool set_diffusion_anchor_colors(Scene& scene, const std::vector<std::uint64_t>& nids,
                                 PaintTarget target, const std::vector<int>& indices,
                                 const std::string& color, std::optional<double> opacity) {
  const Node* element = first_element(scene, nids);
  if (element == nullptr || !diffusion_live(scene.root(), *element, target)) return false;
  const int N = static_cast<int>(diffusion_anchor_points(*element).size());
  const std::set<int> requested(indices.begin(), indices.end());
  if (requested.empty() || *requested.begin() < 0 || *requested.rbegin() >= N) return false;
  const std::string text = trim_whitespace(color);
  const bool clearing = text.empty();
  std::string hex;
  if (!clearing && !solid_hex(text, hex)) return false;
  const char* attr = diffusion_attr_name(static_cast<int>(target));
  std::vector<DiffusionAnchor> list;
  std::map<int, double> remembered;
  for (const DiffusionAnchor& a : diffusion_parse(element->attr(attr))) {
    if (a.index < 0 || a.index >= N) continue;
    if (requested.count(a.index)) {
      remembered[a.index] = a.opacity;
    } else {
      list.push_back(a);
    }
  }
  if (clearing) {
    if (remembered.empty() || list.empty()) return false;
  } else {
    for (int i : requested) {
      double o = 1;
      if (opacity) {
        o = *opacity == *opacity ? std::clamp(*opacity, 0.0, 1.0) : 1.0;
      } else if (auto it = remembered.find(i); it != remembered.end()) {
        o = it->second;
      }
      list.push_back({i, hex, o});
    }
  }
  const std::string value = diffusion_serialize(list);
  const Node* server = diffusion_server(scene.root(), *element, target);
  if (server == nullptr || scene.parent_of(server->nid) == nullptr) return false;
  const std::string server_id = server->attr("id");
  const std::uint64_t server_nid = server->nid;
  const std::uint64_t nid = element->nid;
  std::optional<Node> baked =
      bake_diffusion_mesh(*element, effective_geometry(*element), diffusion_parse(value),
                          inherited_evenodd(scene, nid) ? 1 : 0);
  if (!baked) return false;
  baked->attrs.push_back(make_attr("id", server_id));
  Transaction tx = scene.begin("Diffusion anchor colour");
  tx.set_attr(nid, attr, value);
  tx_replace_node(tx, scene, server_nid, std::move(*baked));
  tx.set_selection(element_nids(scene, nids));
  scene.commit(tx);
  return true;
}

bool set_diffusion_anchor_color(Scene& scene, const std::vector<std::uint64_t>& nids,
                                PaintTarget target, int index, const std::string& color,
                                std::optional<double> opacity) {
  return set_diffusion_anchor_colors(scene, nids, target, {index}, color, opacity);
}

bool paint_diffusion_anchors(Scene& scene, const std::vector<std::uint64_t>& nids,
                             PaintTarget target, const std::vector<int>& indices,
                             const std::string& color, const std::string& id) {
  const Node* element = first_element(scene, nids);
  if (element == nullptr) return false;
  const std::string text = trim_whitespace(color);
  std::string hex;
  if (text.empty() || !solid_hex(text, hex)) return false;
  const int N = static_cast<int>(diffusion_anchor_points(*element).size());
  std::set<int> kept;
  for (int i : indices)
    if (i >= 0 && i < N) kept.insert(i);
  if (kept.empty()) return false;
  const std::vector<int> sorted(kept.begin(), kept.end());
  if (diffusion_live(scene.root(), *element, target))
    return set_diffusion_anchor_colors(scene, nids, target, sorted, hex, std::nullopt);
  // A new paint starts from the colour the element shows now.
  const std::string name = paintTargetName(target);
  std::string base;
  for (const Node* n = element; n != nullptr; n = scene.parent_of(n->nid)) {
    if (!n->is_element()) continue;
    const std::string v = trim_whitespace(css_property_value(*n, name));
    if (v.empty() || lowercase_copy(v) == "inherit") continue;
    base = v;
    break;
  }
  if (base.empty()) base = target == PaintTarget::stroke ? "none" : "#000000";
  const std::string low = lowercase_copy(base);
  if (low.rfind("url(", 0) == 0) return false;
  std::string base_hex = "#ffffff";
  if (low != "transparent") solid_hex(base, base_hex);
  DiffusionSpec spec;
  for (int i = 0; i < N; ++i) spec.anchors.push_back({i, kept.count(i) ? hex : base_hex, 1});
  return set_diffusion_gradient(scene, nids, target, spec, id).ok;
}

}  // namespace svgscene
