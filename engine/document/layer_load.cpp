#include "document/layer_load.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document_element.h"
#include "document/layers.h"
#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"

namespace svgscene {

namespace {

struct Classification {
  std::vector<std::string> names;
  std::vector<std::pair<std::size_t, std::string>> titles;  // child index, derived name
  std::vector<std::size_t> orphans;                         // child indices
  bool group_seen = false;

  bool needs_new_layer() const { return !group_seen || !orphans.empty(); }
};

Classification classify_children(const Node& content) {
  Classification out;
  for (std::size_t k = 0; k < content.children.size(); ++k) {
    const Node& child = content.children[k];
    if (child.type != NodeType::Element) continue;
    const std::string_view local = localName(child.tag);
    if (local == "g") {
      out.group_seen = true;
      std::string name = layer_title_text(child);
      if (name.empty()) {
        name = derived_layer_name(child);
        if (!name.empty()) out.titles.emplace_back(k, name);
      }
      if (name.empty()) {
        out.orphans.push_back(k);
      } else {
        out.names.push_back(std::move(name));
      }
    } else if (is_drawable_name(local)) {
      out.orphans.push_back(k);
    }
  }
  return out;
}

bool declares_se(const Node& content) {
  return std::any_of(content.attrs.begin(), content.attrs.end(),
                     [](const Attr& a) { return a.name == "xmlns:se"; });
}

// Gives every node of `node` whose nid is 0 the next free nid, in pre-order.
void stamp_nids(Node& node, std::uint64_t& next) {
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->nid == 0) n->nid = next++;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

std::uint64_t largest_nid(const Node& root) {
  std::uint64_t largest = 0;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    largest = std::max(largest, n->nid);
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return largest;
}

}  // namespace

bool is_drawable_name(std::string_view local_name) {
  static constexpr std::array<std::string_view, 15> kDrawable = {
      "a",       "circle",   "ellipse", "foreignObject", "g",    "image", "line", "path",
      "polygon", "polyline", "rect",    "svg",           "text", "tspan", "use"};
  return std::find(kDrawable.begin(), kDrawable.end(), local_name) != kDrawable.end();
}

std::string derived_layer_name(const Node& node) {
  if (node.type != NodeType::Element || localName(node.tag) != "g") return {};
  if (find_layer_title(node)) return {};
  if (node.attr("groupmode") != "layer") return {};
  std::string label = node.attr("label");
  if (!label.empty()) return label;
  return node.attr("id");
}

bool identify_layers_wrap_orphans(Node& root) {
  Node* content = svg_content(root);
  if (!content) return false;
  const bool had_se = declares_se(*content);
  Classification c = classify_children(*content);
  const bool need_layer = c.needs_new_layer();
  if (!need_layer && c.titles.empty()) return false;
  const std::string name = default_layer_name(c.names);

  if (!had_se) {
    Attr decl = make_attr("xmlns:se", kSvgEditNamespace);
    for (const Attr& a : content->attrs) {
      if (a.has_value && (a.quote == '"' || a.quote == '\'')) {
        decl.quote = a.quote;
        break;
      }
    }
    content->attrs.push_back(std::move(decl));
  }

  std::uint64_t next = largest_nid(root) + 1;
  for (const auto& [index, derived] : c.titles) {
    Node title = make_layer_title(derived);
    stamp_nids(title, next);
    Node& group = content->children[index];
    reopen_element(group);  // an empty-element group cannot hold its title
    group.children.insert(group.children.begin(), std::move(title));
  }

  if (need_layer) {
    Node layer = make_layer_group(name);
    stamp_nids(layer, next);
    std::vector<Node> kept;
    kept.reserve(content->children.size() + 1 - c.orphans.size());
    std::size_t next_orphan = 0;
    for (std::size_t k = 0; k < content->children.size(); ++k) {
      if (next_orphan < c.orphans.size() && c.orphans[next_orphan] == k) {
        layer.children.push_back(std::move(content->children[k]));
        ++next_orphan;
      } else {
        kept.push_back(std::move(content->children[k]));
      }
    }
    kept.push_back(std::move(layer));
    content->children = std::move(kept);
  }
  return true;
}

bool identify_layers(Scene& scene, const std::function<std::string()>& next_id) {
  const Node* content = svg_content(scene.root());
  if (!content) return false;
  const std::uint64_t content_nid = content->nid;
  Classification c = classify_children(*content);
  std::vector<std::pair<std::uint64_t, std::string>> titles;
  for (const auto& [index, derived] : c.titles) {
    titles.emplace_back(content->children[index].nid, derived);
  }
  std::vector<std::uint64_t> orphans;
  for (std::size_t index : c.orphans) orphans.push_back(content->children[index].nid);
  bool changed = false;

  if (!titles.empty()) {
    Transaction tx = scene.begin("Identify Layers", false);
    declare_namespace(tx, scene, content_nid, "xmlns:se", kSvgEditNamespace);
    for (const auto& [group, derived] : titles) {
      const Node* node = scene.find(group);
      if (!node) continue;
      if (!node->self_closing) {
        tx.insert(group, 0, make_layer_title(derived));
        continue;
      }
      // An empty-element group cannot hold its title: it is replaced by an open copy.
      std::size_t index = 0;
      const Node* parent = locate_in_parent(scene.root(), group, index);
      if (!parent) continue;
      const std::uint64_t parent_nid = parent->nid;
      Node open = *node;
      reopen_element(open);
      open.children.insert(open.children.begin(), make_layer_title(derived));
      tx.remove(group);
      tx.insert(parent_nid, index, std::move(open));
    }
    changed |= !tx.set.empty();
    scene.commit_silent(tx);
  }

  if (c.needs_new_layer()) {
    const std::string name = default_layer_name(c.names);
    Transaction tx = scene.begin("Identify Layers", false);
    declare_namespace(tx, scene, content_nid, "xmlns:se", kSvgEditNamespace);
    const Node* root_el = scene.find(content_nid);
    std::uint64_t layer =
        root_el ? tx.insert(content_nid, root_el->children.size(), make_layer_group(name)) : 0;
    if (layer != 0) {
      std::uint64_t index = 1;
      for (std::uint64_t orphan : orphans) tx.reorder(orphan, layer, index++);
    }
    changed |= !tx.set.empty();
    scene.commit_silent(tx);
  }

  if (next_id) {
    std::vector<std::uint64_t> unnamed;
    if (const Node* root_el = scene.find(content_nid)) {
      std::vector<const Node*> stack;
      for (auto it = root_el->children.rbegin(); it != root_el->children.rend(); ++it) {
        if (!it->is_element()) continue;
        for (auto jt = it->children.rbegin(); jt != it->children.rend(); ++jt) {
          stack.push_back(&*jt);
        }
      }
      while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!n->is_element()) continue;
        if (is_drawable_name(localName(n->tag)) && n->attr("id").empty()) {
          unnamed.push_back(n->nid);
        }
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
          stack.push_back(&*it);
        }
      }
    }
    if (!unnamed.empty()) {
      Transaction tx = scene.begin("Seed Element Ids", false);
      for (std::uint64_t nid : unnamed) tx.set_attr(nid, "id", next_id());
      changed |= !tx.set.empty();
      scene.commit_silent(tx);
    }
  }
  return changed;
}

}  // namespace svgscene
