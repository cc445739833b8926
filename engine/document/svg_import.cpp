#include "document/svg_import.h"

#include <cctype>
#include <cmath>
#include <unordered_set>

#include "document/bounds.h"
#include "document/clipboard.h"
#include "scene/id_allocator.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/transaction.h"
#include "scene/writer.h"
#include "scene/xml_text.h"
#include "svg/normalize.h"
#include "svg/sanitize.h"

namespace svgscene {

namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Ids the editor hands out, or an element name with a number: no name worth showing.
bool generated_id(std::string_view id, std::string_view local) {
  if (id.starts_with("fnwa_")) return true;
  if (id.starts_with("svg_")) {
    const std::size_t underscore = id.rfind('_');
    if (underscore != std::string_view::npos && underscore >= 3 &&
        all_digits(id.substr(underscore + 1))) {
      return true;
    }
  }
  return id.starts_with(local) && all_digits(id.substr(local.size()));
}

bool named_kind(std::string_view local) {
  static const std::unordered_set<std::string_view> names = {
      "g",    "a",        "path",    "rect",  "circle", "ellipse",      "line",
      "text", "polyline", "polygon", "image", "use",    "foreignObject"};
  return names.count(local) != 0;
}

bool closed_kind(std::string_view local) {
  static const std::unordered_set<std::string_view> names = {
      "defs",   "clipPath", "mask",     "pattern", "symbol",
      "marker", "style",    "metadata", "title",   "desc"};
  return names.count(local) != 0;
}

std::string title_text(const Node& element) {
  for (const Node& c : element.children) {
    if (!c.is_element() || localName(c.tag) != "title") continue;
    std::string text;
    for (const Node& t : c.children) {
      if (t.type == NodeType::Text) text += t.text;
    }
    return trim_whitespace(decode_text_references(text));
  }
  return {};
}

bool is_definition(const Node& node) {
  const std::string_view l = localName(node.tag);
  return l == "defs" || l == "metadata" || l == "title" || l == "desc";
}

}  // namespace

std::optional<double> length_in_points(std::string_view text) {
  double value = 0;
  const std::size_t used = read_c_double(text, value);
  if (used == 0) return std::nullopt;
  std::string unit;
  for (const char c : text.substr(used)) {
    if (!std::isspace(static_cast<unsigned char>(c))) unit += c;
  }
  static const std::pair<const char*, double> factors[] = {{"", 1},
                                                           {"pt", 1},
                                                           {"px", 0.75},
                                                           {"in", 72},
                                                           {"mm", 2.834645669291339},
                                                           {"cm", 28.346456692913385},
                                                           {"pc", 12}};
  for (const auto& [name, factor] : factors) {
    if (unit == name) return value * factor;
  }
  return std::nullopt;
}

std::string fnwa_import_display_name(const Node& element) {
  for (const Attr& a : element.attrs) {
    if (localName(a.name) == "label") {
      std::string label = trim_whitespace(a.value);
      if (!label.empty()) return label;
      break;
    }
  }
  for (const Attr& a : element.attrs) {
    if (a.name == "serif:id") {
      std::string serif = trim_whitespace(a.value);
      if (!serif.empty()) return serif;
      break;
    }
  }
  std::string title = title_text(element);
  if (!title.empty()) return title;
  const std::string id = trim_whitespace(element.attr("id"));
  if (id.empty() || generated_id(id, localName(element.tag))) return {};
  return id;
}

