// Mesh gradients made from rows, columns and corner colours: the element, its place in defs and
// the paint reference of the selection, in one undoable step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct MeshColor {
  std::string css;
  double opacity = 1;
};

struct MeshSpec {
  int rows = 1;                                // clamped to 1..20
  int cols = 1;                                // clamped to 1..20
  std::vector<std::vector<MeshColor>> colors;  // rows+1 lines of cols+1, or empty
  std::string base_color;
  std::string type = "bilinear";
  bool object_bbox = false;
};

struct PaintServerResult {
  bool ok = false;
  std::uint64_t nid = 0;
  std::string id;
  std::string error;
};

// "#rrggbb" for hex and rgb() texts, the trimmed text itself otherwise, "#000000" when empty.
std::string normalize_mesh_color(const std::string& text);
// The channels of a normalised colour; nullopt when it is too short to split.
std::optional<std::array<double, 3>> mesh_color_rgb(const std::string& text);
std::string mesh_hex_from_rgb(double r, double g, double b);
// Four decimals at most, trailing zeros dropped; "0" for non-finite values.
std::string format_mesh_coord(double v);

// R+1 lines of C+1 corner colours: the given grid when it is large enough, else a default one.
// nullopt when a base colour cannot be read into channels.
std::optional<std::vector<std::vector<MeshColor>>> mesh_color_grid(const MeshSpec& spec);
// The meshgradient over `box` (no id, in no document); nullopt as for mesh_color_grid.
std::optional<Node> build_mesh_node(const MeshSpec& spec, const Rect& box);

// Sets a paint property so that no declaration of the element's "style" hides it.
void tx_set_paint_property(Transaction& tx, const Node& element, const std::string& name,
                           const std::string& value);

PaintServerResult set_mesh_gradient(Scene& scene, const std::vector<std::uint64_t>& nids,
                                    PaintTarget target, const MeshSpec& spec,
                                    const std::string& id);

}  // namespace svgscene
