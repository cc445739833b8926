#include "textlane/text_lane.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace textgpu {

using svgscene::Canvas;
using svgscene::CanvasPath;
using svgscene::DrawList;
using svgscene::Mat3;
using svgscene::Rect;

std::shared_ptr<const svgscene::TextDetail> make_text_detail(
    const svgscene::TextEngine& engine, const std::vector<svgscene::TextChunk>& chunks) {
  auto pieces = std::make_shared<svgscene::TextPieces>(engine.pieces(chunks));
  if (pieces->pieces.empty()) return nullptr;
  return std::make_shared<GlyphTextDetail>(std::move(pieces));
}

std::array<float, 9> lane_matrix(const Mat3& m) {
  return {static_cast<float>(m.a),
          static_cast<float>(m.c),
          static_cast<float>(m.e),
          static_cast<float>(m.b),
          static_cast<float>(m.d),
          static_cast<float>(m.f),
          0.0f,
          0.0f,
          1.0f};
}

namespace {

bool finite(double v) { return std::isfinite(v); }
bool finite_rect(const Rect& r) {
  return finite(r.x0) && finite(r.y0) && finite(r.x1) && finite(r.y1);
}
// Empty as a drawing rectangle: no area, or NaN.
bool no_area(const Rect& r) { return !(r.x1 > r.x0 && r.y1 > r.y0); }
Rect sorted(const Rect& r) {
  return Rect{std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1),
              std::max(r.y0, r.y1)};
}
Rect widen(Rect r, double by) {
  r.x0 -= by;
  r.y0 -= by;
  r.x1 += by;
  r.y1 += by;
  return r;
}
// The common part, or all zero when they do not meet.
Rect intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  if (no_area(r)) return Rect{0, 0, 0, 0};
  return r;
}
bool keeps_rects(const Mat3& m) { return (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0); }

// The rectangle a path outlines: one closed contour of four axis-aligned edges.
bool rect_of_path(const CanvasPath& path, Rect& out) {
  const cairo_path_t p = path.as_cairo();
  std::vector<svgscene::Point> pts;
  bool closed = false;
  for (int i = 0; i < p.num_data; i += p.data[i].header.length) {
    const cairo_path_data_t& h = p.data[i];
    if (h.header.length < 1) return false;
    switch (h.header.type) {
      case CAIRO_PATH_MOVE_TO:
        if (!pts.empty()) {
          if (closed && i + h.header.length >= p.num_data) break;  // a trailing move
          return false;
        }
        pts.push_back({p.data[i + 1].point.x, p.data[i + 1].point.y});
        break;
      case CAIRO_PATH_LINE_TO:
        if (closed) return false;
        pts.push_back({p.data[i + 1].point.x, p.data[i + 1].point.y});
        break;
      case CAIRO_PATH_CURVE_TO:
        return false;
      case CAIRO_PATH_CLOSE_PATH:
        closed = true;
        break;
    }
  }
  if (pts.size() == 5 && pts[4].x == pts[0].x && pts[4].y == pts[0].y) {
    pts.pop_back();
    closed = true;
  }
  if (!closed || pts.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    const svgscene::Point& a = pts[i];
    const svgscene::Point& b = pts[(i + 1) % 4];
    const bool horizontal = a.y == b.y && a.x != b.x;
    const bool vertical = a.x == b.x && a.y != b.y;
    if (!horizontal && !vertical) return false;
    const svgscene::Point& c = pts[(i + 2) % 4];
    // Edges alternate direction.
    if (horizontal ? !(b.x == c.x && b.y != c.y) : !(b.y == c.y && b.x != c.x)) return false;
  }
  Rect r;
  for (const auto& q : pts) r.add(q);
  out = r;
  return true;
}

