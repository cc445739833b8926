#include "document/appearance/stroke_attrs.h"

#include <cmath>
#include <optional>

#include "document/appearance/colors.h"
#include "scene/attr_labels.h"

namespace svgscene {
namespace {

bool is_group(const Node& n) { return n.is_element() && localName(n.tag) == "g"; }

std::vector<std::uint64_t> stroke_targets(const Scene& scene,
                                          const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (!n) continue;
    if (is_group(*n))
      collect_group_stroke_targets(*n, out);
    else
      out.push_back(nid);
  }
  return out;
}

// The element's own stroke width: its first non-empty style declaration, else the attribute.
std::string own_stroke_width(const Node& n) {
  if (const Attr* style = n.find("style"))
    for (const StyleDecl& d : parse_style_decls(style->value))
      if (d.name == "stroke-width" && !d.value.empty()) return d.value;
  return trim_whitespace(n.attr("stroke-width"));
}

}  // namespace

void collect_group_stroke_targets(const Node& group, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack;
  for (auto it = group.children.rbegin(); it != group.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    if (!is_group(*n)) out.push_back(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

EditResult set_stroke_attr(Scene& scene, const std::vector<std::uint64_t>& nids,
                           const std::string& name, const std::string& value) {
  const std::vector<std::uint64_t> targets = stroke_targets(scene, nids);
  if (targets.empty()) return {};
  return set_attr_unshadowed_labeled(scene, targets, name, value, attr_change_label(name));
}

EditResult set_stroke_align(Scene& scene, const std::vector<std::uint64_t>& nids,
                            const std::string& mode) {
  const std::string m = trim_lower_c_space(mode);
  if (m != "center" && m != "inside" && m != "outside") return {};
  const std::vector<std::uint64_t> targets = stroke_targets(scene, nids);
  if (targets.empty()) return {};
  const std::optional<std::string> value =
      m == "center" ? std::nullopt : std::optional<std::string>(m);
  return set_attr_unshadowed_labeled(scene, targets, "data-fnwa-stroke-align", value,
                                     "Stroke Align");
}

std::string stroke_align_of(const Node& node) {
  const std::string v = trim_lower_c_space(node.attr("data-fnwa-stroke-align"));
  if (v == "inside" || v == "outside") return v;
  return "center";
}

void collect_zero_stroke_nodes(const Node& start, const std::string& inherited_width,
                               const std::set<std::uint64_t>& wanted,
                               std::vector<std::uint64_t>& out) {
  struct Item {
    const Node* node;
    std::string inherited;
  };
  std::vector<Item> stack{{&start, inherited_width}};
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    const Node& n = *item.node;
    std::string effective = std::move(item.inherited);
    if (n.is_element()) {
      std::string own = own_stroke_width(n);
      if (!own.empty()) effective = std::move(own);
      if (wanted.count(n.nid)) {
        double v = 0;
        if (effective.empty() || (read_c_double(effective, v) > 0 && v <= 0)) out.push_back(n.nid);
      }
    }
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
      stack.push_back({&*it, effective});
  }
}

void tx_ensure_visible_stroke_width(Transaction& tx, const Scene& scene,
                                    const std::vector<std::uint64_t>& nids,
                                    const std::string& width) {
  if (nids.empty() || width.empty()) return;
  const std::set<std::uint64_t> wanted(nids.begin(), nids.end());
  std::vector<std::uint64_t> found;
  collect_zero_stroke_nodes(scene.root(), std::string(), wanted, found);
  for (std::uint64_t nid : found)
    if (const Node* n = scene.find(nid)) tx_set_attr_unshadowed(tx, *n, "stroke-width", width);
}

}  // namespace svgscene
