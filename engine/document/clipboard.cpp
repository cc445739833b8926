#include "document/clipboard.h"

#include <utility>

#include "document/document_element.h"
#include "document/structure_helpers.h"
#include "geometry/brushes/brush_json.h"
#include "geometry/brushes/library.h"
#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"
#include "scene/xml_text.h"

namespace svgscene {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Ids that markup refers to, in the order met: url(#id) and attribute values "#id".
void scan_refs(const std::string& text, std::vector<std::string>& out) {
  std::size_t at = text.find("url(");
  while (at != std::string::npos) {
    std::size_t i = at + 4;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i < text.size() && (text[i] == '\'' || text[i] == '"')) ++i;
    if (i < text.size() && text[i] == '#') {
      std::size_t j = ++i;
      while (j < text.size() && !is_blank(text[j]) && text[j] != '\'' && text[j] != '"' &&
             text[j] != ')') {
        ++j;
      }
      if (j > i) out.push_back(text.substr(i, j - i));
    }
    at = text.find("url(", at + 4);
  }
  for (std::size_t eq = text.find('='); eq != std::string::npos; eq = text.find('=', eq + 1)) {
    if (eq + 2 >= text.size()) break;
    const char q = text[eq + 1];
    if ((q != '"' && q != '\'') || text[eq + 2] != '#') continue;
    const std::size_t close = text.find(q, eq + 3);
    if (close == std::string::npos) break;
    if (close > eq + 3) out.push_back(text.substr(eq + 3, close - eq - 3));
  }
}

std::unordered_map<std::string, const Node*> first_elements_by_id(const Node& root) {
  std::unordered_map<std::string, const Node*> ids;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      if (const Attr* a = n->find("id"); a && !a->value.empty()) ids.emplace(a->value, n);
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return ids;
}

std::string escape_brush_json(const std::string& json) { return escape_text(json); }

// Rewrites the url(#id) references of one value; true when something changed.
bool rewrite_urls(std::string& v, const RenameMap& map) {
  bool changed = false;
  std::size_t at = v.find("url(");
  while (at != std::string::npos) {
    std::size_t i = at + 4;
    char quote = 0;
    if (i < v.size() && (v[i] == '\'' || v[i] == '"')) quote = v[i++];
    std::size_t next_from = at + 4;
    if (i < v.size() && v[i] == '#') {
      const std::size_t start = i + 1;
      std::size_t end = start;
      while (end < v.size() && v[end] != ')' && !(quote && v[end] == quote)) ++end;
      auto it = map.find(v.substr(start, end - start));
      if (it != map.end()) {
        v.replace(start, end - start, it->second);
        changed = true;
        end = start + it->second.size();
      }
      next_from = end;
    }
    at = v.find("url(", next_from);
  }
  return changed;
}

}  // namespace

// --- Definitions referenced by markup

MarkupDefs collect_markup_defs(const Node& root, const std::string& markup, std::size_t budget,
                               const std::unordered_set<std::string>* present) {
  MarkupDefs out;
  if (markup.empty()) return out;
  const auto ids = first_elements_by_id(root);
  std::vector<std::string> queue;
  scan_refs(markup, queue);
  std::unordered_set<std::string> seen;
  for (std::size_t q = 0; q < queue.size(); ++q) {
    const std::string id = queue[q];
    if (!seen.insert(id).second) continue;
    if (present && present->count(id)) continue;
    auto it = ids.find(id);
    if (it == ids.end()) continue;
    const Node* el = it->second;
    if (el->kind == ElementKind::svg || el->kind == ElementKind::defs) continue;
    // Written anew, as an edited node is: the copy is markup of its own, not the source's text.
    std::string text = serialize(rebuilt_copy(*el, CopyDrop::nid_attrs));
    if (text.empty()) continue;
    if (out.markup.size() + text.size() > budget) {
      out.left_out.push_back(id);
      continue;
    }
    out.markup += text;
    scan_refs(text, queue);
  }
  return out;
}

std::string brush_markup_defs(const Node& root, const std::string& markup, std::size_t budget) {
  return collect_markup_defs(root, markup, budget).markup;
}

// --- Copy

std::string clipboard_start_tag() {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"") + kXLinkNamespace +
         "\" xmlns:se=\"" + kSvgEditNamespace + "\">";
}

