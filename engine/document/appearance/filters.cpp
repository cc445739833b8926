#include "document/appearance/filters.h"

#include <charconv>
#include <cmath>

#include "scene/node_builders.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {

std::string ref_fragment_id(std::string_view text) {
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos) return {};
  const std::size_t close = text.find(')', hash);
  const std::size_t end = close == std::string_view::npos ? text.size() : close;
  return std::string(text.substr(hash + 1, end - hash - 1));
}

std::uint64_t find_filter_by_id(const Scene& scene, std::string_view id) {
  if (id.empty()) return 0;
  std::vector<std::uint64_t> nids;
  collect_descendant_nids(scene.root(), nids);
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (!n || !n->is_element() || localName(n->tag) != "filter") continue;
    const Attr* a = n->find("id");
    if (a && a->value == id) return nid;
  }
  return 0;
}

std::uint64_t find_child_by_name(const Node& node, std::string_view local_name) {
  for (const Node& c : node.children)
    if (c.is_element() && localName(c.tag) == local_name) return c.nid;
  return 0;
}

std::vector<std::pair<std::string, std::string>> filter_region_attrs() {
  return {{"x", "-50%"}, {"y", "-50%"}, {"width", "200%"}, {"height", "200%"}};
}

std::string format_filter_number(double value) {
  if (!std::isfinite(value)) return "0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 8);
  double rounded = value;
  std::from_chars(buf, res.ptr, rounded);
  return format_js_number(rounded);
}

bool filter_referenced(const Scene& scene, std::string_view id) {
  if (id.empty()) return false;
  std::vector<const Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      const Attr* a = n->find("filter");
      if (a && ref_fragment_id(a->value) == id) return true;
    }
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

namespace {

const Node* element_at(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  return n && n->is_element() ? n : nullptr;
}

// Every filter element bearing the id goes, so the reference about to be written resolves to
// the new filter rather than to an older one earlier in document order.
void remove_filters_with_id(Scene& scene, Transaction& tx, std::string_view id) {
  std::uint64_t last = 0;
  for (std::uint64_t f = find_filter_by_id(scene, id); f != 0 && f != last;
       f = find_filter_by_id(scene, id)) {
    tx.remove(f);
    last = f;
  }
}

// Drops the element's reference, then the filter it named once no element refers to it.
void unlink_filter(Scene& scene, Transaction& tx, std::uint64_t nid, const std::string& id) {
  tx.set_attr(nid, "filter", std::nullopt);
  if (id.empty() || filter_referenced(scene, id)) return;
  if (const std::uint64_t f = find_filter_by_id(scene, id)) tx.remove(f);
}

std::uint64_t append_to_defs(Scene& scene, Transaction& tx, std::uint64_t defs, Node filter) {
  const Node* d = scene.find(defs);
  const std::uint64_t index = d ? d->children.size() : 0;
  return tx.insert(defs, index, std::move(filter));
}

std::vector<std::uint64_t> eligible_elements(const Scene& scene,
                                             const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : nids)
    if (element_at(scene, nid)) out.push_back(nid);
  return out;
}

std::string url_of(const std::string& id) { return "url(#" + id + ")"; }

// Runs a builder in its own transaction: committed when it succeeded and changed something.
template <typename Build>
FilterResult in_own_transaction(Scene& scene, const std::string& label, Build&& build) {
  Transaction tx = scene.begin(label, false);
  FilterResult r = build(tx);
  if (r.ok && !tx.set.changes.empty())
    scene.commit(tx);
  else
    scene.rollback(tx);
  return r;
}

}  // namespace

BlurResult set_blur(Scene& scene, std::uint64_t nid, const std::string& filter_id,
                    double std_deviation) {
  BlurResult r;
  const Node* el = element_at(scene, nid);
  if (!el) {
    r.error = "element gone / not an element";
    return r;
  }
  const std::string current_id = ref_fragment_id(el->attr("filter"));
  const std::uint64_t current = find_filter_by_id(scene, current_id);
  const bool remove = !(std_deviation > 0);  // NaN counts as no blur
  if (current == 0 && remove) {
    r.removed = r.ok = true;
    return r;
  }
  std::uint64_t primitive = 0;
  if (current != 0) {
    if (const Node* f = scene.find(current)) primitive = find_child_by_name(*f, "feGaussianBlur");
  }
  const bool wide = std_deviation > 3;
  Transaction tx = scene.begin("Blur", false);
  if (remove) {
    r.removed = true;
    unlink_filter(scene, tx, nid, current_id);
  } else if (primitive == 0) {
    const std::uint64_t defs = ensure_defs(scene, tx);
    remove_filters_with_id(scene, tx, filter_id);
    std::vector<std::pair<std::string, std::string>> attrs{{"id", filter_id}};
    if (wide)
      for (auto& p : filter_region_attrs()) attrs.push_back(std::move(p));
    Node filter = make_element("filter", attrs);
    filter.children.push_back(make_empty_element(
        "feGaussianBlur",
        {{"in", "SourceGraphic"}, {"stdDeviation", format_filter_number(std_deviation)}}));
    r.filter_nid = append_to_defs(scene, tx, defs, std::move(filter));
    if (const Node* f = scene.find(r.filter_nid))
      r.primitive_nid = find_child_by_name(*f, "feGaussianBlur");
    tx.set_attr(nid, "filter", url_of(filter_id));
  } else {
    tx.set_attr(primitive, "stdDeviation", format_filter_number(std_deviation));
    for (const auto& [name, value] : filter_region_attrs()) {
      if (wide)
        tx.set_attr(current, name, value);
      else if (const Node* f = scene.find(current); f && f->find(name))
        tx.set_attr(current, name, std::nullopt);
    }
    r.filter_nid = current;
    r.primitive_nid = primitive;
  }
  scene.commit(tx);
  r.ok = true;
  return r;
}

