#include "document/layers.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "document/document_element.h"
#include "scene/node_builders.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"
#include "scene/xml_text.h"

namespace svgscene {

namespace {

constexpr const char* kLockedAttr = "data-fnwa-locked";
constexpr const char* kOldLockedAttr = "data-locked";
constexpr const char* kColorAttr = "data-fnwa-color";

bool is_group(const Node& node) {
  return node.type == NodeType::Element && localName(node.tag) == "g";
}

bool is_title(const Node& node) {
  return node.type == NodeType::Element && localName(node.tag) == "title";
}

bool layer_locked(const Node& layer) {
  if (layer.attr(kLockedAttr) == "true") return true;
  return layer.attr(kOldLockedAttr) == "true";
}

const LayerInfo* find_listed(const std::vector<LayerInfo>& layers, std::uint64_t nid) {
  for (const LayerInfo& info : layers) {
    if (info.nid == nid) return &info;
  }
  return nullptr;
}

// Children's nids, read before a loop of moves changes the child list.
std::vector<std::uint64_t> content_children(const Node& layer) {
  std::vector<std::uint64_t> out;
  for (const Node& child : layer.children) {
    if (!is_title(child)) out.push_back(child.nid);
  }
  return out;
}

// Replaces the title's text by `name`: the children are removed last first and one escaped text
// node takes their place. An empty-element title cannot hold text, so it is replaced whole.
void write_title_text(Transaction& tx, Scene& scene, std::uint64_t layer_nid,
                      const std::string& name) {
  const Node* layer = scene.find(layer_nid);
  if (!layer) return;
  const Node* title = find_layer_title(*layer);
  if (!title) return;
  if (title->self_closing) {
    std::size_t index = static_cast<std::size_t>(title - layer->children.data());
    std::uint64_t title_nid = title->nid;
    Node replacement = make_element(title->tag);
    replacement.attrs = title->attrs;
    replacement.children.push_back(make_text(escape_text(name)));
    tx.remove(title_nid);
    tx.insert(layer_nid, index, std::move(replacement));
    return;
  }
  std::uint64_t title_nid = title->nid;
  std::vector<std::uint64_t> old;
  for (const Node& child : title->children) old.push_back(child.nid);
  for (auto it = old.rbegin(); it != old.rend(); ++it) tx.remove(*it);
  tx.insert(title_nid, 0, make_text(escape_text(name)));
}

void deselect_layer_contents(Transaction& tx, Scene& scene, std::uint64_t layer_nid) {
  const Node* layer = scene.find(layer_nid);
  std::vector<std::uint64_t> kept;
  bool dropped = false;
  for (std::uint64_t id : scene.selection) {
    if (id == layer_nid || (layer && subtree_contains(*layer, id))) {
      dropped = true;
    } else {
      kept.push_back(id);
    }
  }
  if (dropped) tx.set_selection(std::move(kept));
}

void set_lock(Transaction& tx, Scene& scene, std::uint64_t layer_nid, bool locked) {
  if (locked) {
    tx.set_attr(layer_nid, kLockedAttr, std::string("true"));
    deselect_layer_contents(tx, scene, layer_nid);
  } else {
    tx.set_attr(layer_nid, kLockedAttr, std::nullopt);
    tx.set_attr(layer_nid, kOldLockedAttr, std::nullopt);
  }
}

bool finish(Scene& scene, Transaction& tx) {
  bool changed = !tx.set.empty();
  scene.commit(tx);
  return changed;
}

void collect_ids(const Node& root, std::unordered_set<std::string>& out) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      if (const Attr* id = n->find("id"); id && !id->value.empty()) out.insert(id->value);
    }
    for (const Node& c : n->children) stack.push_back(&c);
  }
}

std::size_t count_elements(const Node& node) {
  std::size_t count = 0;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) ++count;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return count;
}

