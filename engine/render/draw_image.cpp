// Image elements: the picture comes from the renderer's image cache, from the background decode
// worker (a placeholder is drawn meanwhile), or is decoded on the spot without a cache.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "image/image_loader.h"
#include "render/compositing.h"
#include "render/render_cache.h"
#include "render/render_context.h"
#include "render/style_values.h"
#include "render/text_layout.h"

namespace svgscene {
namespace {

// preserveAspectRatio: alignment fractions and meet/slice; `none` stretches.
struct AspectRatio {
  bool none = false;
  bool slice = false;
  double ax = 0.5, ay = 0.5;
};

AspectRatio read_aspect_ratio(const Node& node) {
  AspectRatio r;
  std::string v = lowercase_copy(trim_whitespace(node.attr("preserveAspectRatio")));
  if (v.rfind("defer", 0) == 0) v = trim_whitespace(v.substr(5));
  const std::size_t sp = v.find_first_of(" \t\r\n");
  const std::string align = v.substr(0, sp);
  const std::string rest = sp == std::string::npos ? "" : trim_whitespace(v.substr(sp));
  if (align == "none") {
    r.none = true;
  } else if (align.size() == 8 && align[0] == 'x' && align[4] == 'y') {
    auto frac = [](const std::string& s) { return s == "min" ? 0.0 : s == "max" ? 1.0 : 0.5; };
    r.ax = frac(align.substr(1, 3));
    r.ay = frac(align.substr(5, 3));
  }
  r.slice = rest == "slice";
  return r;
}

bool shown_below_size(const Rect& W, int iw, int ih, double u) {
  return W.x1 - W.x0 < iw * u && W.y1 - W.y0 < ih * u;
}

// The picture for one element from the cache; sets `pending` when it is still being decoded.
SharedImage cached_image(Ctx& ctx, const Node& node, const std::string& href, bool& pending,
                         ImageEntry*& entry) {
  SceneRenderImageCache& cache = *ctx.image_cache;
  const std::string& base = ctx.base_directory != nullptr ? *ctx.base_directory : std::string();
  const ImageLoadOptions opts =
      ctx.image_options != nullptr ? *ctx.image_options : ImageLoadOptions{};
  const bool data = is_data_url(href);
  std::shared_ptr<std::mutex> fill;
  std::uint64_t key = 0;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    const bool remember = ctx.scene_attached && node.nid != 0;
    auto nk = remember ? cache.node_keys.find(node.nid) : cache.node_keys.end();
    if (nk != cache.node_keys.end()) {
      key = nk->second;
    } else {
      key = image_key(href, base);
      if (remember) cache.node_keys[node.nid] = key;
    }
    entry = &cache.entries[key];
    entry->stamp = cache.render_counter;
    if (entry->image) return entry->image;
    if (entry->failed) return nullptr;
    entry->from_file = !data;
    if (cache.mailbox) {
      if (!entry->decoding) {
        entry->decoding = true;
        cache.queue->submit(DecodeJob{cache.mailbox, key, href, base, opts});
      }
      pending = true;
      return nullptr;
    }
    fill = entry->fill;
  }
  // A miss is filled once: the other walkers of a parallel render wait for it here.
  std::lock_guard<std::mutex> fill_lock(*fill);
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (entry->image) return entry->image;
    if (entry->failed) return nullptr;
  }
  SharedImage img = loadImageFromHref(href, base, opts);
  std::lock_guard<std::mutex> lock(cache.mutex);
  if (!img) {
    entry->failed = true;
    return nullptr;
  }
  entry->image = img;
  entry->bytes = static_cast<std::uint64_t>(cairo_image_surface_get_width(img.get())) *
                 cairo_image_surface_get_height(img.get()) * 4;
  cache.total_bytes += entry->bytes;
  return img;
}

// A Mitchell-downscaled copy at the shown size, kept on the cache entry while that size holds.
SharedImage downscaled(Ctx& ctx, ImageEntry* entry, const SharedImage& img, int w, int h) {
  if (ctx.image_cache == nullptr || entry == nullptr) return resample_mitchell(img.get(), w, h);
  SceneRenderImageCache& cache = *ctx.image_cache;
  std::shared_ptr<std::mutex> fill;
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (entry->image != img) return resample_mitchell(img.get(), w, h);
    if (entry->scaled && cairo_image_surface_get_width(entry->scaled.get()) == w &&
        cairo_image_surface_get_height(entry->scaled.get()) == h)
      return entry->scaled;
    fill = entry->fill;
  }
  std::lock_guard<std::mutex> fill_lock(*fill);
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (entry->scaled && cairo_image_surface_get_width(entry->scaled.get()) == w &&
        cairo_image_surface_get_height(entry->scaled.get()) == h)
      return entry->scaled;
  }
  SharedImage out = resample_mitchell(img.get(), w, h);
  std::lock_guard<std::mutex> lock(cache.mutex);
  entry->scaled = out;
  return out;
}

}  // namespace