void collect_brush_ids(const Node& node, std::vector<std::string>& out,
                       std::unordered_set<std::string>& seen) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    std::string b = brushlib::node_brush(*n);
    if (!b.empty() && seen.insert(b).second) out.push_back(std::move(b));
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

ClipboardHead copy_selection_svg_report(const Node& root, const std::vector<const Node*>& nodes,
                                        const std::string& body) {
  ClipboardHead head;
  // The copied elements reference each other (area-text and thread links): they travel in the
  // body, so a second copy in the definitions would come back as hidden duplicates on paste.
  std::unordered_set<std::string> present;
  std::vector<const Node*> stack;
  for (const Node* n : nodes) {
    if (n) stack.push_back(n);
  }
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      if (const Attr* id = n->find("id"); id && !id->value.empty()) present.insert(id->value);
    }
    for (const Node& c : n->children) stack.push_back(&c);
  }
  MarkupDefs defs = collect_markup_defs(root, body, kClipboardDefsBudget, &present);
  if (!defs.markup.empty()) head.text = "<defs>" + defs.markup + "</defs>";
  head.left_out = std::move(defs.left_out);

  std::vector<std::string> brush_ids;
  std::unordered_set<std::string> seen;
  for (const Node* n : nodes) {
    if (n) collect_brush_ids(*n, brush_ids, seen);
  }
  if (!brush_ids.empty()) {
    const std::vector<brushlib::Brush> lib = brushlib::library(root);
    std::vector<brushlib::Brush> kept;
    for (const std::string& name : brush_ids) {
      if (const brushlib::Brush* b = brushlib::find(lib, name)) kept.push_back(*b);
    }
    if (!kept.empty()) {
      head.text += std::string("<metadata xmlns:fnwa=\"") + kFenwaNamespace + "\"><fnwa:brushes>" +
                   escape_brush_json(brushlib::library_to_json(kept)) +
                   "</fnwa:brushes></metadata>";
    }
  }
  return head;
}

std::string copy_selection_svg(const Node& root, const std::vector<const Node*>& nodes,
                               const std::string& body) {
  return copy_selection_svg_report(root, nodes, body).text;
}

// --- Paste

