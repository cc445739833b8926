#include "document/appearance/recolor.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "document/appearance/swatch_library.h"
#include "document/appearance/unshadowed.h"
#include "scene/commit_hooks.h"
#include "scene/node_builders.h"
#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"

namespace svgscene {

namespace {

constexpr const char* kPaints[] = {"fill", "stroke"};

PaintTarget target_of(std::string_view paint) {
  return paint == "stroke" ? PaintTarget::stroke : PaintTarget::fill;
}

const Node* element_at(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  return n && n->is_element() ? n : nullptr;
}

// The paint the user sees: the last "style" declaration of it, else the attribute.
std::optional<std::string> paint_in_force(const Node& node, std::string_view paint) {
  const std::optional<std::string> attr = node.attr_opt(paint);
  const std::optional<std::string> style = node.attr_opt("style");
  if (!attr && !style) return std::nullopt;
  std::string value = effective_paint_value(style, attr, paint);
  if (!attr && value.empty()) return std::nullopt;
  return value;
}

// Writes the colour where nothing hides it and drops the swatch link it no longer matches.
void write_paint(Transaction& tx, Scene& scene, std::uint64_t nid, const char* paint,
                 const std::string& value) {
  if (const Node* n = scene.find(nid)) tx_set_attr_unshadowed(tx, *n, paint, value);
  const std::string link = swatch_link_name(target_of(paint));
  if (const Node* n = scene.find(nid); n && n->find(localName(link)))
    tx.set_attr(nid, link, std::nullopt);
}

// The non-group elements under the targets, each once, in the order first reached.
std::vector<std::uint64_t> collect_recolor_leaves(const Scene& scene,
                                                  const std::vector<std::uint64_t>& targets) {
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t t : targets) {
    std::vector<const Node*> stack{scene.find(t)};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (!n || !n->is_element()) continue;
      if (localName(n->tag) == "g") {
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
        continue;
      }
      if (seen.insert(n->nid).second) out.push_back(n->nid);
    }
  }
  return out;
}

template <typename Visit>
void walk_elements(const Node& root, Visit&& visit) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) visit(*n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

bool has_stop_child(const Node& node) {
  return std::any_of(node.children.begin(), node.children.end(),
                     [](const Node& c) { return c.is_element() && localName(c.tag) == "stop"; });
}

std::string stop_color_text(const Node& stop) {
  std::string value;
  if (const Attr* s = stop.find("style"); s && find_style_decl(s->value, "stop-color", value))
    return value;
  return stop.attr("stop-color");
}

// A fresh id in the old one's family: trailing digits counted on, else "_" and a number.
std::string next_free_id(const std::string& old, std::unordered_set<std::string>& ids) {
  std::size_t digits = 0;
  while (digits < old.size() &&
         std::isdigit(static_cast<unsigned char>(old[old.size() - 1 - digits])))
    ++digits;
  std::string base = old;
  unsigned long long n = 0;
  if (digits >= 1 && digits <= 15) {
    base = old.substr(0, old.size() - digits);
    n = std::stoull(old.substr(old.size() - digits));
  } else {
    base += "_";
  }
  for (;;) {
    std::string id = base + std::to_string(++n);
    if (ids.insert(id).second) return id;
  }
}

void strip_descendant_ids(Node& node) {
  std::vector<Node*> stack;
  for (Node& c : node.children) stack.push_back(&c);
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    std::erase_if(n->attrs, [](const Attr& a) { return localName(a.name) == "id"; });
    for (Node& c : n->children) stack.push_back(&c);
  }
}

void set_own_id(Node& node, const std::string& id) {
  for (Attr& a : node.attrs)
    if (localName(a.name) == "id") {
      a.value = id;
      a.rebuild = true;
      a.raw.clear();
      return;
    }
}

// A colour command that changed nothing leaves no undo step.
ColorEditResult finish_color_edit(Scene& scene, Transaction& tx,
                                  const std::unordered_set<std::uint64_t>& touched,
                                  const std::vector<std::uint64_t>& targets,
                                  ColorEditResult result) {
  result.elements = static_cast<std::int32_t>(touched.size());
  if (tx.set.changes.empty()) {
    scene.rollback(tx);
    return result;
  }
  tx.set_selection(targets);
  scene.commit(tx);
  result.changed = true;
  return result;
}

}  // namespace

