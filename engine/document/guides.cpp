#include "document/guides.h"

#include <cmath>

#include "document/layers.h"
#include "scene/boxes.h"
#include "scene/node_builders.h"
#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/svg_content.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

constexpr double kReach = 100000;
constexpr const char* kGuideAttr = "data-fnwa-guide";

std::string fmt(double v) { return js_number_to_string(v); }

bool is_guide(const Node& n) { return n.is_element() && !n.attr(kGuideAttr).empty(); }

// Every guide of the document in pre-order.
std::vector<const Node*> all_guides(const Node& root) {
  std::vector<const Node*> out;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (is_guide(*n)) out.push_back(n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

double round6(double v) {
  const double r = std::round(v * 1000000) / 1000000;
  return r == 0 ? 0.0 : r;
}

// The guides layer's nid, made inside the transaction when missing (with the "se" prefix of its
// title declared on the svg element); 0 when it cannot be made.
std::uint64_t ensure_guides_layer(Scene& scene, Transaction& tx) {
  if (const Node* layer = find_guides_layer(scene.root())) {
    return open_for_children(scene, tx, layer->nid);
  }
  const Node* svg = svg_content(scene.root());
  if (!svg) return 0;
  const std::uint64_t svg_nid = svg->nid;
  const std::size_t end = svg->children.size();
  declare_namespace(tx, scene, svg_nid, "xmlns:se", kSvgEditNamespace);
  const std::uint64_t content = open_for_children(scene, tx, svg_nid);
  if (content == 0) return 0;
  return tx.insert(content, end, make_guides_layer());
}

std::uint64_t append_child(Scene& scene, Transaction& tx, std::uint64_t parent, Node child) {
  const Node* p = find_node_indexed(scene.root(), parent);
  if (!p) return 0;
  const std::size_t end = p->children.size();
  return tx.insert(parent, end, std::move(child));
}

bool commit_if_changed(Scene& scene, Transaction& tx) {
  if (tx.set.changes.empty()) {
    scene.rollback(tx);
    return false;
  }
  scene.commit(tx);
  return true;
}

std::string make_id(const GuideIdMaker& id_maker) { return id_maker ? id_maker() : std::string(); }

// Inside the guides layer, or the layer itself.
bool in_guides_layer(const Node& root, std::uint64_t nid) {
  const Node* layer = find_guides_layer(root);
  if (!layer) return false;
  std::vector<const Node*> chain;
  if (!find_chain_indexed(root, nid, chain)) return false;
  for (const Node* n : chain) {
    if (n == layer) return true;
  }
  return false;
}

}  // namespace

const Node* find_guides_layer(const Node& root) {
  const Node* svg = svg_content(root);
  if (!svg) return nullptr;
  for (const Node& c : svg->children) {
    if (!c.is_element() || localName(c.tag) != "g") continue;
    const Attr* id = c.find("id");
    if ((id && id->value == "fnwa_guides_layer") || !c.attr("data-fnwa-guides-layer").empty()) {
      return &c;
    }
  }
  return nullptr;
}

Node make_guides_layer() {
  Node layer = make_element("g", {{"id", "fnwa_guides_layer"},
                                  {"data-fnwa-locked", "true"},
                                  {"data-fnwa-guides-layer", "1"},
                                  {"style", "pointer-events:none"},
                                  {"display", "none"}});
  layer.children.push_back(make_layer_title("Guides"));
  return layer;
}

Node make_guide_line(std::string_view orientation, double position, double page_width,
                     double page_height, const std::string& id) {
  const bool v = orientation == "v";
  const std::string p = fmt(position);
  return make_empty_element("line", {{"x1", v ? p : fmt(-kReach)},
                                     {"y1", v ? fmt(-kReach) : p},
                                     {"x2", v ? p : fmt(page_width + kReach)},
                                     {"y2", v ? fmt(page_height + kReach) : p},
                                     {kGuideAttr, v ? "v" : "h"},
                                     {"fill", "none"},
                                     {"stroke", "#00d0ff"},
                                     {"stroke-width", "1"},
                                     {"vector-effect", "non-scaling-stroke"},
                                     {"shape-rendering", "crispEdges"},
                                     {"id", id}});
}

std::uint64_t create_guide(Scene& scene, std::string_view orientation, double position,
                           double page_width, double page_height, const GuideIdMaker& id_maker) {
  if (orientation != "v" && orientation != "h") return 0;
  if (!std::isfinite(position) || !svg_content(scene.root())) return 0;
  Node line = make_guide_line(orientation, position, page_width, page_height, make_id(id_maker));
  Transaction tx = scene.begin("Create Guide", false);
  const std::uint64_t layer = ensure_guides_layer(scene, tx);
  const std::uint64_t nid = layer ? append_child(scene, tx, layer, std::move(line)) : 0;
  if (nid == 0) {
    scene.rollback(tx);
    return 0;
  }
  tx.set_selection({});
  scene.commit(tx);
  return nid;
}

bool guide_move(Scene& scene, std::uint64_t nid, double position) {
  const Node* n = scene.find(nid);
  if (!n || !is_guide(*n) || !std::isfinite(position)) return false;
  const std::string text = fmt(std::round(position));
  const bool v = n->attr(kGuideAttr) == "v";
  const std::string a = v ? "x1" : "y1";
  const std::string b = v ? "x2" : "y2";
  if (n->attr(a) == text && n->attr(b) == text) return false;
  Transaction tx = scene.begin("Move Guide", false);
  tx.set_attr(nid, a, text);
  tx.set_attr(nid, b, text);
  return commit_if_changed(scene, tx);
}

bool guide_delete(Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  if (!n || !is_guide(*n)) return false;
  Transaction tx = scene.begin("Delete Guide", false);
  tx.remove(nid);
  return commit_if_changed(scene, tx);
}

void guide_candidates(const Node& root, const Node& element, std::vector<GuideCandidate>& out) {
  if (!element.is_element()) return;
  const std::string_view local = localName(element.tag);
  const Mat3 world = absolute_transform(root, element.nid);
  Point ends[2];
  bool segment = false;
  if (local == "line") {
    ends[0] = Point{element.num("x1", 0), element.num("y1", 0)};
    ends[1] = Point{element.num("x2", 0), element.num("y2", 0)};
    segment = true;
  } else if (local == "path" || local == "polyline") {
    const PathData g = node_geometry(element);
    if (g.segs.size() == 2 && g.segs[0].kind == SegKind::MoveTo &&
        g.segs[1].kind == SegKind::LineTo) {
      ends[0] = g.segs[0].pts[0];
      ends[1] = g.segs[1].pts[0];
      segment = true;
    }
  }
  if (segment) {
    const Point p = world.apply(ends[0]), q = world.apply(ends[1]);
    const double x0 = round6(p.x), y0 = round6(p.y), x1 = round6(q.x), y1 = round6(q.y);
    const double dx = std::fabs(x1 - x0), dy = std::fabs(y1 - y0);
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx < 1e-9 && dy < 1e-9)) return;
    if (dy < 0.5 && dx >= dy) {
      out.push_back({"h", (y0 + y1) / 2});
    } else if (dx < 0.5) {
      out.push_back({"v", (x0 + x1) / 2});
    } else {
      out.push_back({"v", std::min(x0, x1)});
      out.push_back({"v", std::max(x0, x1)});
      out.push_back({"h", std::min(y0, y1)});
      out.push_back({"h", std::max(y0, y1)});
    }
    return;
  }
  if (local == "rect") {
    const double x = element.num("x", 0), y = element.num("y", 0);
    out.push_back({"v", x});
    out.push_back({"v", x + element.num("width", 0)});
    out.push_back({"h", y});
    out.push_back({"h", y + element.num("height", 0)});
    return;
  }
  const Rect box = node_geometry(element).bbox();
  if (box.empty()) return;
  Rect w;
  for (const Point& c : {Point{box.x0, box.y0}, Point{box.x1, box.y0}, Point{box.x0, box.y1},
                         Point{box.x1, box.y1}}) {
    w.add(world.apply(c));
  }
  const double det = world.a * world.d - world.b * world.c;
  const double outset = stroke_outset(element, det == 0 ? 1.0 : std::sqrt(std::fabs(det)));
  if (outset != 0) {
    w.x0 -= outset;
    w.y0 -= outset;
    w.x1 += outset;
    w.y1 += outset;
  }
  out.push_back({"v", w.x0});
  out.push_back({"v", w.x1});
  out.push_back({"h", w.y0});
  out.push_back({"h", w.y1});
}