void fnwa_seed_import_names(Node& root) {
  std::vector<Node*> stack{&root};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      const std::string_view local = localName(n->tag);
      if (closed_kind(local)) continue;
      if (named_kind(local) && !n->find("data-name")) {
        const std::string name = fnwa_import_display_name(*n);
        if (!name.empty()) n->attrs.push_back(make_attr("data-name", name));
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

std::optional<std::string> fnwa_viewbox_mapping(const Node& svg) {
  std::string box = svg.attr("viewBox");
  if (box.empty()) return std::nullopt;
  for (char& c : box) {
    if (c == ',') c = ' ';
  }
  double v[4] = {0, 0, 0, 0};
  std::string_view rest = box;
  for (double& n : v) {
    const std::size_t start = rest.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    const std::size_t used = read_c_double(rest, n);
    if (used == 0) return std::nullopt;
    rest.remove_prefix(used);
  }
  if (!(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
  double sx = 1;
  double sy = 1;
  const std::optional<double> w = length_in_points(svg.attr("width"));
  const std::optional<double> h = length_in_points(svg.attr("height"));
  if (w && h && *w > 0 && *h > 0) {
    sx = std::fabs(*w - v[2]) <= 0.02 ? 1 : *w / v[2];
    sy = std::fabs(*h - v[3]) <= 0.02 ? 1 : *h / v[3];
  }
  std::string t;
  if (sx != 1 || sy != 1)
    t = "scale(" + js_number_to_string(sx) + "," + js_number_to_string(sy) + ")";
  if (v[0] != 0 || v[1] != 0) {
    if (!t.empty()) t += ' ';
    t += "translate(" + js_number_to_string(-v[0]) + "," + js_number_to_string(-v[1]) + ")";
  }
  return t;
}

void fnwa_map_viewbox_content(const Node& svg, std::vector<Node>& content, bool name_groups) {
  const std::optional<std::string> mapping = fnwa_viewbox_mapping(svg);
  if (!mapping) return;
  bool all_groups = true;
  for (const Node& c : content) all_groups = all_groups && localName(c.tag) == "g";
  if (all_groups) {
    for (Node& g : content) {
      if (!mapping->empty()) {
        const std::string old = g.attr("transform");
        node_set_attrs(g, {{"transform", old.empty() ? *mapping : *mapping + " " + old}});
      }
      if (name_groups && g.attr("data-name").empty()) {
        std::string name;
        for (const Attr& a : g.attrs) {
          if (localName(a.name) == "label") {
            name = a.value;
            break;
          }
        }
        if (name.empty()) name = g.attr("id");
        if (!name.empty()) node_set_attrs(g, {{"data-name", name}});
      }
    }
    return;
  }
  Node wrap = make_element("g");
  if (!mapping->empty()) node_set_attrs(wrap, {{"transform", *mapping}});
  wrap.children = std::move(content);
  content.clear();
  content.push_back(std::move(wrap));
}

std::vector<std::uint64_t> import_svg_file(Scene& scene, std::string_view text,
                                           std::string_view name, std::uint64_t parent,
                                           std::optional<SvgImportPoint> centre) {
  if (text.empty() || !scene.find(parent)) return {};
  // Outside markup: scripts, handlers and references out of the document are cut before the
  // reader sees it; style sheets become attributes as on load.
  const std::string clean = svgnorm::sanitize(std::string(text)).text;
  Document doc = parse(svgnorm::normalize(clean).text);
  fnwa_seed_import_names(doc.root);
  Node* container = &doc.root;
  for (Node& c : doc.root.children) {
    if (c.is_element() && localName(c.tag) == "svg") {
      container = &c;
      break;
    }
  }
  std::vector<Node> definitions;
  std::vector<Node> content;
  for (Node& c : container->children) {
    if (!c.is_element()) continue;
    (is_definition(c) ? definitions : content).push_back(std::move(c));
  }
  if (content.empty()) return {};
  if (container != &doc.root) fnwa_map_viewbox_content(*container, content, false);

  IdAllocator ids(scene.root());
  Transaction tx = scene.begin("Import SVG");
  std::uint64_t target = parent;
  std::size_t index = scene.find(parent)->children.size();
  std::uint64_t group = 0;
  if (content.size() > 1) {
    std::vector<std::pair<std::string, std::string>> attrs{{"id", ids.next()}};
    if (!name.empty()) attrs.push_back({"data-name", std::string(name)});
    group = tx.insert(parent, index, make_element("g", attrs));
    target = group;
    index = 0;
  }
  PasteResult pasted = paste_svg(scene, tx, ids, definitions, content, target, index, {});
  if (pasted.nids.empty() || (content.size() > 1 && group == 0)) {
    scene.rollback(tx);
    return {};
  }
  std::vector<std::uint64_t> placed = group ? std::vector<std::uint64_t>{group} : pasted.nids;
  if (placed.size() == 1 && !name.empty()) {
    const Node* only = scene.find(placed.front());
    if (only && localName(only->tag) == "g" && only->attr("data-name").empty()) {
      tx.set_attr(placed.front(), "data-name", std::string(name));
    }
  }
  if (centre && std::isfinite(centre->x) && std::isfinite(centre->y)) {
    Rect box;
    for (const std::uint64_t nid : placed) box.unite(absolute_ink_bbox(scene.root(), nid));
    if (!box.empty()) {
      const double dx = centre->x - (box.x0 + box.x1) / 2;
      const double dy = centre->y - (box.y0 + box.y1) / 2;
      if ((dx != 0 || dy != 0) && std::isfinite(dx) && std::isfinite(dy)) {
        const std::string shift =
            "translate(" + js_number_to_string(dx) + " " + js_number_to_string(dy) + ")";
        for (const std::uint64_t nid : placed) {
          const Node* n = scene.find(nid);
          const std::string old = n ? n->attr("transform") : std::string();
          tx.set_attr(nid, "transform", old.empty() ? shift : shift + " " + old);
        }
      }
    }
  }
  tx.set_selection(placed);
  scene.commit(tx);
  return placed;
}

}  // namespace svgscene
