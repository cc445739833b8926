#include "canvas/blend.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace svgscene {
namespace {

using Table = std::unordered_map<std::string_view, BlendMode>;

const Table& css_table() {
  // One-time table, read-only afterwards.
  static const Table table = {
      {"multiply", BlendMode::multiply},     {"screen", BlendMode::screen},
      {"overlay", BlendMode::overlay},       {"darken", BlendMode::darken},
      {"lighten", BlendMode::lighten},       {"color-dodge", BlendMode::color_dodge},
      {"color-burn", BlendMode::color_burn}, {"hard-light", BlendMode::hard_light},
      {"soft-light", BlendMode::soft_light}, {"difference", BlendMode::difference},
      {"exclusion", BlendMode::exclusion},   {"hue", BlendMode::hue},
      {"saturation", BlendMode::saturation}, {"color", BlendMode::color},
      {"luminosity", BlendMode::luminosity},
  };
  return table;
}

const Table& porter_duff_table() {
  static const Table table = {
      {"clear", BlendMode::clear},       {"src", BlendMode::src},
      {"dst", BlendMode::dst},           {"src-over", BlendMode::src_over},
      {"dst-over", BlendMode::dst_over}, {"src-in", BlendMode::src_in},
      {"dst-in", BlendMode::dst_in},     {"src-out", BlendMode::src_out},
      {"dst-out", BlendMode::dst_out},   {"src-atop", BlendMode::src_atop},
      {"dst-atop", BlendMode::dst_atop}, {"xor", BlendMode::xor_},
      {"plus", BlendMode::plus},         {"modulate", BlendMode::modulate},
  };
  return table;
}

bool look_up(const Table& table, std::string_view key, BlendMode& out) {
  auto it = table.find(key);
  if (it == table.end()) return false;
  out = it->second;
  return true;
}

}  // namespace

bool cssBlendMode(std::string_view keyword, BlendMode& out) {
  return look_up(css_table(), keyword, out);
}

bool porterDuffBlendMode(std::string_view name, BlendMode& out) {
  return look_up(porter_duff_table(), name, out);
}

std::shared_ptr<const Blender> plusDarkerBlender() {
  static const std::shared_ptr<const Blender> blender = std::make_shared<const Blender>();
  return blender;
}

bool cairo_operator_for(BlendMode mode, cairo_operator_t& out) {
  switch (mode) {
    case BlendMode::clear:
      out = CAIRO_OPERATOR_CLEAR;
      return true;
    case BlendMode::src:
      out = CAIRO_OPERATOR_SOURCE;
      return true;
    case BlendMode::dst:
      out = CAIRO_OPERATOR_DEST;
      return true;
    case BlendMode::src_over:
      out = CAIRO_OPERATOR_OVER;
      return true;
    case BlendMode::dst_over:
      out = CAIRO_OPERATOR_DEST_OVER;
      return true;
    case BlendMode::src_in:
      out = CAIRO_OPERATOR_IN;
      return true;
    case BlendMode::dst_in:
      out = CAIRO_OPERATOR_DEST_IN;
      return true;
    case BlendMode::src_out:
      out = CAIRO_OPERATOR_OUT;
      return true;
    case BlendMode::dst_out:
      out = CAIRO_OPERATOR_DEST_OUT;
      return true;
    case BlendMode::src_atop:
      out = CAIRO_OPERATOR_ATOP;
      return true;
    case BlendMode::dst_atop:
      out = CAIRO_OPERATOR_DEST_ATOP;
      return true;
    case BlendMode::xor_:
      out = CAIRO_OPERATOR_XOR;
      return true;
    case BlendMode::plus:
      out = CAIRO_OPERATOR_ADD;
      return true;
    case BlendMode::modulate:
      return false;
    case BlendMode::screen:
      out = CAIRO_OPERATOR_SCREEN;
      return true;
    case BlendMode::overlay:
      out = CAIRO_OPERATOR_OVERLAY;
      return true;
    case BlendMode::darken:
      out = CAIRO_OPERATOR_DARKEN;
      return true;
    case BlendMode::lighten:
      out = CAIRO_OPERATOR_LIGHTEN;
      return true;
    case BlendMode::color_dodge:
      out = CAIRO_OPERATOR_COLOR_DODGE;
      return true;
    case BlendMode::color_burn:
      out = CAIRO_OPERATOR_COLOR_BURN;
      return true;
    case BlendMode::hard_light:
      out = CAIRO_OPERATOR_HARD_LIGHT;
      return true;
    case BlendMode::soft_light:
      out = CAIRO_OPERATOR_SOFT_LIGHT;
      return true;
    case BlendMode::difference:
      out = CAIRO_OPERATOR_DIFFERENCE;
      return true;
    case BlendMode::exclusion:
      out = CAIRO_OPERATOR_EXCLUSION;
      return true;
    case BlendMode::multiply:
      out = CAIRO_OPERATOR_MULTIPLY;
      return true;
    case BlendMode::hue:
      out = CAIRO_OPERATOR_HSL_HUE;
      return true;
    case BlendMode::saturation:
      out = CAIRO_OPERATOR_HSL_SATURATION;
      return true;
    case BlendMode::color:
      out = CAIRO_OPERATOR_HSL_COLOR;
      return true;
    case BlendMode::luminosity:
      out = CAIRO_OPERATOR_HSL_LUMINOSITY;
      return true;
  }
  return false;
}

void composite_pixels(PixelBlend blend, const std::uint32_t* src, std::uint32_t* dst,
                      std::size_t count, double alpha) {
  const double a = std::clamp(alpha, 0.0, 1.0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t s = src[i];
    const std::uint32_t d = dst[i];
    double sc[4];
    double dc[4];
    for (int k = 0; k < 4; ++k) {  // k = 0 is alpha (bits 24..31), then red, green, blue
      const int shift = 24 - 8 * k;
      sc[k] = ((s >> shift) & 0xFF) / 255.0 * a;
      dc[k] = ((d >> shift) & 0xFF) / 255.0;
    }
    double r[4];
    if (blend == PixelBlend::modulate) {
      for (int k = 0; k < 4; ++k) r[k] = sc[k] * dc[k];
    } else {
      r[0] = std::min(1.0, sc[0] + dc[0]);
      for (int k = 1; k < 4; ++k) r[k] = std::max(0.0, r[0] - ((sc[0] - sc[k]) + (dc[0] - dc[k])));
    }
    std::uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
      double v = std::clamp(r[k], 0.0, 1.0);
      if (k > 0) v = std::min(v, r[0]);  // stay premultiplied
      out |= static_cast<std::uint32_t>(v * 255.0 + 0.5) << (24 - 8 * k);
    }
    dst[i] = out;
  }
}

}  // namespace svgscene