// Post-order over the copy (children before their parent), with one id counter for the layer.
void reid_layer_copy(Node& copy, const std::vector<std::string>& ids, std::size_t& counter) {
  struct Frame {
    Node* node;
    std::size_t next;
  };
  std::vector<Frame> stack{{&copy, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next < f.node->children.size()) {
      Node* child = &f.node->children[f.next++];
      stack.push_back({child, 0});
      continue;
    }
    Node& n = *f.node;
    stack.pop_back();
    n.nid = 0;
    if (!n.is_element()) continue;
    auto& attrs = n.attrs;
    attrs.erase(
        std::remove_if(attrs.begin(), attrs.end(),
                       [](const Attr& a) { return localName(a.name) == "data-fnwa-pivot"; }),
        attrs.end());
    if (counter < ids.size()) {
      if (Attr* id = n.find("id")) {
        id->value = ids[counter];
        id->has_value = true;
        if (id->quote == 0) id->quote = '"';
        id->rebuild = true;
      } else {
        attrs.push_back(make_attr("id", ids[counter]));
      }
    }
    ++counter;
  }
}

}  // namespace

const Node* find_layer_title(const Node& group) {
  for (const Node& child : group.children) {
    if (is_title(child)) return &child;
  }
  return nullptr;
}

std::string layer_title_text(const Node& group) {
  const Node* title = find_layer_title(group);
  if (!title) return {};
  std::string raw;
  for (const Node& child : title->children) {
    if (child.type == NodeType::Text) raw += child.text;
  }
  return decode_text_references(raw);
}

bool is_layer(const Node& node) { return is_group(node) && find_layer_title(node) != nullptr; }

std::string default_layer_name(const std::vector<std::string>& names) {
  std::unordered_set<std::string> taken(names.begin(), names.end());
  for (std::size_t n = 1;; ++n) {
    std::string candidate = "Layer " + std::to_string(n);
    if (!taken.count(candidate)) return candidate;
  }
}

Node make_layer_title(const std::string& name) {
  Node title = make_element("se:title");
  title.children.push_back(make_text(escape_text(name)));
  return title;
}

Node make_layer_group(const std::string& name) {
  Node group = make_element("g");
  group.children.push_back(make_layer_title(name));
  return group;
}

bool subtree_contains(const Node& node, std::uint64_t nid) {
  std::vector<const Node*> stack;
  for (const Node& c : node.children) stack.push_back(&c);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->nid == nid) return true;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

std::string layer_id_for_name(const Node& root, const std::string& name) {
  std::string base = name;
  if (auto blank = base.find(' '); blank != std::string::npos) base[blank] = '_';
  base = sanitize_ncname(base);
  if (base.empty()) base = "layer";
  std::unordered_set<std::string> used;
  collect_ids(root, used);
  if (!used.count(base)) return base;
  for (std::size_t n = 2;; ++n) {
    std::string candidate = base + "_" + std::to_string(n);
    if (!used.count(candidate)) return candidate;
  }
}

std::vector<LayerInfo> list_layers(const Node& root) {
  std::vector<LayerInfo> out;
  const Node* content = svg_content(root);
  if (!content) return out;
  for (const Node& child : content->children) {
    if (!is_layer(child)) continue;
    LayerInfo info;
    info.nid = child.nid;
    info.name = layer_title_text(child);
    info.visible = child.attr("display") != "none";
    info.locked = layer_locked(child);
    out.push_back(std::move(info));
  }
  return out;
}

namespace {

// One undo step that puts `group` at `index` among the svg element's children; the new nid, or 0
// when the insertion failed (no undo step then).
std::uint64_t insert_layer(Scene& scene, const char* label, std::uint64_t content_nid,
                           std::size_t index, Node group) {
  Transaction tx = scene.begin(label, false);
  // The title's prefix must be bound for the document to stay namespace-well-formed.
  declare_namespace(tx, scene, content_nid, "xmlns:se", kSvgEditNamespace);
  std::uint64_t nid = tx.insert(content_nid, index, std::move(group));
  if (nid == 0) {
    scene.rollback(tx);
    return 0;
  }
  scene.commit(tx);
  return nid;
}

}  // namespace

std::uint64_t layer_create(Scene& scene, const std::string& name) {
  const Node* content = svg_content(scene.root());
  if (!content) return 0;
  const std::uint64_t content_nid = content->nid;
  const std::size_t count = content->children.size();
  Node group = make_element("g", {{"id", layer_id_for_name(scene.root(), name)}});
  group.children.push_back(make_layer_title(name));
  return insert_layer(scene, "Create Layer", content_nid, count, std::move(group));
}

