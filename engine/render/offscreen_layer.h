// Offscreen layers for what the canvas cannot composite itself (luminance masks, filters): the
// node's drawing goes into an image in a pixel space chosen for the layer, the image is
// processed, and the result is drawn back as one image. The draw list then holds a finished
// image, which any number of replay threads read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "render/cairo_owner.h"
#include "render/canvas.h"
#include "scene/geometry.h"

namespace svgscene {

struct Ctx;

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
Rect visible_device_rect(const Ctx& ctx);

// Device-aligned pixels over `local` (a rectangle in the canvas's current user space) clipped to
// what can show; scaled down when it would exceed kMaxOffscreenPixels. Empty when nothing shows.
OffscreenGeometry device_aligned_geometry(const Ctx& ctx, const Rect& local);

// A canvas drawing into an offscreen image. It opens one save of its own; the restore that closes
// it (the caller's) runs `on_finish` once and puts the context's canvas back to the parent.
class OffscreenCanvas final : public Canvas {
 public:
  // Null when the image cannot be made. `total` is the matrix of the current user space on the new
  // canvas (the parent's matrix followed by the geometry's mapping).
  static std::shared_ptr<OffscreenCanvas> make(Ctx& ctx, const OffscreenGeometry& geometry);

  cairo_surface_t* surface() const { return surface_.get(); }
  const OffscreenGeometry& geometry() const { return geometry_; }
  Canvas* parent() const { return parent_; }
  bool finished() const { return finished_; }

  // Runs when the canvas's own save is restored, with the drawing complete; it draws the result
  // into the parent.
  std::function<void(OffscreenCanvas&)> on_finish;

  // Installs the canvas as the context's canvas (the finishing restore puts the parent back).
  void install();

 protected:
  void on_save() override;
  void on_save_layer(const Rect* bounds, const LayerPaint& paint) override;
  void on_restore() override;
  void on_clip_rect(const Rect& r, bool antialias) override;
  void on_clip_path(const CanvasPath& path, ClipOp op, bool antialias) override;
  void on_draw_path(const CanvasPath& path, const Paint& paint) override;
  void on_draw_image(cairo_surface_t* image, double x, double y, double alpha) override;
  void on_draw_picture(const Picture& picture) override;
  int on_draw_text(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device) override;

 private:
  OffscreenCanvas(Ctx& ctx, const OffscreenGeometry& geometry, const Mat3& total);
  void sync();

  Ctx* ctx_;
  Canvas* parent_;
  std::int8_t parent_limit_state_;
  Rect parent_limit_;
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
