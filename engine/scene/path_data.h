// SVG path data as the engine holds it: absolute segments read from a "d" attribute, written
// back as "d" text, and the geometric operations every subsystem runs on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"

namespace svgscene {

using Polyline = std::vector<Point>;

struct PathData {
  std::vector<PathSeg> segs;       // in drawing order, every point absolute
  bool ok = true;                  // false when reading the text failed
  std::uint64_t error_offset = 0;  // byte offset where reading stopped with an error; 0 when ok
  bool aux_flag = true;            // carried along with copies; no operation here reads it

  // Absolute upper-case commands, single spaces, numbers rounded to six significant digits
  // (NaN and infinities written "0"); the empty path gives the empty text.
  std::string toDString() const;
  // The same form with every number in its shortest text that reads back to the same double:
  // for data that must read back exactly, such as a live-corner outline compared within 0.001.
  std::string toDStringExact() const;

  // Every segment as cubic pieces (subpath boundaries are not marked).
  std::vector<Cubic> toCubics() const;
  // Tight box (arcs measured on their cubic pieces); moveto points count. Empty: (1, 1, 0, 0).
  Rect bbox() const;
  // One polyline per drawn subpath; a tolerance of 0 or less means 0.25. Subdivision stops at 24
  // levels per cubic.
  std::vector<Polyline> flatten(double tolerance) const;
  // Half-open containment on the flattened outline (tolerance 0.05), open subpaths closed.
  bool contains(const Point& p, bool even_odd) const;
  // Distance to the flattened outline (tolerance 0.1); +infinity without any edge.
  double distanceToOutline(const Point& p) const;
  // Maps the path in place; anything but a pure translation turns arcs into cubics.
  void applyTransform(const Mat3& m);
};

// Reads a "d" attribute. Never throws: on the first error `ok` is false, `error_offset` is set
// and the segments read before it are kept.
PathData parse_path_d(std::string_view d);

// Moves `pos` over whitespace (tab, LF, FF, CR, space), at most one comma, and whitespace again.
void skip_separators(std::string_view text, std::size_t& pos);
// Reads one number after the separators, in the C locale whatever the process locale. On failure
// returns false, stores nothing and leaves `pos` after the separators.
bool read_number(std::string_view text, std::size_t& pos, double& value);

// Appends the cubic pieces of an SVG elliptical arc from p0 to p1 (at most a quarter turn each)
// to `out` without clearing it. Equal end points give nothing; a zero radius gives one straight
// piece; radii too small are scaled up.
void arc_to_cubics(const Point& p0, double rx, double ry, double rotation_degrees, bool large_arc,
                   bool sweep, const Point& p1, std::vector<Cubic>& out);

}  // namespace svgscene
