#include "document/document_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "document/document_element.h"
#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/transaction.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"
#include "scene/xml_text.h"

namespace svgscene {

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Whitespace dropped, every other character lower-cased, in the C locale.
std::string squeeze_lower(const std::string& text) {
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u == ' ' || (u >= '\t' && u <= '\r')) continue;
    out += (u >= 'A' && u <= 'Z') ? static_cast<char>(u - 'A' + 'a') : c;
  }
  return out;
}

std::string normalize_squeezed(std::string s) {
  if (s.empty() || s == "none") return {};
  if (s[0] != '#') s.insert(s.begin(), '#');
  auto all_hex = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (!is_hex(s[i])) return false;
    }
    return true;
  };
  if (s.size() == 7 && all_hex(1, 7)) return s;
  if (s.size() == 4 && all_hex(1, 4)) {
    return std::string{'#', s[1], s[1], s[2], s[2], s[3], s[3]};
  }
  return {};
}

// Reads up to four numbers separated by white space, like "%lf %lf %lf %lf" in the C locale.
int read_four(const std::string& text, double out[4]) {
  std::string_view rest = text;
  int n = 0;
  while (n < 4) {
    std::size_t used = read_c_double(rest, out[n]);
    if (used == 0) break;
    rest.remove_prefix(used);
    ++n;
  }
  return n;
}

}  // namespace

std::string normalize_hex_color(const std::string& text) {
  return normalize_squeezed(squeeze_lower(text));
}

std::string normalize_hex_color_alpha(const std::string& text) {
  std::string s = squeeze_lower(text);
  if (s.size() == 9 || (s.size() == 8 && s[0] != '#')) {
    if (s[0] != '#') s.insert(s.begin(), '#');
    std::string color = normalize_squeezed(s.substr(0, 7));
    std::string alpha = s.substr(7, 2);
    if (color.empty() || !is_hex(alpha[0]) || !is_hex(alpha[1]) || alpha == "00") return {};
    if (alpha == "ff") return color;
    return color + alpha;
  }
  return normalize_squeezed(s);
}

Rect root_page_rect(const Node& root) {
  const Rect fallback{0, 0, 612, 792};
  const Node* svg = svg_content(root);
  if (!svg) return fallback;
  std::string box = svg->attr("viewBox");
  std::replace(box.begin(), box.end(), ',', ' ');
  double v[4] = {0, 0, 0, 0};
  if (read_four(box, v) == 4 && v[2] > 0 && v[3] > 0)
    return Rect{v[0], v[1], v[0] + v[2], v[1] + v[3]};
  double w = svg->num("width", 0);
  double h = svg->num("height", 0);
  if (w > 0 && h > 0) return Rect{0, 0, w, h};
  return fallback;
}

std::string document_setting(const Node& root, const std::string& key) {
  const Node* doc = find_document_element(root);
  return doc ? doc->attr(key) : std::string();
}

std::string document_page_color(const Node& root) {
  const Node* doc = find_document_element(root);
  return doc ? normalize_hex_color(doc->attr("page-color")) : std::string();
}

std::string document_background_color(const Node& root) {
  const Node* doc = find_document_element(root);
  if (!doc) return {};
  std::string s = squeeze_lower(doc->attr("background"));
  if (s.empty() || s == "none" || s == "transparent") return {};
  if (s == "white") return "#ffffff";
  if (s == "black") return "#000000";
  return normalize_squeezed(s);
}

std::string document_workspace_color(const Node& root) {
  const Node* doc = find_document_element(root);
  return doc ? normalize_hex_color_alpha(doc->attr("workspace-color")) : std::string();
}

DocumentReview document_review(const Node& root) {
  const Node* doc = find_document_element(root);
  if (!doc) return {};
  return {doc->attr("review-id"), doc->attr("review-revision"), doc->attr("review-permission"),
          doc->attr("review-url")};
}

