#include "text/typeface.h"

#include <cairo-ft.h>
#include <hb-ot.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include FT_MULTIPLE_MASTERS_H

#include "text/ft_owner.h"
#include "text/hb_owner.h"

namespace svgscene {

namespace {

std::atomic<std::uint32_t> g_next_typeface_id{0};

// What cairo's face keeps alive: the FreeType face and its own library (a library per face, so
// faces of different typefaces never share FreeType state across threads). Freed when cairo
// drops its face, which may be after the typeface is gone.
struct FtHolder {
  FtLibrary library;
  FtFace face;
};
const cairo_user_data_key_t kFtHolderKey{};

void free_ft_holder(void* p) { delete static_cast<FtHolder*>(p); }

int width_class_from_percent(double pct) {
  static constexpr double kWidths[9] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
  int best = 5;
  double best_d = 1e300;
  for (int i = 0; i < 9; ++i) {
    const double d = std::fabs(kWidths[i] - pct);
    if (d < best_d) {
      best_d = d;
      best = i + 1;
    }
  }
  return best;
}

// The full coordinate list of a face: defaults, then the given values for axes the face has
// (clamped to the axis range).
std::vector<FontVarAxis> merge_coords(hb_face_t* face, const std::vector<FontVarAxis>& base,
                                      const std::vector<FontVarAxis>& given) {
  unsigned count = hb_ot_var_get_axis_count(face);
  std::vector<hb_ot_var_axis_info_t> infos(count);
  hb_ot_var_get_axis_infos(face, 0, &count, infos.data());
  infos.resize(count);
  std::vector<FontVarAxis> out;
  for (const auto& info : infos) {
    float v = info.default_value;
    for (const auto& a : base) {
      if (a.tag == info.tag) v = a.value;
    }
    for (const auto& a : given) {
      if (a.tag == info.tag) v = a.value;
    }
    if (!std::isfinite(v)) v = info.default_value;
    v = std::clamp(v, info.min_value, info.max_value);
    out.push_back({info.tag, v});
  }
  return out;
}

}  // namespace

struct TypefaceLoader {
  std::mutex mutex;
  // Typefaces stay shared while anyone holds them; expired slots are swept as the map grows.
  std::map<std::string, std::weak_ptr<const Typeface>> loaded;
  std::size_t sweep_at = 64;

  static TypefaceLoader& instance() {
    static TypefaceLoader loader;  // thread-safe one-time initialisation
    return loader;
  }