bool can_make_guides(const Scene& scene, const std::vector<std::uint64_t>& nids) {
  for (std::uint64_t id : nids) {
    const Node* n = find_node_indexed(scene.root(), id);
    if (!n || !n->is_element()) continue;
    std::vector<GuideCandidate> c;
    guide_candidates(scene.root(), *n, c);
    if (!c.empty()) return true;
  }
  return false;
}

int make_guides_from_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                               double page_width, double page_height,
                               const GuideIdMaker& id_maker) {
  if (nids.empty() || !svg_content(scene.root())) return 0;
  std::vector<std::pair<std::uint64_t, std::vector<GuideCandidate>>> kept;
  for (std::uint64_t id : nids) {
    const Node* n = find_node_indexed(scene.root(), id);
    if (!n || !n->is_element()) continue;
    std::vector<GuideCandidate> c;
    guide_candidates(scene.root(), *n, c);
    if (!c.empty()) kept.emplace_back(id, std::move(c));
  }
  if (kept.empty()) return 0;
  Transaction tx = scene.begin("Make Guides", false);
  const std::uint64_t layer = ensure_guides_layer(scene, tx);
  if (layer == 0) {
    scene.rollback(tx);
    return 0;
  }
  int count = 0;
  for (const auto& [id, candidates] : kept) {
    for (const GuideCandidate& c : candidates) {
      Node line =
          make_guide_line(c.orientation, c.position, page_width, page_height, make_id(id_maker));
      if (append_child(scene, tx, layer, std::move(line)) == 0) {
        scene.rollback(tx);
        return 0;
      }
    }
    tx.remove(id);
    ++count;
  }
  tx.set_selection({});
  return commit_if_changed(scene, tx) ? count : 0;
}