RGB adjust_rgb(const RGB& color, const AdjustParams& params) {
  const double r = color.r / 255, g = color.g / 255, b = color.b / 255;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  double l = (mx + mn) / 2;
  const double d = mx - mn;
  double h = params.hue;
  double s = 0;
  if (d > 0) {
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double sixths;
    if (mx == r)
      sixths = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
      sixths = (b - r) / d + 2;
    else
      sixths = (r - g) / d + 4;
    h = sixths * 60 + params.hue;
    s = std::clamp(s + params.saturation / 100, 0.0, 1.0);
  }
  l = std::clamp(l + params.lightness / 100, 0.0, 1.0);
  h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0);
  if (!std::isfinite(h)) h = 0;
  const double a = s * std::min(l, 1 - l);
  auto channel = [&](double n) {
    const double k = std::fmod(n + h / 30, 12.0);
    return (l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}))) * 255;
  };
  return RGB{channel(0), channel(8), channel(4)};
}

RGB filter_rgb(const RGB& color, ColorFilter filter) {
  if (filter == ColorFilter::Grayscale) {
    const double y = 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b;
    return RGB{y, y, y};
  }
  return RGB{255 - color.r, 255 - color.g, 255 - color.b};
}

std::string gradient_ref_id(std::string_view paint) {
  if (trim_lower(paint).rfind("url(", 0) != 0) return {};
  const std::size_t hash = paint.find('#');
  if (hash == std::string_view::npos) return {};
  const std::size_t close = paint.find(')', hash);
  std::string_view id =
      paint.substr(hash + 1, (close == std::string_view::npos ? paint.size() : close) - hash - 1);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\t' || id.back() == '\n' ||
                         id.back() == '\r' || id.back() == '"' || id.back() == '\''))
    id.remove_suffix(1);
  return std::string(id);
}

bool find_style_decl(std::string_view style, std::string_view property, std::string& value) {
  std::size_t pos = 0;
  while (pos <= style.size()) {
    const std::size_t semi = std::min(style.find(';', pos), style.size());
    const std::string_view piece = style.substr(pos, semi - pos);
    pos = semi + 1;
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) continue;
    if (trim_lower(piece.substr(0, colon)) != property) continue;
    std::string_view v = piece.substr(colon + 1);
    const auto ws = [](char c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    while (!v.empty() && ws(v.front())) v.remove_prefix(1);
    while (!v.empty() && ws(v.back())) v.remove_suffix(1);
    value = std::string(v);
    return true;
  }
  return false;
}

void set_stop_color(Transaction& tx, Scene& scene, std::uint64_t stop, const std::string& color) {
  tx.set_attr(stop, "stop-color", color);
  const Node* n = scene.find(stop);
  const Attr* style = n ? n->find("style") : nullptr;
  std::string ignored;
  if (!style || !find_style_decl(style->value, "stop-color", ignored)) return;
  const std::string text = style->value;
  std::string kept;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t semi = std::min(text.find(';', pos), text.size());
    const std::string piece = text.substr(pos, semi - pos);
    pos = semi + 1;
    const std::string name = trim_lower(piece.substr(0, piece.find(':')));
    if (name.empty() || name == "stop-color") continue;
    kept += (kept.empty() ? "" : ";") + piece;
  }
  tx.set_attr(stop, "style",
              kept.empty() ? std::nullopt : std::optional<std::string>(std::move(kept)));
}