struct GridRect {
  std::int64_t l = 0, t = 0, r = 0, b = 0;
  bool empty() const { return l >= r || t >= b; }
  bool overlaps(const GridRect& o) const { return l < o.r && o.l < r && t < o.b && o.t < b; }
  std::int64_t cx0() const { return l >> 7; }
  std::int64_t cy0() const { return t >> 7; }
  std::int64_t cx1() const { return (r - 1) >> 7; }
  std::int64_t cy1() const { return (b - 1) >> 7; }
  std::int64_t cells() const { return (cx1() - cx0() + 1) * (cy1() - cy0() + 1); }
};
constexpr std::int64_t kBigBoxCells = 65;

std::uint64_t cell_key(std::int64_t x, std::int64_t y) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
         static_cast<std::uint32_t>(y);
}

}  // namespace

// ---- the tracking canvas ----

class TrackingCanvas final : public Canvas {
 public:
  TrackingCanvas(DrawList& list, GlyphAtlas* atlas, const ColourConvert* convert, float scale,
                 int max_slabs, std::vector<Instance>* instances, TextLaneCounters* counters)
      : Canvas(Mat3{}),
        rec_(list, Mat3{}),
        atlas_(atlas),
        convert_(convert),
        scale_(scale),
        max_slabs_(max_slabs),
        instances_(instances),
        counters_(counters) {
    clips_.push_back(Clip{Rect{-1e30, -1e30, 1e30, 1e30}, true, false});
  }

  bool wants_text_detail() const override { return true; }
  int slab() const { return slab_; }

 protected:
  void on_save() override {
    clips_.push_back(clips_.back());
    sync();
    rec_.save();
  }
  void on_save_layer(const Rect* bounds, const svgscene::LayerPaint& paint) override {
    occlude(bounds != nullptr && !bounds->empty() ? general(*bounds, nullptr) : clip_rect());
    Clip c = clips_.back();
    c.in_layer = true;
    clips_.push_back(c);
    sync();
    rec_.save_layer(bounds, paint);
  }
  void on_restore() override {
    if (clips_.size() > 1) clips_.pop_back();
    rec_.restore();
  }
  void on_clip_rect(const Rect& r, bool antialias) override {
    clip_update(r);
    sync();
    rec_.clip_rect(r, antialias);
  }
  void on_clip_path(const CanvasPath& path, svgscene::ClipOp op, bool antialias) override {
    Rect r;
    if (op == svgscene::ClipOp::difference) {
      clips_.back().is_rect = false;
    } else if (rect_of_path(path, r)) {
      clip_update(r);
    } else {
      clip_update(path.bounds());
      clips_.back().is_rect = false;
    }
    sync();
    rec_.clip_path(path, op, antialias);
  }
  void on_draw_path(const CanvasPath& path, const svgscene::Paint& paint) override {
    Rect r;
    if (rect_of_path(path, r))
      stroke_frame(r, paint, 0);
    else
      occlude(general(path.bounds(), &paint));
    sync();
    rec_.draw_path(path, paint);
  }
  void on_draw_image(cairo_surface_t* image, double x, double y, double alpha,
                     bool smooth) override {
    if (cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE)
      occlude(general(Rect{x, y, x + cairo_image_surface_get_width(image),
                           y + cairo_image_surface_get_height(image)},
                      nullptr));
    else
      occlude(clip_rect());
    sync();
    rec_.draw_image(image, x, y, alpha, smooth);
  }
  void on_draw_picture(const svgscene::Picture& picture) override {
    occlude(picture.bounds().empty() ? clip_rect() : general(picture.bounds(), nullptr));
    sync();
    rec_.draw_picture(picture);
  }
  int on_draw_text(const std::shared_ptr<const svgscene::TextDrawFn>& draw,
                   const Rect* device) override {
    // Text without a description: left to cairo as one blob of unknown glyphs.
    ++counters_->blobs_left;
    occlude(device_box(device));
    sync();
    rec_.draw_text(draw, device);
    return 0;
  }
  int on_draw_text_detail(const std::shared_ptr<const svgscene::TextDrawFn>& draw,
                          const Rect* device,
                          const std::shared_ptr<const svgscene::TextDetail>& detail) override {
    const auto* glyphs = dynamic_cast<const GlyphTextDetail*>(detail.get());
    if (glyphs == nullptr || !glyphs->pieces) return on_draw_text(draw, device);
    const auto pieces = glyphs->pieces;
    for (std::size_t i = 0; i < pieces->pieces.size(); ++i) {
      auto fn = std::make_shared<const svgscene::TextDrawFn>([pieces, i](cairo_t* cr) {
        svgscene::draw_text_piece(cr, pieces->pieces[i]);
        return 1;
      });
      const svgscene::TextPiece& piece = pieces->pieces[i];
      if (piece.kind == svgscene::TextPiece::Kind::decoration) {
        const Mat3 m = total_matrix().mul(piece.transform);
        Rect lines;
        for (const Rect& r : piece.lines) lines.unite(sorted(r));
        occlude(lines.empty() ? Rect{} : general_with(m, lines, nullptr));
        sync();
        rec_.draw_text(fn, device);
        continue;
      }
      pull(piece, fn, device);
    }
    return 0;
  }
  void on_annotate(const Rect& rect, const std::string& key, const std::string& value) override {
    sync();
    rec_.annotate(rect, key, value);
  }

