// Recolouring whole objects: hue/saturation/lightness shifts, grayscale, invert and colour
// ramps across a row of objects. Flat fill and stroke colours are mapped where they are painted
// from (a "style" declaration wins over the attribute) and written so that nothing hides them;
// gradients the objects paint with get their stops mapped, copied first when others share them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "document/appearance/colors.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct AdjustParams {
  double hue = 0;         // degrees
  double saturation = 0;  // percentage points
  double lightness = 0;   // percentage points
};

enum class ColorFilter : std::int32_t { Grayscale = 0, Invert = 1 };

enum class BlendColorAxis : std::int32_t { FrontToBack = 0, Horizontal = 1, Vertical = 2 };

using ColorMapping = std::function<RGB(const RGB&)>;

struct ColorEditResult {
  bool changed = false;       // a transaction was committed
  std::int32_t elements = 0;  // distinct elements recoloured
  std::int32_t colors = 0;    // colour values written
  std::string label;
};

// The HSL shift; fractional components within 0..255.
RGB adjust_rgb(const RGB& color, const AdjustParams& params);
RGB filter_rgb(const RGB& color, ColorFilter filter);

ColorEditResult adjust_colors(Scene& scene, const std::vector<std::uint64_t>& nids,
                              const AdjustParams& params, const std::string& label);
ColorEditResult filter_colors(Scene& scene, const std::vector<std::uint64_t>& nids,
                              ColorFilter filter);
// Maps the flat colours and gradients of the non-group elements under the nids in one step.
ColorEditResult recolor_nodes(Scene& scene, const std::vector<std::uint64_t>& nids,
                              const std::string& label, const ColorMapping& mapping);

// For a paint text starting "url(" (any case): the id after "#" up to ")", trailing blanks and
// quotes dropped; "" otherwise. Unlike the structure edits' url_ref_id it accepts url('#a').
std::string gradient_ref_id(std::string_view paint);
// The first declaration of the property in a style text split on ";", value trimmed.
bool find_style_decl(std::string_view style, std::string_view property, std::string& value);
// Sets the stop's colour attribute and drops any "stop-color" declaration that would hide it.
void set_stop_color(Transaction& tx, Scene& scene, std::uint64_t stop, const std::string& color);
// Maps the stops of the linear and radial gradients the leaves paint with; returns the number
// of (element, paint) references recoloured and adds their elements to `touched`.
std::int32_t recolorGradientStops(Scene& scene, Transaction& tx,
                                  const std::vector<std::uint64_t>& leaves,
                                  const ColorMapping& mapping,
                                  std::unordered_set<std::uint64_t>& touched);

bool blend_colors_can(const Scene& scene, const std::vector<std::uint64_t>& nids,
                      BlendColorAxis axis);
// Puts the fills (and the strokes) of a row of at least three objects on an even ramp between
// the row's two ends.
ColorEditResult blend_colors(Scene& scene, const std::vector<std::uint64_t>& nids,
                             BlendColorAxis axis);

}  // namespace svgscene