std::int32_t recolorGradientStops(Scene& scene, Transaction& tx,
                                  const std::vector<std::uint64_t>& leaves,
                                  const ColorMapping& mapping,
                                  std::unordered_set<std::uint64_t>& touched) {
  std::unordered_map<std::string, std::uint64_t> gradients;
  walk_elements(scene.root(), [&](const Node& n) {
    if (n.kind != ElementKind::linearGradient && n.kind != ElementKind::radialGradient) return;
    const std::string id = n.attr("id");
    if (!id.empty()) gradients.emplace(id, n.nid);
  });
  if (gradients.empty()) return 0;

  struct Ref {
    std::uint64_t nid;
    const char* paint;
  };
  std::unordered_map<std::string, std::vector<Ref>> refs;
  std::vector<std::string> order;
  for (std::uint64_t leaf : leaves) {
    const Node* n = element_at(scene, leaf);
    if (!n) continue;
    for (const char* paint : kPaints) {
      const auto value = paint_in_force(*n, paint);
      const std::string id = value ? gradient_ref_id(*value) : std::string();
      if (id.empty() || !gradients.count(id)) continue;
      auto& list = refs[id];
      if (list.empty()) order.push_back(id);
      list.push_back({leaf, paint});
    }
  }
  if (order.empty()) return 0;

  std::unordered_map<std::string, std::size_t> counts;
  walk_elements(scene.root(), [&](const Node& n) {
    for (const char* paint : kPaints) {
      if (const Attr* a = n.find(paint)) {
        const std::string id = gradient_ref_id(a->value);
        if (!id.empty()) ++counts[id];
      }
      std::string decl;
      if (const Attr* s = n.find("style"); s && find_style_decl(s->value, paint, decl)) {
        const std::string id = gradient_ref_id(decl);
        if (!id.empty()) ++counts[id];
      }
    }
    const std::string href = n.href();
    if (href.size() >= 2 && href[0] == '#') ++counts[href.substr(1)];
  });

  struct Plan {
    std::string id;
    std::uint64_t gradient;
    bool own_stops;
    bool exclusive;
    std::vector<std::optional<std::string>> colors;
    std::vector<Node> stop_copies;
  };
  std::vector<Plan> plans;
  for (const std::string& id : order) {
    const Node* holder = scene.find(gradients[id]);
    for (int links = 0; holder && !has_stop_child(*holder); ++links) {
      const std::string href = holder->href();
      const auto it =
          href.size() >= 2 && href[0] == '#' ? gradients.find(href.substr(1)) : gradients.end();
      holder = links < 16 && it != gradients.end() ? scene.find(it->second) : nullptr;
    }
    if (!holder) continue;
    Plan plan{id, gradients[id], holder->nid == gradients[id], counts[id] == refs[id].size(), {},
              {}};
    bool any = false;
    for (const Node& stop : holder->children) {
      if (!stop.is_element() || localName(stop.tag) != "stop") continue;
      const std::string text = stop_color_text(stop);
      const std::optional<RGB> color = text.empty() ? std::optional<RGB>(RGB{}) : parse_paint(text);
      std::optional<std::string> next;
      if (color) {
        const std::string mapped = rgb_to_hex(mapping(*color));
        if (mapped != rgb_to_hex(*color)) next = mapped;
      }
      any = any || next.has_value();
      plan.colors.push_back(std::move(next));
      if (!plan.own_stops) plan.stop_copies.push_back(stop);
    }
    if (any) plans.push_back(std::move(plan));
  }
  if (plans.empty()) return 0;

  std::unordered_set<std::string> ids;
  walk_elements(scene.root(), [&](const Node& n) {
    std::string id = n.attr("id");
    if (!id.empty()) ids.insert(std::move(id));
  });

  std::int32_t count = 0;
  for (Plan& plan : plans) {
    std::uint64_t target = plan.gradient;
    if (!plan.exclusive) {
      const Node* gradient = scene.find(plan.gradient);
      const Node* parent = gradient ? find_parent_indexed(scene.root(), plan.gradient) : nullptr;
      if (!parent) continue;
      std::uint64_t index = 0;
      while (index < parent->children.size() && parent->children[index].nid != plan.gradient)
        ++index;
      // Written from its parts, so the id edits below show in the markup.
      Node copy = rebuilt_copy(*gradient, CopyDrop::nothing);
      const std::string fresh = next_free_id(plan.id, ids);
      set_own_id(copy, fresh);
      strip_descendant_ids(copy);
      target = tx.insert(parent->nid, index + 1, std::move(copy));
      if (target == 0) continue;
      for (const Ref& ref : refs[plan.id]) {
        const Node* n = scene.find(ref.nid);
        const auto value = n ? paint_in_force(*n, ref.paint) : std::nullopt;
        if (!value) continue;
        const std::size_t at = value->find("#" + plan.id);
        if (at == std::string::npos) continue;
        std::string next = *value;
        next.replace(at + 1, plan.id.size(), fresh);
        tx_set_attr_unshadowed(tx, *n, ref.paint, next);
      }
    }
    if (plan.own_stops) {
      std::vector<std::uint64_t> stops;
      if (const Node* t = scene.find(target))
        for (const Node& c : t->children)
          if (c.is_element() && localName(c.tag) == "stop") stops.push_back(c.nid);
      for (std::size_t i = 0; i < stops.size() && i < plan.colors.size(); ++i)
        if (plan.colors[i]) set_stop_color(tx, scene, stops[i], *plan.colors[i]);
    } else {
      for (std::size_t i = 0; i < plan.stop_copies.size(); ++i) {
        Node stop = rebuilt_copy(plan.stop_copies[i], CopyDrop::first_id);
        const Node* t = scene.find(target);
        const std::uint64_t nid = tx.insert(target, t ? t->children.size() : 0, std::move(stop));
        if (nid != 0 && plan.colors[i]) set_stop_color(tx, scene, nid, *plan.colors[i]);
      }
    }
    for (const Ref& ref : refs[plan.id]) touched.insert(ref.nid);
    count += static_cast<std::int32_t>(refs[plan.id].size());
  }
  return count;
}

