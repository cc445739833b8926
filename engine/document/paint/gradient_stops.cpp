#include "document/paint/gradient_stops.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

#include "document/paint/gradient_read.h"
#include "document/paint/paint_servers.h"
#include "scene/attr_labels.h"
#include "scene/node_builders.h"
#include "scene/paint_ref.h"
#include "scene/style_decl.h"

namespace svgscene {
namespace {

// The parts every stop operation shares: the element list, the paint targets and the gradients.
struct StopEdit {
  std::vector<std::uint64_t> elements;
  std::vector<std::uint64_t> targets;
  std::string name;
};

StopEdit prepare(const Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target) {
  StopEdit e;
  e.elements = existing_elements(scene, nids);
  e.name = paintTargetName(target);
  if (!e.elements.empty()) e.targets = expand_paint_targets(scene, e.elements, target);
  return e;
}

bool close_edit(Scene& scene, Transaction& tx, const StopEdit& e, bool edited) {
  if (!edited) {
    scene.rollback(tx);
    return false;
  }
  tx.set_selection(e.elements);
  scene.commit(tx);
  return true;
}

using StopList = std::vector<std::pair<std::size_t, const Node*>>;

// Calls `edit` with each gradient that still exists and has stops of its own; true when any call
// returned true (made an edit).
template <typename Edit>
bool edit_stop_lists(const Scene& scene, const std::vector<std::uint64_t>& gradients, Edit edit) {
  bool edited = false;
  for (std::uint64_t g : gradients) {
    const Node* gradient = scene.find(g);
    if (gradient == nullptr) continue;
    const StopList stops = gradient_stop_children(*gradient);
    if (!stops.empty() && edit(g, stops)) edited = true;
  }
  return edited;
}

std::size_t clamp_index(std::int32_t index, std::size_t n) {
  if (index < 0) return 0;
  return std::min(static_cast<std::size_t>(index), n - 1);
}

double stop_offset(const Node& stop, double fallback) {
  return parse_gradient_number(stop.attr("offset"), fallback);
}

// A stop's opacity clamped to [0, 1], and whether the stop states one.
std::pair<double, bool> stop_opacity(const Node& stop) {
  const std::string text = stop_property(stop, "stop-opacity");
  if (text.empty()) return {1, false};
  return {std::clamp(parse_gradient_number(text, 1), 0.0, 1.0), true};
}

std::string stop_color_or_black(const Node& stop) {
  std::string c = stop_property(stop, "stop-color");
  return c.empty() ? "#000000" : c;
}

std::string hex_color(const std::array<int, 3>& rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
  return buf;
}

// The colour text of a new stop written as given: a bare hex colour gets its "#".
std::string stop_color_text(const std::string& color) {
  const bool hex_length =
      color.size() == 3 || color.size() == 4 || color.size() == 6 || color.size() == 8;
  const bool all_hex =
      std::all_of(color.begin(), color.end(), [](char c) { return hex_digit_value(c) >= 0; });
  return hex_length && all_hex ? "#" + color : color;
}

// Colour and opacity (with whether one is stated) of a stop inserted at t between its neighbours.
struct Blend {
  std::string color;
  double opacity = 1;
  bool has_opacity = false;
};

Blend blend_between(const Node* prev, const Node* next, double t) {
  Blend out;
  if (prev == nullptr || next == nullptr) {
    const Node& source = prev != nullptr ? *prev : *next;
    out.color = stop_color_or_black(source);
    std::tie(out.opacity, out.has_opacity) = stop_opacity(source);
    return out;
  }
  const double a = stop_offset(*prev, 0);
  const double b = stop_offset(*next, 1);
  const double u = b > a ? std::clamp((t - a) / (b - a), 0.0, 1.0) : 0.0;
  const std::string ca = stop_color_or_black(*prev);
  const std::string cb = stop_color_or_black(*next);
  std::array<int, 3> ra{}, rb{};
  if (parse_hex_rgb(ca, ra) && parse_hex_rgb(cb, rb)) {
    std::array<int, 3> mix{};
    for (int i = 0; i < 3; ++i) {
      const double v = std::round(ra[i] + (rb[i] - ra[i]) * u);
      mix[i] = static_cast<int>(std::clamp(v, 0.0, 255.0));
    }
    out.color = hex_color(mix);
  } else {
    out.color = u <= 0.5 ? ca : cb;
  }
  const auto [oa, has_a] = stop_opacity(*prev);
  const auto [ob, has_b] = stop_opacity(*next);
  out.has_opacity = has_a || has_b;
  out.opacity = out.has_opacity ? oa + (ob - oa) * u : 1;
  return out;
}

}  // namespace

std::vector<std::uint64_t> referenced_gradients(const Scene& scene,
                                                const std::vector<std::uint64_t>& nids,
                                                const std::string& name) {
  // First candidate per id: linear gradients before radial ones, each in document order.
  std::unordered_map<std::string, const Node*> by_id;
  for (const Node* g : gradient_candidates(scene.root()))
    if (const Attr* a = g->find("id"); a != nullptr && !a->value.empty())
      by_id.emplace(a->value, g);
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n == nullptr) continue;
    const std::string id = paint_ref_id(n->attr(name));
    if (id.empty()) continue;
    const auto it = by_id.find(id);
    if (it == by_id.end()) continue;
    if (std::find(out.begin(), out.end(), it->second->nid) == out.end())
      out.push_back(it->second->nid);
  }
  return out;
}

