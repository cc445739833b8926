// Freehand fitting and path clean-up from arbitrary bytes: never a crash or a hang.
//
// The first byte chooses the mode. Text mode runs the rest through clean_path_d: text with a
// character outside the clean-up's syntax must come back unchanged, and any other changed
// output must read as path data. Point mode decodes the rest into points (NaN, infinities and
// 1e300 included) and runs them through fit_curve, IncrementalFit, fit_path, simplify_path and
// resample_for_fit, whose outputs must stay within their bounds.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/freehand/curve_fit.h"
#include "geometry/freehand/outline_fit.h"
#include "geometry/freehand/path_cleanup.h"
#include "scene/path_data.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// One byte as a number: mostly small coordinates, sometimes the values that break arithmetic.
double value_of(std::uint8_t b) {
  switch (b) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return -std::numeric_limits<double>::infinity();
    case 3:
      return 1e300;
    case 4:
      return -1e300;
    case 5:
      return 1e-300;
    case 6:
      return 5e-324;
    default:
      return (static_cast<int>(b) - 128) * 0.37;
  }
}

void text_mode(std::string_view text, std::uint8_t tol_byte) {
  const double tol = tol_byte < 8 ? value_of(tol_byte) : tol_byte / 1000.0;
  const std::string out = clean_path_d(text, tol);
  if (text.find_first_not_of(" \t\n\v\f\r,0123456789.+-eECLMQZ") != std::string_view::npos) {
    check(out == text);
    return;
  }
  if (out != text) check(parse_path_d(out).ok);
}

void point_mode(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  const double tol = value_of(data[0]);
  const bool closed = data[1] & 1;
  const double angle = value_of(data[2]);
  const double step = value_of(data[3]);
  std::vector<FitPoint> pts;
  for (std::size_t i = 4; i + 1 < size; i += 2)
    pts.push_back({value_of(data[i]), value_of(data[i + 1])});
  const std::size_t n = pts.size();

  // Every segment ends at a later point than it starts from.
  const std::vector<CubicSeg> fit = fit_curve(pts, tol);
  check(fit.size() + 1 <= std::max<std::size_t>(n, 1));
  check(cubics_d(fit).empty() == fit.empty());

  IncrementalFit live(tol);
  for (const FitPoint& p : pts) {
    live.push(p);
    check(live.frozen_start < std::max<std::size_t>(live.pts.size(), 1));
  }
  check(live.cubics().size() + 1 <= std::max<std::size_t>(n, 1));
  check(live.cubics().size() == live.frozen.size() + live.tail().size());

  const FitPathResult whole = fit_path(pts, tol, closed);
  check(whole.ok == !whole.segs.empty() && whole.segs.size() <= n + 1);
  const FitPathResult simple = simplify_path(pts, tol, closed, angle);
  check(simple.ok == !simple.segs.empty() && simple.segs.size() <= n + 1);

  for (int i : detect_corners(pts, closed, tol, angle))
    check(i >= 0 && static_cast<std::size_t>(i) < n);

  // At most 4096 points fill each gap, and the first and last points always stay. A handful of
  // points keep the fill quick.
  const std::vector<FitPoint> few(pts.begin(), pts.begin() + std::min<std::size_t>(n, 8));
  const std::vector<FitPoint> resampled = resample_for_fit(few, step, tol);
  check(resampled.size() <= few.size() * 4097);
  check(few.empty() == resampled.empty());
  (void)fit_deviation(few, simple.segs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  if (data[0] & 1) {
    text_mode(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), data[1]);
  } else {
    point_mode(data + 1, size - 1);
  }
  return 0;
}
