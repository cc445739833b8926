// Spray strokes: dots scattered around the pointer while the user drags, written as one group in
// one undo step. The dots come from a random source the caller supplies, so a seeded source
// reproduces a spray exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace svgscene {

class Scene;

enum class SprayShape : int { circle = 0, square, triangle, diamond, star, cross, hexagon };

enum class SprayEmit : int {
  by_opacity = 0,  // one path per distinct dot opacity; the spray opacity on each path
  per_dot = 1,     // one element per dot; the spray opacity as fill-opacity on the group
};

struct SprayParams {
  double width = 0;  // diameter; 0 means automatic
  int density = 1;   // dots tried per chunk
  double dot_width = 1;
  double dot_variance = 0;
  double opacity = 1;
  int shape = 0;          // a SprayShape
  int origin = 0;         // 0 even, 1 crowded to the centre, 2 crowded to the rim
  int rotate = 0;         // 1: shaped dots turn at random
  double direction = -1;  // degrees, +y down; negative: all directions
  double spread = 90;     // degrees of the fan around direction
  double edge_fade = 0;
  double opacity_var = 0;
};

struct SprayDot {
  double x = 0;
  double y = 0;
  double radius = 0;
  double rotation = 0;
  double opacity = 1;
};

// The centres used so far in one drag, "x|y", in the order met, with a hash index beside the
// list so a long drag stays linear. The index follows the list again when the caller edits it.
struct SprayKeys {
  std::vector<std::string> list;
  std::unordered_set<std::string> index;
};

struct SprayResult {
  bool ok = false;
  std::uint64_t nid = 0;
  std::string label;
};

// Uniform doubles in [0, 1); a value outside that range is clamped, NaN counts as 0.
using SprayRandom = std::function<double()>;

// Copies the flagged fields with their limits; the rest stay.
void set_spray_params(SprayParams& dst, const SprayParams& src, bool width, bool density,
                      bool dot_width, bool dot_variance, bool opacity);
// `width` when above 0, else 10 x scale (15 without a positive scale), never below 10.
double spray_eff_width(const SprayParams& params, double scale);
// The fill unless empty or exactly "none", else the stroke likewise, else "#000000".
std::string spray_fill(const std::string& fill, const std::string& stroke);

// One chunk: `density` attempts around (x, y) within the diameter, each drawing u1..u5 in that
// order under their conditions; an attempt on a centre already in `keys` adds nothing. An empty
// random source adds nothing.
void spray_add_chunk_ex(double x, double y, double diameter, const SprayParams& params,
                        const SprayRandom& random, SprayKeys& keys, std::vector<SprayDot>& dots);
void spray_add_chunk(double x, double y, double diameter, int density, double dot_width,
                     double dot_variance, const SprayRandom& random, SprayKeys& keys,
                     std::vector<SprayDot>& dots);

// Inserts the dots as one group at (parent, index) in one "Spray" transaction. Refused (ok
// false, no transaction) without dots or an id function; rolled back (ok false) when the parent
// is no element of the scene.
SprayResult spray_commit_ex(Scene& scene, std::uint64_t parent, std::size_t index,
                            const std::vector<SprayDot>& dots, const std::string& fill,
                            double opacity, SprayShape shape,
                            const std::function<std::string()>& make_id, SprayEmit emit);
SprayResult spray_commit(Scene& scene, std::uint64_t parent, std::size_t index,
                         const std::vector<SprayDot>& dots, const std::string& fill, double opacity,
                         const std::function<std::string()>& make_id);

// The outline of a shaped dot: "M" then "L" corners, "Z", three-decimal numbers, no blanks.
std::string spray_shape_d(SprayShape shape, double x, double y, double r, double rotation);

}  // namespace svgscene
