// Drawing of text chunks and glyph runs with cairo, and the COLR colour-glyph tables.
#include <cairo.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "text/cairo_font_owner.h"
#include "text/glyph_masks.h"
#include "text/text_engine.h"
#include "text/text_prepare.h"

namespace svgscene {

// ---- colour glyph tables ----

namespace {

struct ColorTables {
  std::string colr;
  std::string cpal;
  bool present = false;
};

// Process-wide: filled once per typeface on first use, read from any thread.
struct ColorTableCache {
  std::mutex mutex;
  std::unordered_map<std::uint32_t, std::shared_ptr<const ColorTables>> map;

  static ColorTableCache& instance() {
    static ColorTableCache cache;  // thread-safe one-time initialisation, kept until exit
    return cache;
  }
};

std::shared_ptr<const ColorTables> color_tables(const Typeface& tf) {
  auto& cache = ColorTableCache::instance();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.map.find(tf.uniqueID());
    if (it != cache.map.end()) return it->second;
  }
  auto tables = std::make_shared<ColorTables>();
  tables->colr = tf.copyTable(HB_TAG('C', 'O', 'L', 'R'));
  if (!tables->colr.empty()) {
    tables->present = true;
    tables->cpal = tf.copyTable(HB_TAG('C', 'P', 'A', 'L'));
  }
  std::lock_guard<std::mutex> lock(cache.mutex);
  auto [it, inserted] = cache.map.emplace(tf.uniqueID(), std::move(tables));
  return it->second;
}

std::uint16_t be16(const std::string& t, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(t[at]) << 8) |
                                    static_cast<unsigned char>(t[at + 1]));
}
std::uint32_t be32(const std::string& t, std::size_t at) {
  return (static_cast<std::uint32_t>(be16(t, at)) << 16) | be16(t, at + 2);
}

std::vector<ColorLayer> layers_in(const ColorTables& tables, std::uint16_t glyph) {
  std::vector<ColorLayer> out;
  if (!tables.present) return out;
  const std::string& colr = tables.colr;
  if (colr.size() < 14) return out;
  const std::size_t num_base = be16(colr, 2);
  const std::size_t base_off = be32(colr, 4);
  const std::size_t layer_off = be32(colr, 8);
  const std::size_t num_layers = be16(colr, 12);
  if (num_base == 0 || base_off > colr.size() || num_base * 6 > colr.size() - base_off ||
      layer_off > colr.size() || num_layers * 4 > colr.size() - layer_off) {
    return out;
  }
  std::size_t lo = 0;
  std::size_t hi = num_base;
  std::size_t found = num_base;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const std::uint16_t g = be16(colr, base_off + mid * 6);
    if (g == glyph) {
      found = mid;
      break;
    }
    if (g < glyph) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (found == num_base) return out;
  const std::size_t first = be16(colr, base_off + found * 6 + 2);
  const std::size_t count = be16(colr, base_off + found * 6 + 4);
  if (count == 0 || first + count > num_layers) return out;

  const std::string& cpal = tables.cpal;
  const bool cpal_ok = cpal.size() >= 14 && be16(cpal, 4) >= 1;
  for (std::size_t i = first; i < first + count; ++i) {
    ColorLayer layer;
    layer.glyph = be16(colr, layer_off + i * 4);
    const std::uint16_t palette_index = be16(colr, layer_off + i * 4 + 2);
    if (cpal_ok && palette_index != 0xFFFF && palette_index < be16(cpal, 2)) {
      const std::size_t record = static_cast<std::size_t>(be16(cpal, 12)) + palette_index;
      const std::size_t records_off = be32(cpal, 8);
      if (record < be16(cpal, 6) && records_off <= cpal.size() &&
          record * 4 + 4 <= cpal.size() - records_off) {
        const std::size_t at = records_off + record * 4;
        layer.b = static_cast<std::uint8_t>(cpal[at]);
        layer.g = static_cast<std::uint8_t>(cpal[at + 1]);
        layer.r = static_cast<std::uint8_t>(cpal[at + 2]);
        layer.a = static_cast<std::uint8_t>(cpal[at + 3]);
        layer.hasColor = true;
      }
    }
    out.push_back(layer);
  }
  return out;
}

}  // namespace