 private:
  struct Clip {
    Rect r;
    bool is_rect = true;
    bool in_layer = false;
  };

  void sync() { rec_.set_matrix(total_matrix()); }
  const Rect& clip_rect() const { return clips_.back().r; }

  void clip_update(const Rect& local) {
    Clip& top = clips_.back();
    const Mat3& m = total_matrix();
    const Rect d = svgscene::map_rect(m, sorted(local));
    if (local.empty() || !finite_rect(d)) {
      top.r = Rect{0, 0, 0, 0};  // the canvas clips everything away
      return;
    }
    if (!keeps_rects(m)) top.is_rect = false;
    top.r = intersect(top.r, d);
  }

  // The device box of a draw: local bounds grown by the paint's reach, mapped, widened by half a
  // pixel and clipped.
  Rect general_with(const Mat3& m, const Rect& local, const svgscene::Paint* paint) const {
    Rect l = sorted(local);
    if (paint != nullptr && paint->stroke) {
      double factor = 1;
      if (paint->join == svgscene::LineJoin::miter) factor = std::max(factor, paint->miter_limit);
      if (paint->cap == svgscene::LineCap::square) factor = std::max(factor, 1.41421356237);
      const double w = finite(paint->stroke_width) ? std::max(paint->stroke_width, 0.0) : 0.0;
      l = widen(l, w * 0.5 * factor);
    }
    const Rect d = svgscene::map_rect(m, l);
    if (!finite_rect(d)) return clip_rect();
    if (no_area(d)) return Rect{};
    return intersect(widen(d, scale_ / 2), clip_rect());
  }
  Rect general(const Rect& local, const svgscene::Paint* paint) const {
    return general_with(total_matrix(), local, paint);
  }
  Rect device_box(const Rect* device) const {
    if (device == nullptr || !finite_rect(*device)) return clip_rect();
    if (no_area(*device)) return Rect{};
    return intersect(widen(*device, scale_ / 2), clip_rect());
  }

  // A stroked rectangle is tested by its four edge bands, so a frame around text keeps the slab.
  void stroke_frame(const Rect& rect, const svgscene::Paint& paint, double extra) {
    const Rect R = sorted(rect);
    if (paint.stroke && paint.dashes.empty() && paint.blender == nullptr &&
        keeps_rects(total_matrix()) && !boxes_.empty() && !clips_.back().in_layer) {
      const double h = (finite(paint.stroke_width) ? std::max(paint.stroke_width, 0.0) : 0.0) / 2;
      const double k = h + extra;
      if (R.x1 - R.x0 > 2 * k && R.y1 - R.y0 > 2 * k) {
        const Rect bands[4] = {{R.x0 - h, R.y0 - h, R.x1 + h, R.y0 + k},
                               {R.x0 - h, R.y1 - k, R.x1 + h, R.y1 + h},
                               {R.x0 - h, R.y0 + k, R.x0 + k, R.y1 - k},
                               {R.x1 - k, R.y0 + k, R.x1 + h, R.y1 - k}};
        const int before = slab_;
        for (const Rect& b : bands) {
          occlude(general(b, nullptr));
          if (slab_ != before) break;
        }
        return;
      }
    }
    occlude(general(R, &paint));
  }

