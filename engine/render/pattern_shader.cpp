// Pattern tiles: the reference chain, tile geometry, the content drawn through the node walk,
// and the repeating shader. Also the paint-server entry of node drawing.
#include "render/pattern_shader.h"

#include <algorithm>
#include <cmath>

#include "canvas/offscreen_layer.h"
#include "render/gradient_shader.h"
#include "render/path_convert.h"
#include "render/render_context.h"
#include "render/style_values.h"
#include "render/view_box.h"
#include "scene/transforms.h"

namespace svgscene {
namespace {

constexpr int kMaxChain = 16;
// Patterns drawn inside pattern content, at most: each level holds a tile image.
constexpr int kMaxPatternNesting = 8;
// Most pixels of one raster tile.
constexpr double kMaxTilePixels = 2048.0 * 2048.0;

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

const Node* lookup(const std::unordered_map<std::string, const Node*>* ids, std::string ref) {
  if (ids == nullptr || ref.empty()) return nullptr;
  if (ref[0] == '#') ref.erase(0, 1);
  if (ref.empty()) return nullptr;
  auto it = ids->find(ref);
  return it == ids->end() ? nullptr : it->second;
}

bool has_element_child(const Node& n) {
  for (const Node& c : n.children)
    if (c.is_element()) return true;
  return false;
}

int pattern_nesting(const Ctx& ctx) {
  int n = 0;
  for (const Node* r : ctx.refs_in_progress)
    if (r->kind == ElementKind::pattern) ++n;
  return n;
}

}  // namespace

std::string pattern_attr(const std::unordered_map<std::string, std::string>& attrs,
                         std::string_view name, std::string_view fallback) {
  auto it = attrs.find(std::string(name));
  return it == attrs.end() ? std::string(fallback) : it->second;
}

bool pattern_tile(const std::unordered_map<std::string, const Node*>* ids, const Node& pattern,
                  const Rect& box, PatternTile& out) {
  std::unordered_map<std::string, std::string> A;
  const Node* content = nullptr;
  const Node* cur = &pattern;
  for (int n = 0; cur != nullptr && n < kMaxChain; ++n) {
    for (const Attr& a : cur->attrs) {
      if (!a.has_value) continue;
      const std::string name(localName(a.name));
      if (name != "href") A.emplace(name, a.value);
    }
    if (content == nullptr && has_element_child(*cur)) content = cur;
    cur = lookup(ids, cur->href());
  }
  if (content == nullptr) return false;

  const bool user_units =
      trimmed_lower(pattern_attr(A, "patternUnits", "objectBoundingBox")) == "userspaceonuse";
  const bool bbox_content = trimmed_lower(pattern_attr(A, "patternContentUnits",
                                                       "userSpaceOnUse")) == "objectboundingbox";
  const bool inverted = box.x1 < box.x0 || box.y1 < box.y0;
  const double bw = inverted ? 0 : box.x1 - box.x0, bh = inverted ? 0 : box.y1 - box.y0;
  double x, y, w, h;
  if (user_units) {
    x = parse_number(pattern_attr(A, "x", "0"), 0);
    y = parse_number(pattern_attr(A, "y", "0"), 0);
    w = parse_number(pattern_attr(A, "width", "0"), 0);
    h = parse_number(pattern_attr(A, "height", "0"), 0);
  } else {
    x = box.x0 + parse_number_or_percent(pattern_attr(A, "x", "0"), 0) * bw;
    y = box.y0 + parse_number_or_percent(pattern_attr(A, "y", "0"), 0) * bh;
    w = parse_number_or_percent(pattern_attr(A, "width", "0"), 0) * bw;
    h = parse_number_or_percent(pattern_attr(A, "height", "0"), 0) * bh;
  }
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(x) ||
      !std::isfinite(y))
    return false;
  out.width = w;
  out.height = h;
  out.placement =
      parse_transform(pattern_attr(A, "patternTransform", "")).mul(Mat3{1, 0, 0, 1, x, y});
  out.content = Mat3{};
  out.content_element = content;

  double vb[4];
  if (read_view_box(pattern_attr(A, "viewBox", ""), vb)) {
    out.content = view_box_matrix(
        vb, w, h, parse_preserve_aspect_ratio(pattern_attr(A, "preserveAspectRatio", "")));
  } else if (bbox_content) {
    out.content = Mat3{bw > 0 ? bw : 1, 0, 0, bh > 0 ? bh : 1, 0, 0};
  }
  return true;
}

