// Vector brushes in the renderer: the smallest brush-library face it needs (the library element,
// its brushes by name, pressure samples, and slots through which the brush library supplies
// stroke geometry), and the parsed library state that each render brings up to date.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "canvas/canvas.h"
#include "geometry/brushes/pressure.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {
// The renderer's stand-in for the brush library's record and pieces, kept apart from the
// library's own types until the renderer draws with those.
namespace render_brush {

enum class Kind : std::int32_t { basic = 0 };

struct Brush {
  std::string name;
  Kind kind = Kind::basic;
  nlohmann::json definition;  // the brush's whole JSON object
};

struct RGB {
  double r = 0, g = 0, b = 0;
};

struct Piece {
  PathData path;
  bool flag = false;
  bool has_fill = true;
  RGB fill;
  double fill_opacity = 1;
  bool fill_follows_stroke = true;
  bool has_stroke = false;
  RGB stroke;
  double stroke_opacity = 1;
  double stroke_width = 0;
  double opacity = 1;
};

// The brush-library element: in the first `svg` child of the root, its `metadata` child, the
// first prefixed child element named "brushes"; null when none.
const Node* library_node(const Node& root);
// The brushes of that element's JSON text (an array of objects with a "name"); unreadable
// entries are left out; empty without a library.
std::vector<Brush> library(const Node& root);
Brush make_brush(std::string name, Kind kind);
std::string brush_to_json(const Brush& brush);
Rect pieces_bounds(const std::vector<Piece>& pieces);

// Stroke geometry comes from the brush library, which installs these slots at start-up; without
// them brush and pressure strokes draw as ordinary strokes.
using StrokeGeometryFn = std::function<std::vector<Piece>(const Brush&, const PathData&, double,
                                                          const std::vector<double>*)>;
using PressureGeometryFn =
    std::function<std::vector<Piece>(const PathData&, double, const std::vector<double>&)>;
void set_stroke_geometry_provider(StrokeGeometryFn stroke, PressureGeometryFn pressure);
bool has_stroke_geometry_provider();
std::vector<Piece> stroke_geometry(const Brush& brush, const PathData& path, double width,
                                   const std::vector<double>* pressure);
std::vector<Piece> pressure_width_geometry(const PathData& path, double width,
                                           const std::vector<double>& pressure);

}  // namespace render_brush

struct BrushStrokeEntry {
  std::uint64_t key = 0;
  std::vector<render_brush::Piece> pieces;
  std::vector<CanvasPath> paths;
  Rect bounds;
};

// The renderer's parsed copy of the document's brush library.
struct BrushLibraryState {
  bool synced = false;
  std::uint64_t library_key = 0;
  std::vector<render_brush::Brush> brushes;
  std::unordered_map<std::string, std::uint64_t> name_index;
  std::vector<std::uint64_t> revisions;
  std::unordered_map<std::uint64_t, BrushStrokeEntry> stroke_cache;
  std::mutex mutex;  // the stroke cache is shared by the walkers of a parallel render

  // Brings the state up to the library text of `root`; true when the library changed after the
  // first sync (the caller then drops what brush strokes may have changed).
  bool sync(const Node& root);
};

}  // namespace svgscene
