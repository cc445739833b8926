// The renderer's drawing layer over cairo: a small canvas with save and restore, matrices,
// anti-aliased clips, paths drawn with a paint, layers (bounds, alpha, blend mode), images and
// recorded pictures. Two canvases implement it: CairoCanvas draws at once into a cairo context;
// RecordingCanvas fills a DrawList, which replays into many tiles of an image in parallel.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "canvas/blend.h"
#include "canvas/cairo_owner.h"
#include "scene/geometry.h"

namespace svgscene {

class PathBuilder;

// An immutable path in cairo's own layout (move, line, cubic, close), shared by its copies. The
// fill rule belongs to each copy, so setting it on a copy leaves the cached original alone.
class CanvasPath {
 public:
  CanvasPath();

  bool empty() const { return s_->data.empty(); }
  bool even_odd() const { return even_odd_; }
  void set_even_odd(bool even_odd) { even_odd_ = even_odd; }
  // Box of every point, control points included; empty for an empty path.
  const Rect& bounds() const { return s_->bounds; }
  // A view of the data for cairo_append_path; valid while this path lives.
  cairo_path_t as_cairo() const;
  // Number of cairo path records (headers and points).
  std::size_t records() const { return s_->data.size(); }

 private:
  friend class PathBuilder;
  struct Storage {
    std::vector<cairo_path_data_t> data;
    Rect bounds;
  };
  std::shared_ptr<const Storage> s_;
  bool even_odd_ = false;
};

// Builds a CanvasPath; quadratics become cubics. A segment without a current point starts at
// (0, 0), as SVG path data does.
class PathBuilder {
 public:
  PathBuilder();
  void move_to(double x, double y);
  void line_to(double x, double y);
  void quad_to(double cx, double cy, double x, double y);
  void cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y);
  void close();
  // Hands the path over and starts a new one.
  CanvasPath finish(bool even_odd = false);

 private:
  void point(double x, double y);
  void header(cairo_path_data_type_t type, int length);
  void ensure_start();
  std::shared_ptr<CanvasPath::Storage> s_;
  double cx_ = 0, cy_ = 0;  // current point
  double sx_ = 0, sy_ = 0;  // subpath start
  bool has_point_ = false;
};

enum class LineCap : std::uint8_t { butt = 0, round = 1, square = 2 };
enum class LineJoin : std::uint8_t { miter = 0, round = 1, bevel = 2 };
enum class ClipOp : std::uint8_t { intersect, difference };

struct Paint {
  bool stroke = false;  // false: fill
  bool antialias = true;
  std::uint32_t color = 0xFF000000;  // ARGB, not premultiplied
  // A shader (gradient or pattern) replaces the colour's red, green and blue; the colour's alpha
  // still scales it.
  std::shared_ptr<cairo_pattern_t> shader;
  double stroke_width = 1;
  double miter_limit = 4;
  LineCap cap = LineCap::butt;
  LineJoin join = LineJoin::miter;
  std::vector<double> dashes;  // even count of non-negative intervals, or empty
  double dash_offset = 0;
  BlendMode blend = BlendMode::src_over;
  std::shared_ptr<const Blender> blender;  // overrides blend when set

  void set_alphaf(double a);
  double alphaf() const { return ((color >> 24) & 0xFF) / 255.0; }
};

struct LayerPaint {
  double alpha = 1;
  BlendMode blend = BlendMode::src_over;
  std::shared_ptr<const Blender> blender;  // overrides blend when set
};

// A recorded drawing (a cairo recording surface) that replays any number of times.
class Picture {
 public:
  Picture() = default;
  bool valid() const { return surface_ != nullptr; }
  const Rect& bounds() const { return bounds_; }
  cairo_surface_t* surface() const { return surface_.get(); }
  // cairo builds a recording's index on its first replay; replays are serialised through this.
  std::mutex& replay_mutex() const { return *mutex_; }

 private:
  friend class PictureRecorder;
  std::shared_ptr<cairo_surface_t> surface_;
  std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
  Rect bounds_;
};