void drawImage(Ctx& ctx, const Node& node, const ComputedStyle& parentStyle, const Mat3& world) {
  const ComputedStyle style = resolve_style(parentStyle, node);
  const double x = node.num("x", 0), y = node.num("y", 0);
  const double w = node.num("width", 0), h = node.num("height", 0);
  const Rect L{x, y, x + w, y + h};
  if (ctx.world_bounds != nullptr && node.nid != 0)
    (*ctx.world_bounds)[node.nid] = map_rect(world, L);
  if (!style.visible || !(w > 0) || !(h > 0)) return;
  RenderStats& stats = *ctx.stats;
  Canvas& canvas = *ctx.canvas;

  const std::string href = node.href();
  const bool files_off = ctx.image_options != nullptr && !ctx.image_options->allow_files;
  SharedImage img;
  ImageEntry* entry = nullptr;
  bool pending = false;
  if (files_off && !is_data_url(href)) {
    img = nullptr;  // file references switched off: never touch the file system
  } else if (ctx.image_cache == nullptr) {
    const std::string base = ctx.base_directory != nullptr ? *ctx.base_directory : std::string();
    img = loadImageFromHref(href, base,
                            ctx.image_options != nullptr ? *ctx.image_options : ImageLoadOptions{});
  } else {
    img = cached_image(ctx, node, href, pending, entry);
  }
  if (pending) {
    Paint p;
    p.antialias = false;
    p.color = 0x1F808080;
    PathBuilder pb;
    pb.move_to(L.x0, L.y0);
    pb.line_to(L.x1, L.y0);
    pb.line_to(L.x1, L.y1);
    pb.line_to(L.x0, L.y1);
    pb.close();
    canvas.draw_path(pb.finish(), p);
    ++stats.images_pending;
    ctx.pending_image = true;
    return;
  }
  const int iw = img ? cairo_image_surface_get_width(img.get()) : 0;
  const int ih = img ? cairo_image_surface_get_height(img.get()) : 0;
  if (!img || iw < 1 || ih < 1) {
    note_render_event(stats, "image-unresolved");
    return;
  }

  const AspectRatio ar = read_aspect_ratio(node);
  double sx = w / iw, sy = h / ih;
  if (!ar.none) sx = sy = ar.slice ? std::max(sx, sy) : std::min(sx, sy);
  const Rect D{x + (w - iw * sx) * ar.ax, y + (h - ih * sy) * ar.ay, 0, 0};
  const Rect Dr{D.x0, D.y0, D.x0 + iw * sx, D.y0 + ih * sy};

  const int saves = canvas.save_count();
  if (!ctx.outline_mode) applyFilter(ctx, node, L);
  const std::string clip = lowercase_copy(trim_whitespace(node.attr("clip-path")));
  if (!clip.empty() && clip != "none") {
    const PaintValue ref = read_paint(clip);
    if (const Node* cp = ref.server_id.empty() ? nullptr : lookup_id(ctx, ref.server_id);
        cp != nullptr && cp->kind == ElementKind::clipPath) {
      canvas.save();
      applyClip(ctx, *cp, L);
      ++stats.clips_applied;
    }
  }
  if (ar.slice) {
    const std::string ov = lowercase_copy(trim_whitespace(node.attr("overflow")));
    if (ov != "visible" && ov != "auto") {
      canvas.save();
      canvas.clip_rect(L, false);
      ++stats.clips_applied;
    }
  }
  if (ctx.outline_mode) {
    PathBuilder pb;
    pb.move_to(Dr.x0, Dr.y0);
    pb.line_to(Dr.x1, Dr.y0);
    pb.line_to(Dr.x1, Dr.y1);
    pb.line_to(Dr.x0, Dr.y1);
    pb.close();
    const CanvasPath box = pb.finish();
    Paint fill;
    fill.color = 0x80808080;
    canvas.draw_path(box, fill);
    Paint line;
    line.stroke = true;
    line.color = 0xFF000000;
    line.stroke_width = ctx.outline_width;
    canvas.draw_path(box, line);
    pb.move_to(Dr.x0, Dr.y0);
    pb.line_to(Dr.x1, Dr.y1);
    pb.move_to(Dr.x1, Dr.y0);
    pb.line_to(Dr.x0, Dr.y1);
    canvas.draw_path(pb.finish(), line);
    canvas.restore_to_count(saves);
    ++stats.images_drawn;
    return;
  }
  MaskScope mask = beginMask(ctx, node, L);
  // Drawn well below its size at the best quality, the picture is first resampled with the
  // Mitchell cubic to the size it shows at; cairo then only places it.
  const Rect Wd = map_rect(world, Dr);
  const double u = ctx.non_scaling_stroke_unit > 0 ? ctx.non_scaling_stroke_unit : 1;
  SharedImage drawn = img;
  int dw = iw, dh = ih;
  if (ctx.display_quality == 2 && !style.pixelatedImages && !Wd.empty() &&
      shown_below_size(Wd, iw, ih, u)) {
    const Rect dev = map_rect(canvas.total_matrix(), Dr);
    const int tw = std::max(1, static_cast<int>(std::lround(dev.x1 - dev.x0)));
    const int th = std::max(1, static_cast<int>(std::lround(dev.y1 - dev.y0)));
    if (tw < iw && th < ih) {
      if (SharedImage small = downscaled(ctx, entry, img, tw, th)) {
        drawn = std::move(small);
        dw = tw;
        dh = th;
      }
    }
  }
  const double o = ctx.knockout_pass ? 1.0 : node_opacity(node);
  canvas.save();
  canvas.translate(Dr.x0, Dr.y0);
  canvas.scale((Dr.x1 - Dr.x0) / dw, (Dr.y1 - Dr.y0) / dh);
  canvas.draw_image(drawn.get(), 0, 0, std::min(o, 1.0), !style.pixelatedImages);
  canvas.restore();
  endMask(ctx, mask);
  canvas.restore_to_count(saves);
  ++stats.images_drawn;
}

}  // namespace svgscene