bool layer_delete(Scene& scene, std::uint64_t layer) {
  auto layers = list_layers(scene.root());
  if (layers.size() < 2 || !find_listed(layers, layer)) return false;
  Transaction tx = scene.begin("Delete Layer", false);
  tx.remove(layer);
  tx.set_selection({});
  return finish(scene, tx);
}

bool layer_rename(Scene& scene, std::uint64_t layer, const std::string& name) {
  auto layers = list_layers(scene.root());
  if (layers.empty()) return false;
  const LayerInfo* target = nullptr;
  for (const LayerInfo& info : layers) {
    if (info.nid == layer) {
      target = &info;
    } else if (info.name == name) {
      return false;
    }
  }
  if (!target || target->name == name) return false;
  const Node* node = scene.find(layer);
  if (!node || !find_layer_title(*node)) return false;
  Transaction tx = scene.begin("Rename Layer", false);
  write_title_text(tx, scene, layer, name);
  scene.commit(tx);
  return true;
}

bool layer_set_visible(Scene& scene, std::uint64_t layer, bool visible) {
  if (!find_listed(list_layers(scene.root()), layer)) return false;
  Transaction tx = scene.begin("Layer Visibility", false);
  tx.set_attr(layer, "display", std::string(visible ? "inline" : "none"));
  scene.commit(tx);
  return true;
}

bool layer_set_locked(Scene& scene, std::uint64_t layer, bool locked) {
  if (!find_listed(list_layers(scene.root()), layer)) return false;
  Transaction tx = scene.begin("Layer Lock", false);
  set_lock(tx, scene, layer, locked);
  scene.commit(tx);
  return true;
}

bool layer_set_color(Scene& scene, std::uint64_t nid, const std::string& color) {
  const Node* node = scene.find(nid);
  if (!node || !find_layer_title(*node)) return false;
  Transaction tx = scene.begin("Layer Color", false);
  tx.set_attr(nid, kColorAttr, color);
  return finish(scene, tx);
}

bool layer_set_options(Scene& scene, std::uint64_t layer, const std::string& name,
                       const std::string& color, bool visible, std::optional<bool> locked) {
  auto layers = list_layers(scene.root());
  if (layers.empty()) return false;
  const LayerInfo* target = nullptr;
  bool clash = false;
  for (const LayerInfo& info : layers) {
    if (info.nid == layer) {
      target = &info;
    } else if (!name.empty() && info.name == name) {
      clash = true;
    }
  }
  if (!target) return false;
  const Node* node = scene.find(layer);
  if (!node || !find_layer_title(*node)) return false;
  const std::string current = target->name;
  Transaction tx = scene.begin("Layer Options", false);
  if (!color.empty()) tx.set_attr(layer, kColorAttr, color);
  tx.set_attr(layer, "display", std::string(visible ? "inline" : "none"));
  if (locked) set_lock(tx, scene, layer, *locked);
  if (!name.empty() && name != current && !clash) write_title_text(tx, scene, layer, name);
  return finish(scene, tx);
}

bool layer_reorder(Scene& scene, std::uint64_t layer, std::uint64_t target_index) {
  const Node* content = svg_content(scene.root());
  if (!content) return false;
  const std::uint64_t content_nid = content->nid;
  const std::size_t child_count = content->children.size();
  auto layers = list_layers(scene.root());
  // Layers are direct children of the content root, listed in child order.
  std::vector<std::size_t> child_index;
  for (std::size_t k = 0; k < child_count; ++k) {
    if (is_layer(content->children[k])) child_index.push_back(k);
  }
  if (child_index.size() != layers.size()) return false;
  if (target_index >= layers.size()) return false;
  std::size_t i = layers.size();
  for (std::size_t k = 0; k < layers.size(); ++k) {
    if (layers[k].nid == layer) {
      i = k;
      break;
    }
  }
  if (i == layers.size() || i == target_index) return false;
  std::size_t a = 0;
  if (i < target_index) {
    a = target_index + 1 < layers.size() ? child_index[target_index + 1] : child_count;
  } else {
    a = child_index[target_index];
  }
  const std::size_t b = child_index[i];
  const std::size_t final_index = b < a ? a - 1 : a;
  Transaction tx = scene.begin("Move Layer", false);
  tx.reorder(layer, content_nid, final_index);
  return finish(scene, tx);
}

