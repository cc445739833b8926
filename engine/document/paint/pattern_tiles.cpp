#include "document/paint/pattern_tiles.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/paint/paint_servers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

// Halves go up. Values too large to scale carry no decimals and stay as they are.
double r4(double v) {
  const double scaled = v * 10000;
  return std::isfinite(scaled) ? std::floor(scaled + 0.5) / 10000 : v;
}

PatternChild tile_child(std::string tag, std::vector<std::pair<std::string, std::string>> attrs) {
  return PatternChild{std::move(tag), std::move(attrs), true, {}};
}

std::string hatch_path(std::int32_t kind, double s) {
  const double T = r4(s);
  const double q = r4(s * 0.25);
  const double k = r4(r4(std::max(s / 6, 1.0)) * 0.5);
  const std::string t = fmt_num4(T), Q = fmt_num4(q), nq = fmt_num4(-q);
  const std::string A = fmt_num4(r4(T - q)), B = fmt_num4(r4(q + T));
  if (kind == kTileGrid) {
    const std::string K = fmt_num4(k);
    return "M0 " + K + " H" + t + " M" + K + " 0 V" + t;
  }
  std::string d = "M0 " + t + " L" + t + " 0 M" + nq + " " + Q + " L" + Q + " " + nq + " M" + A +
                  " " + B + " L" + B + " " + A;
  if (kind == kTileCrosshatch)
    d += " M0 0 L" + t + " " + t + " M" + A + " " + nq + " L" + B + " " + Q + " M" + nq + " " + A +
         " L" + Q + " " + B;
  return d;
}

}  // namespace

PatternTilesResult pattern_tiles(const PatternTileSpec& spec) {
  PatternTilesResult out;
  if (spec.kind == kTileImage) {
    if (spec.href.empty()) {
      out.error = "image tile needs href";
      return out;
    }
    if (!(spec.image_width > 0) || !(spec.image_height > 0)) {
      out.error = "image tile needs width/height > 0";
      return out;
    }
    out.width = spec.image_width;
    out.height = spec.image_height;
    out.children.push_back(tile_child("image", {{"x", "0"},
                                                {"y", "0"},
                                                {"width", fmt_num4(spec.image_width)},
                                                {"height", fmt_num4(spec.image_height)},
                                                {"xlink:href", spec.href},
                                                {"href", spec.href}}));
    out.ok = true;
    return out;
  }
  const std::string color = spec.color.empty() ? "#000000" : spec.color;
  // An infinite size would write a tile of width "0".
  const double s = spec.size > 1 && std::isfinite(spec.size) ? spec.size : 1;
  out.width = out.height = s;
  const std::string S = fmt_num4(s), h = fmt_num4(r4(s * 0.5));
  if (!spec.background.empty() && spec.background != "none")
    out.children.push_back(tile_child(
        "rect", {{"x", "0"}, {"y", "0"}, {"width", S}, {"height", S}, {"fill", spec.background}}));
  switch (spec.kind) {
    case kTileStripesV:
      out.children.push_back(tile_child(
          "rect", {{"x", "0"}, {"y", "0"}, {"width", h}, {"height", S}, {"fill", color}}));
      break;
    case kTileStripesH:
      out.children.push_back(tile_child(
          "rect", {{"x", "0"}, {"y", "0"}, {"width", S}, {"height", h}, {"fill", color}}));
      break;
    case kTileChecker:
      out.children.push_back(tile_child(
          "rect", {{"x", "0"}, {"y", "0"}, {"width", h}, {"height", h}, {"fill", color}}));
      out.children.push_back(
          tile_child("rect", {{"x", h}, {"y", h}, {"width", h}, {"height", h}, {"fill", color}}));
      break;
    case kTileStripesD:
    case kTileGrid:
    case kTileCrosshatch:
      out.children.push_back(
          tile_child("path", {{"d", hatch_path(spec.kind, s)},
                              {"fill", "none"},
                              {"stroke", color},
                              {"stroke-width", fmt_num4(r4(std::max(s / 6, 1.0)))}}));
      break;
    default:
      out.children.push_back(tile_child(
          "circle", {{"cx", h}, {"cy", h}, {"r", fmt_num4(r4(s * 0.25))}, {"fill", color}}));
      break;
  }
  out.ok = true;
  return out;
}

std::optional<PatternSpec> make_pattern_spec(const PatternTileSpec& tile, double x, double y,
                                             const std::string& transform,
                                             std::optional<double> width,
                                             std::optional<double> height) {
  PatternTilesResult t = pattern_tiles(tile);
  if (!t.ok) return std::nullopt;
  PatternSpec spec;
  spec.width = width.value_or(t.width);
  spec.height = height.value_or(t.height);
  spec.x = x;
  spec.y = y;
  spec.transform = transform;
  spec.children = std::move(t.children);
  return spec;
}

SetGradientResult set_pattern_fill(Scene& scene, const std::vector<std::uint64_t>& nids,
                                   PaintTarget target, const PatternTileSpec& tile, double x,
                                   double y, const std::string& transform,
                                   const std::string& new_id,
                                   const std::vector<std::string>& clear_names) {
  const std::optional<PatternSpec> spec = make_pattern_spec(tile, x, y, transform);
  if (!spec) return SetGradientResult{false, 0, {}, false, "malformed tile spec"};
  return set_pattern_fill(scene, nids, target, *spec, new_id, clear_names);
}

std::string pattern_tile_markup(const PatternTileSpec& spec) {
  const PatternTilesResult tiles = pattern_tiles(spec);
  if (!tiles.ok) return {};
  std::string out;
  for (const PatternChild& c : tiles.children) {
    out += '<';
    out += c.tag;
    for (const auto& [name, value] : c.attrs) {
      out += ' ';
      out += name;
      out += "=\"";
      out += escape_attribute_value(value);
      out += '"';
    }
    if (c.self_closing && c.text.empty()) {
      out += "/>";
    } else {
      out += '>';
      out += escape_text(c.text);
      out += "</";
      out += c.tag;
      out += '>';
    }
  }
  return out;
}

}  // namespace svgscene