  GridRect grid(const Rect& d) const {
    constexpr double lo = -1073741824.0, hi = 1073741823.0;
    auto g = [&](double v) {
      return static_cast<std::int64_t>(std::clamp(std::isnan(v) ? 0.0 : v, lo, hi));
    };
    return GridRect{g(std::floor(d.x0 / scale_)), g(std::floor(d.y0 / scale_)),
                    g(std::ceil(d.x1 / scale_)), g(std::ceil(d.y1 / scale_))};
  }

  void occlude(const Rect& d) {
    if (boxes_.empty() || no_area(d) || clips_.back().in_layer) return;
    const GridRect g = grid(d);
    if (g.empty() || !g.overlaps(union_)) return;
    bool hit = false;
    for (std::uint32_t i : big_) {
      if (boxes_[i].overlaps(g)) {
        hit = true;
        break;
      }
    }
    if (!hit && g.cells() < kBigBoxCells) {
      for (std::int64_t y = g.cy0(); y <= g.cy1() && !hit; ++y) {
        for (std::int64_t x = g.cx0(); x <= g.cx1() && !hit; ++x) {
          const auto it = cells_.find(cell_key(x, y));
          if (it == cells_.end()) continue;
          for (std::uint32_t i : it->second) {
            if (boxes_[i].overlaps(g)) {
              hit = true;
              break;
            }
          }
        }
      }
    } else if (!hit) {
      for (const GridRect& b : boxes_) {
        if (b.overlaps(g)) {
          hit = true;
          break;
        }
      }
    }
    if (hit) close_slab();
  }

  void close_slab() {
    std::int32_t index = slab_;
    std::string value(sizeof index, '\0');
    std::memcpy(value.data(), &index, sizeof index);
    rec_.annotate(Rect{-1, -1, 1, 1}, kSlabKey, value);
    ++slab_;
    boxes_.clear();
    big_.clear();
    cells_.clear();
    union_ = GridRect{};
  }

  void add_box(const GridRect& g) {
    if (g.empty() || g.r - g.l > INT_MAX || g.b - g.t > INT_MAX) return;
    const auto index = static_cast<std::uint32_t>(boxes_.size());
    boxes_.push_back(g);
    if (index == 0) {
      union_ = g;
    } else {
      union_.l = std::min(union_.l, g.l);
      union_.t = std::min(union_.t, g.t);
      union_.r = std::max(union_.r, g.r);
      union_.b = std::max(union_.b, g.b);
    }
    if (g.cells() >= kBigBoxCells) {
      big_.push_back(index);
      return;
    }
    for (std::int64_t y = g.cy0(); y <= g.cy1(); ++y)
      for (std::int64_t x = g.cx0(); x <= g.cx1(); ++x) cells_[cell_key(x, y)].push_back(index);
  }

