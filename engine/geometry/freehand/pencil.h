// Pencil strokes: one freehand stroke, sampled in document coordinates with an optional pen
// pressure per sample, becomes one round-capped <path> written in one transaction (one undo
// step), optionally replacing a path it redraws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/polyline_sampler.h"  // BrushPt
#include "scene/node.h"

namespace svgscene {

class Scene;

// The paint for new shapes, as the facade hands it over.
struct CurShapePaint {
  std::string stroke;
  std::string fill;
  double stroke_width = 1;
  double stroke_opacity = 1;
  double opacity = 1;
};

// The paint a pencil path is written with.
struct PencilPaint {
  std::string color;
  double stroke_width = 1;    // > 0
  double stroke_opacity = 1;  // in (0, 1]
  double opacity = 1;         // in (0, 1]
};

// The path a new stroke replaces.
struct PencilRedraw {
  std::uint64_t nid = 0;                                   // 0 removes nothing
  std::vector<std::pair<std::string, std::string>> attrs;  // carried over to the new path
  std::string label;                                       // empty: the default label
};

struct PencilPressure {
  std::vector<double> values;  // one per sampled point, normally 0..1
  bool width_off = false;      // the new path's pressure width is switched off
};

struct PencilResult {
  bool ok = false;  // a path was inserted
  std::uint64_t nid = 0;
  std::string d;
  std::string label;
};

// True for blank text, "none" and "transparent" (ASCII case-insensitive, white space trimmed).
bool paint_is_none(const std::string& paint);

// The stroke paint, else the fill, else black; a width, stroke opacity or opacity that is not a
// usable number becomes 1 (opacity above 1 is capped).
PencilPaint resolve_pencil_paint(const CurShapePaint& paint);

// The path element of a pencil stroke, not yet in any scene: id, d, fill none, the paint, round
// caps and joins, "pointer-events:inherit"; written as an empty element.
Node pencil_path_node(const std::string& id, const std::string& d, const PencilPaint& paint);

// A quick smoothing of a stroke with quadratic curves through the midpoints of its (thinned)
// samples, its ends pulled out by a hair so that round caps draw even a single dot.
std::string pencil_path_d(const std::vector<BrushPt>& points, double zoom, double width);

// Fits the stroke at the tolerance 2.5 / zoom (2.5 at zoom 0), builds its path with
// `make_id()`'s id and inserts it as child `index` of `parent` (past the end appends) in one
// transaction labelled "Pencil Stroke" (or the redraw's label), removing the redrawn path and
// selecting the new one when asked. Pressure widths are written when they are not all full.
// Nothing is written, and ok is false, when the stroke has nothing to draw, `make_id` is empty,
// or `parent` is no element of the scene (the transaction is then rolled back).
PencilResult pencil_stroke(Scene& scene, std::uint64_t parent, std::size_t index,
                           const std::vector<BrushPt>& points, double zoom,
                           const CurShapePaint& paint, const std::function<std::string()>& make_id,
                           bool select, const PencilRedraw* redraw, const PencilPressure* pressure);

}  // namespace svgscene
