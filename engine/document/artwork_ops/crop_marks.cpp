#include "artwork_ops/crop_marks.h"

#include <cmath>
#include <unordered_set>
#include <utility>

#include "document/document_element.h"
#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/transaction.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool has_title_child(const Node& g) {
  for (const Node& c : g.children) {
    if (c.is_element() && localName(c.tag) == "title") return true;
  }
  return false;
}

bool is_guides_layer(const Node& g) {
  return g.attr("id") == "fnwa_guides_layer" || !g.attr("data-fnwa-guides-layer").empty();
}

Node mark_line(const Point& from, const Point& to, const std::string& id) {
  std::vector<std::pair<std::string, std::string>> attrs{{"x1", js_number_to_string(from.x)},
                                                         {"y1", js_number_to_string(from.y)},
                                                         {"x2", js_number_to_string(to.x)},
                                                         {"y2", js_number_to_string(to.y)},
                                                         {"fill", "none"},
                                                         {"stroke", "#000000"},
                                                         {"stroke-width", "0.3"}};
  if (!id.empty()) attrs.emplace_back("id", id);
  return make_empty_element("line", attrs);
}

}  // namespace

bool is_crop_marks_group(const Node& node) {
  return node.is_element() && localName(node.tag) == "g" &&
         !node.attr("data-fnwa-crop-marks").empty();
}

const Node* find_crop_marks_group(const Node& node) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (is_crop_marks_group(*n)) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

std::uint64_t crop_marks_group_nid(const Node& root) {
  const Node* g = find_crop_marks_group(root);
  return g ? g->nid : 0;
}

std::vector<std::uint64_t> selection_without_crop_marks(const Node& root,
                                                        const std::vector<std::uint64_t>& nids) {
  std::unordered_set<std::uint64_t> excluded;
  std::vector<std::pair<const Node*, bool>> stack{{&root, false}};
  while (!stack.empty()) {
    auto [n, inside] = stack.back();
    stack.pop_back();
    const bool marks = inside || is_crop_marks_group(*n);
    if (marks) excluded.insert(n->nid);
    for (const Node& c : n->children) stack.push_back({&c, marks});
  }
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : nids) {
    if (!excluded.count(nid)) out.push_back(nid);
  }
  return out;
}

Node make_crop_marks_group(const std::string& id) {
  std::vector<std::pair<std::string, std::string>> attrs;
  if (!id.empty()) attrs.emplace_back("id", id);
  attrs.emplace_back("data-fnwa-crop-marks", "1");
  return make_element("g", attrs);
}

CropMarksResult make_crop_marks(Scene& scene, const Rect& b,
                                const std::function<std::string()>& make_id) {
  if (b.empty() || !std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) ||
      !std::isfinite(b.y1)) {
    return {};
  }
  const Node* content = svg_content(scene.root());
  if (!content) return {};
  const Node* parent = content;
  for (const Node& c : content->children) {
    if (c.is_element() && localName(c.tag) == "g" && !is_guides_layer(c) &&
        !is_crop_marks_group(c) && has_title_child(c)) {
      parent = &c;
    }
  }
  const std::uint64_t parent_nid = parent->nid;
  if (parent_nid == 0) return {};

  const auto next_id = [&] { return make_id ? make_id() : std::string(); };
  CropMarksResult r;
  Transaction tx = scene.begin("Make Crop Marks");
  if (const Node* old = find_crop_marks_group(scene.root())) {
    tx.remove(old->nid);
    r.replaced = true;
  }
  const Node* p = scene.find(parent_nid);
  const std::uint64_t group =
      p ? tx.insert(parent_nid, p->children.size(), make_crop_marks_group(next_id())) : 0;
  if (!group) {
    scene.rollback(tx);
    return {};
  }
  const Point marks[8][2] = {
      {{b.x0 - 21, b.y0}, {b.x0 - 3, b.y0}}, {{b.x0, b.y0 - 21}, {b.x0, b.y0 - 3}},
      {{b.x1 + 3, b.y0}, {b.x1 + 21, b.y0}}, {{b.x1, b.y0 - 21}, {b.x1, b.y0 - 3}},
      {{b.x0 - 21, b.y1}, {b.x0 - 3, b.y1}}, {{b.x0, b.y1 + 3}, {b.x0, b.y1 + 21}},
      {{b.x1 + 3, b.y1}, {b.x1 + 21, b.y1}}, {{b.x1, b.y1 + 3}, {b.x1, b.y1 + 21}},
  };
  for (std::size_t i = 0; i < 8; ++i) {
    const std::uint64_t line = tx.insert(group, i, mark_line(marks[i][0], marks[i][1], next_id()));
    if (!line) {
      scene.rollback(tx);
      return {};
    }
    r.nids.push_back(line);
    ++r.lines;
  }
  scene.commit(tx);
  r.made = true;
  r.group = group;
  r.nids.insert(r.nids.begin(), group);
  return r;
}

bool release_crop_marks(Scene& scene) {
  const Node* g = find_crop_marks_group(scene.root());
  if (!g || g->nid == 0) return false;
  const std::uint64_t nid = g->nid;
  Transaction tx = scene.begin("Release Crop Marks");
  tx.remove(nid);
  return commit_if_changed(scene, tx);
}

}  // namespace svgscene