std::vector<std::pair<std::size_t, const Node*>> gradient_stop_children(const Node& gradient) {
  std::vector<std::pair<std::size_t, const Node*>> out;
  for (std::size_t i = 0; i < gradient.children.size(); ++i) {
    const Node& c = gradient.children[i];
    if (c.is_element() && localName(c.tag) == "stop") out.emplace_back(i, &c);
  }
  return out;
}

std::string stop_property(const Node& stop, std::string_view name) {
  std::string value = stop.attr(name);
  if (!value.empty()) return value;
  const Attr* style = stop.find("style");
  if (style == nullptr || style->value.empty()) return {};
  for (StyleDecl& d : parse_style_decls(style->value))
    if (d.name == name) return std::move(d.value);
  return {};
}

bool parse_hex_rgb(std::string_view text, std::array<int, 3>& rgb) {
  std::string s;
  for (char c : text)
    if (std::isspace(static_cast<unsigned char>(c)) == 0) s.push_back(c);
  if (s.empty() || s.front() != '#') return false;
  const std::string_view digits = std::string_view(s).substr(1);
  if (digits.size() != 3 && digits.size() != 6) return false;
  int v[6];
  for (std::size_t i = 0; i < digits.size(); ++i)
    if ((v[i] = hex_digit_value(digits[i])) < 0) return false;
  for (int i = 0; i < 3; ++i)
    rgb[i] = digits.size() == 3 ? v[i] * 17 : v[2 * i] * 16 + v[2 * i + 1];
  return true;
}

namespace {

bool recolor_stops(const Scene& scene, Transaction& tx, const StopEdit& e, std::int32_t index,
                   const std::string& color) {
  const std::string text = stop_color_text(color);
  return edit_stop_lists(scene, referenced_gradients(scene, e.targets, e.name),
                         [&](std::uint64_t, const StopList& stops) {
                           tx.set_attr(stops[clamp_index(index, stops.size())].second->nid,
                                       "stop-color", text);
                           return true;
                         });
}

}  // namespace

bool set_gradient_stop_color(Scene& scene, const std::vector<std::uint64_t>& nids,
                             PaintTarget target, std::int32_t index, const std::string& color) {
  const StopEdit e = prepare(scene, nids, target);
  if (e.elements.empty() || color.empty() || e.targets.empty()) return false;
  Transaction tx = scene.begin(attr_change_label(e.name), false);
  return close_edit(scene, tx, e, recolor_stops(scene, tx, e, index, color));
}

