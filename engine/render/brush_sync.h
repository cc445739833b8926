// Vector brushes in the renderer: the parsed copy of the document's brush library that each
// render brings up to date, and the per-node cache of brush and pressure stroke pieces.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "canvas/canvas.h"
#include "geometry/brushes/art.h"
#include "geometry/brushes/brush.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {

struct BrushStrokeEntry {
  std::uint64_t key = 0;
  const brushlib::Brush* brush = nullptr;  // the brush, or the default brush of pressure strokes
  std::vector<brushlib::Piece> pieces;
  std::vector<CanvasPath> paths;
  Rect bounds;
};

// The renderer's parsed copy of the document's brush library.
struct BrushLibraryState {
  bool synced = false;
  std::uint64_t library_key = 0;
  std::vector<brushlib::Brush> brushes;
  std::unordered_map<std::string, std::uint64_t> name_index;  // the first brush of a name
  std::vector<std::uint64_t> revisions;
  std::unordered_map<std::uint64_t, BrushStrokeEntry> stroke_cache;
  std::mutex mutex;  // the stroke cache is shared by the walkers of a parallel render

  // Brings the state up to the library text of `root`; true when the library changed after the
  // first sync (the caller then drops what brush strokes may have changed).
  bool sync(const Node& root);
};

}  // namespace svgscene
