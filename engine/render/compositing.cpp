#include "render/compositing.h"

#include <algorithm>
#include <string>

#include "render/render_context.h"
#include "render/style_values.h"

namespace svgscene {
namespace {

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

}  // namespace

bool attr_set(const Node& node, std::string_view name) {
  const Attr* a = node.find(name);
  if (a == nullptr || !a->has_value) return false;
  const std::string v = trimmed_lower(a->value);
  return !v.empty() && v != "none";
}

bool node_display_none(const Node& node) {
  if (const Attr* style = node.find("style"); style != nullptr && style->has_value) {
    const StyleDeclarations decls = parse_style_declarations(style->value);
    if (auto it = decls.find("display"); it != decls.end())
      return trimmed_lower(it->second) == "none";
  }
  const Attr* a = node.find("display");
  return a != nullptr && a->has_value && a->value == "none";
}

bool node_is_guides_layer(const Node& node) {
  if (const Attr* id = node.find("id");
      id != nullptr && id->has_value && id->value == "fnwa_guides_layer")
    return true;
  return node.find("data-fnwa-guides-layer") != nullptr;
}

double node_opacity(const Node& node) {
  const std::optional<std::string_view> v = style_property(node, "opacity");
  if (!v) return 1.0;
  const double o = parse_number_or_percent(*v, 1.0);
  if (!(o >= 0)) return 0.0;  // NaN reads as fully transparent rather than slipping through
  return std::min(o, 1.0);
}

bool node_isolated(const Node& node) {
  const std::optional<std::string_view> v = style_property(node, "isolation");
  return v && trimmed_lower(*v) == "isolate";
}

bool node_has_filter(const Node& node) {
  const std::optional<std::string_view> v = style_property(node, "filter");
  if (!v) return false;
  const std::string t = trimmed_lower(*v);
  return !t.empty() && t != "none";
}

bool node_blend_mode(const Node& node, BlendMode& out) {
  if (const Attr* a = node.find("data-fnwa-blend"); a != nullptr && a->has_value) {
    const std::string name = trimmed_lower(a->value);
    BlendMode m;
    if (!name.empty() && porterDuffBlendMode(name, m)) {
      if (m == BlendMode::src_over) return false;
      out = m;
      return true;
    }
  }
  const std::optional<std::string_view> v = style_property(node, "mix-blend-mode");
  if (!v) return false;
  const std::string key = trimmed_lower(*v);
  if (key.empty() || key == "normal") return false;
  return cssBlendMode(key, out);
}

std::shared_ptr<const Blender> node_blender(const Node& node) {
  const Attr* a = node.find("data-fnwa-blend");
  if (a == nullptr || !a->has_value) return nullptr;
  if (trimmed_lower(a->value) != "plus-darker") return nullptr;
  return plusDarkerBlender();
}

bool is_filtered_shape(const Ctx& ctx, const Node& node) {
  if (!node_has_filter(node) || ctx.outline_mode || ctx.display_quality == 0) return false;
  return node.kind != ElementKind::text && node.kind != ElementKind::tspan &&
         node.kind != ElementKind::use;
}

bool is_mesh_reference(const Ctx& ctx, std::string_view id) {
  if (id.empty() || ctx.id_map == nullptr) return false;
  auto it = ctx.id_map->find(std::string(id));
  return it != ctx.id_map->end() && it->second != nullptr &&
         it->second->kind == ElementKind::meshgradient;
}

void recolor_flat_paint(const Ctx& ctx, Paint& paint) {
  if (!ctx.recolor_active || ctx.recolor_fn == nullptr || !*ctx.recolor_fn ||
      paint.shader != nullptr)
    return;
  const std::uint32_t mapped = (*ctx.recolor_fn)(paint.color);
  paint.color = (mapped & 0x00FFFFFFu) | (paint.color & 0xFF000000u);
}

void note_render_event(RenderStats& stats, const std::string& name) {
  ++stats.unsupported;
  ++stats.unsupported_by_kind[name];
}

void applyDirectBlend(const Ctx& ctx, Paint& paint) {
  if (!ctx.direct_blend_active) return;
  if (ctx.direct_blender != nullptr)
    paint.blender = ctx.direct_blender;
  else
    paint.blend = ctx.direct_blend_mode;
}

}  // namespace svgscene