bool set_gradient_stop_color_in_tx(const Scene& scene, Transaction& tx,
                                   const std::vector<std::uint64_t>& nids, PaintTarget target,
                                   std::int32_t index, const std::string& color) {
  const StopEdit e = prepare(scene, nids, target);
  if (e.elements.empty() || color.empty() || e.targets.empty()) return false;
  return recolor_stops(scene, tx, e, index, color);
}

bool set_gradient_stop_offset(Scene& scene, const std::vector<std::uint64_t>& nids,
                              PaintTarget target, std::int32_t index, double offset) {
  if (!std::isfinite(offset)) return false;
  const StopEdit e = prepare(scene, nids, target);
  if (e.elements.empty() || e.targets.empty()) return false;
  Transaction tx = scene.begin(attr_change_label(e.name), false);
  const double t = std::min(1.0, std::max(0.0, offset));
  const bool edited = edit_stop_lists(
      scene, referenced_gradients(scene, e.targets, e.name),
      [&](std::uint64_t, const StopList& stops) {
        const std::size_t i = clamp_index(index, stops.size());
        const double lower = i > 0 ? stop_offset(*stops[i - 1].second, 0) : 0;
        const double upper = i + 1 < stops.size() ? stop_offset(*stops[i + 1].second, 1) : 1;
        // Out-of-order neighbours: the upper bound wins.
        const std::string text = fmt_num4(std::min(upper, std::max(lower, t)));
        const Node& stop = *stops[i].second;
        if (stop.attr("offset") == text) return false;
        tx.set_attr(stop.nid, "offset", text);
        return true;
      });
  return close_edit(scene, tx, e, edited);
}

bool insert_gradient_stop(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                          double offset, std::int32_t* new_index) {
  if (nids.empty() || !std::isfinite(offset)) return false;
  const StopEdit e = prepare(scene, nids, target);
  if (e.elements.empty() || e.targets.empty()) return false;
  const std::vector<std::uint64_t> gradients = referenced_gradients(scene, e.targets, e.name);
  if (gradients.empty()) return false;
  Transaction tx = scene.begin(attr_change_label(e.name), false);
  const double t = std::max(0.0, std::min(offset, 1.0));
  bool reported = false;
  const bool edited =
      edit_stop_lists(scene, gradients, [&](std::uint64_t g, const StopList& stops) {
        const std::size_t n = stops.size();
        std::size_t k = 0;
        while (k < n && !(stop_offset(*stops[k].second, 0) > t)) ++k;
        const Blend b = blend_between(k >= 1 ? stops[k - 1].second : nullptr,
                                      k < n ? stops[k].second : nullptr, t);
        std::vector<std::pair<std::string, std::string>> attrs = {{"offset", fmt_num4(t)},
                                                                  {"stop-color", b.color}};
        if (b.has_opacity && b.opacity != 1)
          attrs.emplace_back("stop-opacity", fmt_num4(b.opacity));
        // Directly after the last stop when it goes last, before any later child that is no stop.
        const std::size_t at = k < n ? stops[k].first : stops.back().first + 1;
        tx.insert(g, at, make_empty_element("stop", attrs));
        if (new_index != nullptr && !reported) *new_index = static_cast<std::int32_t>(k);
        reported = true;
        return true;
      });
  return close_edit(scene, tx, e, edited);
}

bool remove_gradient_stop(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                          std::int32_t index) {
  if (nids.empty()) return false;
  const StopEdit e = prepare(scene, nids, target);
  if (e.elements.empty() || e.targets.empty()) return false;
  const std::vector<std::uint64_t> gradients = referenced_gradients(scene, e.targets, e.name);
  if (gradients.empty()) return false;
  Transaction tx = scene.begin(attr_change_label(e.name), false);
  const bool edited = edit_stop_lists(scene, gradients, [&](std::uint64_t, const StopList& stops) {
    if (stops.size() < 3) return false;  // a gradient keeps at least two stops
    tx.remove(stops[clamp_index(index, stops.size())].second->nid);
    return true;
  });
  return close_edit(scene, tx, e, edited);
}

}  // namespace svgscene