  static std::string key_of(const std::string& path, int index,
                            const std::vector<FontVarAxis>& coords) {
    std::string key = path;
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&index), sizeof index);
    for (const auto& c : coords) {
      key.append(reinterpret_cast<const char*>(&c.tag), sizeof c.tag);
      key.append(reinterpret_cast<const char*>(&c.value), sizeof c.value);
    }
    return key;
  }

  std::shared_ptr<const Typeface> get(const std::string& path, int index,
                                      const std::vector<FontVarAxis>& coords) {
    const std::string key = key_of(path, index, coords);
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = loaded.find(key);
      if (it != loaded.end()) {
        if (auto tf = it->second.lock()) return tf;
      }
    }
    std::shared_ptr<const Typeface> made = load(path, index, coords);
    if (!made) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = loaded[key];
    if (auto other = slot.lock()) return other;  // a concurrent load won
    slot = made;
    if (loaded.size() >= sweep_at) {
      std::erase_if(loaded, [](const auto& kv) { return kv.second.expired(); });
      sweep_at = std::max<std::size_t>(64, loaded.size() * 2);
    }
    return made;
  }

  static std::shared_ptr<const Typeface> load(const std::string& path, int index,
                                              const std::vector<FontVarAxis>& coords) {
    if (index < 0) return nullptr;
    HbBlob blob(hb_blob_create_from_file_or_fail(path.c_str()));
    if (!blob || hb_blob_get_length(blob.get()) == 0) return nullptr;
    if (static_cast<unsigned>(index) >= hb_face_count(blob.get())) return nullptr;
    HbFace face(hb_face_create(blob.get(), static_cast<unsigned>(index)));
    if (!face || hb_face_get_glyph_count(face.get()) == 0) return nullptr;

    FtHolder* holder = new FtHolder;
    FT_Library lib = nullptr;
    FT_Face ftface = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      delete holder;
      return nullptr;
    }
    holder->library.reset(lib);
    if (FT_New_Face(lib, path.c_str(), index, &ftface) != 0) {
      delete holder;
      return nullptr;
    }
    holder->face.reset(ftface);

    std::shared_ptr<Typeface> tf(new Typeface);
    tf->path_ = path;
    tf->index_ = index;
    tf->upem_ = std::max(1u, hb_face_get_upem(face.get()));
    if (ftface->family_name) tf->family_ = ftface->family_name;

    if (!coords.empty() && hb_ot_var_get_axis_count(face.get()) > 0) {
      tf->coords_ = coords;
      FT_MM_Var* mm = nullptr;
      if (FT_Get_MM_Var(ftface, &mm) == 0) {
        std::vector<FT_Fixed> fixed(mm->num_axis);
        for (FT_UInt i = 0; i < mm->num_axis; ++i) {
          double v = static_cast<double>(mm->axis[i].def) / 65536.0;
          for (const auto& c : coords) {
            if (c.tag == static_cast<std::uint32_t>(mm->axis[i].tag)) v = c.value;
          }
          fixed[i] = static_cast<FT_Fixed>(std::lround(v * 65536.0));
        }
        FT_Set_Var_Design_Coordinates(ftface, mm->num_axis, fixed.data());
        FT_Done_MM_Var(lib, mm);
      }
    }

    hb_font_t* font = hb_font_create(face.get());
    hb_font_set_scale(font, static_cast<int>(tf->upem_), static_cast<int>(tf->upem_));
    if (!tf->coords_.empty()) {
      std::vector<hb_variation_t> vars;
      for (const auto& c : tf->coords_) vars.push_back({c.tag, c.value});
      hb_font_set_variations(font, vars.data(), static_cast<unsigned>(vars.size()));
    }
    hb_font_make_immutable(font);

    FontStyle style;
    const float weight = hb_style_get_value(font, HB_STYLE_TAG_WEIGHT);
    style.weight = std::clamp(static_cast<int>(std::lround(weight)), 1, 1000);
    style.width = width_class_from_percent(hb_style_get_value(font, HB_STYLE_TAG_WIDTH));
    if (hb_style_get_value(font, HB_STYLE_TAG_ITALIC) > 0.5f) {
      style.slant = FontSlant::Italic;
    } else if (hb_style_get_value(font, HB_STYLE_TAG_SLANT_RATIO) != 0.0f) {
      style.slant = FontSlant::Oblique;
    }
    tf->style_ = style;

    cairo_font_face_t* cf =
        cairo_ft_font_face_create_for_ft_face(ftface, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    if (cairo_font_face_status(cf) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(cf, &kFtHolderKey, holder, free_ft_holder) !=
            CAIRO_STATUS_SUCCESS) {
      cairo_font_face_destroy(cf);
      hb_font_destroy(font);
      delete holder;
      return nullptr;
    }
    tf->hb_face_ = face.release();
    tf->hb_font_ = font;
    tf->cairo_face_ = cf;
    tf->id_ = ++g_next_typeface_id;
    return tf;
  }
};

std::shared_ptr<const Typeface> Typeface::fromFile(const std::string& path, int index) {
  return TypefaceLoader::instance().get(path, index, {});
}

Typeface::~Typeface() {
  if (cairo_face_) cairo_font_face_destroy(cairo_face_);
  if (hb_font_) hb_font_destroy(hb_font_);
  if (hb_face_) hb_face_destroy(hb_face_);
}

std::uint16_t Typeface::glyphFor(std::uint32_t code_point) const {
  hb_codepoint_t g = 0;
  if (!hb_font_get_nominal_glyph(hb_font_, code_point, &g) || g > 0xFFFF) return 0;
  return static_cast<std::uint16_t>(g);
}

std::vector<VariationAxisInfo> Typeface::variationAxes() const {
  unsigned count = hb_ot_var_get_axis_count(hb_face_);
  std::vector<hb_ot_var_axis_info_t> infos(count);
  hb_ot_var_get_axis_infos(hb_face_, 0, &count, infos.data());
  std::vector<VariationAxisInfo> out;
  for (unsigned i = 0; i < count; ++i) {
    out.push_back({infos[i].tag, infos[i].min_value, infos[i].default_value, infos[i].max_value,
                   (infos[i].flags & HB_OT_VAR_AXIS_FLAG_HIDDEN) != 0});
  }
  return out;
}

std::shared_ptr<const Typeface> Typeface::makeClone(const std::vector<FontVarAxis>& coords) const {
  if (hb_ot_var_get_axis_count(hb_face_) == 0) return nullptr;
  return TypefaceLoader::instance().get(path_, index_, merge_coords(hb_face_, coords_, coords));
}

