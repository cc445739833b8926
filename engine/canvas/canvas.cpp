#include "canvas/canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace svgscene {
namespace {

bool finite(double v) { return std::isfinite(v); }

// cairo puts a context into a permanent error state for a matrix it cannot invert, so such a
// matrix draws nothing instead.
bool usable(const Mat3& m) {
  const double det = m.a * m.d - m.b * m.c;
  return finite(det) && det != 0 && finite(m.e) && finite(m.f);
}

cairo_matrix_t to_cairo(const Mat3& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.e, m.f);
  return cm;
}

// Operators that change the destination outside the source's shape; the canvas confines them to
// the shape so that only covered pixels change.
bool unbounded(cairo_operator_t op) {
  switch (op) {
    case CAIRO_OPERATOR_CLEAR:
    case CAIRO_OPERATOR_SOURCE:
    case CAIRO_OPERATOR_IN:
    case CAIRO_OPERATOR_DEST_IN:
    case CAIRO_OPERATOR_OUT:
    case CAIRO_OPERATOR_DEST_ATOP:
      return true;
    default:
      return false;
  }
}

void set_colour(cairo_t* cr, std::uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

bool meets(const Rect& a, const Rect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

Rect outset(Rect r, double by) {
  if (r.empty()) return r;
  r.x0 -= by;
  r.y0 -= by;
  r.x1 += by;
  r.y1 += by;
  return r;
}

bool valid_dashes(const std::vector<double>& d) {
  if (d.empty() || d.size() % 2 != 0) return false;
  double sum = 0;
  for (double v : d) {
    if (!finite(v) || v < 0) return false;
    sum += v;
  }
  return sum > 0 && finite(sum);
}

void append(cairo_t* cr, const CanvasPath& path) {
  cairo_new_path(cr);
  cairo_path_t p = path.as_cairo();
  cairo_append_path(cr, &p);
}

}  // namespace

Rect map_rect(const Mat3& m, const Rect& r) { return mapped_bounds(r, m); }

// ---- CanvasPath, PathBuilder ----

CanvasPath::CanvasPath() : s_(std::make_shared<const Storage>()) {}

cairo_path_t CanvasPath::as_cairo() const {
  cairo_path_t p;
  p.status = CAIRO_STATUS_SUCCESS;
  p.data = const_cast<cairo_path_data_t*>(s_->data.data());
  p.num_data = static_cast<int>(s_->data.size());
  return p;
}

PathBuilder::PathBuilder() : s_(std::make_shared<CanvasPath::Storage>()) {}

void PathBuilder::header(cairo_path_data_type_t type, int length) {
  cairo_path_data_t d;
  d.header.type = type;
  d.header.length = length;
  s_->data.push_back(d);
}

void PathBuilder::point(double x, double y) {
  cairo_path_data_t d;
  d.point.x = x;
  d.point.y = y;
  s_->data.push_back(d);
  s_->bounds.add(x, y);
}

void PathBuilder::ensure_start() {
  if (!has_point_) move_to(0, 0);
}

void PathBuilder::move_to(double x, double y) {
  if (!finite(x) || !finite(y)) return;
  header(CAIRO_PATH_MOVE_TO, 2);
  point(x, y);
  cx_ = sx_ = x;
  cy_ = sy_ = y;
  has_point_ = true;
}

void PathBuilder::line_to(double x, double y) {
  if (!finite(x) || !finite(y)) return;
  ensure_start();
  header(CAIRO_PATH_LINE_TO, 2);
  point(x, y);
  cx_ = x;
  cy_ = y;
}

void PathBuilder::quad_to(double qx, double qy, double x, double y) {
  const double k = 2.0 / 3.0;
  cubic_to(cx_ + k * (qx - cx_), cy_ + k * (qy - cy_), x + k * (qx - x), y + k * (qy - y), x, y);
}

void PathBuilder::cubic_to(double c1x, double c1y, double c2x, double c2y, double x, double y) {
  if (!finite(c1x) || !finite(c1y) || !finite(c2x) || !finite(c2y) || !finite(x) || !finite(y))
    return;
  ensure_start();
  header(CAIRO_PATH_CURVE_TO, 4);
  point(c1x, c1y);
  point(c2x, c2y);
  point(x, y);
  cx_ = x;
  cy_ = y;
}

void PathBuilder::close() {
  if (!has_point_) return;
  header(CAIRO_PATH_CLOSE_PATH, 1);
  cx_ = sx_;
  cy_ = sy_;
}

CanvasPath PathBuilder::finish(bool even_odd) {
  CanvasPath p;
  p.s_ = std::move(s_);
  p.even_odd_ = even_odd;
  s_ = std::make_shared<CanvasPath::Storage>();
  cx_ = cy_ = sx_ = sy_ = 0;
  has_point_ = false;
  return p;
}

void Paint::set_alphaf(double a) {
  if (!(a >= 0)) a = 0;  // NaN too
  if (a > 1) a = 1;
  const auto alpha = static_cast<std::uint32_t>(std::lround(a * 255.0));
  color = (color & 0x00FFFFFFu) | (alpha << 24);
}

// ---- Canvas ----

void Canvas::save() {
  stack_.push_back(matrix_);
  on_save();
}

void Canvas::save_layer(const Rect* bounds, const LayerPaint& paint) {
  stack_.push_back(matrix_);
  on_save_layer(bounds, paint);
}

void Canvas::save_layer_alpha(const Rect* bounds, double alpha) {
  LayerPaint p;
  p.alpha = alpha;
  save_layer(bounds, p);
}

void Canvas::restore() {
  if (stack_.empty()) return;
  on_restore();
  matrix_ = stack_.back();
  stack_.pop_back();
}

void Canvas::restore_to_count(int count) {
  while (save_count() > std::max(count, 0)) restore();
}

void Canvas::concat(const Mat3& m) { matrix_ = matrix_.mul(m); }
void Canvas::translate(double dx, double dy) { concat(Mat3{1, 0, 0, 1, dx, dy}); }
void Canvas::scale(double sx, double sy) { concat(Mat3{sx, 0, 0, sy, 0, 0}); }
void Canvas::rotate(double degrees) { concat(Mat3::rotate(degrees)); }

void Canvas::clip_rect(const Rect& r, bool antialias) { on_clip_rect(r, antialias); }
void Canvas::clip_path(const CanvasPath& path, ClipOp op, bool antialias) {
  on_clip_path(path, op, antialias);
}
void Canvas::draw_path(const CanvasPath& path, const Paint& paint) {
  if (path.empty()) return;
  on_draw_path(path, paint);
}
void Canvas::draw_image(cairo_surface_t* image, double x, double y, double alpha, bool smooth) {
  if (image == nullptr) return;
  on_draw_image(image, x, y, alpha, smooth);
}
void Canvas::draw_picture(const Picture& picture) {
  if (!picture.valid()) return;
  on_draw_picture(picture);
}
int Canvas::draw_text(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device) {
  if (!draw || !*draw) return 0;
  return on_draw_text(draw, device);
}

int Canvas::draw_text(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device,
                      std::shared_ptr<const TextDetail> detail) {
  if (!draw || !*draw) return 0;
  if (!detail) return on_draw_text(draw, device);
  return on_draw_text_detail(draw, device, detail);
}

int Canvas::on_draw_text_detail(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device,
                                const std::shared_ptr<const TextDetail>&) {
  return on_draw_text(draw, device);
}

void Canvas::annotate(const Rect& rect, const std::string& key, const std::string& value) {
  on_annotate(rect, key, value);
}

int Canvas::on_draw_text(const std::shared_ptr<const TextDrawFn>& draw, const Rect* device) {
  const Mat3 M = total_matrix();
  if (!usable(M)) return 0;
  // Drawn in device space, so glyph placement follows this canvas's pixels.
  const bool bounded = device != nullptr && !device->empty() && finite(device->x0) &&
                       finite(device->y0) && finite(device->x1) && finite(device->y1);
  PictureRecorder recorder;
  auto* target = static_cast<CairoCanvas*>(recorder.begin(bounded ? outset(*device, 1) : Rect{}));
  const cairo_matrix_t m = to_cairo(M);
  cairo_set_matrix(target->context(), &m);
  const int drawn = (*draw)(target->context());
  const Picture picture = recorder.finish();
  save();
  set_matrix(Mat3{});
  draw_picture(picture);
  restore();
  return drawn;
}

// ---- CairoCanvas ----

namespace {
Mat3 matrix_of(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return Mat3{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}
}  // namespace

CairoCanvas::CairoCanvas(cairo_t* cr) : Canvas(matrix_of(cr)), cr_(cr) {
  cairo_save(cr_);
  // Curves keep cairo's own flattening tolerance (a tenth of a pixel): coarser, circles and arcs
  // visibly differ from exact coverage along their edges.
  levels_.emplace_back();
}

CairoCanvas::~CairoCanvas() {
  restore_to_count(0);
  close_cut_outs(levels_.front());
  cairo_restore(cr_);
}

void CairoCanvas::apply_matrix() {
  const cairo_matrix_t m = to_cairo(total_matrix());
  cairo_set_matrix(cr_, &m);
}

void CairoCanvas::on_save() {
  cairo_save(cr_);
  levels_.emplace_back();
}

void CairoCanvas::on_save_layer(const Rect* bounds, const LayerPaint& paint) {
  cairo_save(cr_);
  if (bounds != nullptr && !bounds->empty()) {
    // The layer covers the device pixels its bounds touch.
    Rect d = map_rect(total_matrix(), *bounds);
    if (finite(d.x0) && finite(d.y0) && finite(d.x1) && finite(d.y1)) {
      cairo_identity_matrix(cr_);
      cairo_new_path(cr_);
      const double x0 = std::floor(d.x0), y0 = std::floor(d.y0);
      cairo_rectangle(cr_, x0, y0, std::ceil(d.x1) - x0, std::ceil(d.y1) - y0);
      cairo_clip(cr_);
    }
  }
  cairo_push_group(cr_);
  Level level;
  level.layer = true;
  level.paint = paint;
  levels_.push_back(std::move(level));
}

void CairoCanvas::close_cut_outs(Level& level) {
  while (!level.cut_outs.empty()) {
    const CutOut& cut = level.cut_outs.back();
    const cairo_matrix_t m = to_cairo(cut.matrix);
    cairo_set_matrix(cr_, &m);
    append(cr_, cut.path);
    cairo_set_fill_rule(cr_,
                        cut.path.even_odd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr_, cut.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    cairo_fill(cr_);
    cairo_pop_group_to_source(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_paint(cr_);
    level.cut_outs.pop_back();
  }
}

void CairoCanvas::composite_layer(const LayerPaint& paint) {
  const double alpha = std::clamp(std::isnan(paint.alpha) ? 0.0 : paint.alpha, 0.0, 1.0);
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
  const bool native = paint.blender == nullptr && cairo_operator_for(paint.blend, op);
  if (native) {
    cairo_pop_group_to_source(cr_);
    cairo_set_operator(cr_, op);
    if (alpha >= 1)
      cairo_paint(cr_);
    else
      cairo_paint_with_alpha(cr_, alpha);
    return;
  }
  const PixelBlend blend =
      paint.blender != nullptr ? PixelBlend::plus_darker : PixelBlend::modulate;
  CairoPattern group(cairo_pop_group(cr_));
  cairo_surface_t* src = nullptr;
  cairo_surface_t* dst = cairo_get_group_target(cr_);
  if (cairo_pattern_get_surface(group.get(), &src) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_surface_get_type(dst) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32 ||
      cairo_image_surface_get_format(dst) != CAIRO_FORMAT_ARGB32) {
    // Not over pixels (a recording or vector target): composite as ordinary source-over.
    cairo_set_source(cr_, group.get());
    cairo_paint_with_alpha(cr_, alpha);
    return;
  }
  double sox = 0, soy = 0, dox = 0, doy = 0;
  cairo_surface_get_device_offset(src, &sox, &soy);
  cairo_surface_get_device_offset(dst, &dox, &doy);
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  const int dw = cairo_image_surface_get_width(dst), dh = cairo_image_surface_get_height(dst);
  // Device rectangle both cover.
  const long X0 = std::max(std::lround(-sox), std::lround(-dox));
  const long Y0 = std::max(std::lround(-soy), std::lround(-doy));
  const long X1 = std::min(std::lround(-sox) + sw, std::lround(-dox) + dw);
  const long Y1 = std::min(std::lround(-soy) + sh, std::lround(-doy) + dh);
  if (X1 <= X0 || Y1 <= Y0) return;
  const int w = static_cast<int>(X1 - X0), h = static_cast<int>(Y1 - Y0);
  CairoSurface out = make_image_surface(w, h);
  if (!out) return;
  cairo_surface_flush(src);
  cairo_surface_flush(dst);
  cairo_surface_flush(out.get());
  const unsigned char* sdata = cairo_image_surface_get_data(src);
  const unsigned char* ddata = cairo_image_surface_get_data(dst);
  unsigned char* odata = cairo_image_surface_get_data(out.get());
  const int sstride = cairo_image_surface_get_stride(src);
  const int dstride = cairo_image_surface_get_stride(dst);
  const int ostride = cairo_image_surface_get_stride(out.get());
  for (int y = 0; y < h; ++y) {
    const long sy = Y0 + y + std::lround(soy), dy = Y0 + y + std::lround(doy);
    const long sx = X0 + std::lround(sox), dx = X0 + std::lround(dox);
    auto* orow = reinterpret_cast<std::uint32_t*>(odata + static_cast<std::size_t>(y) * ostride);
    std::memcpy(orow, ddata + dy * dstride + dx * 4, static_cast<std::size_t>(w) * 4);
    composite_pixels(blend, reinterpret_cast<const std::uint32_t*>(sdata + sy * sstride + sx * 4),
                     orow, static_cast<std::size_t>(w), alpha);
  }
  cairo_surface_mark_dirty(out.get());
  // The result replaces the destination inside the current clip only.
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_source_surface(cr_, out.get(), static_cast<double>(X0), static_cast<double>(Y0));
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, static_cast<double>(X0), static_cast<double>(Y0), w, h);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void CairoCanvas::on_restore() {
  if (levels_.size() <= 1) return;
  Level& level = levels_.back();
  close_cut_outs(level);
  if (level.layer) composite_layer(level.paint);
  cairo_restore(cr_);
  levels_.pop_back();
}

void CairoCanvas::on_clip_rect(const Rect& r, bool antialias) {
  cairo_new_path(cr_);
  if (usable(total_matrix()) && !r.empty()) {
    apply_matrix();
    cairo_rectangle(cr_, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  } else {
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, 0, 0, 0, 0);  // clips everything away
  }
  cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr_);
}

void CairoCanvas::on_clip_path(const CanvasPath& path, ClipOp op, bool antialias) {
  if (op == ClipOp::difference) {
    if (path.empty() || !usable(total_matrix())) return;  // removes nothing
    cairo_push_group(cr_);
    levels_.back().cut_outs.push_back(CutOut{path, total_matrix(), antialias});
    return;
  }
  cairo_new_path(cr_);
  if (usable(total_matrix())) {
    apply_matrix();
    cairo_path_t p = path.as_cairo();
    cairo_append_path(cr_, &p);
  } else {
    cairo_identity_matrix(cr_);
  }
  cairo_set_fill_rule(cr_, path.even_odd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_set_antialias(cr_, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr_);  // an empty path clips everything away
}

void CairoCanvas::on_draw_path(const CanvasPath& path, const Paint& paint) {
  if (!usable(total_matrix())) return;
  if (paint.stroke && !(paint.stroke_width > 0 && finite(paint.stroke_width))) return;
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
  const bool custom = paint.blender != nullptr || !cairo_operator_for(paint.blend, op);
  const double alpha = paint.alphaf();
  const bool shader_alpha = paint.shader != nullptr && alpha < 1;
  cairo_t* cr = cr_;
  cairo_save(cr);
  apply_matrix();
  cairo_set_antialias(cr, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, path.even_odd() ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  if (custom && !paint.stroke) {
    // Only covered pixels take part, as with any blended paint.
    append(cr, path);
    cairo_clip(cr);
  }
  const bool group = custom || shader_alpha;
  if (group) cairo_push_group(cr);
  if (paint.shader != nullptr) {
    cairo_set_source(cr, paint.shader.get());
  } else {
    set_colour(cr, paint.color);
  }
  if (!custom) cairo_set_operator(cr, op);
  append(cr, path);
  if (paint.stroke) {
    cairo_set_line_width(cr, paint.stroke_width);
    cairo_set_line_cap(cr, paint.cap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : paint.cap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                          : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, paint.join == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : paint.join == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                            : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, paint.miter_limit >= 1 ? paint.miter_limit : 1);
    if (valid_dashes(paint.dashes))
      cairo_set_dash(cr, paint.dashes.data(), static_cast<int>(paint.dashes.size()),
                     finite(paint.dash_offset) ? paint.dash_offset : 0);
    cairo_stroke(cr);
  } else if (!custom && unbounded(op)) {
    cairo_clip(cr);
    cairo_paint(cr);
  } else {
    cairo_fill(cr);
  }
  if (group) {
    LayerPaint lp;
    lp.alpha = shader_alpha ? alpha : 1;
    lp.blend = paint.blend;
    lp.blender = paint.blender;
    composite_layer(lp);
  }
  cairo_restore(cr);
}

void CairoCanvas::on_draw_image(cairo_surface_t* image, double x, double y, double alpha,
                                bool smooth) {
  if (!usable(total_matrix())) return;
  cairo_save(cr_);
  apply_matrix();
  // The picture's own rectangle, with its edge pixels padded out to it: sampled without
  // padding, an enlarged picture would fade into transparency over half a source pixel.
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  if (w > 0 && h > 0) {
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
  }
  cairo_set_source_surface(cr_, image, x, y);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  if (!smooth) cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  cairo_paint_with_alpha(cr_, std::clamp(std::isnan(alpha) ? 0.0 : alpha, 0.0, 1.0));
  cairo_restore(cr_);
}

void CairoCanvas::on_draw_picture(const Picture& picture) {
  if (!usable(total_matrix())) return;
  std::lock_guard<std::mutex> lock(picture.replay_mutex());
  cairo_save(cr_);
  apply_matrix();
  cairo_set_source_surface(cr_, picture.surface(), 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

int CairoCanvas::on_draw_text(const std::shared_ptr<const TextDrawFn>& draw, const Rect*) {
  if (!usable(total_matrix())) return 0;
  cairo_save(cr_);
  apply_matrix();
  const int drawn = (*draw)(cr_);
  cairo_restore(cr_);
  return drawn;
}

// ---- RecordingCanvas ----

RecordingCanvas::RecordingCanvas(DrawList& list, const Mat3& initial)
    : Canvas(initial), list_(list) {}

RecordingCanvas::~RecordingCanvas() { restore_to_count(0); }

void RecordingCanvas::on_save() {
  DrawList::Op op;
  op.kind = DrawList::OpKind::save;
  op.matrix = total_matrix();
  open_.push_back(static_cast<std::uint32_t>(list_.ops_.size()));
  list_.ops_.push_back(op);
}

void RecordingCanvas::on_save_layer(const Rect* bounds, const LayerPaint& paint) {
  DrawList::Op op;
  op.kind = DrawList::OpKind::save_layer;
  op.matrix = total_matrix();
  op.payload = static_cast<std::uint32_t>(list_.layers_.size());
  list_.layers_.push_back(paint);
  if (bounds != nullptr && !bounds->empty()) {
    op.rect = *bounds;
    op.device = outset(map_rect(op.matrix, *bounds), 1);
    op.has_bounds = true;
  }
  open_.push_back(static_cast<std::uint32_t>(list_.ops_.size()));
  list_.ops_.push_back(op);
  content_.emplace_back();
}

void RecordingCanvas::note_drawn(bool bounded, const Rect& device) {
  if (content_.empty()) return;
  Content& c = content_.back();
  if (!bounded)
    c.bounded = false;
  else
    c.box.unite(device);
}

void RecordingCanvas::on_restore() {
  if (open_.empty()) return;
  const auto index = static_cast<std::uint32_t>(list_.ops_.size());
  DrawList::Op& open = list_.ops_[open_.back()];
  open.skip_to = index;
  open_.pop_back();
  if (open.kind == DrawList::OpKind::save_layer && !content_.empty()) {
    const Content c = content_.back();
    content_.pop_back();
    const LayerPaint& lp = list_.layers_[open.payload];
    cairo_operator_t cop = CAIRO_OPERATOR_OVER;
    // A layer whose blend leaves the backdrop alone where the layer is transparent only touches
    // the pixels its content reaches: bound it (and cull it) by that device box.
    const bool bounded_blend =
        lp.blender != nullptr || (cairo_operator_for(lp.blend, cop) && !unbounded(cop));
    if (!open.has_bounds && c.bounded && bounded_blend) {
      open.device = c.box;  // empty when nothing was drawn: the layer is skipped
      open.has_bounds = true;
      open.device_bounds = true;
    }
    note_drawn(open.has_bounds, open.device);
  }
  DrawList::Op op;
  op.kind = DrawList::OpKind::restore;
  list_.ops_.push_back(op);
}

void RecordingCanvas::on_clip_rect(const Rect& r, bool antialias) {
  DrawList::Op op;
  op.kind = DrawList::OpKind::clip_rect;
  op.matrix = total_matrix();
  op.rect = r;
  op.antialias = antialias;
  op.device = outset(map_rect(op.matrix, r), 1);
  op.has_bounds = true;  // an empty device box culls the rest of the scope
  list_.ops_.push_back(op);
}

void RecordingCanvas::on_clip_path(const CanvasPath& path, ClipOp clip_op, bool antialias) {
  DrawList::Op op;
  op.kind = DrawList::OpKind::clip_path;
  op.matrix = total_matrix();
  op.antialias = antialias;
  op.clip_op = clip_op;
  op.payload = static_cast<std::uint32_t>(list_.paths_.size());
  list_.paths_.push_back(path);
  if (clip_op == ClipOp::intersect) {
    op.device = outset(map_rect(op.matrix, path.bounds()), 1);
    op.has_bounds = true;
  }
  list_.ops_.push_back(op);
}

void RecordingCanvas::on_draw_path(const CanvasPath& path, const Paint& paint) {
  DrawList::Op op;
  op.kind = DrawList::OpKind::path;
  const Mat3& m = total_matrix();
  op.matrix = m;
  op.payload = static_cast<std::uint32_t>(list_.paths_.size());
  list_.paths_.push_back(path);
  op.paint = static_cast<std::uint32_t>(list_.paints_.size());
  list_.paints_.push_back(paint);
  double reach = 1;  // anti-aliasing
  if (paint.stroke) {
    double factor = 1;
    if (paint.join == LineJoin::miter) factor = std::max(factor, paint.miter_limit);
    if (paint.cap == LineCap::square) factor = std::max(factor, 1.41421356237);
    const double norm = std::sqrt(m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d);
    reach += paint.stroke_width * 0.5 * factor * norm;
  }
  op.device = outset(map_rect(m, path.bounds()), reach);
  op.has_bounds =
      finite(op.device.x0) && finite(op.device.y0) && finite(op.device.x1) && finite(op.device.y1);
  note_drawn(op.has_bounds, op.device);
  list_.ops_.push_back(op);
}

void RecordingCanvas::on_draw_image(cairo_surface_t* image, double x, double y, double alpha,
                                    bool smooth) {
  DrawList::Op op;
  op.kind = DrawList::OpKind::image;
  op.antialias = smooth;
  op.matrix = total_matrix();
  op.payload = static_cast<std::uint32_t>(list_.images_.size());
  list_.images_.push_back(share_surface(cairo_surface_reference(image)));
  list_.image_alpha_.push_back(alpha);
  op.rect = Rect{x, y, x, y};
  if (cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE) {
    const Rect box{x, y, x + cairo_image_surface_get_width(image),
                   y + cairo_image_surface_get_height(image)};
    op.device = outset(map_rect(op.matrix, box), 1);
    op.has_bounds = true;
  }
  note_drawn(op.has_bounds, op.device);
  list_.ops_.push_back(op);
}

void RecordingCanvas::on_draw_picture(const Picture& picture) {
  DrawList::Op op;
  op.kind = DrawList::OpKind::picture;
  op.matrix = total_matrix();
  op.payload = static_cast<std::uint32_t>(list_.pictures_.size());
  list_.pictures_.push_back(picture);
  if (!picture.bounds().empty()) {
    op.device = outset(map_rect(op.matrix, picture.bounds()), 1);
    op.has_bounds = true;
  }
  note_drawn(op.has_bounds, op.device);
  list_.ops_.push_back(op);
}

int RecordingCanvas::on_draw_text(const std::shared_ptr<const TextDrawFn>& draw,
                                  const Rect* device) {
  return on_draw_text_detail(draw, device, nullptr);
}

void RecordingCanvas::on_annotate(const Rect& rect, const std::string& key,
                                  const std::string& value) {
  DrawList::Op op;
  op.kind = DrawList::OpKind::annotation;
  op.matrix = total_matrix();
  op.rect = rect;
  op.payload = static_cast<std::uint32_t>(list_.annotations_.size());
  list_.annotations_.push_back(DrawList::Annotation{key, value});
  list_.ops_.push_back(op);  // never culled: a player must see every marker
}

int RecordingCanvas::on_draw_text_detail(const std::shared_ptr<const TextDrawFn>& draw,
                                         const Rect* device,
                                         const std::shared_ptr<const TextDetail>& detail) {
  DrawList::Op op;
  op.kind = DrawList::OpKind::text;
  op.matrix = total_matrix();
  op.payload = static_cast<std::uint32_t>(list_.texts_.size());
  list_.texts_.push_back(draw);
  list_.text_details_.push_back(detail);
  if (device != nullptr && finite(device->x0) && finite(device->y0) && finite(device->x1) &&
      finite(device->y1)) {
    op.device = outset(*device, 1);
    op.has_bounds = true;
  }
  note_drawn(op.has_bounds, op.device);
  list_.ops_.push_back(op);
  return 0;
}

// ---- DrawList ----

void DrawList::reserve(std::size_t ops) {
  ops_.reserve(ops);
  paths_.reserve(ops / 2);
  paints_.reserve(ops / 2);
}

std::size_t DrawList::size() const {
  std::size_t n = ops_.size();
  for (const auto& t : tail_) n += t->size();
  return n;
}

void DrawList::append(DrawList&& other) {
  if (other.empty()) return;
  tail_.push_back(std::make_unique<DrawList>(std::move(other)));
  other = DrawList();
}

void DrawList::replay(Canvas& canvas, const Rect& cull) const {
  const bool culling = !cull.empty();
  const std::size_t n = ops_.size();
  std::vector<std::uint32_t> ends;  // restore index of each open save or layer
  const int base = canvas.save_count();
  canvas.save();  // a clip outside any save stays within this list
  for (std::size_t i = 0; i < n; ++i) {
    const Op& op = ops_[i];
    const bool missed = culling && op.has_bounds && (op.device.empty() || !meets(op.device, cull));
    switch (op.kind) {
      case OpKind::save:
        canvas.set_matrix(op.matrix);
        canvas.save();
        ends.push_back(op.skip_to);
        break;
      case OpKind::save_layer:
        if (missed && op.skip_to > i && op.skip_to < n) {
          i = op.skip_to;  // the layer and its restore
          break;
        }
        if (op.device_bounds) {
          canvas.set_matrix(Mat3{});
          canvas.save_layer(op.device.empty() ? nullptr : &op.device, layers_[op.payload]);
        } else {
          canvas.set_matrix(op.matrix);
          canvas.save_layer(op.has_bounds ? &op.rect : nullptr, layers_[op.payload]);
        }
        ends.push_back(op.skip_to);
        break;
      case OpKind::restore:
        if (!ends.empty()) {
          canvas.restore();
          ends.pop_back();
        }
        break;
      case OpKind::clip_rect:
      case OpKind::clip_path:
        if (missed || (op.kind == OpKind::clip_rect && op.device.empty())) {
          // Nothing more of this scope can show: go to its restore.
          if (ends.empty() || ends.back() <= i || ends.back() >= n) {
            i = n;
          } else {
            i = ends.back() - 1;
          }
          break;
        }
        canvas.set_matrix(op.matrix);
        if (op.kind == OpKind::clip_rect)
          canvas.clip_rect(op.rect, op.antialias);
        else
          canvas.clip_path(paths_[op.payload], op.clip_op, op.antialias);
        break;
      case OpKind::path:
        if (missed) break;
        canvas.set_matrix(op.matrix);
        canvas.draw_path(paths_[op.payload], paints_[op.paint]);
        break;
      case OpKind::image:
        if (missed) break;
        canvas.set_matrix(op.matrix);
        canvas.draw_image(images_[op.payload].get(), op.rect.x0, op.rect.y0,
                          image_alpha_[op.payload], op.antialias);
        break;
      case OpKind::picture:
        if (missed) break;
        canvas.set_matrix(op.matrix);
        canvas.draw_picture(pictures_[op.payload]);
        break;
      case OpKind::text:
        if (missed) break;
        canvas.set_matrix(op.matrix);
        canvas.draw_text(texts_[op.payload], op.has_bounds ? &op.device : nullptr,
                         text_details_[op.payload]);
        break;
      case OpKind::annotation:
        canvas.set_matrix(op.matrix);
        canvas.annotate(op.rect, annotations_[op.payload].key, annotations_[op.payload].value);
        break;
    }
  }
  canvas.restore_to_count(base);
  for (const auto& t : tail_) t->replay(canvas, cull);
}

bool DrawList::replay_tiled(cairo_surface_t* image, int threads, int tile) const {
  if (image == nullptr || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32)
    return false;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  if (width <= 0 || height <= 0) return true;
  threads = std::max(threads, 1);
  if (tile <= 0) {
    // A few tiles per thread balance the load; larger tiles draw fewer paths twice.
    const double area = static_cast<double>(width) * height / (threads * 1.5);
    tile = static_cast<int>(std::clamp(std::sqrt(area), 64.0, 2048.0));
  }
  struct Tile {
    int x, y, w, h;
  };
  std::vector<Tile> tiles;
  for (int y = 0; y < height; y += tile)
    for (int x = 0; x < width; x += tile)
      tiles.push_back(Tile{x, y, std::min(tile, width - x), std::min(tile, height - y)});
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  std::atomic<std::size_t> next{0};
  auto work = [&]() {
    for (;;) {
      const std::size_t k = next.fetch_add(1);
      if (k >= tiles.size()) return;
      const Tile& t = tiles[k];
      CairoSurface surface(cairo_image_surface_create_for_data(
          data + static_cast<std::size_t>(t.y) * stride + static_cast<std::size_t>(t.x) * 4,
          CAIRO_FORMAT_ARGB32, t.w, t.h, stride));
      if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) continue;
      cairo_surface_set_device_offset(surface.get(), -t.x, -t.y);
      CairoContext cr(cairo_create(surface.get()));
      {
        CairoCanvas canvas(cr.get());
        replay(canvas, Rect{static_cast<double>(t.x), static_cast<double>(t.y),
                            static_cast<double>(t.x + t.w), static_cast<double>(t.y + t.h)});
      }
      cairo_surface_flush(surface.get());
    }
  };
  const int extra = std::min<int>(threads, static_cast<int>(tiles.size())) - 1;
  std::vector<std::thread> pool;
  pool.reserve(std::max(extra, 0));
  for (int i = 0; i < extra; ++i) pool.emplace_back(work);
  work();
  for (auto& t : pool) t.join();
  cairo_surface_mark_dirty(image);
  return true;
}

// ---- PictureRecorder ----

Canvas* PictureRecorder::begin(const Rect& bounds) {
  bounds_ = bounds;
  cairo_surface_t* s;
  if (bounds.empty()) {
    s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  } else {
    cairo_rectangle_t r{bounds.x0, bounds.y0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
    s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &r);
  }
  surface_ = share_surface(s);
  cr_.reset(cairo_create(s));
  canvas_ = std::make_unique<CairoCanvas>(cr_.get());
  return canvas_.get();
}

Picture PictureRecorder::finish() {
  Picture p;
  if (!surface_) return p;
  canvas_.reset();
  cr_.reset();
  p.surface_ = std::move(surface_);
  p.bounds_ = bounds_;
  return p;
}

}  // namespace svgscene
