// Typefaces and sized fonts of the text engine. A typeface is one face of a font file at one set
// of variation coordinates: HarfBuzz reads its tables, metrics and outlines (thread-safe once
// made), cairo draws it through a FreeType face of its own. A `Font` is a typeface at a size with
// the rendering flags the engine uses; it is a plain value, copied freely.
#pragma once

#include <cairo.h>
#include <hb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/path_data.h"
#include "text/font_settings.h"

namespace svgscene {

// Slant of a font style.
enum class FontSlant : std::uint8_t { Upright = 0, Italic = 1, Oblique = 2 };

// A requested or actual style: CSS weight 1..1000, width class 1..9, slant.
struct FontStyle {
  int weight = 400;
  int width = 5;
  FontSlant slant = FontSlant::Upright;

  bool operator==(const FontStyle&) const = default;
};

// One variation axis of a font, in the font's order.
struct VariationAxisInfo {
  std::uint32_t tag = 0;
  double min = 0;
  double def = 0;
  double max = 0;
  bool hidden = false;
};

// Vertical metrics in pixels, y down: ascent is negative (above the baseline), descent positive.
// The decoration metrics carry a flag telling whether the font gave them.
struct FontMetrics {
  float ascent = 0;
  float descent = 0;
  float leading = 0;
  float underlinePosition = 0;  // top of the underline, below the baseline when positive
  float underlineThickness = 0;
  float strikeoutPosition = 0;  // top of the strike-out line, negative above the baseline
  float strikeoutThickness = 0;
  bool underlinePositionValid = false;
  bool underlineThicknessValid = false;
  bool strikeoutPositionValid = false;
  bool strikeoutThicknessValid = false;
};

class Typeface {
 public:
  // The typeface of face `index` of a font file, shared process-wide per (file, index) so each
  // file is opened once; null when the file cannot be read as a font.
  static std::shared_ptr<const Typeface> fromFile(const std::string& path, int index);

  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // Unique in the process for the life of the process (never reused).
  std::uint32_t uniqueID() const { return id_; }
  const std::string& familyName() const { return family_; }
  const std::string& filePath() const { return path_; }
  int faceIndex() const { return index_; }
  FontStyle fontStyle() const { return style_; }
  unsigned unitsPerEm() const { return upem_; }

  // The glyph the character map gives a code point; 0 when there is none.
  std::uint16_t glyphFor(std::uint32_t code_point) const;
  bool hasGlyph(std::uint32_t code_point) const { return glyphFor(code_point) != 0; }

  std::vector<VariationAxisInfo> variationAxes() const;
  // The coordinates this typeface was made with (empty for the default instance).
  const std::vector<FontVarAxis>& variationCoords() const { return coords_; }
  // The same face at other variation coordinates (axes the font lacks are ignored); null when the
  // font has no variation axes. Clones are shared process-wide per coordinate list.
  std::shared_ptr<const Typeface> makeClone(const std::vector<FontVarAxis>& coords) const;

  // A copy of an OpenType table's bytes; empty when the font has no such table.
  std::string copyTable(std::uint32_t tag) const;

  // HarfBuzz font at a scale of one unit per font unit, variations applied. Immutable.
  hb_font_t* hbFont() const { return hb_font_; }
  // The cairo face drawing this typeface (variations applied). Borrowed.
  cairo_font_face_t* cairoFace() const { return cairo_face_; }

 private:
  Typeface() = default;
  friend struct TypefaceLoader;

  std::uint32_t id_ = 0;
  std::string path_;
  int index_ = 0;
  std::string family_;
  FontStyle style_;
  unsigned upem_ = 1000;
  std::vector<FontVarAxis> coords_;
  hb_face_t* hb_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  cairo_font_face_t* cairo_face_ = nullptr;
};

enum class FontEdging : std::uint8_t { Alias = 0, AntiAlias = 1, SubpixelAntiAlias = 2 };
enum class FontHinting : std::uint8_t { None = 0, Slight = 1, Normal = 2, Full = 3 };

// A typeface at a size. Without a typeface a font shapes, measures and draws nothing.
struct Font {
  std::shared_ptr<const Typeface> typeface;
  float size = 12;
  float scaleX = 1;
  float skewX = 0;
  FontEdging edging = FontEdging::AntiAlias;
  FontHinting hinting = FontHinting::Normal;
  bool subpixel = false;
  bool linearMetrics = false;
  bool embolden = false;
  bool baselineSnap = true;
  bool forceAutoHinting = false;
  bool embeddedBitmaps = false;

  // Metrics at this size; all zero without a typeface.
  FontMetrics metrics() const;
  // Appends the outline of `glyph` with its origin at (x, y), y down, to `out`. Returns false when
  // the glyph has no outline (a space, a bitmap or colour-only glyph).
  bool appendGlyphPath(std::uint16_t glyph, double x, double y, PathData& out) const;
  // Pixels per font unit, horizontally and vertically (scaleX applies horizontally).
  double unitScaleX() const;
  double unitScaleY() const;
};

}  // namespace svgscene