std::string Typeface::copyTable(std::uint32_t tag) const {
  HbBlob blob(hb_face_reference_table(hb_face_, tag));
  unsigned len = 0;
  const char* data = hb_blob_get_data(blob.get(), &len);
  if (!data || len == 0) return {};
  return std::string(data, len);
}

double Font::unitScaleX() const {
  if (!typeface) return 0;
  return static_cast<double>(size) * scaleX / typeface->unitsPerEm();
}

double Font::unitScaleY() const {
  if (!typeface) return 0;
  return static_cast<double>(size) / typeface->unitsPerEm();
}

FontMetrics Font::metrics() const {
  FontMetrics m;
  if (!typeface) return m;
  hb_font_t* f = typeface->hbFont();
  const double s = unitScaleY();
  hb_position_t v = 0;
  if (hb_ot_metrics_get_position(f, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &v)) {
    m.ascent = static_cast<float>(-v * s);
  }
  if (hb_ot_metrics_get_position(f, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &v)) {
    m.descent = static_cast<float>(-v * s);
  }
  if (hb_ot_metrics_get_position(f, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &v)) {
    m.leading = static_cast<float>(v * s);
  }
  // Decoration metrics are valid when the font has the table that holds them (post, OS/2).
  if (hb_ot_metrics_get_position(f, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &v)) {
    m.underlineThickness = static_cast<float>(v * s);
    m.underlineThicknessValid = true;
  }
  if (hb_ot_metrics_get_position(f, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &v)) {
    m.underlinePosition = static_cast<float>(-v * s);
    m.underlinePositionValid = true;
  }
  if (hb_ot_metrics_get_position(f, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, &v)) {
    m.strikeoutThickness = static_cast<float>(v * s);
    m.strikeoutThicknessValid = true;
  }
  if (hb_ot_metrics_get_position(f, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, &v)) {
    m.strikeoutPosition = static_cast<float>(-v * s);
    m.strikeoutPositionValid = true;
  }
  return m;
}

namespace {

struct PathSink {
  PathData* out;
  double x, y, sx, sy, skew;
  bool any = false;

  Point map(float fx, float fy) const {
    const double py = -fy * sy;
    return {x + fx * sx + skew * py, y + py};
  }
  void add(SegKind kind, std::initializer_list<Point> pts) {
    PathSeg seg;
    seg.kind = kind;
    std::size_t i = 0;
    for (const Point& p : pts) seg.pts[i++] = p;
    out->segs.push_back(seg);
    any = true;
  }
};

void sink_move(hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
  auto* s = static_cast<PathSink*>(d);
  s->add(SegKind::MoveTo, {s->map(x, y)});
}
void sink_line(hb_draw_funcs_t*, void* d, hb_draw_state_t*, float x, float y, void*) {
  auto* s = static_cast<PathSink*>(d);
  s->add(SegKind::LineTo, {s->map(x, y)});
}
void sink_quad(hb_draw_funcs_t*, void* d, hb_draw_state_t*, float cx, float cy, float x, float y,
               void*) {
  auto* s = static_cast<PathSink*>(d);
  s->add(SegKind::QuadTo, {s->map(cx, cy), s->map(x, y)});
}
void sink_cubic(hb_draw_funcs_t*, void* d, hb_draw_state_t*, float c1x, float c1y, float c2x,
                float c2y, float x, float y, void*) {
  auto* s = static_cast<PathSink*>(d);
  s->add(SegKind::CubicTo, {s->map(c1x, c1y), s->map(c2x, c2y), s->map(x, y)});
}
void sink_close(hb_draw_funcs_t*, void* d, hb_draw_state_t*, void*) {
  static_cast<PathSink*>(d)->add(SegKind::Close, {});
}

hb_draw_funcs_t* path_draw_funcs() {
  static hb_draw_funcs_t* funcs = [] {  // thread-safe one-time initialisation, never freed
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, sink_move, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, sink_line, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, sink_quad, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, sink_cubic, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, sink_close, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

}  // namespace

bool Font::appendGlyphPath(std::uint16_t glyph, double x, double y, PathData& out) const {
  if (!typeface) return false;
  PathSink sink{&out, x, y, unitScaleX(), unitScaleY(), static_cast<double>(skewX)};
  const std::size_t before = out.segs.size();
  hb_font_get_glyph_shape(typeface->hbFont(), glyph, path_draw_funcs(), &sink);
  // An outline of only moves draws nothing.
  bool drawn = false;
  for (std::size_t i = before; i < out.segs.size(); ++i) {
    if (out.segs[i].kind != SegKind::MoveTo && out.segs[i].kind != SegKind::Close) drawn = true;
  }
  if (!drawn) out.segs.resize(before);
  return drawn;
}

}  // namespace svgscene