FilterResult drop_shadow_filter(Scene& scene, Transaction& tx,
                                const std::vector<std::uint64_t>& nids, const DropShadowSpec& spec,
                                const std::vector<std::string>& filter_ids) {
  FilterResult r;
  const std::vector<std::uint64_t> els = eligible_elements(scene, nids);
  if (els.empty()) {
    r.error = "empty selection";
    return r;
  }
  if (spec.remove) {
    for (std::uint64_t nid : els) {
      const Node* el = scene.find(nid);
      const Attr* a = el ? el->find("filter") : nullptr;
      if (!a || a->value.empty()) continue;
      unlink_filter(scene, tx, nid, ref_fragment_id(a->value));
    }
    r.ok = true;
    return r;
  }
  if (filter_ids.size() < els.size()) {
    r.error = "not enough filter ids";
    return r;
  }
  const std::uint64_t defs = ensure_defs(scene, tx);
  const std::string color = spec.color.empty() ? std::string("#000000") : spec.color;
  for (std::size_t i = 0; i < els.size(); ++i) {
    const std::string& id = filter_ids[i];
    remove_filters_with_id(scene, tx, id);
    auto attrs = filter_region_attrs();
    attrs.insert(attrs.begin(), {"id", id});
    Node filter = make_element("filter", attrs);
    filter.children.push_back(make_empty_element(
        "feDropShadow", {{"dx", format_filter_number(spec.dx)},
                         {"dy", format_filter_number(spec.dy)},
                         {"stdDeviation", format_filter_number(spec.blur)},
                         {"flood-color", color},
                         {"flood-opacity", format_filter_number(spec.opacity / 100)}}));
    r.filter_nids.push_back(append_to_defs(scene, tx, defs, std::move(filter)));
    tx.set_attr(els[i], "filter", url_of(id));
  }
  r.ok = true;
  return r;
}

FilterResult drop_shadow(Scene& scene, const std::vector<std::uint64_t>& nids,
                         const DropShadowSpec& spec, const std::vector<std::string>& filter_ids) {
  return in_own_transaction(scene, "Drop Shadow", [&](Transaction& tx) {
    return drop_shadow_filter(scene, tx, nids, spec, filter_ids);
  });
}

std::uint64_t feather_filter_of(const Scene& scene, std::uint64_t nid) {
  const Node* el = scene.find(nid);
  if (!el) return 0;
  const std::uint64_t f = find_filter_by_id(scene, ref_fragment_id(el->attr("filter")));
  const Node* fn = f ? scene.find(f) : nullptr;
  return fn && !fn->attr("data-fnwa-feather").empty() ? f : 0;
}

double feather_radius(const Scene& scene, std::uint64_t nid) {
  const std::uint64_t f = feather_filter_of(scene, nid);
  const Node* fn = f ? scene.find(f) : nullptr;
  if (!fn) return 0;
  std::string_view text = fn->find("data-fnwa-feather")->value;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r' || text.front() == '\f' || text.front() == '\v'))
    text.remove_prefix(1);
  double value = 0;
  if (read_c_double(text, value) == 0 || !std::isfinite(value) || value < 0) return 0;
  return value;
}

FilterResult feather_filter(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& nids,
                            const FeatherSpec& spec, const std::vector<std::string>& filter_ids) {
  FilterResult r;
  const std::vector<std::uint64_t> els = eligible_elements(scene, nids);
  if (els.empty()) {
    r.error = "empty selection";
    return r;
  }
  if (spec.remove || !(spec.radius > 0)) {
    for (std::uint64_t nid : els) {
      if (feather_filter_of(scene, nid) == 0) continue;
      unlink_filter(scene, tx, nid, ref_fragment_id(scene.find(nid)->attr("filter")));
    }
    if (!tx.set.changes.empty()) tx.set_selection(els);
    r.ok = true;
    return r;
  }
  if (filter_ids.size() < els.size()) {
    r.error = "not enough filter ids";
    return r;
  }
  const std::uint64_t defs = ensure_defs(scene, tx);
  const std::string radius = format_filter_number(spec.radius);
  for (std::size_t i = 0; i < els.size(); ++i) {
    const std::string& id = filter_ids[i];
    remove_filters_with_id(scene, tx, id);
    auto attrs = filter_region_attrs();
    attrs.insert(attrs.begin(), {"id", id});
    attrs.emplace_back("color-interpolation-filters", "sRGB");
    attrs.emplace_back("data-fnwa-feather", radius);
    Node filter = make_element("filter", attrs);
    filter.children.push_back(make_empty_element(
        "feGaussianBlur",
        {{"in", "SourceAlpha"}, {"stdDeviation", radius}, {"result", "fnwa_feather"}}));
    filter.children.push_back(make_empty_element(
        "feComposite", {{"in", "SourceGraphic"}, {"in2", "fnwa_feather"}, {"operator", "in"}}));
    r.filter_nids.push_back(append_to_defs(scene, tx, defs, std::move(filter)));
    tx.set_attr(els[i], "filter", url_of(id));
  }
  tx.set_selection(els);
  r.ok = true;
  return r;
}

FilterResult feather(Scene& scene, const std::vector<std::uint64_t>& nids, const FeatherSpec& spec,
                     const std::vector<std::string>& filter_ids) {
  return in_own_transaction(scene, "Feather", [&](Transaction& tx) {
    return feather_filter(scene, tx, nids, spec, filter_ids);
  });
}

}  // namespace svgscene