ColorEditResult recolor_nodes(Scene& scene, const std::vector<std::uint64_t>& nids,
                              const std::string& label, const ColorMapping& mapping) {
  ColorEditResult result;
  result.label = label;
  std::vector<std::uint64_t> targets;
  for (std::uint64_t nid : nids)
    if (element_at(scene, nid)) targets.push_back(nid);
  if (targets.empty()) return result;
  const std::vector<std::uint64_t> leaves = collect_recolor_leaves(scene, targets);
  Transaction tx = scene.begin(label);
  std::unordered_set<std::uint64_t> touched;
  for (std::uint64_t leaf : leaves) {
    for (const char* paint : kPaints) {
      const Node* n = scene.find(leaf);
      const auto value = n ? paint_in_force(*n, paint) : std::nullopt;
      const std::optional<RGB> color = value ? parse_paint(*value) : std::nullopt;
      if (!color) continue;
      const std::string next = rgb_to_hex(mapping(*color));
      if (next == rgb_to_hex(*color)) continue;
      write_paint(tx, scene, leaf, paint, next);
      ++result.colors;
      touched.insert(leaf);
    }
  }
  result.colors += recolorGradientStops(scene, tx, leaves, mapping, touched);
  return finish_color_edit(scene, tx, touched, targets, std::move(result));
}

ColorEditResult adjust_colors(Scene& scene, const std::vector<std::uint64_t>& nids,
                              const AdjustParams& params, const std::string& label) {
  if (params.hue == 0 && params.saturation == 0 && params.lightness == 0) return {};
  return recolor_nodes(scene, nids, label.empty() ? "Adjust Colors" : label,
                       [params](const RGB& c) { return adjust_rgb(c, params); });
}

ColorEditResult filter_colors(Scene& scene, const std::vector<std::uint64_t>& nids,
                              ColorFilter filter) {
  const bool invert = filter != ColorFilter::Grayscale;
  return recolor_nodes(
      scene, nids, invert ? "Invert Colors" : "Convert to Grayscale", [invert](const RGB& c) {
        return filter_rgb(c, invert ? ColorFilter::Invert : ColorFilter::Grayscale);
      });
}