std::vector<ColorLayer> color_glyph_layers(const Typeface& typeface, std::uint16_t glyph) {
  return layers_in(*color_tables(typeface), glyph);
}

// ---- glyph runs ----

namespace {

bool keeps_real_text(cairo_t* cr) {
  switch (cairo_surface_get_type(cairo_get_target(cr))) {
    case CAIRO_SURFACE_TYPE_PDF:
    case CAIRO_SURFACE_TYPE_PS:
    case CAIRO_SURFACE_TYPE_SVG:
      return true;
    default:
      return false;
  }
}

void set_font(cairo_t* cr, const Font& font) {
  cairo_set_font_face(cr, font.typeface->cairoFace());
  cairo_matrix_t m;
  cairo_matrix_init(&m, static_cast<double>(font.size) * font.scaleX, 0,
                    static_cast<double>(font.skewX) * font.size, font.size, 0, 0);
  cairo_set_font_matrix(cr, &m);
  CairoFontOptions options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options.get(), font.edging == FontEdging::Alias
                                                      ? CAIRO_ANTIALIAS_NONE
                                                      : CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, options.get());
}

void set_colour(cairo_t* cr, std::uint32_t argb, double alpha) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0 * alpha);
}

// Paints the current path or glyphs with the paint: `op` does the drawing once the source is set.
template <typename Op>
void with_paint(cairo_t* cr, const TextPaint& paint, Op op) {
  const double alpha = std::isfinite(paint.alpha) ? std::clamp(paint.alpha, 0.0, 1.0) : 1.0;
  if (paint.shader) {
    if (alpha < 1) {
      cairo_push_group(cr);
      cairo_set_source(cr, paint.shader.get());
      op();
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, alpha);
    } else {
      cairo_set_source(cr, paint.shader.get());
      op();
    }
  } else {
    set_colour(cr, paint.color, alpha);
    op();
  }
}

