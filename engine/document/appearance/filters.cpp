#include "document/appearance/filters.h"

#include <algorithm>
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

// Appends the filter to defs and points the element at it.
void attach_filter(Scene& scene, Transaction& tx, std::uint64_t defs, std::uint64_t nid,
                   const std::string& id, Node filter, FilterResult& r) {
  r.filter_nids.push_back(append_to_defs(scene, tx, defs, std::move(filter)));
  tx.set_attr(nid, "filter", url_of(id));
}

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
    attach_filter(scene, tx, defs, els[i], id, std::move(filter), r);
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
    attach_filter(scene, tx, defs, els[i], id, std::move(filter), r);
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

namespace {

// Out-of-range settings are clamped; a value that is no number counts as 0.
double clamp_setting(double v, double lo, double hi) { return v == v ? std::clamp(v, lo, hi) : 0; }

Node make_component_transfer(const std::vector<std::pair<std::string, std::string>>& attrs) {
  Node transfer = make_element("feComponentTransfer");
  for (const char* func : {"feFuncR", "feFuncG", "feFuncB"})
    transfer.children.push_back(make_empty_element(func, attrs));
  return transfer;
}

}  // namespace

FilterResult image_filter_build(Scene& scene, Transaction& tx,
                                const std::vector<std::uint64_t>& nids, const ImageFilterSpec& spec,
                                const std::vector<std::string>& filter_ids) {
  FilterResult r;
  const std::vector<std::uint64_t> els = eligible_elements(scene, nids);
  if (els.empty()) {
    r.error = "empty selection";
    return r;
  }
  if (filter_ids.size() < els.size()) {
    r.error = "not enough filter ids";
    return r;
  }
  const double brightness = clamp_setting(spec.brightness, -1, 1);
  const double contrast = clamp_setting(spec.contrast, -1, 1);
  const double saturation = clamp_setting(spec.saturation, -1, 1);
  const double blur = spec.blur == spec.blur ? std::max(spec.blur, 0.0) : 0;
  const auto flag = [](bool b) { return b ? "true" : "false"; };
  const std::string json = std::string("{\"grayscale\":") + flag(spec.grayscale) +
                           ",\"sepia\":" + flag(spec.sepia) + ",\"invert\":" + flag(spec.invert) +
                           ",\"brightness\":" + format_filter_number(brightness) +
                           ",\"contrast\":" + format_filter_number(contrast) +
                           ",\"saturation\":" + format_filter_number(saturation) +
                           ",\"blur\":" + format_filter_number(blur) + "}";

  if (spec.remove) {
    std::vector<std::string> gathered;
    const auto gather = [&](const std::string& id) {
      if (!id.empty() && std::find(gathered.begin(), gathered.end(), id) == gathered.end())
        gathered.push_back(id);
    };
    for (std::size_t i = 0; i < els.size(); ++i) {
      const Node* el = scene.find(els[i]);
      const Attr* a = el ? el->find("filter") : nullptr;
      if (a) gather(ref_fragment_id(a->value));
      gather(filter_ids[i]);
      if (a) tx.set_attr(els[i], "filter", std::nullopt);
    }
    for (const std::string& id : gathered) {
      const std::uint64_t f = find_filter_by_id(scene, id);
      if (f != 0 && !filter_referenced(scene, id)) tx.remove(f);
    }
    if (!tx.set.changes.empty()) tx.set_selection(els);
    r.ok = true;
    return r;
  }

  const bool neutral = !spec.grayscale && !spec.sepia && !spec.invert && brightness == 0 &&
                       contrast == 0 && saturation == 0 && blur == 0;
  if (neutral) {
    for (std::size_t i = 0; i < els.size(); ++i) {
      const std::string& id = filter_ids[i];
      const Node* el = scene.find(els[i]);
      if (el && !id.empty() && ref_fragment_id(el->attr("filter")) == id &&
          el->find("filter") != nullptr)
        tx.set_attr(els[i], "filter", std::nullopt);
      // Another element may still show this chain: its filter stays then.
      if (!id.empty() && !filter_referenced(scene, id))
        if (const std::uint64_t f = find_filter_by_id(scene, id)) tx.remove(f);
    }
    r.ok = true;
    return r;
  }

  const std::uint64_t defs = ensure_defs(scene, tx);
  for (std::size_t i = 0; i < els.size(); ++i) {
    const std::string& id = filter_ids[i];
    remove_filters_with_id(scene, tx, id);
    std::vector<std::pair<std::string, std::string>> attrs{{"id", id},
                                                           {"color-interpolation-filters", "sRGB"}};
    if (blur > 3)
      for (auto& p : filter_region_attrs()) attrs.push_back(std::move(p));
    attrs.emplace_back("data-fnwa-imgfx", json);
    Node filter = make_element("filter", attrs);
    if (brightness != 0)
      filter.children.push_back(make_component_transfer(
          {{"type", "linear"}, {"slope", "1"}, {"intercept", format_filter_number(brightness)}}));
    if (contrast != 0) {
      const double f = (255 * contrast + 255) * 259 / ((259 - 255 * contrast) * 255);
      filter.children.push_back(
          make_component_transfer({{"type", "linear"},
                                   {"slope", format_filter_number(f)},
                                   {"intercept", format_filter_number((1 - f) * 0.5)}}));
    }
    if (saturation != 0)
      filter.children.push_back(make_empty_element(
          "feColorMatrix",
          {{"type", "saturate"}, {"values", format_filter_number(std::max(saturation + 1, 0.0))}}));
    if (spec.grayscale)
      filter.children.push_back(make_empty_element(
          "feColorMatrix",
          {{"type", "matrix"},
           {"values", "0.21 0.72 0.07 0 0 0.21 0.72 0.07 0 0 0.21 0.72 0.07 0 0 0 0 0 1 0"}}));
    if (spec.sepia)
      filter.children.push_back(make_empty_element(
          "feColorMatrix", {{"type", "matrix"},
                            {"values",
                             "0.393 0.769 0.189 0 0 0.349 0.686 0.168 0 0 0.272 0.534 0.131 0 0 "
                             "0 0 0 1 0"}}));
    if (spec.invert)
      filter.children.push_back(
          make_component_transfer({{"type", "table"}, {"tableValues", "1 0"}}));
    if (blur != 0)
      filter.children.push_back(
          make_empty_element("feGaussianBlur", {{"stdDeviation", format_filter_number(blur)}}));
    attach_filter(scene, tx, defs, els[i], id, std::move(filter), r);
  }
  r.ok = true;
  return r;
}

FilterResult image_filter(Scene& scene, const std::vector<std::uint64_t>& nids,
                          const ImageFilterSpec& spec, const std::vector<std::string>& filter_ids) {
  return in_own_transaction(scene, "Image Effects", [&](Transaction& tx) {
    return image_filter_build(scene, tx, nids, spec, filter_ids);
  });
}

std::string image_filter_settings(const Scene& scene, std::uint64_t nid) {
  const Node* node = scene.find(nid);
  if (node == nullptr || !node->is_element()) return {};
  const std::string id = node->attr("id");
  if (id.empty()) return {};
  const std::string filter_id = "fnwa_imgfx_" + id;
  if (node->attr("filter").find("#" + filter_id) == std::string::npos) return {};
  const Node* filter = find_element_by_id(scene.root(), filter_id);
  return filter != nullptr ? filter->attr("data-fnwa-imgfx") : std::string();
}

}  // namespace svgscene
