#include "document/symbols.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "document/layers.h"
#include "document/structure_helpers.h"
#include "scene/node_builders.h"
#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "scene/use_expansion.h"
#include "scene/xml_text.h"

namespace svgscene {

namespace {

bool is_named(const Node& n, std::string_view local) {
  return n.is_element() && localName(n.tag) == local;
}

const Node* symbol_at(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  return n && is_named(*n, "symbol") ? n : nullptr;
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

std::string number_text(double v) {
  // Text that is no number would corrupt the markup it goes into.
  if (!std::isfinite(v)) return "0";
  char buf[64];
  std::to_chars_result res;
  if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
    res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
    return std::string(buf, res.ptr);
  }
  res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  std::string s(buf, res.ptr);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

Node clean_copy(const Node& node) { return rebuilt_copy(node, CopyDrop::first_id); }

Node make_title(const std::string& text) {
  Node title = make_element("title");
  title.children.push_back(make_text(escape_text(text)));
  return title;
}

void append_transform(std::string& list, const std::string& item) {
  if (!list.empty()) list += ' ';
  list += item;
}

std::string symbol_display_name(const Node& symbol) {
  for (const Node& c : symbol.children) {
    if (!is_named(c, "title")) continue;
    std::string text;
    for (const Node& t : c.children) {
      if (t.type == NodeType::Text) text += t.text;
    }
    return decode_text_references(text);
  }
  return {};
}

SymbolCreateResult symbol_create(Scene& scene, const std::vector<std::uint64_t>& nids,
                                 const std::string& symbol_id, const std::string& instance_id,
                                 const std::string& title) {
  SymbolCreateResult r;
  std::vector<std::uint64_t> kept = resolved_elements(scene, nids);
  if (kept.empty()) {
    r.error = "empty selection";
    return r;
  }
  kept = sort_by_document_order(scene, kept);

  Rect box;
  for (std::uint64_t k : kept) {
    const Node* n = scene.find(k);
    PathData g = node_geometry(*n);
    if (g.segs.empty() && localName(n->tag) == "path") g = parse_path_d(n->attr("d"));
    const Mat3 m = local_transform(*n);
    if (!m.isIdentity()) g.applyTransform(m);
    const Rect b = g.bbox();
    if (b.x0 <= b.x1 && b.y0 <= b.y1) box.unite(b);
  }
  double x = 0, y = 0, w = 1, h = 1;
  if (!box.empty()) {
    // Coordinates that are no numbers count as 0 rather than reaching the markup.
    x = finite_or_zero(box.x0);
    y = finite_or_zero(box.y0);
    w = std::max(finite_or_zero(box.x1) - x, 1.0);
    h = std::max(finite_or_zero(box.y1) - y, 1.0);
    if (!std::isfinite(w)) w = 1;
    if (!std::isfinite(h)) h = 1;
  }
  const std::string view_box =
      number_text(x) + " " + number_text(y) + " " + number_text(w) + " " + number_text(h);

  Node def =
      make_element("symbol", {{"id", symbol_id}, {"viewBox", view_box}, {"overflow", "visible"}});
  def.children.push_back(make_title(title.empty() ? symbol_id : title));
  for (std::uint64_t k : kept) {
    if (const Node* n = scene.find(k)) def.children.push_back(clean_copy(*n));
  }
  std::uint64_t parent = 0;
  std::size_t index = 0;
  find_parent_and_index(scene.root(), kept.front(), parent, index);

  Transaction tx = scene.begin("Create Symbol", false);
  const std::uint64_t defs = ensure_defs(scene, tx);
  const Node* defs_node = defs ? scene.find(defs) : nullptr;
  if (!defs_node) {
    scene.rollback(tx);
    r.error = "no defs";
    return r;
  }
  r.symbol = tx.insert(defs, defs_node->children.size(), std::move(def));
  for (std::uint64_t k : kept) tx.remove(k);
  Node use = make_element("use", {{"id", instance_id},
                                  {"xlink:href", "#" + symbol_id},
                                  {"href", "#" + symbol_id},
                                  {"x", number_text(x)},
                                  {"y", number_text(y)},
                                  {"width", number_text(w)},
                                  {"height", number_text(h)}});
  make_self_closing(use);
  if (const Node* p = scene.find(parent)) {
    r.instance = tx.insert(parent, std::min(index, p->children.size()), std::move(use));
  }
  if (!r.symbol || !r.instance) {
    scene.rollback(tx);
    r.symbol = r.instance = 0;
    r.error = "no parent";
    return r;
  }
  tx.set_selection({r.instance});
  scene.commit(tx);
  r.ok = true;
  return r;
}

bool symbol_delete(Scene& scene, std::uint64_t nid) {
  const Node* sym = symbol_at(scene, nid);
  if (!sym) return false;
  const std::string ref = "#" + sym->attr("id");
  std::vector<std::uint64_t> all;
  collect_descendant_nids(scene.root(), all);
  std::vector<std::uint64_t> uses;
  for (std::uint64_t id : all) {
    const Node* n = scene.find(id);
    if (n && is_named(*n, "use") && n->href() == ref) uses.push_back(id);
  }
  Transaction tx = scene.begin("Delete Symbol", false);
  for (std::uint64_t u : uses) tx.remove(u);
  tx.remove(nid);
  tx.set_selection({});
  scene.commit(tx);
  return true;
}

std::uint64_t symbol_duplicate(Scene& scene, std::uint64_t nid, const std::string& new_id,
                               const std::string& title) {
  const Node* sym = symbol_at(scene, nid);
  if (!sym || new_id.empty() || find_element_by_id(scene.root(), new_id)) return 0;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!find_parent_and_index(scene.root(), nid, parent, index) || parent == 0) return 0;
  Node copy = clean_copy(*sym);
  copy.attrs.insert(copy.attrs.begin(), make_attr("id", new_id));
  std::vector<Node> kids;
  kids.push_back(make_title(title.empty() ? new_id : title));
  for (Node& c : copy.children) {
    if (!is_named(c, "title")) kids.push_back(std::move(c));
  }
  copy.children = std::move(kids);
  reopen_element(copy);
  Transaction tx = scene.begin("Duplicate Symbol", false);
  const std::uint64_t made = tx.insert(parent, index + 1, std::move(copy));
  scene.commit(tx);
  return made;
}

bool symbol_rename(Scene& scene, std::uint64_t nid, const std::string& name) {
  const Node* sym = symbol_at(scene, nid);
  if (!sym || name.empty()) return false;
  if (symbol_display_name(*sym) == name) return false;
  std::size_t index = 0;
  std::uint64_t old_title = 0;
  for (std::size_t i = 0; i < sym->children.size(); ++i) {
    if (is_named(sym->children[i], "title")) {
      index = i;
      old_title = sym->children[i].nid;
      break;
    }
  }
  Transaction tx = scene.begin("Symbol Options", false);
  const std::uint64_t target = open_for_children(scene, tx, nid);
  if (old_title) tx.remove(old_title);
  tx.insert(target, index, make_title(name));
  scene.commit(tx);
  return true;
}

BreakLinkResult symbol_break_link(Scene& scene, const std::vector<std::uint64_t>& nids) {
  BreakLinkResult r;
  std::vector<std::uint64_t> uses;
  for (std::uint64_t id : resolved_elements(scene, nids)) {
    if (is_named(*scene.find(id), "use")) uses.push_back(id);
  }
  if (uses.empty()) {
    r.error = "no symbol instance in the selection";
    return r;
  }
  uses = sort_by_document_order(scene, uses);
  std::vector<std::pair<std::uint64_t, Node>> pairs;
  for (std::uint64_t u : uses) {
    const Node* use = scene.find(u);
    if (!use) continue;
    const auto lookup = [&](std::string_view id) { return find_element_by_id(scene.root(), id); };
    if (std::optional<Node> g = use_replacement(*use, lookup, number_text)) {
      pairs.emplace_back(u, std::move(*g));
    }
  }
  if (pairs.empty()) {
    r.error = "no resolvable symbol instance";
    return r;
  }
  Transaction tx = scene.begin("Break Link to Symbol", false);
  for (auto& [use, group] : pairs) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!find_parent_and_index(scene.root(), use, parent, index) || parent == 0) continue;
    tx.remove(use);
    const std::uint64_t made = tx.insert(parent, index, std::move(group));
    if (!made) continue;
    r.nids.push_back(made);
    ++r.replaced;
  }
  if (r.replaced == 0) {
    scene.rollback(tx);
    r.nids.clear();
    r.error = "nothing replaced";
    return r;
  }
  tx.set_selection(r.nids);
  scene.commit(tx);
  r.ok = true;
  return r;
}

}  // namespace svgscene
