#include "artwork_ops/expand_appearance.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "artwork_ops/style_props.h"
#include "document/document_settings.h"
#include "document/structure_helpers.h"
#include "scene/node_builders.h"
#include "scene/style_decl.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool is_shadow_shape(std::string_view local) {
  return local == "path" || local == "rect" || local == "circle" || local == "ellipse" ||
         local == "line" || local == "polyline" || local == "polygon" || local == "text" ||
         local == "tspan" || local == "textPath" || local == "use";
}

double shadow_param(const Node& fe, std::string_view name, double fallback) {
  double v = 0;
  return read_leading_number(fe.attr(name), v) ? v : fallback;
}

// The ids an element names as its filter: from its attribute and from its style declarations.
void filter_refs(const Node& element, std::vector<std::string>& out) {
  out.clear();
  std::string id = url_ref_id(element.attr("filter"));
  if (!id.empty()) out.push_back(std::move(id));
  const Attr* style = element.find("style");
  if (!style || style->value.find("filter") == std::string::npos) return;
  for (const StyleDecl& d : parse_style_decls(style->value)) {
    if (d.name != "filter") continue;
    std::string ref = url_ref_id(d.value);
    if (!ref.empty() && std::find(out.begin(), out.end(), ref) == out.end()) {
      out.push_back(std::move(ref));
    }
  }
}

// What one expansion needs to know of the whole document, read once: the filter elements by id
// (document order) and how many elements refer to each id. Kept up to date as the command edits,
// so no element makes the command read the document again.
class ShadowIndex {
 public:
  explicit ShadowIndex(const Node& root) {
    std::vector<const Node*> stack{&root};
    std::vector<std::string> refs;
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element()) {
        if (localName(n->tag) == "filter") {
          if (const Attr* id = n->find("id")) filters_[id->value].push_back(n->nid);
        }
        filter_refs(*n, refs);
        for (const std::string& r : refs) ++users_[r];
      }
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }

  std::uint64_t filter(const std::string& id) const {
    auto it = filters_.find(id);
    return it == filters_.end() || it->second.empty() ? 0 : it->second.front();
  }

  // Adds (or, with -1, takes away) the references of every element of a subtree.
  void count(const Node& subtree, int delta) {
    std::vector<const Node*> stack{&subtree};
    std::vector<std::string> refs;
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element()) {
        filter_refs(*n, refs);
        for (const std::string& r : refs) users_[r] += delta;
      }
      for (const Node& c : n->children) stack.push_back(&c);
    }
  }
  void count_element(const Node& element, int delta) {
    std::vector<std::string> refs;
    filter_refs(element, refs);
    for (const std::string& r : refs) users_[r] += delta;
  }

  int users(const std::string& id) const {
    auto it = users_.find(id);
    return it == users_.end() ? 0 : it->second;
  }

  void forget_filter(const std::string& id, std::uint64_t nid) {
    auto it = filters_.find(id);
    if (it == filters_.end()) return;
    std::erase(it->second, nid);
  }

 private:
  std::unordered_map<std::string, std::vector<std::uint64_t>> filters_;
  std::unordered_map<std::string, int> users_;
};

