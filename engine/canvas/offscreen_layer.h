// Offscreen layers for what the canvas cannot composite itself (luminance masks, filters): the
// drawing goes into an image in a pixel space chosen for the layer, the image is processed, and
// the result is drawn back as one image. The draw list then holds a finished image, which any
// number of replay threads read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "canvas/cairo_owner.h"
#include "canvas/canvas.h"
#include "scene/geometry.h"

namespace svgscene {

// The canvas a drawing walk draws into now, and the device rectangle of it that can show. The
// renderer's context is one; an offscreen layer points it at its own canvas while it is open.
struct CanvasTarget {
  Canvas* canvas = nullptr;
  // The device rectangle of the current canvas that can show: 0 the walk's own (the cull
  // rectangle under the base matrix), 1 `canvas_limit`, 2 unknown (a recorded tile).
  std::int8_t canvas_limit_state = 0;
  Rect canvas_limit;
  const Rect* cull_rect = nullptr;
  Mat3 base_matrix;
};

// What `bind_pixel_canvas` replaced, for `restore_canvas_binding` to put back.
struct CanvasBinding {
  Canvas* canvas = nullptr;
  std::int8_t canvas_limit_state = 0;
  Rect canvas_limit;
};

// The target's current canvas and what of it can show.
CanvasBinding current_canvas_binding(const CanvasTarget& target);

// Points the target at `canvas`, whose pixels [0, width) × [0, height) can all show; returns what
// it replaced.
CanvasBinding bind_pixel_canvas(CanvasTarget& target, Canvas* canvas, int width, int height);

void restore_canvas_binding(CanvasTarget& target, const CanvasBinding& previous);

// Most pixels one offscreen layer holds; larger layers are drawn at a reduced resolution.
inline constexpr std::int64_t kMaxOffscreenPixels = std::int64_t(4096) * 4096;

// Inverse of an affine matrix; false when it is singular or not finite.
bool invert_matrix(const Mat3& m, Mat3& out);

// Where an offscreen layer lies: `to_pixels` maps the parent canvas's device space to the layer's
// pixels, which span width × height.
struct OffscreenGeometry {
  Mat3 to_pixels;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// The device rectangle of the context's current canvas that can show; empty when unknown.
Rect visible_device_rect(const CanvasTarget& target);

// Device-aligned pixels over `local` (a rectangle in the canvas's current user space) clipped to
// what can show; scaled down when it would exceed kMaxOffscreenPixels. Empty when nothing shows.
OffscreenGeometry device_aligned_geometry(const CanvasTarget& target, const Rect& local);

// A canvas drawing into an offscreen image. It opens one save of its own; the restore that closes
// it (the caller's) runs `on_finish` once and puts the context's canvas back to the parent.
class OffscreenCanvas final : public Canvas {
 public:
  // Null when the image cannot be made. The new canvas's matrix is the target canvas's followed
  // by the geometry's mapping.
  static std::shared_ptr<OffscreenCanvas> make(CanvasTarget& target,
                                               const OffscreenGeometry& geometry);

  cairo_surface_t* surface() const { return surface_.get(); }
  const OffscreenGeometry& geometry() const { return geometry_; }
  Canvas* parent() const { return parent_.canvas; }
  bool finished() const { return finished_; }

  // Runs when the canvas's own save is restored, with the drawing complete; it draws the result
  // into the parent.
  std::function<void(OffscreenCanvas&)> on_finish;

  // Installs the canvas as the target's canvas (the finishing restore puts the parent back).
  void install();

 protected:
  void on_save() override;
  void on_save_layer(const Rect* bounds, const LayerPaint& paint) override;
  void on_restore() override;
  void on_clip_rect(const Rect& r, bool antialias) override;
  void on_clip_path(const CanvasPath& path, ClipOp op, bool antialias) override;
  void on_draw_path(const CanvasPath& path, const Paint& paint) override;
  void on_draw_image(cairo_surface_t* image, double x, double y, double alpha,
                     bool smooth) override;
  void on_draw_picture(const Picture& picture) override;
  int on_draw_text(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device) override;

 private:
  OffscreenCanvas(CanvasTarget& target, const OffscreenGeometry& geometry, const Mat3& total);
  void sync();

  CanvasTarget* target_;
  CanvasBinding parent_;
  OffscreenGeometry geometry_;
  CairoSurface surface_;
  CairoContext cr_;
  std::unique_ptr<CairoCanvas> inner_;
  bool finished_ = false;
};

// Draws an image of layer pixels back into `canvas` (the layer's parent) with `alpha`.
void draw_layer_image(Canvas& canvas, const OffscreenGeometry& geometry, cairo_surface_t* image,
                      double alpha);

}  // namespace svgscene
