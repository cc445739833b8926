#include "document/paint/paint_servers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <tuple>

#include "scene/node_builders.h"
#include "scene/style_decl.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using StopSignature = std::vector<std::tuple<std::string, std::string, std::string>>;

StopSignature stop_signature(const Node& element) {
  StopSignature out;
  for (const Node& c : element.children) {
    if (!c.is_element() || localName(c.tag) != "stop") continue;
    std::string color = c.attr("stop-color");
    if (color.empty()) color = "#000000";
    std::string opacity = c.attr("stop-opacity");
    if (opacity.empty()) opacity = "1";
    out.emplace_back(c.attr("offset"), std::move(color), std::move(opacity));
  }
  return out;
}

}  // namespace

double round4(double x) {
  const double scaled = x * 10000;
  // Past 2^52 a double holds no fractions, so the value already has at most 4 decimals (and
  // scaling could overflow).
  if (!std::isfinite(scaled) || !(std::fabs(scaled) < 4503599627370496.0)) return x;
  return std::trunc(scaled + std::copysign(0.49999999999999994, scaled)) / 10000;
}

std::string fmt_num4(double x) {
  if (!std::isfinite(x)) return "0";
  const double v = round4(x);
  if (v == 0) return "0";
  char buf[400];
  const bool whole = std::fabs(v) < 1e15 && v == std::trunc(v);
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, whole ? 0 : 4);
  std::string s(buf, res.ptr);
  if (!whole) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

void collect_elements_of_kind(const Node& root, ElementKind kind, std::vector<const Node*>& out) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->kind == kind) out.push_back(n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

std::vector<std::pair<std::string, std::string>> attribute_signature(const Node& element) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Attr& a : element.attrs) {
    const std::string_view local = localName(a.name);
    if (local != "id") out.emplace_back(std::string(local), a.value);
  }
  std::sort(out.begin(), out.end());
  return out;
}

const Node* find_equal_paint_server(const Scene& scene, const Node& candidate) {
  std::vector<const Node*> rivals;
  collect_elements_of_kind(scene.root(), candidate.kind, rivals);
  if (rivals.empty()) return nullptr;
  const auto attrs = attribute_signature(candidate);
  const StopSignature stops = stop_signature(candidate);
  for (const Node* r : rivals) {
    if (attribute_signature(*r) == attrs && stop_signature(*r) == stops) return r;
  }
  return nullptr;
}

std::uint64_t insert_paint_server_def(Scene& scene, Transaction& tx, Node node,
                                      const std::string& id) {
  node.attrs.push_back(make_attr("id", id));
  const std::uint64_t defs = ensure_defs(scene, tx);
  const Node* defs_node = defs != 0 ? scene.find(defs) : nullptr;
  if (defs_node == nullptr) return 0;
  return tx.insert(defs, defs_node->children.size(), std::move(node));
}

void set_paint_attr(Transaction& tx, Scene& scene, std::uint64_t nid, const std::string& name,
                    const std::string& value) {
  const Node* node = scene.find(nid);
  if (node == nullptr) {
    tx.set_attr(nid, name, value);  // names no node: changes nothing, as the transaction says
    return;
  }
  tx_set_attr_unshadowed(tx, *node, name, value);
}

std::vector<std::uint64_t> expand_paint_targets(const Scene& scene,
                                                const std::vector<std::uint64_t>& nids,
                                                PaintTarget target) {
  std::vector<std::uint64_t> out;
  std::vector<const Node*> stack;
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n == nullptr || !n->is_element()) continue;
    if (n->kind != ElementKind::g) {
      const bool open_line = n->kind == ElementKind::line || n->kind == ElementKind::polyline;
      if (!(open_line && target == PaintTarget::fill)) out.push_back(nid);
      continue;
    }
    stack.clear();
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    while (!stack.empty()) {
      const Node* c = stack.back();
      stack.pop_back();
      if (!c->is_element()) continue;
      if (c->kind != ElementKind::g) out.push_back(c->nid);
      for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) stack.push_back(&*it);
    }
  }
  return out;
}

std::vector<std::uint64_t> existing_elements(const Scene& scene,
                                             const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : nids)
    if (const Node* n = scene.find(nid); n != nullptr && n->is_element()) out.push_back(nid);
  return out;
}

void collect_ids(const Node& node, std::set<std::string>& ids) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      if (const Attr* a = n->find("id"); a != nullptr && !a->value.empty()) ids.insert(a->value);
    }
    for (const Node& c : n->children) stack.push_back(&c);
  }
}

std::string next_derived_id(const Node& root, const std::string& previous) {
  std::set<std::string> ids;
  collect_ids(root, ids);
  std::size_t digits = 0;
  while (digits < previous.size() &&
         std::isdigit(static_cast<unsigned char>(previous[previous.size() - 1 - digits])) != 0)
    ++digits;
  std::string stem = previous + "_";
  std::uint64_t n = 1;
  if (digits >= 1 && digits <= 15) {
    stem = previous.substr(0, previous.size() - digits);
    std::from_chars(previous.data() + stem.size(), previous.data() + previous.size(), n);
  }
  for (;;) {
    ++n;
    std::string candidate = stem + std::to_string(n);
    if (!ids.contains(candidate)) return candidate;
  }
}

}  // namespace svgscene
