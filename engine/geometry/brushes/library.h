// The document's brush library: the `fnwa:brushes` element under the root svg's metadata, its
// JSON text (older CDATA and split forms included), writing it back through a transaction, the
// per-shape editor attributes that tie shapes to it, and the stroke a shape declares and
// inherits, which the brush edits, width editing and expansion share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/brushes/art.h"
#include "geometry/brushes/brush.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene::brushlib {

inline constexpr const char* kBrushAttr = "data-fnwa-brush";
inline constexpr const char* kBrushStrokeClass = "fnwa-brush-stroke";

// The paint a node inherits: the texts of "stroke", "stroke-width", "stroke-opacity", "fill" and
// "color" as written.
struct Inh {
  std::string stroke = "none";
  std::string stroke_width = "1";
  std::string stroke_opacity = "1";
  std::string fill = "black";
  std::string color = "black";
};

// A node's resolved stroke.
struct StrokeInfo {
  bool has_stroke = false;
  bool plain_color = false;  // `color` holds the stroke's colour (no paint server)
  RGB color;                 // black when unreadable; it then serves colorization only
  std::string paint;         // the stroke paint text that expanded ink pieces carry
  double width = 1;
  double opacity = 1;
};

const Node* library_node(const Node& root);
// The library text; empty without a library element.
std::string library_text(const Node& root);
// The stored library, the built-in defaults when the document stores none, and a rebuilt list
// (defaults, then the user's brushes) when the stored one still carries legacy names.
std::vector<Brush> library(const Node& root);
std::string node_brush(const Node& node);
bool node_pressure(const Node& node, std::vector<double>& out);
bool pressure_width_active(const Node& node, const std::vector<Brush>& library);
std::vector<std::uint64_t> brush_targets(const Node& root, const std::vector<std::uint64_t>& ids);
// Stores the library through the caller's transaction; true when the element was inserted.
bool write_library(Scene& scene, Transaction& tx, const std::vector<Brush>& library);
// The library element's children joined as raw stored text: a cache key for readers.
std::string library_raw_text(const Node& root);

bool is_named_element(const Node& node, std::string_view local);
bool is_definition_container(const Node& node);
bool is_shape_element(const Node& node);
// Depth first, no duplicates; skips definition containers and finished stamp strokes.
void collect_brush_targets(const Node& node, std::vector<std::uint64_t>& out);
bool declared_property(const Node& node, std::string_view property, std::string& out);
void inherit_from(Inh& inh, const Node& element);
Inh inherited_paint(const Node& root, const Node& node);
StrokeInfo stroke_info(const Inh& inh);

}  // namespace svgscene::brushlib
