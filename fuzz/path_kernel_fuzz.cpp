// Random path data through every boolean operation, the stroker and every path effect: never a
// crash, a hang or an unbounded allocation, and never a non-finite coordinate in a result.
//
// Input: up to 12 parameter bytes, then path data text; a '|' splits the text into the first
// path and a second one (the other operand, and the stamp of the pattern effect).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "geometry/path_boolean.h"
#include "geometry/path_effects.h"
#include "geometry/path_ops.h"
#include "geometry/stroker.h"
#include "scene/path_data.h"

namespace {

using namespace svgscene;

// Sizes, lengths and distances, the awkward ones included.
constexpr double kValues[] = {0,  -1,  1e-30, 1e-4, 0.01, 0.5,  1,   2,   3.5,      10,
                              25, 100, 1e4,   1e9,  1e30, -0.5, -10, NAN, INFINITY, -INFINITY};
constexpr std::size_t kValueCount = sizeof kValues / sizeof kValues[0];

struct Params {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t byte(std::size_t i) const { return i < n ? p[i] : 0; }
  double value(std::size_t i) const { return kValues[byte(i) % kValueCount]; }
  bool flag(std::size_t i, int bit) const { return (byte(i) >> bit) & 1; }
};

void check(const PathData& d) {
  for (const PathSeg& s : d.segs) {
    for (const Point& q : s.pts) {
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) __builtin_trap();
    }
  }
}

bool finite(const PathData& d) {
  for (const PathSeg& s : d.segs) {
    for (const Point& q : s.pts) {
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    }
  }
  return true;
}

// Trim and merge hand back whole copies of some inputs, non-finite ones included.
void check(const std::vector<PathData>& list, bool inputs_finite) {
  if (!inputs_finite) return;
  for (const PathData& d : list) check(d);
}

void check(const KernelResult& r) {
  if (r.ok() && !r.path.is_finite()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kParamBytes = 12;
  const Params prm{data, std::min(size, kParamBytes)};
  std::string_view text;
  if (size > kParamBytes)
    text = std::string_view(reinterpret_cast<const char*>(data) + kParamBytes, size - kParamBytes);
  const std::size_t bar = text.find('|');
  const PathData a = parse_path_d(text.substr(0, bar));
  const PathData b =
      bar == std::string_view::npos ? PathData{} : parse_path_d(text.substr(bar + 1));
  const bool eo_a = prm.flag(0, 0), eo_b = prm.flag(0, 1);

  // Boolean primitives and the pathfinder combinations.
  for (int op = 0; op < 4; ++op) check(bool_op(a, b, static_cast<BoolOp>(op), eo_a, eo_b));
  const bool inputs_finite = finite(a) && finite(b);
  check(divide(a, b, eo_a, eo_b), true);
  check(crop({a, b, a}, {eo_a, eo_b}), true);
  check(trim({b, a}, {eo_b}), inputs_finite);
  check(merge({a, b, a}, {"p", "", "p"}, {eo_a}), inputs_finite);

  // The kernel's own face, each method.
  const FloatPath fa = to_float_path(a, eo_a), fb = to_float_path(b, eo_b);
  for (PathOpMethod m : {PathOpMethod::curves, PathOpMethod::polygons}) {
    check(path_op(fa, fb, static_cast<PathOp>(prm.byte(1) % 4), m));
    check(simplify_path(fa, m));
  }

  // Stroker and offset.
  const char* caps[] = {"butt", "round", "square"};
  const char* joins[] = {"miter", "round", "bevel"};
  const double width = prm.value(2), limit = prm.value(3);
  check(stroke_outline(a, width, caps[prm.byte(4) % 3], joins[prm.byte(4) / 3 % 3], limit));
  check(offset_shape(a, prm.value(5), joins[prm.byte(4) / 9 % 3], limit, eo_a));
  StrokeParams sp;
  sp.width = width;
  sp.cap = static_cast<StrokeCap>(prm.byte(4) % 3);
  sp.join = static_cast<StrokeJoin>(prm.byte(4) / 3 % 3);
  sp.miter_limit = limit;
  check(stroke_to_fill(fa, sp));

  // Path effects.
  const double len = prm.value(6), amount = prm.value(7);
  check(path_roughen(a, len, amount, prm.byte(8)));
  check(path_round_corners(a, amount));
  check(path_trim(a, prm.value(8) / 10, prm.value(9) / 10, prm.flag(0, 2)));
  check(path_hatch(a, amount * 7, len, eo_a));
  check(path_pattern_along(a, b, len, amount, static_cast<StampStyle>(prm.byte(10) % 4), eo_a));
  if (auto dash = make_dash_effect({std::fabs(len), std::fabs(amount)}, prm.value(11))) {
    check(dash->filter(fa));
  }

  // Arc length and sampling.
  const double total = path_arc_length(a);
  if (!std::isfinite(total)) __builtin_trap();
  const ContourSampler sampler(a);
  for (double d : {-1.0, 0.0, sampler.length() / 3, sampler.length(), len}) {
    const Point q = sampler.pointAt(d);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) __builtin_trap();
    double tx = 0, ty = 0;
    (void)sampler.tangentAt(d, tx, ty);
  }
  return 0;
}
