// Generated pattern tiles: dots, stripes, grid, crosshatch and checker motifs drawn to repeat
// without seams, or an image, as pattern children; and painting a selection with one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/paint/pattern_fill.h"

namespace svgscene {

enum PatternTileKind : std::int32_t {
  kTileDots = 0,  // also every value outside 1..7
  kTileStripesV = 1,
  kTileStripesH = 2,
  kTileStripesD = 3,
  kTileGrid = 4,
  kTileCrosshatch = 5,
  kTileChecker = 6,
  kTileImage = 7,
};

struct PatternTileSpec {
  std::int32_t kind = kTileDots;
  double size = 12;        // edge length; below 1 and NaN count as 1
  std::string color;       // "" -> "#000000"
  std::string background;  // "" or "none": no background rectangle
  std::string href;        // image tiles
  double image_width = 0;
  double image_height = 0;
};

struct PatternTilesResult {
  bool ok = false;
  std::vector<PatternChild> children;  // background first
  double width = 0;
  double height = 0;
  std::string error;  // "image tile needs href", "image tile needs width/height > 0"
};

PatternTilesResult pattern_tiles(const PatternTileSpec& spec);

// The tile's elements written one after another, with no enclosing element, for a palette that
// builds a pattern definition of its own; "" when the tile cannot be generated.
std::string pattern_tile_markup(const PatternTileSpec& spec);

// The tile as a pattern of its natural size unless a width or height is given; none when the tile
// cannot be generated.
std::optional<PatternSpec> make_pattern_spec(const PatternTileSpec& tile, double x, double y,
                                             const std::string& transform,
                                             std::optional<double> width = std::nullopt,
                                             std::optional<double> height = std::nullopt);

// "malformed tile spec" when the tile cannot be generated; else as the PatternSpec form.
SetGradientResult set_pattern_fill(Scene& scene, const std::vector<std::uint64_t>& nids,
                                   PaintTarget target, const PatternTileSpec& tile, double x,
                                   double y, const std::string& transform,
                                   const std::string& new_id,
                                   const std::vector<std::string>& clear_names);

}  // namespace svgscene