namespace {

struct BlendEntry {
  std::uint64_t nid;
  std::int32_t paint_order;
  double key;
  RGB color;
};

std::unordered_map<std::uint64_t, std::int32_t> paint_order_index(const Scene& scene) {
  std::unordered_map<std::uint64_t, std::int32_t> out;
  std::int32_t i = 0;
  walk_elements(scene.root(), [&](const Node& n) { out.emplace(n.nid, i++); });
  return out;
}

std::vector<BlendEntry> collect_blend_entries(
    const Scene& scene, const std::vector<std::uint64_t>& nids, const char* paint,
    BlendColorAxis axis, const std::unordered_map<std::uint64_t, std::int32_t>& order) {
  std::vector<BlendEntry> out;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t nid : nids) {
    if (!seen.insert(nid).second) continue;
    const Node* n = element_at(scene, nid);
    if (!n) continue;
    const std::string_view name = localName(n->tag);
    if (name == "g" || name == "svg") continue;
    const auto value = paint_in_force(*n, paint);
    const std::optional<RGB> color = value ? parse_paint(*value) : std::nullopt;
    if (!color) continue;
    const auto at = order.find(nid);
    const std::int32_t po = at == order.end() ? 0 : at->second;
    double key = po;
    if (axis != BlendColorAxis::FrontToBack) {
      const PathData geometry = node_geometry(*n);
      if (geometry.segs.empty()) continue;
      const Rect box = geometry.bbox();
      if (box.x0 > box.x1 || box.y0 > box.y1) continue;
      const Mat3 m = absolute_transform(scene.root(), nid);
      double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
      for (const Point& p : {Point{box.x0, box.y0}, Point{box.x1, box.y0}, Point{box.x0, box.y1},
                             Point{box.x1, box.y1}}) {
        const Point q = m.apply(p);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
      }
      key = axis == BlendColorAxis::Horizontal ? (x0 + x1) / 2 : (y0 + y1) / 2;
    }
    out.push_back({nid, po, key, *color});
  }
  std::stable_sort(out.begin(), out.end(), [](const BlendEntry& a, const BlendEntry& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.paint_order < b.paint_order;
  });
  return out;
}

}  // namespace

bool blend_colors_can(const Scene& scene, const std::vector<std::uint64_t>& nids,
                      BlendColorAxis axis) {
  if (nids.size() < 3) return false;
  const auto order = paint_order_index(scene);
  return collect_blend_entries(scene, nids, "fill", axis, order).size() > 2 ||
         collect_blend_entries(scene, nids, "stroke", axis, order).size() > 2;
}

ColorEditResult blend_colors(Scene& scene, const std::vector<std::uint64_t>& nids,
                             BlendColorAxis axis) {
  ColorEditResult result;
  result.label = axis == BlendColorAxis::Vertical     ? "Blend Vertically"
                 : axis == BlendColorAxis::Horizontal ? "Blend Horizontally"
                                                      : "Blend Front to Back";
  std::vector<std::uint64_t> targets;
  for (std::uint64_t nid : nids)
    if (element_at(scene, nid)) targets.push_back(nid);
  if (targets.size() < 3) return result;
  const auto order = paint_order_index(scene);
  const std::vector<BlendEntry> lists[2] = {
      collect_blend_entries(scene, targets, "fill", axis, order),
      collect_blend_entries(scene, targets, "stroke", axis, order)};
  if (lists[0].size() <= 2 && lists[1].size() <= 2) return result;
  Transaction tx = scene.begin(result.label);
  std::unordered_set<std::uint64_t> touched;
  for (int p = 0; p < 2; ++p) {
    const auto& list = lists[p];
    if (list.size() <= 2) continue;
    const RGB first = list.front().color, last = list.back().color;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(list.size() - 1);
      const RGB mixed{first.r + t * (last.r - first.r), first.g + t * (last.g - first.g),
                      first.b + t * (last.b - first.b)};
      const std::string hex = rgb_to_hex(mixed);
      if (hex == rgb_to_hex(list[i].color)) continue;
      write_paint(tx, scene, list[i].nid, kPaints[p], hex);
      ++result.colors;
      touched.insert(list[i].nid);
    }
  }
  return finish_color_edit(scene, tx, touched, targets, std::move(result));
}

}  // namespace svgscene
