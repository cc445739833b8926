// Readers the node walk asks about a node before drawing it (hidden, guides layer, opacity,
// isolation, filter, blend), the recolour preview of flat paints, and the counter of named
// render events.
#pragma once

#include <memory>
#include <string_view>

#include "canvas/blend.h"
#include "canvas/canvas.h"
#include "render/scene_renderer.h"
#include "scene/node.h"

namespace svgscene {

struct Ctx;

bool node_display_none(const Node& node);
bool node_is_guides_layer(const Node& node);
double node_opacity(const Node& node);
// An attribute present with a value other than blank or "none" (clip-path, mask, filter).
bool attr_set(const Node& node, std::string_view name);
bool node_isolated(const Node& node);
bool node_has_filter(const Node& node);
// True, with `out` written, when the node composites with a mode other than source-over: the
// editor's "data-fnwa-blend" Porter-Duff name first, then CSS "mix-blend-mode".
bool node_blend_mode(const Node& node, BlendMode& out);
// The plus-darker blender for data-fnwa-blend="plus-darker", else null.
std::shared_ptr<const Blender> node_blender(const Node& node);
bool is_filtered_shape(const Ctx& ctx, const Node& node);
bool is_mesh_reference(const Ctx& ctx, std::string_view id);
// Inside a recoloured subtree, maps a flat paint's colour through the preview's function,
// keeping the paint's own alpha.
void recolor_flat_paint(const Ctx& ctx, Paint& paint);
void note_render_event(RenderStats& stats, const std::string& name);
// Puts the context's direct blend (a blend the walk let a single shape carry on its paint).
void applyDirectBlend(const Ctx& ctx, Paint& paint);

}  // namespace svgscene
