#include "geometry/shape_builder/operands.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "geometry/shape_builder/arrangement.h"
#include "scene/effective_geometry.h"
#include "scene/scene.h"
#include "scene/shapes.h"

namespace svgscene {

namespace {

bool display_none(const Node& node) { return attr_or_style(node, "display") == "none"; }

std::string_view trim_blank_tab(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string attr_or_style(const Node& node, std::string_view name) {
  std::string value = node.attr(name);
  if (!value.empty()) return value;
  if (name.empty()) return {};
  const std::string style = node.attr("style");
  const std::string_view s(style);
  std::size_t from = 0;
  while (from < s.size()) {
    const std::size_t at = s.find(name, from);
    if (at == std::string_view::npos) break;
    from = at + 1;
    if (at != 0 && s[at - 1] != ';' && s[at - 1] != ' ') continue;
    std::size_t p = at + name.size();
    while (p < s.size() && s[p] == ' ') ++p;
    if (p >= s.size() || s[p] != ':') continue;
    const std::size_t end = s.find(';', p + 1);
    return std::string(
        trim_blank_tab(s.substr(p + 1, end == std::string_view::npos ? s.npos : end - p - 1)));
  }
  return {};
}

bool all_subpaths_closed(const PathData& path) {
  const std::vector<PathData> subs = split_subpaths(path);
  if (subs.empty()) return false;
  for (const PathData& sub : subs) {
    if (sub.segs.back().kind == SegKind::Close) continue;
    const Point start = sub.segs.front().target();
    Point cur = start;
    for (const PathSeg& seg : sub.segs) cur = seg.kind == SegKind::Close ? start : seg.target();
    if (!(cur.dist(start) <= 1e-6)) return false;
  }
  return true;
}

bool is_hairline_fill(const Node& node) {
  if (node.kind == ElementKind::path) {
    const std::string d = node.attr("d");
    if (d.find_first_of("zZ") != std::string::npos) return false;
  }
  const PathData g = effective_geometry(node);
  if (g.segs.empty() || all_subpaths_closed(g)) return false;
  const Rect b = g.bbox();
  if (b.empty()) return false;
  const double diag = std::hypot(b.x1 - b.x0, b.y1 - b.y0);
  if (!(diag > 0)) return false;
  double area = 0;
  for (const PathData& sub : split_subpaths(g)) area += subpath_area(sub);
  return diag * diag * 1e-6 > area;
}

OperandClass operand_class(const Node& node) {
  if (!node.is_element() || !is_basic_shape_kind(node.kind)) return OperandClass::none;
  if (display_none(node)) return OperandClass::none;
  if (node.attr("data-fnwa-locked") == "true" || node.attr("data-locked") == "true")
    return OperandClass::none;
  if (!node.attr("data-fnwa-area-text").empty()) return OperandClass::none;
  if (node.kind == ElementKind::line) return OperandClass::open;
  if (attr_or_style(node, "fill") == "none") {
    const PathData g = effective_geometry(node);
    if (all_subpaths_closed(g)) return OperandClass::closed;
    return g.segs.empty() ? OperandClass::none : OperandClass::open;
  }
  if ((node.kind == ElementKind::path || node.kind == ElementKind::polyline) &&
      is_hairline_fill(node))
    return OperandClass::open;
  return OperandClass::closed;
}

bool is_open_operand(const Node& node) { return operand_class(node) == OperandClass::open; }

void collect_operands(const Node& node, std::vector<std::uint64_t>& out,
                      std::vector<bool>* open_flags) {
  // An explicit stack: selected groups may nest arbitrarily deep.
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element() || display_none(*n)) continue;
    switch (operand_class(*n)) {
      case OperandClass::closed:
        out.push_back(n->nid);
        if (open_flags) open_flags->push_back(false);
        break;
      case OperandClass::open:
        if (open_flags) {
          out.push_back(n->nid);
          open_flags->push_back(true);
        }
        break;
      case OperandClass::none:
        if (n->kind == ElementKind::g || n->kind == ElementKind::unknown) {
          for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(&*it);
        }
        break;
    }
  }
}

std::vector<std::uint64_t> operand_census(const Node& root, const std::vector<std::uint64_t>& ids,
                                          std::vector<bool>* open_flags) {
  std::vector<std::uint64_t> out;
  if (ids.empty()) return out;
  const std::unordered_set<std::uint64_t> listed(ids.begin(), ids.end());

  if (is_indexed_root(root)) {
    std::vector<std::pair<std::vector<std::uint64_t>, const Node*>> entries;
    std::unordered_set<const Node*> taken;
    for (std::uint64_t id : ids) {
      const Node* node = find_node_indexed(root, id);
      if (!node || !node->is_element() || node == &root) continue;
      std::vector<std::uint64_t> chain;
      const Node* at = node;
      bool skip = false;
      while (at != &root) {
        const Node* parent = find_parent_indexed(root, at->nid);
        if (!parent) {
          skip = true;
          break;
        }
        if (parent != &root && parent->is_element() && listed.count(parent->nid)) {
          skip = true;
          break;
        }
        std::uint64_t index = 0;
        for (std::size_t k = 0; k < parent->children.size(); ++k) {
          if (&parent->children[k] == at) {
            index = k;
            break;
          }
        }
        chain.push_back(index);
        at = parent;
      }
      if (skip || !taken.insert(node).second) continue;
      std::reverse(chain.begin(), chain.end());
      entries.emplace_back(std::move(chain), node);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& l, const auto& r) { return l.first < r.first; });
    for (const auto& e : entries) collect_operands(*e.second, out, open_flags);
    return out;
  }

  // Walking: depth first from the root in child order, with an explicit stack.
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && listed.count(n->nid)) {
      collect_operands(*n, out, open_flags);
      continue;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

std::vector<std::uint64_t> shape_builder_operands(const Node& root,
                                                  const std::vector<std::uint64_t>& ids,
                                                  std::vector<bool>* open_flags) {
  std::vector<bool> flags;
  std::vector<std::uint64_t> out = operand_census(root, ids, &flags);
  if (open_flags) *open_flags = std::move(flags);
  return out;
}

std::vector<std::uint64_t> closed_operands(const Node& root,
                                           const std::vector<std::uint64_t>& ids) {
  return operand_census(root, ids, nullptr);
}

}  // namespace svgscene