// The first filter element with the id, in document order, by one walk.
const Node* find_filter_by_walk(const Node& root, const std::string& id) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && localName(n->tag) == "filter") {
      if (const Attr* a = n->find("id"); a && a->value == id) return n;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

bool read_shadow_from(const Node& element, const Node* (*find)(const void*, const std::string&),
                      const void* ctx, ExpandableDropShadow& spec) {
  if (!element.is_element()) return false;
  const std::string id = url_ref_id(element.attr("filter"));
  if (id.empty()) return false;
  const Node* filter = find(ctx, id);
  if (!filter) return false;
  const Node* fe = nullptr;
  for (const Node& c : filter->children) {
    if (!c.is_element()) continue;
    if (fe) return false;
    fe = &c;
  }
  if (!fe || localName(fe->tag) != "feDropShadow") return false;
  spec.dx = shadow_param(*fe, "dx", 2);
  spec.dy = shadow_param(*fe, "dy", 2);
  spec.std_deviation = shadow_param(*fe, "stdDeviation", 2);
  spec.flood_color = fe->attr("flood-color");
  if (spec.flood_color.empty()) spec.flood_color = "#000000";
  double opacity = 1;
  if (!read_leading_number(fe->attr("flood-opacity"), opacity)) opacity = 1;
  spec.flood_opacity = std::clamp(opacity, 0.0, 1.0);
  spec.filter_nid = filter->nid;
  spec.filter_id = id;
  return true;
}

bool read_shadow_indexed(const Scene& scene, const ShadowIndex& index, const Node& element,
                         ExpandableDropShadow& spec) {
  struct Ctx {
    const Scene* scene;
    const ShadowIndex* index;
  } ctx{&scene, &index};
  return read_shadow_from(
      element,
      [](const void* c, const std::string& id) -> const Node* {
        const auto* x = static_cast<const Ctx*>(c);
        const std::uint64_t nid = x->index->filter(id);
        return nid ? x->scene->find(nid) : nullptr;
      },
      &ctx, spec);
}

std::optional<std::size_t> index_in(const Node& parent, std::uint64_t nid) {
  for (std::size_t i = 0; i < parent.children.size(); ++i) {
    if (parent.children[i].nid == nid) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string shadow_number(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 8);
  double back = 0;
  std::from_chars(buf, r.ptr, back);
  return js_number_to_string(back);
}

bool read_drop_shadow(const Scene& scene, const Node& element, ExpandableDropShadow& spec) {
  return read_shadow_from(
      element,
      [](const void* c, const std::string& id) {
        return find_filter_by_walk(static_cast<const Scene*>(c)->root(), id);
      },
      &scene, spec);
}

bool has_drop_shadow(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  ExpandableDropShadow scratch;
  return n && read_drop_shadow(scene, *n, scratch);
}

bool can_expand_drop_shadows(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  if (nids.empty()) return false;
  const ShadowIndex index(scene.root());
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    ExpandableDropShadow scratch;
    if (n && read_shadow_indexed(scene, index, *n, scratch)) return true;
  }
  return false;
}

void refresh_copy_ids(Node& copy, const ArtworkIdMaker& make_id) {
  std::vector<Node*> stack{&copy};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->nid = 0;
    if (n->is_element()) {
      fnwa_node_remove_attr(*n, "data-fnwa-nid");
      if (Attr* id = n->find("id")) {
        id->value = make_id ? make_id() : std::string();
        id->has_value = true;
        if (id->quote != '"' && id->quote != '\'') id->quote = '"';
        id->raw.clear();
        id->rebuild = true;
        if (id->lead.empty()) id->lead = " ";
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

void recolor_shadow_copy(Node& copy, const std::string& color) {
  std::vector<Node*> stack{&copy};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      const StyleOrAttr fill = read_style_or_attr(*n, "fill");
      const StyleOrAttr stroke = read_style_or_attr(*n, "stroke");
      const bool shape = is_shadow_shape(localName(n->tag));
      if (shape ? fill.value != "none" : (!fill.value.empty() && fill.value != "none")) {
        write_style_or_attr(*n, "fill", color, fill.from_style);
      }
      if (!stroke.value.empty() && stroke.value != "none") {
        write_style_or_attr(*n, "stroke", color, stroke.from_style);
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

ExpandAppearanceResult expand_appearance(Scene& scene, const std::vector<std::uint64_t>& nids,
                                         const ArtworkIdMaker& make_id) {
  ExpandAppearanceResult result;
  if (!make_id) return result;
  ShadowIndex index(scene.root());
  std::vector<std::uint64_t> kept;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t nid : sort_by_document_order(scene, nids)) {
    const Node* n = scene.find(nid);
    ExpandableDropShadow scratch;
    if (n && seen.insert(nid).second && read_shadow_indexed(scene, index, *n, scratch)) {
      kept.push_back(nid);
    }
  }
  if (kept.empty()) return result;

  // The document ends as the element-by-element recipe leaves it: per element a group holding
  // the copy and the element, the blur filters appended to defs in that order, each drop-shadow
  // filter gone with its last user. The edits are ordered so that few of them move the tree:
  // each structural edit makes the scene find nodes by walking until it indexes them again.
  struct Blur {
    std::string id;
    double std_deviation;
  };
  std::vector<Blur> blurs;
  std::vector<std::uint64_t> unused_filters;
  Transaction tx = scene.begin("Expand Appearance");
  for (std::uint64_t e : kept) {
    Scene::IdEntry scratch;
    const Scene::IdEntry* entry = scene.lookup(e, scratch);
    ExpandableDropShadow spec;
    if (!entry || !entry->parent || !read_shadow_indexed(scene, index, *entry->node, spec)) {
      continue;
    }
    const std::uint64_t parent = entry->parent->nid;
    const std::optional<std::size_t> at = index_in(*entry->parent, e);
    if (!at) continue;

    Node copy = *entry->node;
    // The element keeps every reference but its filter attribute.
    Node kept_refs;
    kept_refs.attrs = entry->node->attrs;
    fnwa_node_remove_attr(kept_refs, "filter");
    index.count_element(*entry->node, -1);
    index.count_element(kept_refs, +1);
    refresh_copy_ids(copy, make_id);
    fnwa_node_remove_attr(copy, "filter");
    recolor_shadow_copy(copy, spec.flood_color);
    if (spec.dx != 0 || spec.dy != 0) {
      std::string translate =
          "translate(" + shadow_number(spec.dx) + "," + shadow_number(spec.dy) + ")";
      const std::string old = copy.attr("transform");
      set_attr_in_place(copy, "transform", old.empty() ? translate : old + " " + translate);
    }
    const StyleOrAttr opacity = read_style_or_attr(copy, "opacity");
    double own = 1;
    if (!read_leading_number(opacity.value, own)) own = 1;
    write_style_or_attr(copy, "opacity", shadow_number(own * spec.flood_opacity),
                        opacity.from_style);
    Node group_node = make_element("g", {{"id", make_id()}});
    if (spec.std_deviation > 0) {
      blurs.push_back({make_id(), spec.std_deviation});
      set_attr_in_place(copy, "filter", "url(#" + blurs.back().id + ")");
    }
    index.count(copy, +1);
    group_node.children.push_back(std::move(copy));

    tx.set_attr(e, "filter", std::nullopt);
    const std::uint64_t group = tx.insert(parent, *at, std::move(group_node));
    if (!group) continue;
    tx.reorder(e, group, 1);

    if (spec.filter_nid && index.users(spec.filter_id) <= 0) {
      index.forget_filter(spec.filter_id, spec.filter_nid);
      unused_filters.push_back(spec.filter_nid);
    }
    result.groups.push_back(group);
    ++result.count;
  }
  if (!blurs.empty()) {
    if (const std::uint64_t defs = ensure_defs(scene, tx)) {
      for (const Blur& b : blurs) {
        Node filter = make_element(
            "filter",
            {{"id", b.id}, {"x", "-50%"}, {"y", "-50%"}, {"width", "200%"}, {"height", "200%"}});
        filter.children.push_back(make_empty_element(
            "feGaussianBlur",
            {{"in", "SourceGraphic"}, {"stdDeviation", shadow_number(b.std_deviation)}}));
        tx.insert(defs, std::numeric_limits<std::uint64_t>::max(), std::move(filter));
      }
    }
  }
  for (std::uint64_t f : unused_filters) tx.remove(f);
  if (result.count == 0) {
    scene.rollback(tx);
    result.groups.clear();
    return result;
  }
  result.selection = result.groups;
  tx.set_selection(result.selection);
  scene.commit(tx);
  result.committed = true;
  return result;
}

}  // namespace svgscene
