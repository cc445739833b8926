#include "facade/sym_rows.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "facade/layer_thumbs.h"
#include "facade/node_helpers.h"
#include "facade/scene_passes.h"
#include "scene/xml_text.h"

namespace fenwa {

using svgscene::Node;

namespace {

bool is_tag(const Node& node, std::string_view tag) { return node.is_element() && node.tag == tag; }

// The use's target id when it points into this document ("#id"); null otherwise.
std::optional<std::string> local_use_target(const Node& use) {
  std::optional<std::string> href = fnwa_attr_exact(use, "href");
  if (!href) href = fnwa_attr_exact(use, "xlink:href");
  if (!href || href->empty() || href->front() != '#') return std::nullopt;
  return href->substr(1);
}

// The index path from `top` down to `target`; false when `target` is not below `top`.
bool path_to(const Node& top, const Node& target, std::vector<std::size_t>& path) {
  struct Item {
    const Node* node;
    std::size_t depth;
    std::size_t index;  // among its parent's children
  };
  std::vector<std::size_t> trail;
  std::vector<Item> stack{{&top, 0, 0}};
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    if (item.depth > 0) {
      trail.resize(item.depth - 1);
      trail.push_back(item.index);
    }
    if (item.node == &target) {
      path = trail;
      return true;
    }
    for (std::size_t i = item.node->children.size(); i-- > 0;) {
      stack.push_back({&item.node->children[i], item.depth + 1, i});
    }
  }
  return false;
}

}  // namespace

const Node* fnwa_symbol_title(const Node& node) {
  std::vector<const Node*> stack;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (is_tag(*n, "title")) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

std::string fnwa_symbol_name(const Node& symbol, const std::string& id) {
  const Node* title = fnwa_symbol_title(symbol);
  if (!title) return id;
  std::string markup;
  for (const Node& c : title->children) markup += svgscene::serialize(c);
  std::string name = svgscene::decode_text_references(svgscene::trim_ascii_space(markup));
  return name.empty() ? id : name;
}

void fnwa_symbol_ref_ids(const Node& symbol, std::unordered_set<std::string>& out) {
  std::vector<const Node*> stack{&symbol};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element()) continue;
    for (const svgscene::Attr& a : n->attrs) {
      const std::string& v = a.value;
      for (std::size_t p = v.find('#'); p != std::string::npos; p = v.find('#', p + 1)) {
        const std::size_t end = v.find_first_of(" \"');", p + 1);
        const std::size_t stop = end == std::string::npos ? v.size() : end;
        if (stop > p + 1) out.insert(v.substr(p + 1, stop - p - 1));
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

nlohmann::json fnwa_sym_row_json(const FNWASymRow& row) {
  return {{"nid", row.nid},
          {"id", fnwa_utf8_or_empty(row.id)},
          {"name", fnwa_utf8_or_empty(row.name)},
          {"uses", row.uses},
          {"version", row.version},
          {"vb", fnwa_utf8_or_empty(row.vb)},
          {"component", row.component}};
}

void fnwa_collect_symbol_rows(const Node& root, std::vector<FNWASymRow>& rows,
                              std::unordered_set<std::string>& ref_ids) {
  std::unordered_map<std::string, std::int32_t> uses;
  std::vector<const Node*> symbols;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (is_tag(*n, "use")) {
      if (std::optional<std::string> target = local_use_target(*n)) ++uses[*target];
    } else if (is_tag(*n, "symbol")) {
      symbols.push_back(n);
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  for (const Node* symbol : symbols) {
    FNWASymRow row;
    row.id = fnwa_attr_exact(*symbol, "id").value_or(std::string());
    if (row.id.empty()) continue;
    row.nid = symbol->nid;
    row.name = fnwa_symbol_name(*symbol, row.id);
    const auto count = uses.find(row.id);
    row.uses = count == uses.end() ? 0 : count->second;
    row.vb = fnwa_attr_exact(*symbol, "viewBox").value_or(std::string());
    row.component = fnwa_attr_exact(*symbol, "data-fnwa-component").has_value();
    fnwa_symbol_ref_ids(*symbol, ref_ids);
    rows.push_back(std::move(row));
  }
}

void fnwa_symbol_preview_index(const Node& root,
                               std::unordered_map<std::string, std::uint64_t>& by_id,
                               std::string& styles) {
  by_id.clear();
  styles.clear();
  std::vector<std::pair<const Node*, bool>> stack{{&root, false}};
  while (!stack.empty()) {
    const auto [n, in_defs] = stack.back();
    stack.pop_back();
    bool child_flag = in_defs;
    if (n->is_element()) {
      if (std::optional<std::string> id = fnwa_attr_exact(*n, "id")) by_id.emplace(*id, n->nid);
      if (in_defs && svgscene::localName(n->tag) == "style") styles += svgscene::serialize(*n);
      if (!in_defs) child_flag = svgscene::localName(n->tag) == "defs";
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
      stack.push_back({&*it, child_flag});
    }
  }
}

std::string fnwa_symbol_preview(const Node& symbol, const std::string& id,
                                const std::vector<const Node*>& ancestors,
                                const std::function<const Node*(const std::string&)>& lookup,
                                const std::string& styles) {
  std::string vb = fnwa_attr_exact(symbol, "viewBox").value_or(std::string());
  if (vb.empty()) vb = "0 0 100 100";
  const Node* title = fnwa_symbol_title(symbol);
  std::string body;
  for (const Node& c : symbol.children) {
    if (&c == title) continue;
    std::vector<std::size_t> path;
    if (title && c.is_element() && path_to(c, *title, path)) {
      Node copy = c;
      Node* parent = &copy;
      for (std::size_t k = 0; k + 1 < path.size(); ++k) parent = &parent->children[path[k]];
      parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(path.back()));
      body += svgscene::serialize(copy);
    } else {
      body += svgscene::serialize(c);
    }
  }
  std::vector<std::string> refs;
  collect_references(body, refs);
  std::unordered_set<std::string> seen;
  std::string definitions;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    if (!seen.insert(refs[i]).second || refs[i] == id) continue;
    const Node* def = lookup(refs[i]);
    if (!def || std::find(ancestors.begin(), ancestors.end(), def) != ancestors.end()) continue;
    const std::string markup = svgscene::serialize(*def);
    collect_references(markup, refs);
    definitions += markup;
  }
  // The viewBox is held decoded: written back as an attribute value it must be escaped, or a
  // quote in it would end the attribute early and let the rest read as markup.
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"";
  out += svgscene::kXLinkNamespace;
  out += "\" viewBox=\"" + svgscene::escape_attribute_value(vb) + "\">";
  if (!definitions.empty() || !styles.empty()) out += "<defs>" + styles + definitions + "</defs>";
  out += body;
  out += "</svg>";
  return fnwa_utf8_or_empty(out);
}

}  // namespace fenwa
