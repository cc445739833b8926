// Drawing of text elements: replaying a layout kept in the text drawing cache, drawing a textPath
// child along its path, or laying the text out into chunks and drawing them with the text engine.
// Also the box of laid-out text, which gradients and patterns in bounding-box units need.
#pragma once

#include "render/computed_style.h"
#include "render/render_context.h"
#include "render/text_draw_cache.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "text/text_engine.h"

namespace svgscene {

// Draws one text element; `inherited` is its parent's style, `world` its world matrix (its own
// transform already on the canvas).
void drawText(Ctx& ctx, const Node& node, const ComputedStyle& inherited, const Mat3& world);
// The same with the renderer's text state.
void drawText(Ctx& ctx, const Node& node, const ComputedStyle& inherited, const Mat3& world,
              const TextRenderSlots& slots);

// The box of the element's laid-out text in its user space: per chunk, the measured width of its
// runs placed by the chunk's anchor, from the least ascent to the greatest descent. Nothing is
// counted in the context's statistics. False (box empty) when no run has text.
bool measureTextBox(Ctx& ctx, const Node& node, const ComputedStyle& style,
                    const TextEngine& engine, Rect& box);

}  // namespace svgscene
