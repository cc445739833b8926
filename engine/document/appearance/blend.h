// Blend modes (CSS modes in "style", compositing modes in an editor attribute) and knockout
// groups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/appearance/unshadowed.h"

namespace svgscene {

// One of the 16 CSS blend modes, after trimming and lower-casing.
bool is_css_blend(std::string_view name);
// One of the 14 compositing modes CSS lacks ("clear", "src", ..., "plus", "modulate").
bool is_skia_blend(std::string_view name);

// data-fnwa-blend (a compositing mode), else the first mix-blend-mode declaration, else the
// mix-blend-mode attribute, else "normal".
std::string blend_of(const Node& node);

EditResult set_blend_mode(Scene& scene, const std::vector<std::uint64_t>& nids,
                          const std::string& mode);

// data-fnwa-knockout, else the legacy data-knockout: "1", "true" or "on".
bool knockout_of(const Node& node);

// Sets or clears knockout on the selected groups, dropping the legacy attribute.
EditResult set_knockout(Scene& scene, const std::vector<std::uint64_t>& nids, bool on);

// vector-effect "non-scaling-stroke" (on) or "none" (off), written so that no declaration of the
// element's own style hides it, in one "Non-Scaling Stroke" step selecting the targets. Off on
// targets none of which carries a vector-effect opens no transaction. ok is false for no target;
// changed only when a step was recorded.
EditResult set_non_scaling_stroke(Scene& scene, const std::vector<std::uint64_t>& nids, bool on);

}  // namespace svgscene