  std::array<float, 3> convert(std::uint32_t argb) {
    std::array<float, 3> rgb{((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                             (argb & 0xFF) / 255.0f};
    if (convert_ == nullptr || !*convert_) return rgb;
    const std::uint32_t key = argb & 0xFFFFFF;
    const auto it = colours_.find(key);
    if (it != colours_.end()) return it->second;
    (*convert_)(rgb);
    colours_.emplace(key, rgb);
    return rgb;
  }

  // One glyph blob: pulled into instances when the lane can draw all of it, else left to cairo.
  void pull(const svgscene::TextPiece& piece, const std::shared_ptr<const svgscene::TextDrawFn>& fn,
            const Rect* device) {
    const svgscene::TextPaint& P = piece.paint;
    const double alpha = std::isfinite(P.alpha) ? std::clamp(P.alpha, 0.0, 1.0) : 1.0;
    std::size_t glyph_total = 0;
    if (piece.blob)
      for (const auto& run : piece.blob->runs) glyph_total += run.glyphs.size();
    auto forward = [&] {
      sync();
      rec_.draw_text(fn, device);
    };
    if (!piece.blob || (!P.shader && (((P.color >> 24) & 0xFF) == 0 || alpha <= 0))) {
      forward();  // draws nothing
      return;
    }
    auto refuse = [&](std::uint64_t TextLaneCounters::*reason) {
      if (reason != nullptr) ++(counters_->*reason);
      ++counters_->blobs_left;
      counters_->glyphs_left += glyph_total;
      occlude(device_box(device));
      forward();
    };
    const Clip& top = clips_.back();
    const Mat3 T = total_matrix().mul(piece.transform);
    if (slab_ >= max_slabs_) return refuse(&TextLaneCounters::slab_limit);
    if (top.in_layer) return refuse(&TextLaneCounters::inside_layer);
    if (piece.kind != svgscene::TextPiece::Kind::fill || P.shader)
      return refuse(&TextLaneCounters::paint);
    if (!top.is_rect) return refuse(&TextLaneCounters::clip);
    if (no_area(top.r)) return refuse(&TextLaneCounters::paint);
    const double det = T.a * T.d - T.b * T.c;
    if (!finite(T.a) || !finite(T.b) || !finite(T.c) || !finite(T.d) || !finite(T.e) ||
        !finite(T.f) || !(std::fabs(det) >= 1e-12))
      return refuse(&TextLaneCounters::matrix);

    const std::array<float, 3> rgb = convert(P.color);
    const float a = static_cast<float>(((P.color >> 24) & 0xFF) / 255.0 * alpha);
    const float ca = std::clamp(a, 0.0f, 1.0f);
    pending_.clear();
    Rect blob_box;
    for (const svgscene::TextBlobRun& run : piece.blob->runs) {
      const svgscene::Font& f = run.font;
      if (!f.typeface || f.embolden || f.edging == svgscene::FontEdging::Alias || !P.antiAlias ||
          !(f.size > 0) || !std::isfinite(f.size))
        return refuse(&TextLaneCounters::font);
      const Mat3 em{static_cast<double>(f.size) * f.scaleX,
                    0,
                    static_cast<double>(f.size) * f.skewX,
                    static_cast<double>(f.size),
                    0,
                    0};
      const Mat3 origin = T.mul(Mat3{1, 0, 0, 1, piece.x, piece.y});
      const Mat3 M = origin.mul(em);
      if (!finite(M.a) || !finite(M.b) || !finite(M.c) || !finite(M.d) || !finite(M.e) ||
          !finite(M.f))
        return refuse(&TextLaneCounters::matrix);
      int slot = -1;
      std::int32_t last = -1;
      const std::size_t n = std::min(run.glyphs.size(), run.positions.size());
      if (n < run.glyphs.size()) return refuse(&TextLaneCounters::glyph);
      for (std::size_t i = 0; i < n; ++i) {
        if (run.glyphs[i] != last) {
          slot = atlas_->glyph(f.typeface, run.glyphs[i]);
          last = run.glyphs[i];
        }
        if (slot < 0) return refuse(&TextLaneCounters::glyph);
        const GlyphRec& g = atlas_->glyphs[static_cast<std::size_t>(slot)];
        if (g.curve_count == 0) continue;
        const svgscene::Point at = origin.apply({run.positions[i].x, run.positions[i].y});
        Instance in;
        in.a = static_cast<float>(M.a);
        in.b = static_cast<float>(M.b);
        in.c = static_cast<float>(M.c);
        in.d = static_cast<float>(M.d);
        in.tx = static_cast<float>(at.x);
        in.ty = static_cast<float>(at.y);
        if (!std::isfinite(in.a) || !std::isfinite(in.b) || !std::isfinite(in.c) ||
            !std::isfinite(in.d) || !std::isfinite(in.tx) || !std::isfinite(in.ty))
          return refuse(&TextLaneCounters::matrix);
        in.r = rgb[0] * ca;
        in.g = rgb[1] * ca;
        in.bb = rgb[2] * ca;
        in.alpha = ca;
        in.cx0 = static_cast<float>(std::max(top.r.x0, -3e38));
        in.cy0 = static_cast<float>(std::max(top.r.y0, -3e38));
        in.cx1 = static_cast<float>(std::min(top.r.x1, 3e38));
        in.cy1 = static_cast<float>(std::min(top.r.y1, 3e38));
        in.slot = static_cast<std::uint32_t>(slot);
        in.slab = static_cast<std::uint32_t>(slab_);
        pending_.push_back(in);
        const Mat3 affine{in.a, in.b, in.c, in.d, in.tx, in.ty};
        blob_box.unite(svgscene::map_rect(affine, Rect{g.xmin, g.ymin, g.xmax, g.ymax}));
      }
    }
    instances_->insert(instances_->end(), pending_.begin(), pending_.end());
    counters_->glyphs_pulled += pending_.size();
    ++counters_->blobs_pulled;
    if (!blob_box.empty() && finite_rect(blob_box)) {
      blob_box.x1 = std::max(blob_box.x1, blob_box.x0 + 0.001);
      blob_box.y1 = std::max(blob_box.y1, blob_box.y0 + 0.001);
      const Rect d = intersect(widen(blob_box, scale_ / 2), clip_rect());
      if (!no_area(d)) add_box(grid(d));
    }
    sync();
    rec_.annotate(Rect{-1, -1, 1, 1}, kSkipKey);
    rec_.draw_text(fn, device);
  }

  svgscene::RecordingCanvas rec_;
  GlyphAtlas* atlas_;
  const ColourConvert* convert_;
  double scale_;
  int max_slabs_;
  std::vector<Instance>* instances_;
  TextLaneCounters* counters_;
  std::vector<Clip> clips_;
  // The slab being collected.
  std::vector<GridRect> boxes_;
  std::vector<std::uint32_t> big_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells_;
  GridRect union_;
  int slab_ = 0;
  std::vector<Instance> pending_;
  std::unordered_map<std::uint32_t, std::array<float, 3>> colours_;
};

// ---- the recorder ----

TextLaneRecorder::TextLaneRecorder(GlyphAtlas* atlas, ColourConvert convert, float scale,
                                   int max_slabs)
    : atlas_(atlas), convert_(std::move(convert)), scale_(scale), max_slabs_(max_slabs) {}

TextLaneRecorder::~TextLaneRecorder() = default;

Canvas* TextLaneRecorder::begin_recording(const Rect& bounds) {
  canvas_.reset();
  bounds_ = bounds;
  list_ = std::make_shared<DrawList>();
  instances_.clear();
  counters_ = TextLaneCounters{};
  slab_count_ = 1;
  if (atlas_ == nullptr) return nullptr;
  const float scale = std::isfinite(scale_) && scale_ > 0 ? scale_ : 1.0f;
  canvas_ = std::make_unique<TrackingCanvas>(*list_, atlas_, &convert_, scale, max_slabs_,
                                             &instances_, &counters_);
  return canvas_.get();
}

TextLanePicture TextLaneRecorder::finish() {
  TextLanePicture out;
  out.slab_count = canvas_ ? static_cast<std::uint32_t>(canvas_->slab()) + 1 : 1;
  canvas_.reset();  // closes what the drawing left open
  out.instances = std::move(instances_);
  out.counters = counters_;
  out.picture = std::move(list_);
  out.bounds = bounds_;
  std::size_t at = 0;
  for (std::uint32_t s = 0; s < out.slab_count; ++s) {
    SlabRange range;
    range.first = static_cast<std::uint32_t>(at);
    while (at < out.instances.size() && out.instances[at].slab == s) ++at;
    range.count = static_cast<std::uint32_t>(at - range.first);
    out.slabs.push_back(range);
  }
  instances_ = {};
  counters_ = TextLaneCounters{};
  slab_count_ = 1;
  list_.reset();
  return out;
}

// ---- playback ----

namespace {

class PlayerCanvas final : public Canvas {
 public:
  PlayerCanvas(Canvas& target, const std::vector<SlabRange>& slabs,
               const std::function<void(int)>& draw_slab)
      : Canvas(Mat3{}),
        target_(target),
        base_(target.total_matrix()),
        slabs_(slabs),
        draw_slab_(draw_slab) {}

  int next_slab() const { return next_; }

 protected:
  void on_save() override {
    sync();
    target_.save();
  }
  void on_save_layer(const Rect* bounds, const svgscene::LayerPaint& paint) override {
    sync();
    target_.save_layer(bounds, paint);
  }
  void on_restore() override { target_.restore(); }
  void on_clip_rect(const Rect& r, bool antialias) override {
    sync();
    target_.clip_rect(r, antialias);
  }
  void on_clip_path(const CanvasPath& path, svgscene::ClipOp op, bool antialias) override {
    sync();
    target_.clip_path(path, op, antialias);
  }
  void on_draw_path(const CanvasPath& path, const svgscene::Paint& paint) override {
    sync();
    target_.draw_path(path, paint);
  }
  void on_draw_image(cairo_surface_t* image, double x, double y, double alpha,
                     bool smooth) override {
    sync();
    target_.draw_image(image, x, y, alpha, smooth);
  }
  void on_draw_picture(const svgscene::Picture& picture) override {
    sync();
    target_.draw_picture(picture);
  }
  int on_draw_text(const std::shared_ptr<const svgscene::TextDrawFn>& draw,
                   const Rect* device) override {
    return on_draw_text_detail(draw, device, nullptr);
  }
  int on_draw_text_detail(const std::shared_ptr<const svgscene::TextDrawFn>& draw,
                          const Rect* device,
                          const std::shared_ptr<const svgscene::TextDetail>& detail) override {
    if (skip_) {
      skip_ = false;  // the lane draws this one
      return 0;
    }
    sync();
    Rect mapped;
    if (device != nullptr) mapped = svgscene::map_rect(base_, *device);
    return target_.draw_text(draw, device != nullptr ? &mapped : nullptr, detail);
  }
  void on_annotate(const Rect& rect, const std::string& key, const std::string& value) override {
    if (key == kSkipKey) {
      skip_ = true;
      return;
    }
    if (key == kSlabKey) {
      int index = next_;
      if (value.size() == sizeof(std::int32_t)) {
        std::int32_t v;
        std::memcpy(&v, value.data(), sizeof v);
        index = v;
      }
      if (index >= 0 && static_cast<std::size_t>(index) < slabs_.size() &&
          slabs_[static_cast<std::size_t>(index)].count > 0 && draw_slab_)
        draw_slab_(index);
      if (index >= next_) next_ = index + 1;
      return;
    }
    sync();
    target_.annotate(rect, key, value);
  }

 private:
  void sync() { target_.set_matrix(base_.mul(total_matrix())); }

  Canvas& target_;
  Mat3 base_;
  const std::vector<SlabRange>& slabs_;
  const std::function<void(int)>& draw_slab_;
  bool skip_ = false;
  int next_ = 0;
};

}  // namespace

void play_text_lane(const DrawList* picture, const TextLanePicture& lane, Canvas* target,
                    const std::function<void(int)>& draw_slab) {
  if (picture == nullptr || target == nullptr) return;
  int next = 0;
  {
    const Mat3 before = target->total_matrix();
    PlayerCanvas player(*target, lane.slabs, draw_slab);
    target->save();
    picture->replay(player, Rect{});  // never culled: every marker must be seen
    target->restore();
    target->set_matrix(before);
    next = player.next_slab();
  }
  int last = -1;
  for (std::size_t i = 0; i < lane.slabs.size(); ++i)
    if (lane.slabs[i].count > 0) last = static_cast<int>(i);
  for (int s = std::max(next, 0); s <= last; ++s)
    if (lane.slabs[static_cast<std::size_t>(s)].count > 0 && draw_slab) draw_slab(s);
}

}  // namespace textgpu
