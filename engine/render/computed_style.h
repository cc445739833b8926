// The computed style: the inherited presentation properties of one element after the cascade
// down the document tree. The renderer resolves each element from its parent's record once per
// render; the record is a plain value and resolution touches no shared state, so several threads
// may resolve at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/node.h"
#include "text/font_settings.h"

namespace svgscene {

// A paint that "context-fill" or "context-stroke" stands for.
struct ContextPaint {
  bool none = true;
  std::uint32_t color = 0xFF000000u;
  std::string server;
};

struct ComputedStyle {
  // Paint. Colours are ARGB, not premultiplied; opacities stay separate.
  bool fillNone = false;
  std::uint32_t fillColor = 0xFF000000u;
  std::string fillServer;  // paint-server id without "#"; empty for a plain colour
  double fillOpacity = 1.0;
  bool fillEvenOdd = false;
  bool strokeNone = true;
  std::uint32_t strokeColor = 0xFF000000u;
  std::string strokeServer;
  double strokeOpacity = 1.0;
  double strokeWidth = 1.0;  // user units

  // Stroke geometry.
  int lineCap = 0;   // 0 butt, 1 round, 2 square
  int lineJoin = 0;  // 0 miter, 1 round, 2 bevel
  double miterLimit = 4.0;
  std::vector<float> dashArray;  // even length; empty for a solid stroke
  double dashOffset = 0.0;

  // Marker element ids, empty for none.
  std::string markerStart;
  std::string markerMid;
  std::string markerEnd;

  // Font.
  std::string fontFamily = "Sans";  // the family list as written
  double fontSize = 24.0;           // user units
  int fontWeight = 400;             // 1..1000
  int fontSlant = 0;                // 0 normal, 1 italic, 2 oblique
  int fontWidth = 5;                // font-stretch class 1..9
  double fontStretchPct = 100.0;
  std::vector<FontVarAxis> fontAxes;
  std::vector<FontFeature> fontFeatures;

  // Text layout.
  int textAnchor = 0;  // 0 start, 1 middle, 2 end
  bool preserveSpace = false;
  int decoration = 0;     // bit set: 1 underline, 2 overline, 4 line-through
  int textTransform = 0;  // 0 none, 1 uppercase, 2 lowercase
  bool smallCaps = false;
  int baselineShiftKind = 0;   // 0 none, 1 super, 2 sub, 3 length; never inherited
  double baselineShift = 0.0;  // user units, for kind 3
  double letterSpacing = 0.0;
  double wordSpacing = 0.0;
  bool kerning = true;
  double hScale = 1.0;  // horizontal glyph scale (1 = 100 %)
  double vScale = 1.0;

  std::uint32_t color = 0xFF000000u;  // what "currentColor" stands for
  bool visible = true;
  std::array<std::uint8_t, 3> paintOrder{0, 1, 2};  // 0 fill, 1 stroke, 2 markers
  // The nearest viewport's normalised diagonal, sqrt((w² + h²) / 2), that percentage stroke
  // widths and dashes are taken of; 0 where no viewport is known (they then keep the inherited
  // value). Set by the renderer on the root's style and at nested viewports.
  double viewportDiagonal = 0;

  // What context-fill and context-stroke stand for: the paints of the element a marker or `use`
  // draws for (none outside such content).
  ContextPaint contextFill;
  ContextPaint contextStroke;
};

// The normalised diagonal of a viewport.
double viewport_diagonal(double width, double height);

// The style's fill and stroke as context paints, for the content of its markers and uses.
void set_context_paints(ComputedStyle& content, const ComputedStyle& element);

// The style of element `node` whose parent element has the style `parent`. A default-constructed
// ComputedStyle is what the root <svg> element (and pattern content) is resolved from. Never
// fails: unreadable values keep the inherited value or fall back as documented per property.
ComputedStyle resolve_style(const ComputedStyle& parent, const Node& node);

}  // namespace svgscene
