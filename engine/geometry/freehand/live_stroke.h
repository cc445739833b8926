// The live brush stroke: pen points fitted into cubics as they arrive and shown with the brush
// while the pen is down. Pressure-width and ink strokes work in a band: the part well behind the
// pen is swept once and kept, only the stretch near the pen is swept again, so an update costs
// the same however long the stroke is. Other brushes recompute the whole stroke. `finish` gives
// exactly what the stored path will draw.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/brushes/brush.h"
#include "geometry/brushes/ink.h"
#include "geometry/freehand/curve_fit.h"
#include "scene/path_data.h"

namespace svgscene::brushlib {

enum class LiveStrokeMode : std::int32_t { none = 0, brush, pressure_width };

struct LiveStrokeSpec {
  LiveStrokeMode mode = LiveStrokeMode::none;
  Brush brush;
  double width = 1;
};

// The ink draws of the live stroke: every random value at the middle of its range, ribbons spread
// evenly and overlapping slightly.
InkDraws live_ink_draws(const InkBrush& ink);

struct LiveStroke {
  LiveStroke(LiveStrokeSpec spec, double tolerance);

  void push(const Point& point, double pressure);
  void set_tolerance(double tolerance);
  // True when it recomputed.
  bool update();
  bool finish();

  void refresh_spine(bool final);
  void full_pieces();
  void band_pieces();
  void reset_band();
  double segment_length(std::uint64_t i) const;
  void sweep_stretch(std::uint64_t a, std::uint64_t b, double drawn_before, bool tail,
                     std::vector<PathData>& out) const;

  LiveStrokeMode mode;
  Brush brush;
  double width;
  IncrementalFit fit;
  std::vector<Point> points;
  std::vector<double> point_pressures;
  bool pressure_varies = false;
  std::int64_t seen_points = 0;
  std::uint64_t spine_count = 0;
  PathData committed_spine;
  PathData spine;
  std::vector<double> anchor_pressures;
  std::vector<Piece> pieces;
  bool finished = false;
  bool banded = false;
  bool band_valid = false;
  double band = 0;
  double tolerance = 0.01;
  std::uint64_t settled_count = 0;
  double settled_length = 0;
  std::vector<double> segment_lengths;
  std::vector<std::uint64_t> settled_segments;
  std::vector<double> settled_pressures;
  std::vector<double> pressure_cache;
  std::uint64_t search_from = 0;
  std::uint64_t low_count = 0;
  bool incremental_ok = true;
};

}  // namespace svgscene::brushlib
