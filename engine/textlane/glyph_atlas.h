// Glyphs as quadratic outlines for the text lane: each (typeface, glyph) becomes one record of
// quadratic curves in em units (y down) with horizontal and vertical band lists, appended to four
// flat arrays in the layout a GPU back end uploads unchanged. Coverage of a pixel is computed
// analytically from the curves, here and in the lane, by one shared function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "scene/path_data.h"
#include "text/typeface.h"

namespace textgpu {

struct Float2 {
  float x = 0;
  float y = 0;
};
static_assert(sizeof(Float2) == 8);

// One glyph: bounds of its control points (em units), then its curves and bands.
struct GlyphRec {
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::uint32_t curve_first = 0;
  std::uint32_t curve_count = 0;
  std::uint32_t hband_first = 0;
  std::uint32_t hband_count = 0;
  std::uint32_t vband_first = 0;
  std::uint32_t vband_count = 0;
};
static_assert(sizeof(GlyphRec) == 40);

struct BandRec {
  std::uint32_t first = 0;  // index into band_curves
  std::uint32_t count = 0;
};
static_assert(sizeof(BandRec) == 8);

// Read-only view of the four arrays, as the atlas holds them or as the lane uploaded them.
struct GlyphBuffers {
  const Float2* curves = nullptr;  // three points per curve
  const GlyphRec* glyphs = nullptr;
  std::size_t glyph_count = 0;
  const BandRec* bands = nullptr;
  const std::uint32_t* band_curves = nullptr;
};

// Coverage in 0..1 of the em point (x, y) of glyph `g`, with j the em-to-device 2x2 matrix
// (j[0], j[1]: first column; j[2], j[3]: second). In single precision, as a fragment shader
// computes it; the atlas and the lane both call this.
float glyph_coverage(const GlyphBuffers& buffers, const GlyphRec& g, float x, float y,
                     const float j[4]);

// The signed contribution of one quadratic, relative to the sample point and scaled to pixels,
// to the horizontal ray's coverage.
float curve_coverage_x(Float2 p0, Float2 p1, Float2 p2);

struct QuadCounters {
  std::uint64_t cubics = 0;
  std::uint64_t conics = 0;
};

// Appends the quadratics of a path (points multiplied by `scale`) to `curves`, three points per
// curve: lines become straight quadratics, cubics are split into at most 8, open contours are
// closed. Arcs of path data (absent from fonts) are taken as lines to their end.
void append_quadratics(const svgscene::PathData& path, double scale, std::vector<Float2>& curves,
                       QuadCounters& counters);

class GlyphAtlas {
 public:
  GlyphAtlas() = default;
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // The glyph's slot, or -1 when the lane cannot draw it (no typeface, a colour font, a glyph id
  // beyond the font, a glyph with a size but no outline). Remembered until `reset`.
  int glyph(const std::shared_ptr<const svgscene::Typeface>& typeface, std::uint16_t glyph_id);
  // A font with colour layers, embedded bitmaps or SVG glyphs; remembered per typeface.
  bool is_color_typeface(const std::shared_ptr<const svgscene::Typeface>& typeface);
  // Coverage of the em point (x, y) of a slot under the em-to-device matrix (a, b, c, d):
  // exactly what the lane computes for that point; 0 for a bad slot or a glyph without curves.
  float coverage(int slot, float x, float y, float a, float b, float c, float d) const;
  // Forgets every glyph and typeface, gives the arrays' memory back and bumps the generation.
  void reset();

  GlyphBuffers buffers() const;
  // Bytes the four arrays hold (the owner resets the atlas past its budget).
  std::size_t bytes() const;
  std::uint64_t generation() const { return generation_; }

  // Counters (kept across resets).
  std::uint64_t typefaces_seen = 0;
  std::uint64_t colour_typefaces = 0;
  std::uint64_t glyphs_without_outline = 0;
  std::uint64_t cubics_converted = 0;
  std::uint64_t conics_converted = 0;

  std::vector<Float2> curves;
  std::vector<GlyphRec> glyphs;
  std::vector<BandRec> bands;
  std::vector<std::uint32_t> band_curves;

 private:
  struct Key {
    std::uint32_t typeface;
    std::uint16_t glyph;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(k.typeface) * 65536u + k.glyph);
    }
  };
  int build(const svgscene::Typeface& typeface, std::uint16_t glyph_id);

  std::unordered_map<Key, int, KeyHash> glyph_map_;
  std::unordered_map<std::uint32_t, bool> colour_map_;
  std::vector<std::shared_ptr<const svgscene::Typeface>> typefaces_;
  std::uint64_t generation_ = 1;
};

// The atlas's budget: the canvas resets it, and drops its recorded text, beyond this.
inline constexpr std::size_t kAtlasResetBytes = 48u << 20;

}  // namespace textgpu
