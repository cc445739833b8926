// Path data rewritten in the form it was written: relative commands stay relative, each command
// keeps its letter and its numbers their grouping. Transform baking moves and scales path data
// with these instead of going through PathData. Also the reader, mapping and writer of a live
// effect's parameters ("key=number;..."), which the distortion effects share.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"

namespace svgscene {

// Even codes from 2 up are absolute commands, odd codes from 3 up relative ones.
enum DSegCode : std::int32_t {
  kDSegNone = 0,
  kDSegClose = 1,
  kDSegMoveAbs = 2,
  kDSegMoveRel = 3,
  kDSegLineAbs = 4,
  kDSegLineRel = 5,
  kDSegCubicAbs = 6,
  kDSegCubicRel = 7,
  kDSegQuadAbs = 8,
  kDSegQuadRel = 9,
  kDSegArcAbs = 10,
  kDSegArcRel = 11,
  kDSegHAbs = 12,
  kDSegHRel = 13,
  kDSegVAbs = 14,
  kDSegVRel = 15,
  kDSegSmoothAbs = 16,
  kDSegSmoothRel = 17,
  kDSegSmoothQuadAbs = 18,
  kDSegSmoothQuadRel = 19,
};

struct DSeg {
  std::int32_t code = kDSegNone;
  std::vector<double> nums;  // as many as the command takes; arcs: rx, ry, rot, large, sweep, x, y
};

// Appends the commands of `d` to `out`; true when the whole text read and held a command. A
// letter outside the path commands, a number before any command or after a close, a short group
// or a number that is not finite fails the whole text (what was appended stays).
bool parse_d_segments(std::string_view d, std::vector<DSeg>& out);

// An arc flag at `pos` (advanced): a lone "0" or "1" character, else any number.
bool parse_arc_flag(std::string_view text, std::size_t& pos, double& value);

// Each command as its letter and its numbers (shortest round-trip text), every group ended by
// one blank; a close is "z".
std::string write_d_segments(const std::vector<DSeg>& segs);

// The path data mapped through an axis-aligned matrix (b = c = 0); arcs are mapped exactly
// (mirrors and rotated arcs under unequal factors included). Empty when the text does not read,
// when the matrix is not axis-aligned or when a mapped number is not finite.
std::string transform_d_string(std::string_view d, const Mat3& m);

// The path data moved by (dx, dy): absolute commands and the first command shifted. Empty when
// the text does not read or a moved number is not finite.
std::string translate_d_string(std::string_view d, double dx, double dy);

// Keys unique, in ascending byte order. Known keys: the frame "fx", "fy", "fw", "fh", and "size",
// "h", "v"; others pass through.
using EffectParams = std::map<std::string, double>;

// Pieces without a key, or whose value is not a finite number, are dropped; a later key wins.
EffectParams parse_effect_params(std::string_view text);

// Maps the frame's corners (when all four keys are there) and scales "size" by sqrt|det|, "h" by
// |a| and "v" by |d|. Missing keys are not added.
void transform_effect_params(EffectParams& params, const Mat3& m);

// "key=value" joined by ";", values rounded to 10 significant digits; non-finite values skipped.
std::string serialize_effect_params(const EffectParams& params);

}  // namespace svgscene