// Text kept as an operation instead of pixels: it paints with a cairo context whose matrix maps
// the text's user space to the target's device space, and returns how many runs it painted. Each
// replay calls it on the real target, so raster targets get the text engine's exact glyph
// placement and PDF, PostScript and SVG targets keep real glyphs. Draw lists share it and replay
// it on several tile threads at once: it must only read what it captured.
using TextDrawFn = std::function<int(cairo_t*)>;

// What a text operation draws, described for canvases that draw some text their own way (the
// text lane pulls glyph runs out of it); every other canvas ignores it and calls the drawing.
class TextDetail {
 public:
  virtual ~TextDetail() = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  void save();
  void restore();
  // Opened saves and layers not yet restored.
  int save_count() const { return static_cast<int>(stack_.size()); }
  void restore_to_count(int count);

  void concat(const Mat3& m);
  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void rotate(double degrees);
  void set_matrix(const Mat3& m) { matrix_ = m; }
  const Mat3& total_matrix() const { return matrix_; }

  // Clips in the current user space, until the enclosing restore.
  void clip_rect(const Rect& r, bool antialias);
  void clip_path(const CanvasPath& path, ClipOp op, bool antialias);

  // Everything drawn until the matching restore goes into a transparent layer, which is then
  // composited with the paint's alpha and blend. Bounds (user space) limit the layer; null means
  // unbounded.
  void save_layer(const Rect* bounds, const LayerPaint& paint);
  void save_layer_alpha(const Rect* bounds, double alpha);

  void draw_path(const CanvasPath& path, const Paint& paint);
  // An image surface with its top-left corner at (x, y) in user space; `smooth` false samples
  // the nearest pixel (pixelated images) instead of interpolating.
  void draw_image(cairo_surface_t* image, double x, double y, double alpha, bool smooth = true);
  void draw_picture(const Picture& picture);
  // Text in the current user space; `device` is the device box of its ink (culling and layer
  // bounds), null when unknown. Returns what the drawing returned now; 0 when it is kept for
  // replay (a recording canvas).
  int draw_text(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device);
  // The same, with a description of the text for canvases that want one.
  int draw_text(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device,
                std::shared_ptr<const TextDetail> detail);
  // Whether this canvas reads text details; callers build them only then.
  virtual bool wants_text_detail() const { return false; }
  // A marker in the drawing (a rectangle in user space, a key, an optional value): drawing
  // canvases ignore it, recordings keep it in order so that a player can act on it.
  void annotate(const Rect& rect, const std::string& key, const std::string& value = {});

 protected:
  explicit Canvas(const Mat3& initial) : matrix_(initial) {}

  virtual void on_save() = 0;
  virtual void on_save_layer(const Rect* bounds, const LayerPaint& paint) = 0;
  virtual void on_restore() = 0;
  virtual void on_clip_rect(const Rect& r, bool antialias) = 0;
  virtual void on_clip_path(const CanvasPath& path, ClipOp op, bool antialias) = 0;
  virtual void on_draw_path(const CanvasPath& path, const Paint& paint) = 0;
  virtual void on_draw_image(cairo_surface_t* image, double x, double y, double alpha,
                             bool smooth) = 0;
  virtual void on_draw_picture(const Picture& picture) = 0;
  // Canvases without a cairo context of their own get the text as a picture of its device-space
  // drawing.
  virtual int on_draw_text(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device);
  // Text with its description; by default the description is dropped.
  virtual int on_draw_text_detail(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device,
                                  const std::shared_ptr<const TextDetail>& detail);
  virtual void on_annotate(const Rect&, const std::string&, const std::string&) {}

 private:
  std::vector<Mat3> stack_;
  Mat3 matrix_;
};

// Draws at once into a cairo context it borrows. The context's matrix when the canvas is made
// becomes the canvas's initial matrix.
class CairoCanvas final : public Canvas {
 public:
  explicit CairoCanvas(cairo_t* cr);
  ~CairoCanvas() override;
  cairo_t* context() const { return cr_; }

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
  struct CutOut {  // a difference clip: drawn into a group, the path erased from it at restore
    CanvasPath path;
    Mat3 matrix;
    bool antialias;
  };
  struct Level {
    bool layer = false;
    LayerPaint paint;
    std::vector<CutOut> cut_outs;
  };
  void apply_matrix();
  void close_cut_outs(Level& level);
  void composite_layer(const LayerPaint& paint);

