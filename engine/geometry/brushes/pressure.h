// The per-anchor pen pressure of a path, kept in "data-fnwa-pressure": its text, resampling to
// another anchor count, deriving it from pen samples, and keeping it aligned with the anchors
// when the path is edited, joined, cut or erased.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/path_data.h"

namespace svgscene::pressure {

// The attribute that holds the list: values in 0..1, one per anchor, in anchor order.
inline constexpr const char* kPressureAttr = "data-fnwa-pressure";
// The attribute whose value "off" switches a path's pressure width off.
inline constexpr const char* kWidthAttr = "data-fnwa-pressure-width";

// The nearest point of a path and the anchors around it.
struct PathHit {
  Point point;
  double distance = 0;
  std::uint64_t anchor0 = 0;
  std::uint64_t anchor1 = 0;
  double t = 0;  // arc-length fraction from anchor0 to the point
};

// Clears `out` and reads numbers (C-locale strtod grammar) separated by blanks, tabs, line
// breaks and commas, each clamped to 0..1. Any malformed or non-finite number refuses the whole
// text (empty list, false); true when at least one value was read.
bool parse(std::string_view text, std::vector<double>& out);
// The values clamped to 0..1, two decimals each, joined by single blanks. NaN is written as full
// pressure, so that the text always reads back.
std::string format(const std::vector<double>& values);
// True when the list is empty or no value is below 0.995 (NaN counts as full).
bool all_full(const std::vector<double>& values);
// The end points of the segments that are not closes, in order.
std::vector<Point> anchors(const PathData& path);
// Exactly n values: the list resampled by linear interpolation over the index; an empty list
// gives n values of 1.
std::vector<double> fit_to(const std::vector<double>& values, std::size_t n);
// One pressure per anchor from the pen's samples, taken in stroke order; anchors without a
// sample are filled from their neighbours. Mismatched samples and pressures give all 1.
std::vector<double> from_samples(const std::vector<Point>& samples,
                                 const std::vector<double>& pressures,
                                 const std::vector<Point>& anchor_points);
// The list of `old_path` carried to `new_path` after anchors were added or removed: surviving
// anchors keep their value, new ones are interpolated along the anchors.
std::vector<double> reconcile(const PathData& old_path, const std::vector<double>& values,
                              const PathData& new_path);
// True, with the new attribute text in `out`, when the anchor count changed and the text must.
bool reconciled_attr(std::string_view text, std::string_view old_d, std::string_view new_d,
                     std::string& out);
// The lists of two paths joined end to start (b reversed on request).
std::vector<double> concat(const std::vector<double>& a, std::size_t na,
                           const std::vector<double>& b, std::size_t nb, bool reverse_b);
// The list of `new_path` read off `old_path` at the position of each new anchor.
std::vector<double> project(const PathData& old_path, const std::vector<double>& values,
                            const PathData& new_path);
// True when it wrote the projected list's text into `out`.
bool projected_attr(std::string_view text, const PathData& old_path, const PathData& new_path,
                    std::string& out);
// The nearest point of the path to `query`; false when the path has nothing to hit.
bool nearest_on_path(const PathData& path, const Point& query, PathHit& hit);

}  // namespace svgscene::pressure
