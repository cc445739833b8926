// The small value types of the brush library: colours, brush art (a tree of filled and stroked
// path leaves), the drawn pieces of a brushed path, the normal form of path data every brush
// algorithm reads, and the compact path text pieces and art are written with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene::brushlib {

// Nominally 0..1 per component; stored unclamped.
struct RGB {
  double r = 0;
  double g = 0;
  double b = 0;
};

// One node of brush art: a path leaf (kind 0) or a group (kind 1) that owns its children.
struct ArtNode {
  std::uint8_t kind = 0;
  std::vector<ArtNode> children;
  PathData path;  // a leaf's outline, in cubic_path's normal form when built here
  bool even_odd = false;
  bool filled = false;
  RGB fill;
  double fill_opacity = 1;
  bool stroked = false;
  RGB stroke;
  double stroke_opacity = 1;
  double stroke_width = 0;
  double opacity = 1;

  ArtNode() = default;
  ArtNode(const ArtNode&) = default;
  ArtNode(ArtNode&&) noexcept = default;
  ArtNode& operator=(const ArtNode&) = default;
  ArtNode& operator=(ArtNode&&) noexcept = default;
  // Frees the subtree without recursing on its depth (art taken from a deep selection).
  ~ArtNode();
};

// How art colours follow the stroke colour: 0 none, 1 tints, 2 tints and shades, 3 hue shift
// (around `key`); other numbers act as none.
struct Colorization {
  std::int32_t method = 0;
  RGB key;
};

// One drawn piece of a brushed path. A new piece is a filled, unstroked shape in the stroke's
// ink with the non-zero rule, which is what outline brushes produce.
struct Piece {
  PathData path;
  bool even_odd = false;
  bool filled = true;
  RGB fill;
  double fill_opacity = 1;
  bool ink = true;  // the fill takes the brushed path's stroke paint
  bool stroked = false;
  RGB stroke;
  double stroke_opacity = 1;
  double stroke_width = 0;
  double opacity = 1;
};

RGB rgb8(int r, int g, int b);
// The grey whose components are 1 - v.
RGB gray(double v);
// "#rrggbb", each component clamped to 0..1 (NaN to 1) and rounded half away from zero.
std::string to_hex(const RGB& c);
// Hex ("#abc", "#aabbcc"), functional ("rgb(", "rgba(") and named colours, read with ASCII rules
// whatever the locale; false, `out` untouched, when the text is not understood.
bool parse_color(std::string_view text, RGB& out);

ArtNode art_path(const PathData& path, bool filled, const RGB& colour);
// Takes over the children (the argument is left empty).
ArtNode art_group(std::vector<ArtNode>& children);
ArtNode art_group(std::vector<ArtNode>&& children);
// Union of the leaves' path bounds; stroke widths do not widen them.
Rect art_bounds(const ArtNode& art);
// Maps every leaf's points; with `scale_stroke`, stroked leaves scale their width by
// sqrt(|det m|).
void art_transform(ArtNode& art, const Mat3& m, bool scale_stroke);
// Maps the stored points of moves, lines, quads and cubics; arcs and closes are left alone.
void transform_path_points(PathData& path, const Mat3& m);
// The normal form: only moves, lines, cubics and closes, every drawing segment inside a subpath
// opened by a move.
PathData cubic_path(const PathData& path);
// The cubics of one arc segment that starts at `from`, as PathData::toCubics converts it.
std::vector<Cubic> arc_cubics(const Point& from, const PathSeg& arc);
// Compact path text: one blank between segments, arcs as lines to their end; numbers in the
// shortest round-trip form, brought to three decimals (half away from zero) unless `exact`.
std::string piece_path_d(const PathData& path, bool exact);
// The colour an art colour takes under a colorization for a given stroke colour.
RGB colorize_color(const RGB& art, const Colorization& c, const RGB& stroke);

}  // namespace svgscene::brushlib