void apply_stroke(cairo_t* cr, const TextPaint& paint) {
  cairo_set_line_width(cr, std::isfinite(paint.strokeWidth) ? paint.strokeWidth : 1.0);
  cairo_set_line_cap(cr, paint.cap);
  cairo_set_line_join(cr, paint.join);
  cairo_set_miter_limit(cr, std::isfinite(paint.miterLimit) ? paint.miterLimit : 4.0);
  bool dash_ok = !paint.dashes.empty();
  double sum = 0;
  for (double d : paint.dashes) {
    if (!std::isfinite(d) || d < 0) dash_ok = false;
    sum += d;
  }
  if (dash_ok && sum > 0) {
    cairo_set_dash(cr, paint.dashes.data(), static_cast<int>(paint.dashes.size()),
                   std::isfinite(paint.dashOffset) ? paint.dashOffset : 0.0);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

void show_or_fill(cairo_t* cr, const Font& font, const std::vector<cairo_glyph_t>& glyphs,
                  bool real_text) {
  if (glyphs.empty()) return;
  if (real_text) {
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  } else if (!paint_glyph_masks(cr, font, glyphs)) {
    cairo_new_path(cr);
    cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_fill(cr);
  }
}

bool finite_point(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Keeps the caller's current path across text drawing, which builds paths of its own.
class PathKeeper {
 public:
  explicit PathKeeper(cairo_t* cr) : cr_(cr), path_(cairo_copy_path(cr)) {}
  ~PathKeeper() {
    cairo_new_path(cr_);
    if (path_ && path_->status == CAIRO_STATUS_SUCCESS && path_->num_data > 0) {
      cairo_append_path(cr_, path_.get());
    }
  }
  PathKeeper(const PathKeeper&) = delete;
  PathKeeper& operator=(const PathKeeper&) = delete;

 private:
  cairo_t* cr_;
  CairoPath path_;
};

}  // namespace

void draw_text_blob(cairo_t* cr, const TextBlob& blob, double x, double y, const TextPaint& paint,
                    bool stroke) {
  if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS || !finite_point(x, y)) return;
  const bool real_text = keeps_real_text(cr);
  const PathKeeper keep_path(cr);
  cairo_save(cr);
  cairo_set_antialias(cr, paint.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  for (const TextBlobRun& run : blob.runs) {
    if (!run.font.typeface || run.glyphs.empty() || !(run.font.size > 0)) continue;
    set_font(cr, run.font);
    if (run.font.edging == FontEdging::Alias) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(run.glyphs.size());
    const bool colour_font = !stroke && color_tables(*run.font.typeface)->present;
    // Colour glyphs are painted layer by layer in glyph order, so keep the plain glyphs before
    // each colour glyph in their own batch.
    auto flush = [&] {
      with_paint(cr, paint, [&] { show_or_fill(cr, run.font, glyphs, real_text); });
      glyphs.clear();
    };
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
      const double gx = x + run.positions[i].x;
      const double gy = y + run.positions[i].y;
      if (!finite_point(gx, gy)) continue;
      if (colour_font) {
        const std::vector<ColorLayer> layers =
            color_glyph_layers(*run.font.typeface, run.glyphs[i]);
        if (!layers.empty()) {
          flush();
          for (const ColorLayer& layer : layers) {
            const std::vector<cairo_glyph_t> one{{layer.glyph, gx, gy}};
            if (layer.hasColor) {
              const double alpha =
                  std::isfinite(paint.alpha) ? std::clamp(paint.alpha, 0.0, 1.0) : 1.0;
              cairo_set_source_rgba(cr, layer.r / 255.0, layer.g / 255.0, layer.b / 255.0,
                                    layer.a / 255.0 * alpha);
              show_or_fill(cr, run.font, one, real_text);
            } else {
              with_paint(cr, paint, [&] { show_or_fill(cr, run.font, one, real_text); });
            }
          }
          continue;
        }
      }
      glyphs.push_back({run.glyphs[i], gx, gy});
    }
    if (stroke) {
      if (!glyphs.empty()) {
        apply_stroke(cr, paint);
        cairo_new_path(cr);
        cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        with_paint(cr, paint, [&] { cairo_stroke(cr); });
      }
    } else if (!glyphs.empty()) {
      flush();
    }
    if (run.font.edging == FontEdging::Alias) {
      cairo_set_antialias(cr, paint.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    }
  }
  cairo_restore(cr);
}

// ---- chunks ----

namespace {

struct DrawnRun {
  std::shared_ptr<TextBlob> blob;
  const TextRun* run = nullptr;
  bool decorated = false;
  DecorationRecord decoration;
  std::uint32_t decorationColor = 0xFF000000;
  double decorationAlpha = 1;
};

}  // namespace

TextPieces TextEngine::pieces(const std::vector<TextChunk>& chunks) const {
  TextPieces out;
  if (!fontMgr || !shaper) return out;
  for (const TextChunk& chunk : chunks) {
    if (chunk.runs.empty() || !finite_point(chunk.x, chunk.y)) continue;
    const bool detailed = chunk_is_detailed(chunk);
    const double hs = usable_scale(chunk.runs.front().font.hScale);
    const double vs = usable_scale(chunk.runs.front().font.vScale);
    Mat3 transform;
    if (hs != 1 || vs != 1)
      transform = Mat3{hs, 0, 0, vs, chunk.x - hs * chunk.x, chunk.y - vs * chunk.y};
    if (chunk.rotate != 0 && std::isfinite(chunk.rotate))
      transform = Mat3::rotateAbout(chunk.rotate, chunk.x, chunk.y).mul(transform);
    std::vector<DrawnRun> drawn;
    double pen = 0;
    double trailing = 0;  // spacing after the last character: not part of the anchored width
    bool last_space = true;
    for (const TextRun& run : chunk.runs) {
      std::string display = collapse_run_text(run.text, run.preserveSpace, last_space);
      if (display.empty()) continue;
      if (!detailed) {
        const Font font = makeFont(run.font);
        BaselineRunHandler handler({to_float(pen), 0});
        shape_runs_cached(shapeCache(), shaper.get(), fontMgr, display.data(), display.size(), font,
                          &handler, run.font.kern, &run.font.features);
        pen = handler.pen.x;
        trailing = 0;
        if (auto blob = handler.makeBlob()) {
          DrawnRun d;
          d.blob = std::move(blob);
          d.run = &run;
          drawn.push_back(std::move(d));
        }
        continue;
      }
      PreparedRun prep = prepare_detailed_run(*this, run, std::move(display), pen);
      pen = prep.endPen;
      trailing = trailing_letter_spacing(run);
      std::shared_ptr<TextBlob> blob;
      for (std::size_t r = 0; r < prep.runs.size(); ++r) {
        if (prep.runs[r].glyphs.empty()) continue;
        if (!blob) blob = std::make_shared<TextBlob>();
        TextBlobRun& br = blob->runs.emplace_back();
        br.font = prep.runs[r].font;
        for (const auto& g : prep.runs[r].glyphs) br.glyphs.push_back(g.id);
        br.positions = prep.positions[r];
      }
      if (!blob) continue;
      DrawnRun d;
      d.blob = std::move(blob);
      d.run = &run;
      if (run.decoration != 0) {
        d.decorated = true;
        d.decoration = decoration_of(run, prep);
        if (run.hasFill) {
          d.decorationColor = run.fill.color;
          d.decorationAlpha = run.fill.alpha;
        } else if (run.hasStroke) {
          d.decorationColor = run.stroke.color;
          d.decorationAlpha = run.stroke.alpha;
        }
      }
      drawn.push_back(std::move(d));
    }
    const double factor = chunk.anchor == 1 ? -0.5 : chunk.anchor == 2 ? -1.0 : 0.0;
    const double ox = chunk.x + (pen - trailing) * factor;
    const double oy = chunk.y;
    for (const DrawnRun& d : drawn) {
      auto glyphs = [&](TextPiece::Kind kind, const TextPaint& paint) {
        TextPiece& p = out.pieces.emplace_back();
        p.kind = kind;
        p.transform = transform;
        p.blob = d.blob;
        p.x = ox;
        p.y = oy;
        p.paint = paint;
      };
      if (d.run->hasFill) glyphs(TextPiece::Kind::fill, d.run->fill);
      if (d.run->hasStroke) glyphs(TextPiece::Kind::stroke, d.run->stroke);
      if (d.decorated) {
        TextPiece& p = out.pieces.emplace_back();
        p.kind = TextPiece::Kind::decoration;
        p.transform = transform;
        p.paint.color = d.decorationColor;
        p.paint.alpha = d.decorationAlpha;
        for (const DecorationRect& r : decoration_rects(d.decoration, ox, oy)) {
          if (finite_point(r.left, r.top) && finite_point(r.right, r.height))
            p.lines.push_back(Rect{r.left, r.top, r.right, r.top + r.height});
        }
      }
      ++out.runs;
    }
  }
  return out;
}

void draw_text_piece(cairo_t* cr, const TextPiece& piece) {
  if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
  cairo_save(cr);
  if (!piece.transform.isIdentity()) {
    const Mat3& t = piece.transform;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.e, t.f);
    cairo_transform(cr, &m);
  }
  switch (piece.kind) {
    case TextPiece::Kind::fill:
    case TextPiece::Kind::stroke:
      if (piece.blob)
        draw_text_blob(cr, *piece.blob, piece.x, piece.y, piece.paint,
                       piece.kind == TextPiece::Kind::stroke);
      break;
    case TextPiece::Kind::decoration: {
      const PathKeeper keep_path(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
      set_colour(cr, piece.paint.color,
                 std::isfinite(piece.paint.alpha) ? std::clamp(piece.paint.alpha, 0.0, 1.0) : 1.0);
      cairo_new_path(cr);
      for (const Rect& r : piece.lines) cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
      cairo_fill(cr);
      break;
    }
  }
  cairo_restore(cr);
}

int TextEngine::draw(cairo_t* cr, const std::vector<TextChunk>& chunks) const {
  if (!fontMgr || !cr || !shaper) return 0;
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return 0;
  const PathKeeper keep_path(cr);
  const TextPieces laid_out = pieces(chunks);
  for (const TextPiece& piece : laid_out.pieces) draw_text_piece(cr, piece);
  return laid_out.runs;
}

}  // namespace svgscene
