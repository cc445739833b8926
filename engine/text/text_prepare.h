// Run preparation shared by the engine's drawing and outlining, so outlines coincide with what is
// painted: case transform, small-capital pieces, shaping, baseline shift and spacing.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "text/shaping.h"
#include "text/text_engine.h"

namespace svgscene {

struct PreparedRun {
  Font runFont;
  std::vector<CollectedRun> runs;    // as shaped, fonts included (fallbacks too)
  std::vector<std::size_t> pieceOf;  // the piece each collected run came from
  std::vector<std::string> pieceTexts;
  std::vector<std::vector<PointF>> positions;  // per collected run: final glyph positions
  double dy = 0;                               // baseline shift, positive upwards
  double startPen = 0;
  double endPen = 0;
};

// The letter spacing a run adds after its last character (0 when not finite): anchoring a
// chunk leaves the spacing after its last character out of the width.
inline double trailing_letter_spacing(const TextRun& run) {
  return std::isfinite(run.letterSpacing) ? run.letterSpacing : 0.0;
}

struct DecorationRecord {
  std::uint32_t bits = 0;
  double startX = 0;
  double endX = 0;
  double dy = 0;
  double underlinePos = 0;
  double underlineThick = 0;
  double strikePos = 0;
  double strikeThick = 0;
  double ascent = 0;
};

// A decoration rectangle: left, top, right and height.
struct DecorationRect {
  double left = 0;
  double top = 0;
  double right = 0;
  double height = 0;
};

// A scale that is not a finite number greater than 0 counts as 1.
double usable_scale(double s);
bool chunk_is_detailed(const TextChunk& chunk);
PreparedRun prepare_detailed_run(const TextEngine& engine, const TextRun& run, std::string display,
                                 double pen);
DecorationRecord decoration_of(const TextRun& run, const PreparedRun& prep);
// Underline, line-through, overline, in that order, for the record's bits.
std::vector<DecorationRect> decoration_rects(const DecorationRecord& d, double ox, double oy);

}  // namespace svgscene
