#include "facade/scene_passes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <unordered_set>

#include "document/bounds.h"
#include "document/clipboard.h"
#include "document/layers.h"
#include "document/symbols.h"
#include "facade/area_text_measure.h"
#include "facade/node_helpers.h"
#include "facade/save_passes.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/svg_content.h"
#include "scene/tree_helpers.h"
#include "scene/xml_text.h"
#include "svg/deliverable.h"
#include "svg/normalize.h"

namespace fenwa {

using svgscene::localName;
using svgscene::Node;
using svgscene::Rect;

namespace {

constexpr std::string_view kBlanks = " \t\n\r";

std::string_view trim_blanks(std::string_view s) {
  const std::size_t a = s.find_first_not_of(kBlanks);
  if (a == std::string_view::npos) return {};
  const std::size_t b = s.find_last_not_of(kBlanks);
  return s.substr(a, b - a + 1);
}

std::string_view local(const Node& n) { return localName(n.tag); }

// Pre-order over the subtree of `node`, itself first; `visit` returns false to skip a subtree.
template <class N, class Visit>
void walk(N& node, Visit visit) {
  std::vector<N*> stack{&node};
  while (!stack.empty()) {
    N* n = stack.back();
    stack.pop_back();
    if (!visit(*n)) continue;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

bool is_definition_kind(const Node& n) {
  static const std::unordered_set<std::string_view> names = {
      "defs",   "linearGradient", "radialGradient", "stop",    "pattern",  "clipPath",
      "filter", "meshgradient",   "meshGradient",   "meshrow", "meshpatch"};
  const std::string_view l = local(n);
  return names.count(l) || (l.size() > 2 && l.substr(0, 2) == "fe");
}

}  // namespace

std::vector<std::uint64_t> fnwa_nids_from_strings(const Node& root,
                                                  const std::vector<std::string>& marks) {
  std::vector<std::uint64_t> out;
  for (const std::string& m : marks) {
    if (m.empty()) continue;
    const Node* n = svgscene::find_by_nid_indexed(root, m);
    if (n && n->nid != 0) out.push_back(n->nid);
  }
  return out;
}

std::vector<svgscene::AlignUnit> fnwa_selection_units(const Node& root,
                                                      const std::vector<std::uint64_t>& nids) {
  std::vector<svgscene::AlignUnit> units;
  std::unordered_set<std::uint64_t> held;
  for (std::uint64_t nid : nids) {
    if (held.count(nid)) continue;
    svgscene::AlignUnit unit{nid};
    held.insert(nid);
    if (const Node* n = svgscene::find_node_indexed(root, nid)) {
      const Node* partner = fnwa_area_text_partner(root, *n);
      if (partner && partner->nid != 0 && !held.count(partner->nid)) {
        unit.push_back(partner->nid);
        held.insert(partner->nid);
      }
    }
    units.push_back(std::move(unit));
  }
  return units;
}

std::string fnwa_style_or_attr(const Node& node, std::string_view name) {
  return fnwa_effective_property(node, name);
}

std::string fnwa_attr_or_style(const Node& node, std::string_view name) {
  std::string a = node.attr(name);
  if (!a.empty()) return a;
  for (const StyleDeclaration& d : fnwa_parse_style(node.attr("style"))) {
    if (d.first == name) return d.second;
  }
  return {};
}

std::string fnwa_declared_style_value(const Node& node, std::string_view name) {
  if (!node.is_element()) return {};
  std::string v = fnwa_effective_property(node, name);
  return v == "inherit" ? std::string() : v;
}

const Node* fnwa_find_node_by_id(const Node& node, std::string_view id) {
  const Node* found = nullptr;
  walk(node, [&](const Node& n) {
    if (found) return false;
    if (n.is_element()) {
      const svgscene::Attr* a = n.find("id");
      if (a && a->name == "id" && a->value == id) {
        found = &n;
        return false;
      }
    }
    return true;
  });
  return found;
}

std::uint64_t fnwa_find_nid_by_id(const Node& root, std::string_view id) {
  const Node* n = fnwa_find_node_by_id(root, id);
  return n ? n->nid : 0;
}

void fnwa_node_set_attr(Node& node, std::string_view name, std::string_view value) {
  for (svgscene::Attr& a : node.attrs) {
    if (localName(a.name) == name) {
      svgnorm::set_attr_value(a, value);
      return;
    }
  }
  node.attrs.push_back(svgscene::make_attr(std::string(name), std::string(value)));
}

std::uint64_t fnwa_dedupe_nids(Node& root, std::uint64_t counter) {
  std::unordered_set<std::string> seen;
  walk(root, [&](Node& n) {
    if (!n.is_element()) return true;
    for (svgscene::Attr& a : n.attrs) {
      if (a.name != "data-fnwa-nid") continue;
      if (a.value.empty()) break;
      if (seen.insert(a.value).second) break;
      ++counter;
      const std::string text = std::to_string(counter);
      svgnorm::set_attr_value(a, text);
      svgscene::forget_nid_text_index();
      seen.insert(text);
      break;
    }
    return true;
  });
  return counter;
}

std::uint64_t fnwa_seed_unmarked_nids(Node& root, std::uint64_t counter) {
  static const std::unordered_set<std::string_view> drawables = {
      "path", "rect",  "circle", "ellipse", "line", "polyline", "polygon",
      "text", "tspan", "image",  "use",     "g",    "a"};
  std::vector<std::pair<Node*, bool>> stack{{&root, false}};
  while (!stack.empty()) {
    auto [n, in_defs] = stack.back();
    stack.pop_back();
    if (n->is_element() && n->attr("data-fnwa-nid").empty()) {
      const bool mark = !n->attr("id").empty() || (!in_defs && drawables.count(local(*n)) != 0);
      if (mark) fnwa_ensure_nid_attr(*n, std::to_string(++counter));
    }
    const bool child_defs = in_defs || (n->is_element() && local(*n) == "defs");
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
      stack.push_back({&*it, child_defs});
    }
  }
  return counter;
}

Rect visual_bounds_with_stroke(const Node& root, const Node& node) {
  if (!node.is_element()) return {};
  const std::string_view l = local(node);
  if (l == "g" || l == "a" || l == "switch" || l == "svg" || is_definition_kind(node)) return {};
  // ink_bbox_of adds the children's boxes; shapes have none that draw.
  return svgscene::ink_bbox_of(root, node);
}

Rect fnwa_visual_bounds(const Node& root, const Node& node) {
  if (!node.is_element() || is_definition_kind(node)) return {};
  return svgscene::ink_bbox_of(root, node);
}

void retarget_area_and_thread_links(Node& copy, const RenameMap& map) {
  static constexpr std::string_view kLinks[] = {"data-fnwa-area-shape", "data-fnwa-area-text",
                                                "data-fnwa-thread-next"};
  walk(copy, [&](Node& n) {
    if (!n.is_element()) return true;
    for (std::string_view name : kLinks) {
      const svgscene::Attr* a = n.find(name);
      if (!a || a->value.empty()) continue;
      std::string_view id = a->value;
      if (id.front() == '#') id.remove_prefix(1);
      auto it = map.find(std::string(id));
      if (it != map.end()) {
        fnwa_node_set_attr(n, name, "#" + it->second);
      } else {
        fnwa_remove_attr_local(n, name);
      }
    }
    return true;
  });
}

namespace {

// The id of the first "url(" reference of a value; empty when there is none.
std::string first_url_id(std::string_view v) {
  std::size_t p = v.find("url(");
  if (p == std::string_view::npos) return {};
  p += 4;
  while (p < v.size() && kBlanks.find(v[p]) != std::string_view::npos) ++p;
  if (p < v.size() && (v[p] == '\'' || v[p] == '"')) ++p;
  if (p >= v.size() || v[p] != '#') return {};
  ++p;
  const std::size_t start = p;
  while (p < v.size() && v[p] != ')' && v[p] != '\'' && v[p] != '"' &&
         kBlanks.find(v[p]) == std::string_view::npos) {
    ++p;
  }
  return std::string(v.substr(start, p - start));
}

}  // namespace

void fnwa_clone_external_clip_defs(svgscene::Transaction& tx, const Node& root,
                                   svgscene::IdAllocator& ids, Node& copy, const RenameMap& map) {
  walk(copy, [&](Node& n) {
    if (!n.is_element()) return true;
    for (std::string_view attr : {std::string_view("clip-path"), std::string_view("mask")}) {
      const std::string id = first_url_id(n.attr(attr));
      if (id.empty() || map.count(id)) continue;
      const Node* def = fnwa_find_node_by_id(root, id);
      if (!def || (local(*def) != "clipPath" && local(*def) != "mask")) continue;
      const Node* parent = svgscene::find_parent_indexed(root, def->nid);
      if (!parent) continue;
      Node clone = svgscene::clipboard::clone_reid(*def, ids, nullptr);
      fnwa_strip_nid_attrs(clone);
      const std::string fresh = clone.attr("id");
      if (fresh.empty()) continue;
      if (tx.insert(parent->nid, parent->children.size(), std::move(clone)) == 0) continue;
      fnwa_node_set_attr(n, attr, "url(#" + fresh + ")");
      if (n.attr("data-fnwa-mask") == id) fnwa_node_set_attr(n, "data-fnwa-mask", fresh);
    }
    return true;
  });
}

void collect_references(std::string_view text, std::vector<std::string>& out) {
  for (std::size_t p = text.find('#'); p != std::string_view::npos; p = text.find('#', p + 1)) {
    const std::string_view before = text.substr(0, p);
    auto ends = [&](std::string_view s) {
      return before.size() >= s.size() && before.substr(before.size() - s.size()) == s;
    };
    const bool ref =
        ends("url(") || ends("url(\"") || ends("url('") || ends("href=\"") || ends("href='");
    if (!ref) continue;
    std::size_t e = p + 1;
    while (e < text.size() &&
           std::string_view(" \t\n\r\"')>").find(text[e]) == std::string_view::npos) {
      ++e;
    }
    if (e > p + 1) out.emplace_back(text.substr(p + 1, e - p - 1));
  }
}

bool kt5244_bundle_items(std::string_view library_svg, std::string_view prefix,
                         std::string& symbol_id, std::vector<Node>& items) {
  const svgscene::Document doc = svgscene::parse(svgnorm::normalize(std::string(library_svg)).text);
  const Node* svg = svgscene::svg_content(doc.root);
  if (!svg) return false;
  const Node* defs = nullptr;
  for (const Node& c : svg->children) {
    if (c.is_element() && local(c) == "defs") {
      defs = &c;
      break;
    }
  }
  if (!defs) return false;
  for (const Node& c : defs->children) {
    if (c.is_element() && local(c) != "style") items.push_back(c);
  }
  if (items.empty()) return false;
  RenameMap map;
  for (Node& item : items) {
    walk(item, [&](Node& n) {
      if (!n.is_element() || prefix.empty()) return true;
      const std::string id = n.attr("id");
      if (id.empty() || id.starts_with(prefix)) return true;
      const std::string fresh = std::string(prefix) + id;
      map[id] = fresh;
      fnwa_node_set_attr(n, "id", fresh);
      return true;
    });
  }
  if (!map.empty()) {
    for (Node& item : items) svgscene::clipboard::rewrite_refs(item, map);
  }
  if (auto it = map.find(symbol_id); it != map.end()) symbol_id = it->second;
  return true;
}

bool fnwa_insert_bundle_defs(svgscene::Scene& scene, svgscene::Transaction& tx,
                             std::vector<Node> items) {
  const std::uint64_t defs = svgscene::ensure_defs(scene, tx);
  if (defs == 0) return false;
  for (Node& item : items) {
    svgscene::clear_nids(item);
    const Node* d = scene.find(defs);
    if (!d || tx.insert(defs, d->children.size(), std::move(item)) == 0) return false;
  }
  return true;
}

const Node* fnwa_find_parent(const Node& node, std::uint64_t nid) {
  const Node* found = nullptr;
  walk(node, [&](const Node& n) {
    if (found) return false;
    for (const Node& c : n.children) {
      if (c.nid == nid) {
        found = &n;
        return false;
      }
    }
    return true;
  });
  return found;
}

bool fnwa_use_paint_reaches(const Node& root, const Node& use, std::string_view name, int depth) {
  // One budget over the whole question, instances within instances included.
  std::size_t budget = kUsePaintReachBudget;
  struct Item {
    const Node* node;
    int depth;
  };
  auto resolve = [&](const Node& u) -> const Node* {
    std::string href = u.href();
    std::string_view h = href;
    h.remove_prefix(std::min(h.size(), h.find_first_not_of(kBlanks)));
    if (h.size() < 2 || h.front() != '#') return nullptr;
    const std::uint64_t nid = fnwa_find_nid_by_id(root, h.substr(1));
    return nid ? svgscene::find_node_indexed(root, nid) : nullptr;
  };
  if (depth > 4) return false;
  const Node* target = resolve(use);
  if (!target) return false;
  std::vector<Item> stack{{target, depth}};
  while (!stack.empty()) {
    if (budget-- == 0) return true;
    const Item it = stack.back();
    stack.pop_back();
    const Node& n = *it.node;
    if (!n.is_element()) continue;
    const std::string v(trim_blanks(fnwa_style_or_attr(n, name)));
    if (!v.empty() && v != "inherit") continue;
    const std::string_view l = local(n);
    if (l == "use") {
      if (it.depth + 1 > 4) continue;
      if (const Node* t = resolve(n)) stack.push_back({t, it.depth + 1});
      continue;
    }
    if (l == "path" || l == "rect" || l == "circle" || l == "ellipse" || l == "line" ||
        l == "polyline" || l == "polygon" || l == "text") {
      return true;
    }
    if (l == "title" || l == "desc" || l == "metadata" || l == "defs" || l == "image" ||
        l == "style" || l == "clipPath" || l == "mask") {
      continue;
    }
    for (auto c = n.children.rbegin(); c != n.children.rend(); ++c) {
      stack.push_back({&*c, it.depth});
    }
  }
  return false;
}

std::vector<std::uint64_t> fnwa_instances_hiding_paint(svgscene::Scene& scene,
                                                       const std::vector<std::uint64_t>& nids,
                                                       const std::vector<std::string>& names) {
  std::vector<std::uint64_t> out;
  const Node& root = scene.root();
  for (std::uint64_t nid : nids) {
    const Node* start = scene.find(nid);
    if (!start) continue;
    walk(*start, [&](const Node& n) {
      if (!n.is_element()) return false;
      const std::string_view l = local(n);
      if (l == "use") {
        for (const std::string& name : names) {
          if (!fnwa_use_paint_reaches(root, n, name, 0)) {
            out.push_back(n.nid);
            break;
          }
        }
        return false;
      }
      return l == "g" || l == "a";
    });
  }
  return out;
}

bool fnwa_break_instances_hiding_paint(svgscene::Scene& scene,
                                       const std::vector<std::uint64_t>& nids,
                                       const std::vector<std::string>& names) {
  const std::vector<std::uint64_t> hiding = fnwa_instances_hiding_paint(scene, nids, names);
  if (hiding.empty()) return false;
  return svgscene::symbol_break_link(scene, hiding).ok;
}

std::string fnwa_node_text_content(const Node& node) {
  std::string text;
  walk(node, [&](const Node& n) {
    if (n.type == svgscene::NodeType::Text) text += n.text;
    return n.is_element();
  });
  return svgscene::decode_text_references(text);
}

std::function<double(const std::string&, const svgscene::AreaFont&)> fnwa_area_measure() {
  // The measurer shares the canvas's one text engine, made once and used under its lock.
  return [](const std::string& text, const svgscene::AreaFont& font) {
    return text.empty() ? 0.0 : svgscene::canvas_area_text_measure(text, font);
  };
}

namespace {

std::pair<double, double> std_deviation(const Node& n, bool drop_shadow) {
  const std::string text = n.attr("stdDeviation");
  const std::string_view t = trim_blanks(text);
  if (t.empty()) return drop_shadow ? std::pair{2.0, 2.0} : std::pair{0.0, 0.0};
  double sx = 0;
  std::size_t used = svgscene::read_c_double(t, sx);
  if (used == 0) sx = 0;
  std::size_t p = used;
  while (p < t.size() && (kBlanks.find(t[p]) != std::string_view::npos || t[p] == ',')) ++p;
  double sy = 0;
  if (p >= t.size() || svgscene::read_c_double(t.substr(p), sy) == 0) sy = sx;
  return {sx, sy};
}

}  // namespace

FilterReach fnwa_filter_reach(const Node& filter) {
  FilterReach r;
  for (const Node& top : filter.children) {
    walk(top, [&](const Node& n) {
      if (!n.is_element()) return false;
      const std::string_view l = local(n);
      if (l == "feGaussianBlur") {
        const auto [sx, sy] = std_deviation(n, false);
        r.x += 3 * std::fabs(sx);
        r.y += 3 * std::fabs(sy);
      } else if (l == "feOffset") {
        r.x += std::fabs(n.num("dx", 0));
        r.y += std::fabs(n.num("dy", 0));
      } else if (l == "feDropShadow") {
        const auto [sx, sy] = std_deviation(n, true);
        r.x += 3 * std::fabs(sx) + std::fabs(n.num("dx", 2));
        r.y += 3 * std::fabs(sy) + std::fabs(n.num("dy", 2));
      }
      return true;
    });
  }
  return r;
}

bool fnwa_dv_gc_predicate(const Node& node, const std::unordered_set<std::string>& referenced) {
  if (!node.is_element()) return false;
  const std::string_view l = local(node);
  if (l != "symbol" && l != "clipPath" && l != "mask") return false;
  const std::string id = node.attr("id");
  return !id.empty() && !referenced.count(id);
}

}  // namespace fenwa
