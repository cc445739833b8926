// The two engines behind the flow generators: evenly spaced streamlines over a direction field,
// and Poisson-disc sampling. Both draw from the caller's Rng in a fixed order.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "generators/draw.h"

namespace svgscene::gen {

using Line = std::vector<GenPoint>;

class StreamTracer {
 public:
  // `field` answers the flow direction, in radians, at a point of the area.
  StreamTracer(std::function<double(double, double)> field, double w, double h, double sep,
               double stop, double max_length);

  // Traces every line, seeds first on a jittered grid in shuffled order, then beside accepted
  // lines; ends after 8000 lines or 600000 steps.
  std::vector<Line> trace_all(Rng& rng);
  // Whether a point of another line (or of this one, more than `lookback` steps away) lies
  // closer than `radius`.
  bool too_close(double x, double y, double radius, std::int32_t line, std::int32_t step,
                 std::int32_t lookback) const;

  // Initial seeds above this many are spread on a wider grid, so that memory stays bounded;
  // areas that need fewer keep one seed per separation square.
  static constexpr double kMaxSeeds = 4000000;
  void set_seed_cap(double cap) { seed_cap_ = cap; }
  // The initial seeds of the last trace.
  std::size_t initial_seeds() const { return initial_seeds_; }

 private:
  struct GridEntry {
    float x;
    float y;
    std::int32_t line;
    std::int32_t step;
  };
  using Cell = std::vector<GridEntry>;
  std::int64_t cell_of(double x, double y) const;
  const Cell* cell_at(std::int64_t key) const;
  Cell& cell_for(std::int64_t key);
  void insert(double x, double y, std::int32_t line, std::int32_t step);

  std::function<double(double, double)> field_;
  double w_, h_, sep_, test_dist_, step_, max_length_, margin_ = 0, cell_;
  double seed_cap_ = kMaxSeeds;
  std::size_t initial_seeds_ = 0;
  std::int64_t cols_, rows_;
  // Cells of side max(sep, 1): a dense grid while it has at most 2,000,000 cells, else only the
  // cells that hold points, so memory follows the traced points rather than the area. A query
  // visits every cell within its radius either way, so the answers do not depend on the layout.
  std::vector<Cell> dense_;
  std::unordered_map<std::int64_t, Cell> sparse_;
};

// Writes the lines as stroked paths, thinned to points at least max(0.75 × width, 1) apart.
void emit_streamlines(Ctx& ctx, const std::vector<Line>& lines, double width);

// Bridson's Poisson-disc sample of the area inset by `margin`, at least `r` apart: at most 8000
// points; none when the margin leaves no room, r is not positive, or the index grid would pass
// 4,000,000 cells.
std::vector<GenPoint> poisson_disc(Rng& rng, double w, double h, double margin, double r);

// Corner cutting: each pass replaces every segment by its quarter and three-quarter points (an
// open line keeps its ends); lines of fewer than 3 points are left as they are.
std::vector<GenPoint> chaikin_smooth(const std::vector<GenPoint>& points, bool closed, int passes);

}  // namespace svgscene::gen
