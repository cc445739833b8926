// Single-anchor and single-segment edits of the pen and direct-selection tools. Each takes "d"
// text and node indices (see path_cmd.h), and returns the whole path in the editing notation, or
// the empty text when nothing changed or an argument names nothing; the caller then leaves the
// document alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// Inserts an anchor into each listed segment at parameter t (not finite: 0.5; clamped to
// [1e-6, 0.999999]). Lines, cubics and closing segments are split; other kinds are skipped. A
// repeated index splits the first half again.
std::string path_clone_nodes(std::string_view d, const std::vector<std::int32_t>& segments,
                             double t);

// Segment-type codes: 0 toggles (the first segment handled decides for all), 4 makes straight, 6
// makes curved (handles at the thirds of the chord). Only L and C segments change.
std::string path_set_segtype(std::string_view d, const std::vector<std::int32_t>& segments,
                             std::int32_t code);

// Retracts both handles of the anchor onto it; segments stay cubics.
std::string path_corner_anchor(std::string_view d, std::int32_t anchor);

// Outgoing handle at anchor + (dx, dy), incoming at anchor - (dx, dy); adjacent lines become
// cubics. Non-finite offsets change nothing.
std::string path_pull_anchor_handles(std::string_view d, std::int32_t anchor, double dx, double dy);

// Retracts handle 1 (x1, y1) or 2 (x2, y2) of the cubic at `segment` onto its anchor; when both
// then lie on their anchors the segment becomes a line and `became_line` (when given) is set.
std::string path_retract_handle(std::string_view d, std::int32_t segment, std::int32_t handle,
                                bool* became_line = nullptr);

}  // namespace svgscene
