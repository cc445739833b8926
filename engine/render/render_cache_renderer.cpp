// The renderer's operations on its caches: asynchronous images, releases, trims and reports.
#include <cmath>
#include <mutex>
#include <string>

#include "render/brush_sync.h"
#include "render/render_cache.h"
#include "render/scene_renderer.h"
#include "render/text_draw_cache.h"
#include "render/text_layout.h"

namespace svgscene {

void SceneRenderer::set_async_images(std::function<void()> ready) {
  image_cache_->set_async(std::move(ready));
}

void SceneRenderer::images_became_ready() {
  if (!image_cache_->drain()) return;
  for (auto& [id, e] : raster_cache_->entries)
    if (e.pending_image) e.dirty = true;
}

void SceneRenderer::wait_for_image_decodes() {
  if (image_cache_->queue) image_cache_->queue->wait_idle();
}

void SceneRenderer::release_transient_caches() {
  path_cache_.clear();
  image_cache_->clear();
  mesh_cache_->clear();
  brushes_->stroke_cache.clear();
  text_draw_cache_->clear();  // entries and bytes; its generation and counters stay
}

void SceneRenderer::syncBrushLibrary() const {
  // A library edited while the document is open changes brush strokes' pixels and paint boxes.
  if (brushes_->sync(*root_)) {
    raster_cache_->clear();
    bounds_->paint.clear();
    bounds_->revision_key = ~0ull;
  }
}

void SceneRenderer::attach_bounds_caches(Ctx& ctx) const {
  BoundsCaches& b = *bounds_;
  const std::uint64_t quality = static_cast<std::uint64_t>(ctx.display_quality);
  const std::uint64_t view =
      ((quality * 2 + (ctx.outline_mode ? 1 : 0)) |
       (static_cast<std::uint64_t>(std::llround(ctx.viewport_width * 16)) << 8)) ^
      (static_cast<std::uint64_t>(std::llround(ctx.viewport_height * 16)) << 32);
  // With a scene, the catch-up at the start of the render has brought the tables up to its
  // revision (revision_key); without one, or after a preview's invalidation, they start afresh.
  const std::uint64_t revision = scene != nullptr ? scene->revision() : ~0ull;
  if (scene == nullptr || b.view_key != view || b.revision_key != revision) {
    b.paint.clear();
    b.clip.clear();
    b.view_key = view;
    b.revision_key = revision;
  }
  // Without a scene nothing reports edits: geometry boxes last one render only.
  if (scene == nullptr) b.geometry.clear();
  ctx.paint_bounds = &b.paint;
  ctx.geometry_bounds = &b.geometry;
  ctx.clip_bounds = &b.clip;
}

void SceneRenderer::clear_raster_cache() { raster_cache_->clear(); }

int SceneRenderer::invalidate_file_images() {
  SceneRenderImageCache& c = *image_cache_;
  int removed = 0;
  for (auto it = c.entries.begin(); it != c.entries.end();) {
    if (it->second.from_file && !it->second.decoding) {
      sub_bytes(c.total_bytes, it->second.bytes);
      it = c.entries.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  if (removed > 0) raster_cache_->mark_all_dirty();
  return removed;
}

int SceneRenderer::release_gpu_images() {
  // Pictures live in main memory here: none is a texture, so only the rasters go.
  raster_cache_->clear();
  return 0;
}

void SceneRenderer::prime_image_textures(void* gpu) {
  if (gpu == nullptr) return;
  image_cache_->drain();
}

std::string SceneRenderer::cache_report() const {
  std::uint64_t rasters = 0;
  for (const auto& [id, e] : raster_cache_->entries)
    if (e.image) ++rasters;
  std::uint64_t images = 0, decoding = 0;
  for (const auto& [key, e] : image_cache_->entries) {
    if (e.image) ++images;
    if (e.decoding) ++decoding;
  }
  std::string s = "rasters " + std::to_string(rasters) + " / " +
                  std::to_string(raster_cache_->total_bytes >> 20) + " MB \u00B7 images " +
                  std::to_string(images) + " (0 GPU, " + std::to_string(decoding) +
                  " decoding) / " + std::to_string(image_cache_->total_bytes >> 20) + " MB";
  if (text_draw_cache_) {
    const TextDrawCache& t = *text_draw_cache_;
    s += " \u00B7 texts " + std::to_string(t.entries.size()) + " / " +
         std::to_string(t.totalBytes >> 20) + " MB (" + std::to_string(t.hits) + " hits, " +
         std::to_string(t.misses) + " misses)";
  }
  return s;
}

std::string SceneRenderer::image_cache_report() const {
  std::uint64_t n = 0;
  double mb = 0;
  int lw = 0, lh = 0;
  for (const auto& [key, e] : image_cache_->entries) {
    if (!e.image) continue;
    ++n;
    lw = cairo_image_surface_get_width(e.image.get());
    lh = cairo_image_surface_get_height(e.image.get());
    mb += static_cast<double>(lw) * lh * 4 / 1048576.0;
  }
  if (n == 0) return {};
  return "images=" + std::to_string(n) + " textured=0 ~" +
         std::to_string(static_cast<long long>(mb + 0.5)) + "MB last=" + std::to_string(lw) + "x" +
         std::to_string(lh);
}

const IdMap* SceneRenderer::begin_cached_render(IdMap& scratch) const {
  sync_with_scene();
  ++image_cache_->render_counter;
  image_cache_->drain();
  syncBrushLibrary();
  if (scene != nullptr) return defsRegistry();
  build_id_index(*root_, scratch);
  return &scratch;
}

void SceneRenderer::end_cached_render(bool units) const {
  if (units) raster_cache_->trim();
  image_cache_->trim();
}

}  // namespace svgscene

#include "render/raster_units.h"
#include "render/render_context.h"

namespace svgscene {

bool SceneRenderer::open_cache_view(CacheView& view, const ViewRenderParams* params,
                                    SelFilterMode mode, const PaintOrder* order) const {
  if (params == nullptr || !params->units_enabled || mode != 0 || order != nullptr ||
      outline_mode || recolor_preview_active())
    return false;
  view.cache = raster_cache_.get();
  view.scale = quantize_unit_scale(params->scale);
  view.budget_ms = params->raster_budget;
  view.spent_ms = 0;
  view.visible = params->visible;
  view.large_document = params->large_document;
  ++raster_cache_->frame_stamp;
  return true;
}

}  // namespace svgscene
