// Offscreen layers: device-aligned (or caller-chosen) pixel spaces, a canvas over them, and the
// image drawn back into the parent canvas.
#include "canvas/offscreen_layer.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

bool invert_matrix(const Mat3& m, Mat3& out) {
  const double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return false;
  const double inv = 1.0 / det;
  Mat3 r{m.d * inv,
         -m.b * inv,
         -m.c * inv,
         m.a * inv,
         (m.c * m.f - m.d * m.e) * inv,
         (m.b * m.e - m.a * m.f) * inv};
  if (!std::isfinite(r.a) || !std::isfinite(r.b) || !std::isfinite(r.c) || !std::isfinite(r.d) ||
      !std::isfinite(r.e) || !std::isfinite(r.f))
    return false;
  out = r;
  return true;
}

CanvasBinding current_canvas_binding(const CanvasTarget& target) {
  return CanvasBinding{target.canvas, target.canvas_limit_state, target.canvas_limit};
}

CanvasBinding bind_pixel_canvas(CanvasTarget& target, Canvas* canvas, int width, int height) {
  const CanvasBinding previous = current_canvas_binding(target);
  target.canvas = canvas;
  target.canvas_limit_state = 1;
  target.canvas_limit = Rect{0, 0, static_cast<double>(width), static_cast<double>(height)};
  return previous;
}

void restore_canvas_binding(CanvasTarget& target, const CanvasBinding& previous) {
  target.canvas = previous.canvas;
  target.canvas_limit_state = previous.canvas_limit_state;
  target.canvas_limit = previous.canvas_limit;
}

Rect visible_device_rect(const CanvasTarget& target) {
  switch (target.canvas_limit_state) {
    case 0:
      if (target.cull_rect != nullptr && !target.cull_rect->empty())
        return map_rect(target.base_matrix, *target.cull_rect);
      return Rect{};
    case 1:
      return target.canvas_limit;
    default:
      return Rect{};
  }
}

namespace {

bool finite_rect(const Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
              std::min(a.y1, b.y1)};
}

}  // namespace

OffscreenGeometry device_aligned_geometry(const CanvasTarget& target, const Rect& local) {
  OffscreenGeometry g;
  if (local.empty() || !finite_rect(local) || target.canvas == nullptr) return g;
  Rect d = map_rect(target.canvas->total_matrix(), local);
  const Rect limit = visible_device_rect(target);
  if (!limit.empty()) d = intersect(d, limit);
  if (d.empty() || !finite_rect(d)) return g;
  const double x0 = std::floor(d.x0), y0 = std::floor(d.y0);
  const double w = std::ceil(d.x1) - x0, h = std::ceil(d.y1) - y0;
  if (!(w >= 1) || !(h >= 1)) return g;
  double s = 1;
  if (w * h > static_cast<double>(kMaxOffscreenPixels))
    s = std::sqrt(static_cast<double>(kMaxOffscreenPixels) / (w * h));
  g.width = std::max(1, static_cast<int>(std::ceil(w * s)));
  g.height = std::max(1, static_cast<int>(std::ceil(h * s)));
  g.to_pixels = Mat3{s, 0, 0, s, -x0 * s, -y0 * s};
  return g;
}

std::shared_ptr<OffscreenCanvas> OffscreenCanvas::make(CanvasTarget& target,
                                                       const OffscreenGeometry& geometry) {
  if (geometry.empty() || target.canvas == nullptr) return nullptr;
  if (static_cast<std::int64_t>(geometry.width) * geometry.height > kMaxOffscreenPixels * 2)
    return nullptr;
  const Mat3 total = geometry.to_pixels.mul(target.canvas->total_matrix());
  std::shared_ptr<OffscreenCanvas> c(new OffscreenCanvas(target, geometry, total));
  if (!c->surface_ || !c->inner_) return nullptr;
  return c;
}

OffscreenCanvas::OffscreenCanvas(CanvasTarget& target, const OffscreenGeometry& geometry,
                                 const Mat3& total)
    : Canvas(total),
      target_(&target),
      parent_(current_canvas_binding(target)),
      geometry_(geometry) {
  surface_ = make_image_surface(geometry.width, geometry.height);
  if (!surface_) return;
  cr_.reset(cairo_create(surface_.get()));
  if (cairo_status(cr_.get()) != CAIRO_STATUS_SUCCESS) {
    surface_.reset();
    return;
  }
  inner_ = std::make_unique<CairoCanvas>(cr_.get());
  save();
}

void OffscreenCanvas::install() {
  bind_pixel_canvas(*target_, this, geometry_.width, geometry_.height);
}

void OffscreenCanvas::sync() { inner_->set_matrix(total_matrix()); }

void OffscreenCanvas::on_save() { inner_->save(); }

void OffscreenCanvas::on_save_layer(const Rect* bounds, const LayerPaint& paint) {
  sync();
  inner_->save_layer(bounds, paint);
}

void OffscreenCanvas::on_restore() {
  inner_->restore();
  if (save_count() != 1 || finished_) return;
  // The canvas's own save: the drawing is complete.
  finished_ = true;
  cairo_surface_flush(surface_.get());
  if (target_->canvas == this) restore_canvas_binding(*target_, parent_);
  if (on_finish) on_finish(*this);
  on_finish = nullptr;
  inner_.reset();
  cr_.reset();
  surface_.reset();
}

void OffscreenCanvas::on_clip_rect(const Rect& r, bool antialias) {
  sync();
  inner_->clip_rect(r, antialias);
}

void OffscreenCanvas::on_clip_path(const CanvasPath& path, ClipOp op, bool antialias) {
  sync();
  inner_->clip_path(path, op, antialias);
}

void OffscreenCanvas::on_draw_path(const CanvasPath& path, const Paint& paint) {
  sync();
  inner_->draw_path(path, paint);
}

void OffscreenCanvas::on_draw_image(cairo_surface_t* image, double x, double y, double alpha,
                                    bool smooth) {
  sync();
  inner_->draw_image(image, x, y, alpha, smooth);
}

void OffscreenCanvas::on_draw_picture(const Picture& picture) {
  sync();
  inner_->draw_picture(picture);
}

int OffscreenCanvas::on_draw_text(const std::shared_ptr<const TextDrawFn>& draw,
                                  const Rect* device) {
  sync();
  return inner_->draw_text(draw, device);
}

void draw_layer_image(Canvas& canvas, const OffscreenGeometry& geometry, cairo_surface_t* image,
                      double alpha) {
  if (image == nullptr || geometry.empty()) return;
  Mat3 back;
  if (!invert_matrix(geometry.to_pixels, back)) return;
  canvas.save();
  canvas.set_matrix(back);
  canvas.draw_image(image, 0, 0, alpha);
  canvas.restore();
}

}  // namespace svgscene
