#include "document/artboards.h"

#include <unordered_set>

#include "document/document_element.h"
#include "document/document_settings.h"

namespace svgscene {

namespace {

std::string next_free(const std::vector<Artboard>& boards, const std::string& prefix, bool by_id) {
  std::unordered_set<std::string> used;
  for (const Artboard& b : boards) used.insert(by_id ? b.id : b.name);
  for (std::size_t n = 1;; ++n) {
    std::string candidate = prefix + std::to_string(n);
    if (!used.count(candidate)) return candidate;
  }
}

bool is_fixed_attr(std::string_view name) {
  return name == "id" || name == "name" || name == "x" || name == "y" || name == "width" ||
         name == "height";
}

}  // namespace

std::string next_artboard_id(const std::vector<Artboard>& boards) {
  return next_free(boards, "ab", true);
}

std::string next_artboard_name(const std::vector<Artboard>& boards) {
  return next_free(boards, "Artboard ", false);
}

std::vector<Artboard> artboards(const Node& root) {
  std::vector<Artboard> out;
  const Node* list = find_metadata_entry(root, "artboards").element;
  if (list) {
    for (const Node& child : list->children) {
      if (!is_element_named(child, "artboard")) continue;
      Artboard b;
      b.nid = child.nid;
      b.x = child.num("x", 0);
      b.y = child.num("y", 0);
      b.width = child.num("width", 0);
      b.height = child.num("height", 0);
      // NaN sizes fail the test too.
      if (!(b.width > 0) || !(b.height > 0)) continue;
      b.id = child.attr("id");
      if (b.id.empty()) b.id = next_artboard_id(out);
      b.name = child.attr("name");
      if (b.name.empty()) b.name = next_artboard_name(out);
      for (const Attr& a : child.attrs) {
        if (!is_fixed_attr(localName(a.name))) b.extra_attrs.emplace_back(a.name, a.value);
      }
      out.push_back(std::move(b));
    }
    if (!out.empty()) {
      const std::string current = list->attr("current");
      std::size_t index = 0;
      for (std::size_t k = 0; k < out.size(); ++k) {
        if (out[k].id == current) {
          index = k;
          break;
        }
      }
      out[index].current = true;
      return out;
    }
  }
  Rect page = root_page_rect(root);
  Artboard implicit;
  implicit.id = "ab1";
  implicit.name = "Artboard 1";
  implicit.x = page.x0;
  implicit.y = page.y0;
  implicit.width = page.empty() ? 0 : page.x1 - page.x0;
  implicit.height = page.empty() ? 0 : page.y1 - page.y0;
  implicit.current = true;
  out.push_back(std::move(implicit));
  return out;
}

bool has_artboard_metadata(const Node& root) {
  const Node* list = find_metadata_entry(root, "artboards").element;
  if (!list) return false;
  for (const Node& child : list->children) {
    if (is_element_named(child, "artboard")) return true;
  }
  return false;
}

std::size_t current_artboard_index(const Node& root) {
  auto boards = artboards(root);
  for (std::size_t k = 0; k < boards.size(); ++k) {
    if (boards[k].current) return k;
  }
  return 0;
}

Rect artboards_union(const Node& root) {
  Rect u;
  for (const Artboard& b : artboards(root)) u.unite(b.rect());
  return u;
}

bool apply_union_page_to_document(Node& root) {
  if (!has_artboard_metadata(root)) return false;
  return set_page_rect_on_document(root, artboards_union(root));
}

}  // namespace svgscene