namespace clipboard {

Node clone_reid(const Node& node, IdAllocator& ids, RenameMap* map) {
  Node copy = node;
  std::vector<Node*> stack{&copy};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    n->nid = 0;
    if (n->is_element()) {
      Attr* id = n->find("id");
      if (id && !id->value.empty()) {
        std::string fresh = ids.next();
        if (map) (*map)[id->value] = fresh;
        id->value = fresh;
        id->has_value = true;
        id->rebuild = true;
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return copy;
}

void rewrite_refs(Node& node, const RenameMap& map) {
  std::vector<Node*> stack{&node};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    if (!n->is_element()) continue;
    for (Attr& a : n->attrs) {
      if (!a.has_value || a.value.empty()) continue;
      const std::string_view local = localName(a.name);
      bool changed = false;
      if (local == "href") {
        if (a.value[0] == '#') {
          auto it = map.find(a.value.substr(1));
          if (it != map.end()) {
            a.value = "#" + it->second;
            changed = true;
          }
        }
      } else if (local == "data-fnwa-mask") {
        auto it = map.find(a.value);
        if (it != map.end()) {
          a.value = it->second;
          changed = true;
        }
      } else if (local == "data-fnwa-wrap-targets") {
        std::vector<std::string> tokens;
        std::size_t i = 0;
        while (i < a.value.size()) {
          while (i < a.value.size() && is_blank(a.value[i])) ++i;
          std::size_t j = i;
          while (j < a.value.size() && !is_blank(a.value[j])) ++j;
          if (j > i) tokens.push_back(a.value.substr(i, j - i));
          i = j;
        }
        for (std::string& t : tokens) {
          auto it = map.find(t);
          if (it != map.end()) {
            t = it->second;
            changed = true;
          }
        }
        if (changed) {
          std::string joined;
          for (const std::string& t : tokens) {
            if (!joined.empty()) joined += ' ';
            joined += t;
          }
          a.value = joined;
        }
      } else {
        changed = rewrite_urls(a.value, map);
      }
      if (changed) a.rebuild = true;
    }
  }
}

}  // namespace clipboard

bool is_definition_element(const Node& node) {
  if (!node.is_element()) return false;
  const std::string_view local = localName(node.tag);
  return local == "defs" || local == "metadata" || local == "title" || local == "desc";
}

std::vector<Node> split_definitions(std::vector<Node>& nodes) {
  std::vector<Node> defs;
  std::vector<Node> content;
  for (Node& n : nodes) {
    if (is_definition_element(n)) {
      defs.push_back(std::move(n));
    } else {
      content.push_back(std::move(n));
    }
  }
  nodes = std::move(content);
  return defs;
}

PasteResult paste_svg(Scene& scene, Transaction& tx, IdAllocator& ids,
                      const std::vector<Node>& definitions, const std::vector<Node>& content,
                      std::uint64_t parent, std::size_t index, const PasteHook& hook) {
  PasteResult result;
  RenameMap map;
  std::vector<Node> def_copies;
  std::vector<Node> copies;
  for (const Node& d : definitions) def_copies.push_back(clipboard::clone_reid(d, ids, &map));
  for (const Node& c : content) copies.push_back(clipboard::clone_reid(c, ids, &map));

  if (!copies.empty()) parent = open_for_children(scene, tx, parent);
  for (Node& c : copies) {
    if (hook) hook(c, map);
    if (!map.empty()) clipboard::rewrite_refs(c, map);
    const std::uint64_t made = tx.insert(parent, index, std::move(c));
    if (made) {
      result.nids.push_back(made);
      ++index;
    }
  }
  for (Node& d : def_copies) {
    if (hook) hook(d, map);
    if (!map.empty()) clipboard::rewrite_refs(d, map);
    const std::string_view local = localName(d.tag);
    if (local == "defs") {
      result.defs_added += merge_pasted_defs(scene, tx, d);
    } else if (local == "metadata") {
      std::vector<std::string> added = merge_pasted_brushes(scene, tx, d);
      result.brushes_added.insert(result.brushes_added.end(), added.begin(), added.end());
    }
  }
  return result;
}

std::size_t merge_pasted_defs(Scene& scene, Transaction& tx, const Node& defs) {
  bool any = false;
  for (const Node& c : defs.children) any = any || c.is_element();
  if (!any) return 0;
  const Node* svg = svg_content(scene.root());
  if (!svg) return 0;
  std::uint64_t target = 0;
  for (const Node& c : svg->children) {
    if (c.is_element() && localName(c.tag) == "defs") {
      target = c.nid;
      break;
    }
  }
  if (target) {
    target = open_for_children(scene, tx, target);
  } else {
    const std::uint64_t svg_nid = open_for_children(scene, tx, svg->nid);
    target = svg_nid ? tx.insert(svg_nid, 0, make_element("defs")) : 0;
  }
  if (!target) return 0;
  std::size_t added = 0;
  for (const Node& c : defs.children) {
    if (!c.is_element()) continue;
    const Node* t = scene.find(target);
    if (!t) break;
    if (tx.insert(target, t->children.size(), c)) ++added;
  }
  return added;
}

std::vector<std::string> merge_pasted_brushes(Scene& scene, Transaction& tx, const Node& metadata) {
  if (!metadata.is_element() || localName(metadata.tag) != "metadata") return {};
  Node temp_doc;
  temp_doc.type = NodeType::Root;
  Node svg = make_element("svg");
  svg.children.push_back(metadata);
  temp_doc.children.push_back(std::move(svg));
  const std::string text = brushlib::library_text(temp_doc);
  if (text.empty()) return {};
  const std::vector<brushlib::Brush> incoming = brushlib::library_from_json(text);
  std::vector<brushlib::Brush> list = brushlib::library(scene.root());
  std::vector<std::string> added;
  for (const brushlib::Brush& b : incoming) {
    // A legacy name would vanish on the next read of the library.
    if (brushlib::find(list, b.name) || brushlib::legacy_brush_name(b.name)) continue;
    list.push_back(b);
    added.push_back(b.name);
  }
  if (added.empty()) return {};
  if (!brushlib::write_library(scene, tx, list)) return {};
  return added;
}

}  // namespace svgscene