std::shared_ptr<cairo_pattern_t> make_pattern_shader(Ctx& ctx, const Node& pattern,
                                                     const Rect& box) {
  if (ctx.refs_in_progress.count(&pattern) != 0) return nullptr;  // content refers back to it
  if (pattern_nesting(ctx) >= kMaxPatternNesting) return nullptr;
  PatternTile tile;
  if (!pattern_tile(ctx.id_map, pattern, box, tile)) return nullptr;
  // Tiles inside tiles multiply: every tile's content counts against the instance budget.
  if (!charge_budget(ctx, *tile.content_element)) return nullptr;

  // The tile content, recorded through the node walk with a context of its own.
  const Rect tile_rect{0, 0, tile.width, tile.height};
  PictureRecorder recorder;
  Canvas* rc = recorder.begin(tile_rect);
  if (rc == nullptr) return nullptr;
  if (!tile.content.isIdentity()) rc->concat(tile.content);
  Ctx child = derive_render_context(ctx);
  child.canvas = rc;
  child.world_bounds = nullptr;
  child.selection_ids = nullptr;
  child.selection_mode = 0;
  child.paint_order = nullptr;
  child.visited_output = nullptr;
  child.cull_test_on = false;
  child.cull_rect = nullptr;
  child.indirect_content = true;
  child.knockout_pass = false;
  child.direct_blend_active = false;
  child.direct_blend_mode = BlendMode::src_over;
  child.direct_blender = nullptr;
  child.recording_unit_id = 0;
  child.canvas_limit_state = 2;
  child.offscreen_layers.clear();
  child.refs_in_progress.insert(&pattern);
  const ComputedStyle initial;
  for (const Node& c : tile.content_element->children)
    if (c.is_element()) drawNode(child, c, initial, Mat3{}, 0);
  rc->restore_to_count(0);
  child.offscreen_layers.clear();
  if (child.pending_image) ctx.pending_image = true;
  ctx.use_budget = child.use_budget;
  Picture picture = recorder.finish();
  if (!picture.valid()) return nullptr;

  if (ctx.flat_output) {
    // Vector output: the recorded tile repeats as it is.
    CairoPattern p(cairo_pattern_create_for_surface(picture.surface()));
    if (cairo_pattern_status(p.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    Mat3 inv;
    if (!invert_matrix(tile.placement, inv)) return nullptr;
    const cairo_matrix_t m = to_cairo_matrix(inv);
    cairo_pattern_set_matrix(p.get(), &m);
    cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p.get(), CAIRO_FILTER_GOOD);
    return share_pattern(p.release());
  }

  // Raster output: the tile replayed once at the device's resolution.
  const Mat3 dev = ctx.canvas->total_matrix().mul(tile.placement);
  double sx = std::hypot(dev.a, dev.b), sy = std::hypot(dev.c, dev.d);
  if (!std::isfinite(sx) || !std::isfinite(sy)) return nullptr;
  double pw = std::max(1.0, std::ceil(tile.width * sx - 1e-6));
  double ph = std::max(1.0, std::ceil(tile.height * sy - 1e-6));
  if (pw * ph > kMaxTilePixels) {
    const double k = std::sqrt(kMaxTilePixels / (pw * ph));
    pw = std::max(1.0, std::floor(pw * k));
    ph = std::max(1.0, std::floor(ph * k));
  }
  CairoSurface img = make_image_surface(static_cast<int>(pw), static_cast<int>(ph));
  if (!img) return nullptr;
  const double kx = pw / tile.width, ky = ph / tile.height;
  {
    CairoContext cr(cairo_create(img.get()));
    CairoCanvas canvas(cr.get());
    canvas.scale(kx, ky);
    canvas.draw_picture(picture);
  }
  cairo_surface_flush(img.get());
  CairoPattern p(cairo_pattern_create_for_surface(img.get()));
  if (cairo_pattern_status(p.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  Mat3 inv;
  if (!invert_matrix(tile.placement, inv)) return nullptr;
  const cairo_matrix_t m = to_cairo_matrix(Mat3{kx, 0, 0, ky, 0, 0}.mul(inv));
  cairo_pattern_set_matrix(p.get(), &m);
  cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(p.get(), CAIRO_FILTER_GOOD);
  return share_pattern(p.release());
}

std::shared_ptr<cairo_pattern_t> make_server_shader(Ctx& ctx, const Node& server, const Rect& box,
                                                    double opacity) {
  switch (server.kind) {
    case ElementKind::linearGradient:
    case ElementKind::radialGradient:
      return make_gradient_shader(ctx, server, box, opacity);
    case ElementKind::pattern:
      return make_pattern_shader(ctx, server, box);
    default:
      return nullptr;
  }
}

}  // namespace svgscene
