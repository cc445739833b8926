// Applying and reading a diffusion paint. The paint lives in two forms at once: the anchor colours
// in the element's editor attribute, and a baked mesh gradient in defs that the element's fill or
// stroke references, so any reader of SVG 2 mesh gradients shows an approximation of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "document/paint/diffusion_anchors.h"
#include "document/paint/mesh_authoring.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/scene.h"

namespace svgscene {

struct DiffusionSpec {
  std::vector<DiffusionAnchor> anchors;  // colours in any form parse_paint reads
  std::string seed_color;                // used only without anchors
};

struct DiffusionAnchorInfo {
  int index = 0;
  std::string color;    // "#rrggbb"
  double opacity = 1;   // three decimals
  bool listed = false;  // false: the colour is inherited from listed anchors
  Point position;
};

struct DiffusionInfo {
  bool ok = false;
  PaintTarget target = PaintTarget::fill;
  std::uint64_t nid = 0;
  std::string id;  // the referenced meshgradient's id
  int anchor_count = 0;
  std::vector<DiffusionAnchorInfo> anchors;
};

// The value of a property as painted: the last "style" declaration of it, else the attribute.
std::string css_property_value(const Node& element, const std::string& property);
// Whether the fill rule in force on the node (itself, then its ancestors) is evenodd.
bool inherited_evenodd(const Scene& scene, std::uint64_t nid);
// Two tints and two shades of the seed colour; a fixed four-colour palette without one.
std::vector<std::string> diffusion_palette(const std::string& seed);
// The nids that name element nodes, in order.
std::vector<std::uint64_t> element_nids(const Scene& scene, const std::vector<std::uint64_t>& nids);

// The meshgradient that the element's paint for the target references; null otherwise.
const Node* diffusion_server(const Node& root, const Node& element, PaintTarget target);
// The element carries a diffusion value listing an anchor and references a meshgradient.
bool diffusion_live(const Node& root, const Node& element, PaintTarget target);

// The meshgradient (no id) approximating the diffusion field over the path's box: 2 to 8 bilinear
// patches a side. Nullopt when the box is empty or the field cannot be built.
std::optional<Node> bake_diffusion_mesh(const Node& element, const PathData& path,
                                        const std::vector<DiffusionAnchor>& anchors, int even_odd);

// Applies a diffusion paint to the first element of the selection, with a new baked mesh of the
// given id, in one undoable step. Failures change nothing and carry a message.
PaintServerResult set_diffusion_gradient(Scene& scene, const std::vector<std::uint64_t>& nids,
                                         PaintTarget target, const DiffusionSpec& spec,
                                         const std::string& id);
// The first element's live diffusion paint for the target, anchor by anchor.
DiffusionInfo get_diffusion_gradient(const Scene& scene, const std::vector<std::uint64_t>& nids,
                                     PaintTarget target);

}  // namespace svgscene