bool guide_clear(Scene& scene) {
  std::vector<std::uint64_t> ids;
  for (const Node* n : all_guides(scene.root())) ids.push_back(n->nid);
  if (ids.empty()) return false;
  Transaction tx = scene.begin("Clear Guides", false);
  for (std::uint64_t id : ids) tx.remove(id);
  return commit_if_changed(scene, tx);
}

std::vector<std::uint64_t> guide_release(Scene& scene, std::uint64_t layer_nid, double page_width,
                                         double page_height, const GuideIdMaker& id_maker) {
  std::vector<std::uint64_t> result;
  if (layer_nid == 0) return result;
  const Node* target = scene.find(layer_nid);
  // Lines go only into a container the user can reach: never a shape, a text node or the
  // guides layer (which is hidden and would take the lines with it).
  if (!target || !target->is_element() ||
      (target->kind != ElementKind::g && target->kind != ElementKind::svg) ||
      in_guides_layer(scene.root(), layer_nid)) {
    return result;
  }
  std::vector<std::uint64_t> ids;
  std::vector<GuideCandidate> candidates;
  for (const Node* n : all_guides(scene.root())) {
    const std::string o = n->attr(kGuideAttr);
    if (o != "v" && o != "h") continue;
    ids.push_back(n->nid);
    candidates.push_back({o, n->num(o == "v" ? "x1" : "y1", 0)});
  }
  if (ids.empty()) return result;
  Transaction tx = scene.begin("Release Guides", false);
  for (std::uint64_t id : ids) tx.remove(id);
  const std::uint64_t parent = open_for_children(scene, tx, layer_nid);
  for (const GuideCandidate& c : candidates) {
    const bool v = c.orientation == "v";
    const std::string p = fmt(c.position);
    Node line = make_empty_element("line", {{"x1", v ? p : "0"},
                                            {"y1", v ? "0" : p},
                                            {"x2", v ? p : fmt(page_width)},
                                            {"y2", v ? fmt(page_height) : p},
                                            {"id", make_id(id_maker)},
                                            {"fill", "none"},
                                            {"stroke", "#00d0ff"},
                                            {"stroke-width", "1"}});
    if (const std::uint64_t nid = parent ? append_child(scene, tx, parent, std::move(line)) : 0) {
      result.push_back(nid);
    }
  }
  if (result.empty()) {
    scene.rollback(tx);
    return result;
  }
  tx.set_selection(result);
  scene.commit(tx);
  return result;
}

bool guide_coord(const Scene& scene, std::uint64_t nid, std::string& orientation,
                 double& position) {
  const Node* n = find_node_indexed(scene.root(), nid);
  if (!n || !is_guide(*n)) return false;
  orientation = n->attr(kGuideAttr);
  position = n->num(orientation == "v" ? "x1" : "y1", 0);
  return true;
}

}  // namespace svgscene
