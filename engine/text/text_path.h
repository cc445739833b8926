// Text on a path: the geometry of the referenced path (point and direction at a distance, the
// nearest point), the options of a textPath element, and the placement of one laid-out line of
// text along the path. Glyphs are placed whole: each is turned rigidly about the path point under
// its horizontal middle; glyph shapes are never warped.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/path_data.h"
#include "text/text_engine.h"

namespace svgscene {

// One straight piece of the flattened fallback geometry.
struct TextPathSegment {
  double sx = 0;
  double sy = 0;
  double dx = 0;
  double dy = 0;
  double length = 0;
  double start = 0;  // distance along the path where the piece starts
};

// Arc-length tables of the path's contours, built once; distances are resolved by evaluating the
// curves themselves, so points and directions lie exactly on the path.
class TextPathMeasures;

// The geometry of a path for text on it. Copies share the measures.
struct TextPathGeom {
  TextPathGeom() = default;
  // A tolerance of 0 or less means 0.05.
  TextPathGeom(const PathData& path, double tolerance);

  // Point and tangent angle (radians) at distance s; false outside [0, length] or on an unusable
  // path.
  bool at(double s, double& x, double& y, double& angle) const;
  // The distance, point and angle of the path point nearest to (px, py).
  bool nearest(double px, double py, double& s, double& x, double& y, double& angle) const;

  std::vector<TextPathSegment> segments;  // only when there are no measures
  double length = 0;                      // 0 for an unusable path
  std::shared_ptr<const TextPathMeasures> measures;
};

// The geometry of a path element (its own transform applied); length 0 when it has no outline.
TextPathGeom text_path_geom(const Node& path_element);

enum TextPathAlign : std::int32_t {
  kTextPathBaseline = 0,
  kTextPathAscender = 1,
  kTextPathDescender = 2,
  kTextPathCenter = 3,
};

struct TextPathOpts {
  double startOffset = 0;
  std::int32_t anchor = 0;  // as built; placement uses the chunk's own anchor
  std::int32_t align = kTextPathBaseline;
  bool flip = false;
  double endOffset = -1;  // negative: no limit
};

// One shaped glyph of a line placed on a path, in line order.
struct TextPathGlyph {
  std::int32_t run = 0;
  double x0 = 0;  // position along the line
  double x1 = 0;  // the next glyph's x0, or the line width for the last glyph
  double s = 0;   // path distance of the glyph's middle, after flipping
  double x = 0;
  double y = 0;
  double angle = 0;  // radians, plus pi when flipped
  bool placed = false;
  bool drawn = false;
};

// Where the start, middle and end handles of text on a path sit.
struct TextPathBrackets {
  bool valid = false;
  double pathLength = 0;
  double lineWidth = 0;
  double startOffset = 0;
  double anchorShift = 0;
  double endOffset = -1;
  double halfSpan = 0;
  double startDistance = 0;
  double middleDistance = 0;
  double endDistance = 0;
  double startX = 0;
  double startY = 0;
  double startAngle = 0;
  double middleX = 0;
  double middleY = 0;
  double middleAngle = 0;
  double endX = 0;
  double endY = 0;
  double endAngle = 0;
  bool flip = false;
};

// A length value of a textPath attribute: a number with an optional unit (%, pt, pc, mm, cm, in,
// px). `ok` is false, and the result 0, when the text holds no finite number.
double text_path_length_attr(std::string_view text, double reference, bool& ok);

// The options of a textPath element against the path length.
TextPathOpts text_path_opts(const Node& text_path, double reference, std::int32_t anchor);

// The vertical offset that puts the chosen edge of the text on the path (ascent negative above
// the baseline, descent positive below).
double text_path_baseline_dy(std::int32_t align, double ascent, double descent);

// Places the chunk's line along the path. With a cairo context paints every placed glyph (filled,
// then stroked, as its run asks); with a glyph list records every glyph, placed or not; with an
// outline list collects the placed glyphs' outlines. Both lists are cleared first. Returns the
// number of glyphs painted.
int drawOnPath(const TextEngine& engine, cairo_t* cr, const TextChunk& chunk,
               const TextPathGeom& geom, const TextPathOpts& opts,
               std::vector<TextPathGlyph>* glyphs, std::vector<GlyphOutline>* outlines);
// The bracket positions of the placed line; all defaults (valid false) when nothing is placed.
TextPathBrackets measureOnPath(const TextEngine& engine, const TextChunk& chunk,
                               const TextPathGeom& geom, const TextPathOpts& opts);
// The outlines of the placed glyphs.
std::vector<GlyphOutline> outlineOnPath(const TextEngine& engine, const TextChunk& chunk,
                                        const TextPathGeom& geom, const TextPathOpts& opts);

}  // namespace svgscene