bool move_selection_to_layer(Scene& scene, const std::vector<std::uint64_t>& nids,
                             std::uint64_t layer) {
  if (!find_listed(list_layers(scene.root()), layer)) return false;
  // A node moved into its own subtree would leave the tree with it: refuse such a request.
  for (std::uint64_t id : nids) {
    if (id == layer) return false;
    const Node* node = scene.find(id);
    if (node && subtree_contains(*node, layer)) return false;
  }
  Transaction tx = scene.begin("Move Elements to Layer", false);
  for (std::uint64_t id : nids) {
    const Node* target = scene.find(layer);
    if (!target) continue;
    tx.reorder(id, layer, target->children.size());
  }
  return finish(scene, tx);
}

std::size_t layer_clone_id_count(const Node& root, std::uint64_t layer) {
  const Node* node = find_node_indexed(root, layer);
  if (!node || !find_layer_title(*node)) return 0;
  std::size_t count = 0;
  for (const Node& child : node->children) {
    if (child.is_element() && !is_title(child)) count += count_elements(child);
  }
  return count;
}

std::uint64_t layer_clone(Scene& scene, std::uint64_t layer, const std::string& name,
                          const std::vector<std::string>& ids) {
  const Node* content = svg_content(scene.root());
  if (!content) return 0;
  const Node* source = scene.find(layer);
  if (!source || !find_layer_title(*source)) return 0;
  std::size_t index = content->children.size();
  for (std::size_t k = 0; k < content->children.size(); ++k) {
    if (content->children[k].nid == layer) {
      index = k;
      break;
    }
  }
  if (index == content->children.size()) return 0;
  const std::uint64_t content_nid = content->nid;

  Node group = make_element("g");
  group.children.push_back(make_layer_title(name));
  std::size_t counter = 0;
  for (const Node& child : source->children) {
    if (!child.is_element() || is_title(child)) continue;
    Node copy = child;
    reid_layer_copy(copy, ids, counter);
    group.children.push_back(std::move(copy));
  }
  return insert_layer(scene, "Duplicate Layer", content_nid, index + 1, std::move(group));
}

bool layer_merge_down(Scene& scene, std::uint64_t layer) {
  const Node* content = svg_content(scene.root());
  if (!content) return false;
  const Node* node = scene.find(layer);
  if (!node || !find_layer_title(*node)) return false;
  std::size_t i = content->children.size();
  for (std::size_t k = 0; k < content->children.size(); ++k) {
    if (content->children[k].nid == layer) {
      i = k;
      break;
    }
  }
  if (i == content->children.size() || i == 0) return false;
  std::uint64_t target = 0;
  for (std::size_t k = i; k-- > 0;) {
    if (is_layer(content->children[k])) {
      target = content->children[k].nid;
      break;
    }
  }
  if (target == 0) return false;
  const auto moved = content_children(*node);
  Transaction tx = scene.begin("Merge Layer", false);
  for (std::uint64_t id : moved) {
    const Node* t = scene.find(target);
    if (!t) break;
    tx.reorder(id, target, t->children.size());
  }
  tx.remove(layer);
  return finish(scene, tx);
}

bool layer_merge_all(Scene& scene) {
  auto layers = list_layers(scene.root());
  if (layers.size() < 2) return false;
  const std::uint64_t base = layers[0].nid;
  Transaction tx = scene.begin("Merge all Layers", false);
  for (std::size_t k = 1; k < layers.size(); ++k) {
    const Node* node = scene.find(layers[k].nid);
    if (!node) continue;
    const auto moved = content_children(*node);
    for (std::uint64_t id : moved) {
      const Node* b = scene.find(base);
      if (!b) break;
      tx.reorder(id, base, b->children.size());
    }
    tx.remove(layers[k].nid);
  }
  return finish(scene, tx);
}

bool layers_reverse(Scene& scene) {
  const Node* content = svg_content(scene.root());
  if (!content) return false;
  const std::uint64_t content_nid = content->nid;
  std::vector<std::uint64_t> groups;
  for (const Node& child : content->children) {
    if (is_group(child)) groups.push_back(child.nid);
  }
  if (groups.size() < 2) return false;
  Transaction tx = scene.begin("Reverse Layer Order", false);
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
    const Node* c = scene.find(content_nid);
    if (!c) break;
    tx.reorder(*it, content_nid, c->children.size());
  }
  return finish(scene, tx);
}

}  // namespace svgscene
