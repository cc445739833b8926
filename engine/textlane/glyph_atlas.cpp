#include "textlane/glyph_atlas.h"

#include <hb.h>

#include <algorithm>
#include <cmath>

namespace textgpu {

// ---- coverage ----

namespace {

float saturate(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

float length2(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

float curve_coverage_x(Float2 p0, Float2 p1, Float2 p2) {
  // Which of the two roots count, from the signs of the three y values (a table of 8 entries).
  const unsigned shift = (p0.y > 0 ? 2u : 0u) + (p1.y > 0 ? 4u : 0u) + (p2.y > 0 ? 8u : 0u);
  const unsigned code = (0x2E74u >> shift) & 3u;
  if (code == 0) return 0;
  const Float2 a{p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y};
  const Float2 b{p0.x - p1.x, p0.y - p1.y};
  float t1, t2;
  if (std::fabs(a.y) < 1e-5f * (std::fabs(b.y) + std::fabs(p0.y) + 1e-12f)) {
    // Nearly a line in y: one root.
    t1 = t2 = std::fabs(b.y) > 1e-12f ? p0.y / (2 * b.y) : 0.0f;
  } else {
    const float d = std::sqrt(std::max(b.y * b.y - a.y * p0.y, 0.0f));
    if (b.y >= 0) {
      const float q = b.y + d;
      t2 = q / a.y;
      t1 = std::fabs(q) > 1e-20f ? p0.y / q : t2;
    } else {
      const float q = b.y - d;
      t1 = q / a.y;
      t2 = std::fabs(q) > 1e-20f ? p0.y / q : t1;
    }
  }
  const float x1 = (a.x * t1 - 2 * b.x) * t1 + p0.x;
  const float x2 = (a.x * t2 - 2 * b.x) * t2 + p0.x;
  return ((code & 1u) ? saturate(x1 + 0.5f) : 0.0f) - (code > 1u ? saturate(x2 + 0.5f) : 0.0f);
}

namespace {

// The sum of the curve coverages of one ray: along x (`across` false) over a horizontal band, or
// along y with every point's coordinates swapped over a vertical band. A band index outside the
// glyph gives 0.
template <bool across>
float ray_sum(const GlyphBuffers& buf, std::uint32_t first_band, std::uint32_t bands, float lo,
              float hi, float x, float y, float sx, float sy) {
  const float f =
      std::floor(((across ? x : y) - lo) / std::max(hi - lo, 1e-9f) * static_cast<float>(bands));
  if (!(f >= 0 && f < static_cast<float>(bands))) return 0;
  const BandRec& band = buf.bands[first_band + static_cast<std::uint32_t>(f)];
  float sum = 0;
  for (std::uint32_t i = 0; i < band.count; ++i) {
    const Float2* c = buf.curves + 3 * static_cast<std::size_t>(buf.band_curves[band.first + i]);
    Float2 p[3];
    for (int k = 0; k < 3; ++k) {
      const float dx = (c[k].x - x) * sx, dy = (c[k].y - y) * sy;
      if constexpr (across)
        p[k] = Float2{dy, dx};
      else
        p[k] = Float2{dx, dy};
    }
    sum += curve_coverage_x(p[0], p[1], p[2]);
  }
  return sum;
}

}  // namespace

float glyph_coverage(const GlyphBuffers& buf, const GlyphRec& g, float x, float y,
                     const float j[4]) {
  if (g.curve_count == 0) return 0;
  const float sx = std::max(length2(j[0], j[1]), 1e-9f);
  const float sy = std::max(length2(j[2], j[3]), 1e-9f);
  const float h = ray_sum<false>(buf, g.hband_first, g.hband_count, g.ymin, g.ymax, x, y, sx, sy);
  const float v = ray_sum<true>(buf, g.vband_first, g.vband_count, g.xmin, g.xmax, x, y, sx, sy);
  return (std::min(std::fabs(h), 1.0f) + std::min(std::fabs(v), 1.0f)) / 2;
}

// ---- outlines to quadratics ----

namespace {

struct P {
  double x = 0, y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double s) { return {a.x * s, a.y * s}; }
bool operator!=(P a, P b) { return a.x != b.x || a.y != b.y; }

class QuadWriter {
 public:
  QuadWriter(std::vector<Float2>& out, QuadCounters& counters) : out_(out), n_(counters) {}

  void move(P p) {
    close();
    start_ = cur_ = p;
    open_ = true;
  }
  void line(P q) {
    open_at_current();
    quad(cur_, (cur_ + q) * 0.5, q);
  }
  void quad_to(P c, P q) {
    open_at_current();
    quad(cur_, c, q);
  }
  void cubic_to(P p1, P p2, P p3) {
    open_at_current();
    const P p0 = cur_;
    const double dx = std::fabs(p0.x - 2 * p1.x + p2.x) + std::fabs(p1.x - 2 * p2.x + p3.x);
    const double dy = std::fabs(p0.y - 2 * p1.y + p2.y) + std::fabs(p1.y - 2 * p2.y + p3.y);
    double nd = std::ceil(std::sqrt(128 * std::hypot(dx, dy)));
    if (!(nd >= 1)) nd = 1;  // NaN too
    const int n = static_cast<int>(std::min(nd, 8.0));
    P a = p0;
    P u = (p1 - p0) * 3;
    for (int k = 1; k <= n; ++k) {
      const double t = static_cast<double>(k) / n, s = 1 - t;
      const P b = p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
      const P tan = (p1 - p0) * (3 * s * s) + (p2 - p1) * (6 * s * t) + (p3 - p2) * (3 * t * t);
      const P mid = (a + b) * 0.5;
      P control = mid;
      const double den = u.y * tan.x - u.x * tan.y;
      if (std::fabs(den) > 1e-9) {
        const P ab = b - a;
        const P c = a + u * ((ab.y * tan.x - ab.x * tan.y) / den);
        const double chord = std::hypot(ab.x, ab.y);
        if (std::hypot(c.x - mid.x, c.y - mid.y) < chord + 1e-6) control = c;
      }
      quad(a, control, b);
      a = b;
      u = tan;
    }
    cur_ = p3;
    ++n_.cubics;
  }
  void close() {
    if (open_ && cur_ != start_) quad(cur_, (cur_ + start_) * 0.5, start_);
    open_ = false;
    cur_ = start_;
  }

 private:
  void open_at_current() {
    if (!open_) {
      start_ = cur_;
      open_ = true;
    }
  }
  void quad(P p0, P p1, P p2) {
    out_.push_back(Float2{static_cast<float>(p0.x), static_cast<float>(p0.y)});
    out_.push_back(Float2{static_cast<float>(p1.x), static_cast<float>(p1.y)});
    out_.push_back(Float2{static_cast<float>(p2.x), static_cast<float>(p2.y)});
    cur_ = p2;
  }

  std::vector<Float2>& out_;
  QuadCounters& n_;
  P cur_, start_;
  bool open_ = false;
};

}  // namespace

void append_quadratics(const svgscene::PathData& path, double scale, std::vector<Float2>& curves,
                       QuadCounters& counters) {
  QuadWriter w(curves, counters);
  auto pt = [&](const svgscene::Point& p) { return P{p.x * scale, p.y * scale}; };
  for (const svgscene::PathSeg& seg : path.segs) {
    switch (seg.kind) {
      case svgscene::SegKind::MoveTo:
        w.move(pt(seg.pts[0]));
        break;
      case svgscene::SegKind::LineTo:
      case svgscene::SegKind::ArcTo:
        w.line(pt(seg.pts[0]));
        break;
      case svgscene::SegKind::QuadTo:
        w.quad_to(pt(seg.pts[0]), pt(seg.pts[1]));
        break;
      case svgscene::SegKind::CubicTo:
        w.cubic_to(pt(seg.pts[0]), pt(seg.pts[1]), pt(seg.pts[2]));
        break;
      case svgscene::SegKind::Close:
        w.close();
        break;
    }
  }
  w.close();
}

// ---- the atlas ----

bool GlyphAtlas::is_color_typeface(const std::shared_ptr<const svgscene::Typeface>& typeface) {
  if (!typeface) return false;
  const auto found = colour_map_.find(typeface->uniqueID());
  if (found != colour_map_.end()) return found->second;
  hb_face_t* face = hb_font_get_face(typeface->hbFont());
  bool colour = false;
  for (hb_tag_t tag : {HB_TAG('C', 'O', 'L', 'R'), HB_TAG('s', 'b', 'i', 'x'),
                       HB_TAG('C', 'B', 'D', 'T'), HB_TAG('S', 'V', 'G', ' ')}) {
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    const bool present = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    if (present) {
      colour = true;
      break;
    }
  }
  colour_map_.emplace(typeface->uniqueID(), colour);
  typefaces_.push_back(typeface);
  ++typefaces_seen;
  if (colour) ++colour_typefaces;
  return colour;
}

int GlyphAtlas::glyph(const std::shared_ptr<const svgscene::Typeface>& typeface,
                      std::uint16_t glyph_id) {
  if (!typeface || is_color_typeface(typeface)) return -1;
  const Key key{typeface->uniqueID(), glyph_id};
  const auto found = glyph_map_.find(key);
  if (found != glyph_map_.end()) return found->second;
  const int slot = build(*typeface, glyph_id);
  glyph_map_.emplace(key, slot);
  return slot;
}

int GlyphAtlas::build(const svgscene::Typeface& typeface, std::uint16_t glyph_id) {
  hb_font_t* hb = typeface.hbFont();
  if (glyph_id >= hb_face_get_glyph_count(hb_font_get_face(hb))) return -1;
  const unsigned upem = typeface.unitsPerEm() >= 1 ? typeface.unitsPerEm() : 1000;
  // A font of one pixel per font unit, unhinted: the outline in font units, y down.
  svgscene::Font font;
  font.typeface =
      std::shared_ptr<const svgscene::Typeface>(&typeface, [](const svgscene::Typeface*) {});
  font.size = static_cast<float>(upem);
  font.hinting = svgscene::FontHinting::None;
  font.subpixel = true;
  font.linearMetrics = true;
  svgscene::PathData path;
  if (!font.appendGlyphPath(glyph_id, 0, 0, path)) {
    hb_glyph_extents_t ext{};
    if (hb_font_get_glyph_extents(hb, glyph_id, &ext) && ext.width != 0 && ext.height != 0) {
      ++glyphs_without_outline;  // a bitmap-only glyph: the lane cannot draw it
      return -1;
    }
    path.segs.clear();
  }
  const std::size_t before = curves.size() / 3;
  QuadCounters counters;
  append_quadratics(path, 1.0 / upem, curves, counters);
  cubics_converted += counters.cubics;
  conics_converted += counters.conics;

  GlyphRec rec;
  rec.curve_first = static_cast<std::uint32_t>(before);
  rec.curve_count = static_cast<std::uint32_t>(curves.size() / 3 - before);
  if (rec.curve_count > 0) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (std::size_t i = before * 3; i < curves.size(); ++i) {
      x0 = std::min(x0, curves[i].x);
      y0 = std::min(y0, curves[i].y);
      x1 = std::max(x1, curves[i].x);
      y1 = std::max(y1, curves[i].y);
    }
    rec.xmin = x0;
    rec.ymin = y0;
    rec.xmax = x1;
    rec.ymax = y1;
  }
  const std::uint32_t b = rec.curve_count < 5 ? 1u : std::min(rec.curve_count / 4, 16u);
  auto make_bands = [&](bool horizontal, std::uint32_t& first, std::uint32_t& count) {
    first = static_cast<std::uint32_t>(bands.size());
    count = b;
    const float lo = horizontal ? rec.ymin : rec.xmin;
    const float hi = horizontal ? rec.ymax : rec.xmax;
    const float size = std::max(1e-9f, hi - lo);
    for (std::uint32_t f = 0; f < b; ++f) {
      const float b0 = lo + static_cast<float>(f) * size / static_cast<float>(b);
      const float b1 = lo + static_cast<float>(f + 1) * size / static_cast<float>(b);
      BandRec band;
      band.first = static_cast<std::uint32_t>(band_curves.size());
      for (std::uint32_t c = 0; c < rec.curve_count; ++c) {
        const Float2* p = &curves[3 * static_cast<std::size_t>(rec.curve_first + c)];
        const float v0 = horizontal ? p[0].y : p[0].x;
        const float v1 = horizontal ? p[1].y : p[1].x;
        const float v2 = horizontal ? p[2].y : p[2].x;
        const float cmin = std::min({v0, v1, v2}), cmax = std::max({v0, v1, v2});
        if (cmax >= b0 && cmin <= b1) band_curves.push_back(rec.curve_first + c);
      }
      band.count = static_cast<std::uint32_t>(band_curves.size()) - band.first;
      bands.push_back(band);
    }
  };
  make_bands(true, rec.hband_first, rec.hband_count);
  make_bands(false, rec.vband_first, rec.vband_count);
  glyphs.push_back(rec);
  return static_cast<int>(glyphs.size() - 1);
}

GlyphBuffers GlyphAtlas::buffers() const {
  return GlyphBuffers{curves.data(), glyphs.data(), glyphs.size(), bands.data(),
                      band_curves.data()};
}

float GlyphAtlas::coverage(int slot, float x, float y, float a, float b, float c, float d) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= glyphs.size()) return 0;
  const float j[4] = {a, b, c, d};
  return glyph_coverage(buffers(), glyphs[static_cast<std::size_t>(slot)], x, y, j);
}

std::size_t GlyphAtlas::bytes() const {
  return curves.size() * sizeof(Float2) + glyphs.size() * sizeof(GlyphRec) +
         bands.size() * sizeof(BandRec) + band_curves.size() * sizeof(std::uint32_t);
}

void GlyphAtlas::reset() {
  glyph_map_ = {};
  colour_map_ = {};
  typefaces_ = {};
  std::vector<Float2>().swap(curves);
  std::vector<GlyphRec>().swap(glyphs);
  std::vector<BandRec>().swap(bands);
  std::vector<std::uint32_t>().swap(band_curves);
  ++generation_;
}

}  // namespace textgpu