  cairo_t* cr_;
  std::vector<Level> levels_;  // levels_[0] is the base level, never restored
};

// Records into a DrawList (which must outlive it); the initial matrix maps the canvas's user
// space to the device space the list replays in.
class DrawList;
class RecordingCanvas final : public Canvas {
 public:
  RecordingCanvas(DrawList& list, const Mat3& initial);
  ~RecordingCanvas() override;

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
  int on_draw_text_detail(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device,
                          const std::shared_ptr<const TextDetail>& detail) override;
  void on_annotate(const Rect& rect, const std::string& key, const std::string& value) override;

 private:
  struct Content {  // device box of what an open layer has drawn so far
    Rect box;
    bool bounded = true;
  };
  void note_drawn(bool bounded, const Rect& device);

  DrawList& list_;
  std::vector<std::uint32_t> open_;  // indices of the open save and layer ops
  std::vector<Content> content_;     // one per open layer
};

// A flat list of canvas operations with absolute matrices and device boxes. Replays into any
// canvas, skipping what misses a device rectangle, or into an image split into tiles drawn on
// several threads; the list is only read while it replays.
class DrawList {
 public:
  enum class OpKind : std::uint8_t {
    save,
    save_layer,
    restore,
    clip_rect,
    clip_path,
    path,
    image,
    picture,
    text,
    annotation
  };
  struct Op {
    OpKind kind = OpKind::save;
    bool has_bounds = false;     // false: never culled
    bool device_bounds = false;  // a layer bounded by its content's device box
    bool antialias = true;
    ClipOp clip_op = ClipOp::intersect;
    std::uint32_t skip_to = 0;  // save, layer, clip: index of the restore that ends their scope
    std::uint32_t payload = 0;  // index into paths / layers / images / pictures / texts
    std::uint32_t paint = 0;    // index into paints (path ops)
    Mat3 matrix;
    Rect device;  // device box for culling (when has_bounds)
    Rect rect;    // user-space rectangle of clip_rect and of a bounded layer; image origin
  };

  bool empty() const { return size() == 0; }
  std::size_t size() const;
  // Room for about `ops` operations, half of them paths.
  void reserve(std::size_t ops);
  // Moves `other` to the end of this list without copying its operations; `other` must close
  // every save and layer it opens.
  void append(DrawList&& other);

  // Replays every operation that may touch `cull` (device space; an empty rectangle culls
  // nothing).
  void replay(Canvas& canvas, const Rect& cull) const;
  // Replays into an ARGB32 image surface (device offset 0) as square tiles of about `tile` pixels
  // drawn by `threads` threads, each with its own cairo context. threads <= 1 draws on the
  // calling thread. Returns false when the surface is not an image.
  bool replay_tiled(cairo_surface_t* image, int threads, int tile = 0) const;

 private:
  friend class RecordingCanvas;
  std::vector<Op> ops_;
  std::vector<CanvasPath> paths_;
  std::vector<Paint> paints_;
  std::vector<LayerPaint> layers_;
  std::vector<std::shared_ptr<cairo_surface_t>> images_;
  std::vector<double> image_alpha_;
  std::vector<Picture> pictures_;
  std::vector<std::shared_ptr<const TextDrawFn>> texts_;
  std::vector<std::shared_ptr<const TextDetail>> text_details_;  // one per text, often null
  struct Annotation {
    std::string key;
    std::string value;
  };
  std::vector<Annotation> annotations_;
  std::vector<std::unique_ptr<DrawList>> tail_;  // appended lists, replayed after ops_
};

// Records a picture in the user space of its canvas; bounds limit it (empty: unbounded).
class PictureRecorder {
 public:
  Canvas* begin(const Rect& bounds);
  Picture finish();

 private:
  std::shared_ptr<cairo_surface_t> surface_;
  CairoContext cr_;
  std::unique_ptr<CairoCanvas> canvas_;
  Rect bounds_;
};

// Device box of a user-space box under a matrix (the box of its four mapped corners).
Rect map_rect(const Mat3& m, const Rect& r);

}  // namespace svgscene
