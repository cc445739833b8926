// The artboard list: one "fnwa:artboards" element with one "fnwa:artboard" child per board in
// the svg element's metadata. Without it a document has one implicit board over its page.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

struct Artboard {
  std::uint64_t nid = 0;  // 0: not in the document (new, copied, or the implicit board)
  std::string id;
  std::string name;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool current = false;
  std::int64_t source_index = -1;  // index before the edit of the board this one copies
  std::vector<std::pair<std::string, std::string>> extra_attrs;

  Rect rect() const { return Rect{x, y, x + width, y + height}; }
};

// One board that an edit displaced: its artwork and comments follow it.
struct ArtboardCarry {
  Rect from;
  double dx = 0;
  double dy = 0;
  bool duplicate = false;
};

// Never empty.
std::vector<Artboard> artboards(const Node& root);
bool has_artboard_metadata(const Node& root);
std::size_t current_artboard_index(const Node& root);
Rect artboards_union(const Node& root);
// Sets the page of the tree to the union of its boards; false without artboard metadata.
bool apply_union_page_to_document(Node& root);

// The first "ab" N (N = 1, 2, ...) that no board of `boards` uses.
std::string next_artboard_id(const std::vector<Artboard>& boards);
// The first "Artboard " N that no board of `boards` uses.
std::string next_artboard_name(const std::vector<Artboard>& boards);

}  // namespace svgscene