bool set_document_settings(Scene& scene,
                           const std::vector<std::pair<std::string, std::string>>& settings,
                           const std::string& label) {
  const Node* svg = svg_content(scene.root());
  if (!svg || settings.empty()) return false;
  // Keys become attribute names: one that is not a qualified XML name would corrupt the markup.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& pair : settings) {
    if (is_xml_qname(pair.first)) pairs.push_back(pair);
  }
  if (pairs.empty()) return false;

  const Node* doc = find_document_element(scene.root());
  std::vector<std::pair<std::string, std::string>> merged;
  if (doc) {
    for (const Attr& a : doc->attrs) merged.emplace_back(a.name, a.value);
  }
  bool changed = false;
  for (const auto& pair : pairs) {
    const std::string& name = pair.first;
    const std::string& value = pair.second;
    auto it = std::find_if(merged.begin(), merged.end(),
                           [&](const auto& entry) { return entry.first == name; });
    if (value.empty()) {
      if (it != merged.end()) {
        merged.erase(it);
        changed = true;
      }
    } else if (it == merged.end()) {
      merged.emplace_back(name, value);
      changed = true;
    } else if (it->second != value) {
      it->second = value;
      changed = true;
    }
  }
  if (!changed) return false;

  const std::uint64_t svg_nid = svg->nid;
  Transaction tx = scene.begin(label, false);
  if (doc) {
    const std::uint64_t doc_nid = doc->nid;
    bool has_element_child = std::any_of(doc->children.begin(), doc->children.end(),
                                         [](const Node& c) { return c.is_element(); });
    if (merged.empty() && !has_element_child) {
      tx.remove(doc_nid);
    } else {
      for (const auto& [name, value] : pairs) {
        tx.set_attr(doc_nid, name,
                    value.empty() ? std::nullopt : std::optional<std::string>(value));
      }
    }
  } else {
    if (merged.empty()) {
      scene.rollback(tx);
      return false;
    }
    declare_namespace(tx, scene, svg_nid, "xmlns:fnwa", kFenwaNamespace);
    std::uint64_t meta = ensure_metadata(tx, scene, "artboards");
    if (meta == 0) {
      scene.rollback(tx);
      return false;
    }
    Node element = make_element("fnwa:document", merged);
    make_self_closing(element);
    const Node* meta_node = scene.find(meta);
    std::uint64_t index = meta_node && !meta_node->children.empty() ? 1 : 0;
    if (tx.insert(meta, index, std::move(element)) == 0) {
      scene.rollback(tx);
      return false;
    }
  }
  return commit_if_changed(scene, tx);
}

bool set_document_page_color(Scene& scene, const std::string& color) {
  std::string value = normalize_hex_color(color);
  if (value == "#ffffff") value.clear();
  if (value == document_page_color(scene.root())) return false;
  return set_document_settings(scene, {{"page-color", value}}, "Page Color");
}

bool set_document_workspace_color(Scene& scene, const std::string& color) {
  std::string value = normalize_hex_color_alpha(color);
  if (value == document_workspace_color(scene.root())) return false;
  return set_document_settings(scene, {{"workspace-color", value}}, "Workspace Color");
}

bool set_document_review(Scene& scene, const DocumentReview& review) {
  const bool publish = !review.id.empty();
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"review-id", review.id},
      {"review-revision", publish ? review.revision : std::string()},
      {"review-permission", publish ? review.permission : std::string()},
      {"review-url", publish ? review.url : std::string()},
  };
  DocumentReview current = document_review(scene.root());
  if (!publish || review.id != current.id) pairs.emplace_back("review-ignored", "");
  return set_document_settings(scene, pairs, publish ? "Share for Review" : "Unpublish Review");
}

void set_attr_in_place(Node& node, const std::string& name, const std::string& value) {
  for (Attr& a : node.attrs) {
    if (a.name != name) continue;
    a.has_value = true;
    if (a.quote != '"' && a.quote != '\'') a.quote = '"';
    a.value = value;
    a.rebuild = true;
    return;
  }
  node.attrs.push_back(make_attr(name, value));
}

bool set_page_rect_on_document(Node& root, const Rect& rect) {
  Node* svg = svg_content(root);
  if (!svg || rect.empty()) return false;
  const std::string w = js_number_to_string(rect.x1 - rect.x0);
  const std::string h = js_number_to_string(rect.y1 - rect.y0);
  const std::string box =
      js_number_to_string(rect.x0) + " " + js_number_to_string(rect.y0) + " " + w + " " + h;
  if (svg->attr("width") == w && svg->attr("height") == h && svg->attr("viewBox") == box) {
    return false;
  }
  set_attr_in_place(*svg, "width", w);
  set_attr_in_place(*svg, "height", h);
  set_attr_in_place(*svg, "viewBox", box);
  return true;
}

}  // namespace svgscene
