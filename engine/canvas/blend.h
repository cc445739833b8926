// Blend modes of the renderer: the CSS and editor keywords, their cairo operators, and the
// compositing cairo has no operator for ("modulate", "plus-darker"), done over image pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace svgscene {

// Numbered like the blend modes documents and caches of the editor store.
enum class BlendMode : std::int32_t {
  clear = 0,
  src = 1,
  dst = 2,
  src_over = 3,
  dst_over = 4,
  src_in = 5,
  dst_in = 6,
  src_out = 7,
  dst_out = 8,
  src_atop = 9,
  dst_atop = 10,
  xor_ = 11,
  plus = 12,
  modulate = 13,
  screen = 14,
  overlay = 15,
  darken = 16,
  lighten = 17,
  color_dodge = 18,
  color_burn = 19,
  hard_light = 20,
  soft_light = 21,
  difference = 22,
  exclusion = 23,
  multiply = 24,
  hue = 25,
  saturation = 26,
  color = 27,
  luminosity = 28,
};

// A compositing rule that no blend mode names; the one there is combines like plus but darkens.
struct Blender {
  enum class Kind { plus_darker } kind = Kind::plus_darker;
};

// The CSS mix-blend-mode keywords ("multiply" ... "luminosity"); exact match, callers trim and
// lower-case. "normal" is not in the table.
bool cssBlendMode(std::string_view keyword, BlendMode& out);
// The editor's Porter-Duff names ("clear" ... "modulate"); exact match.
bool porterDuffBlendMode(std::string_view name, BlendMode& out);
// The process-wide plus-darker blender: every call answers the same object.
std::shared_ptr<const Blender> plusDarkerBlender();

// The cairo operator of a mode; false for the modes cairo has none for (modulate), which the
// canvas composites itself with composite_pixels.
bool cairo_operator_for(BlendMode mode, cairo_operator_t& out);

// How the canvas composites a layer that has no cairo operator.
enum class PixelBlend { modulate, plus_darker };

// Composites `count` premultiplied ARGB32 source pixels, scaled by `alpha`, onto `dst` in place.
// modulate: every channel the product of source and destination. plus-darker: alpha
// min(1, Sa + Da), each colour max(0, alpha - ((Sa - Sc) + (Da - Dc))).
void composite_pixels(PixelBlend blend, const std::uint32_t* src, std::uint32_t* dst,
                      std::size_t count, double alpha);

}  // namespace svgscene
