// The brush record: one named brush of one of six kinds, carrying the settings of every kind
// side by side (the block of its kind is the one in use), the built-in library and name lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/brushes/art.h"

namespace svgscene::brushlib {

enum class Kind : std::int32_t { calligraphic = 0, scatter, art, pattern, bristle, ink };
enum class Method : std::int32_t { fixed = 0, random, pressure };
enum class InkTip : std::int32_t { round = 0, flat, chisel };
enum class ArtDirection : std::int32_t { leftToRight = 0, rightToLeft, topToBottom, bottomToTop };
enum class ArtScale : std::int32_t { proportional = 0, stretch, betweenGuides };
enum class PatternFit : std::int32_t { stretch = 0, addSpace, approximate };
enum class BristleShape : std::int32_t {
  roundPoint = 0,
  flatPoint,
  roundBlunt,
  flatBlunt,
  roundCurve,
  flatCurve,
  roundAngle,
  flatAngle,
  roundFan,
  flatFan,
};

// How one parameter follows the pen or chance: "pressure" runs from min at no pressure to max at
// full pressure, "random" takes a value between them, "fixed" keeps the parameter's own value.
struct Dynamics {
  Method method = Method::fixed;
  double min = 0;
  double max = 0;
};

struct Range {
  double min = 0;
  double max = 0;
};

struct Calligraphic {
  double angle = 0;                 // degrees
  double roundness = 100;           // percent, minor over major axis
  double size = 3;                  // nib diameter, times the stroke width
  double variation[3] = {0, 0, 0};  // random spread of angle, roundness and size
  Dynamics angle_dynamics;
  Dynamics roundness_dynamics;
  Dynamics size_dynamics;
};

struct ScatterBrush {
  ArtNode art;
  Range size{100, 100};
  Range spacing{100, 100};
  Range scatter{0, 0};
  Range rotation{0, 0};
  bool rotation_relative_to_path = false;
  Colorization colorization{0, RGB{}};
  Method size_method = Method::random;
  Method spacing_method = Method::random;
  Method scatter_method = Method::random;
  Method rotation_method = Method::random;
};

struct ArtBrush {
  ArtNode art;
  ArtDirection direction = ArtDirection::leftToRight;
  ArtScale scale_mode = ArtScale::stretch;
  double guide_start = 0;
  double guide_end = 1;
  double width = 100;
  Dynamics width_dynamics;
  bool flip_along = false;
  bool flip_across = false;
  Colorization colorization{1, RGB{}};
};

// An optional tile: `node` counts only when `present`.
struct OptionalArt {
  bool present = false;
  ArtNode node;
};

struct PatternBrush {
  ArtNode side;
  OptionalArt outer_corner;
  OptionalArt inner_corner;
  OptionalArt start;
  OptionalArt end;
  double scale = 100;
  Dynamics scale_dynamics;
  double spacing = 0;
  PatternFit fit = PatternFit::stretch;
  bool flip_along = false;
  bool flip_across = false;
  Colorization colorization{1, RGB{}};
};

struct Bristle {
  BristleShape shape = BristleShape::roundPoint;
  double size = 6;
  double length = 100;
  double density = 50;
  double thickness = 40;
  double opacity = 75;
  double stiffness = 50;
  Dynamics thickness_dynamics;
  Dynamics opacity_dynamics;
};

struct InkBrush {
  InkTip tip = InkTip::round;
  double size = 4;
  double roundness = 100;
  double angle = 0;
  double taper_in = 0;
  double taper_out = 0;
  double tip_taper = 3;
  double smoothing = 20;
  std::int32_t ribbons = 1;  // 1..5
  Dynamics size_dynamics;
  Dynamics roundness_dynamics;
  Dynamics angle_dynamics;
};

struct Brush {
  std::string name;
  Kind kind = Kind::calligraphic;
  Calligraphic calligraphic;
  ScatterBrush scatter;
  ArtBrush art;
  PatternBrush pattern;
  Bristle bristle;
  InkBrush ink;
};

// Ids and labels of the enumerations; values outside a table give its first entry.
const char* kind_id(Kind kind);
const char* kind_label(Kind kind);
const char* ink_tip_id(InkTip tip);
const char* method_id(Method method);
// Byte-exact matches only; `out` is untouched on false.
bool method_from_id(std::string_view id, Method& out);
bool kind_from_id(std::string_view id, Kind& out);

// All defaults and the default art of the three art-carrying kinds; the name is not checked.
Brush make_brush(std::string name, Kind kind);
// The twelve built-in brushes, built once and shared read-only.
const std::vector<Brush>& defaults();
// `base`, or `base` followed by a blank and the first free number from 2.
std::string unique_name(const std::vector<Brush>& library, const std::string& base);
// The current built-in name of an older brush name, or null.
const char* legacy_brush_name(std::string_view name);
// The brush named exactly `name`, else the one its legacy name maps to, else null.
const Brush* find(const std::vector<Brush>& library, std::string_view name);
// The factor an ink brush puts on the freehand fitting tolerance: 1 to 9 with its smoothing.
double fit_scale(const Brush& brush);

}  // namespace svgscene::brushlib
