// The layout of area text: paragraphs broken into lines that fit a frame (a plain rectangle, a
// shaped outline, around wrap exclusions), stacked, aligned, justified and hyphenated; and the
// same through a thread of linked frames. Pure: it reads its arguments and the process-wide hook
// slots below, never a scene.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "text/editing/area_text.h"

namespace svgscene {

// One laid-out line. Byte offsets index the text that was laid out.
struct AreaTspan {
  double x = 0;        // the anchor point
  double y = 0;        // baseline, less the attributes' baseline shift
  std::string anchor;  // "", "middle" or "end"
  std::string text;    // shown characters, "-" appended when hyphenated
  std::size_t start = 0;
  std::size_t end = 0;  // where the next line starts
  double font_size = 0;
  double line_height = 0;
  double justify_width = 0;  // line box width of a justified line with positive word spacing
  double word_spacing = 0;   // px that justify the line; else 0
  bool hyphenated = false;
};

struct AreaReflow {
  std::vector<AreaTspan> tspans;
  std::size_t overflow_at = 0;  // first byte not laid out; the text's size when all fits
  bool overflow = false;
  bool placeholder = false;  // no line fitted: one empty line marks where the first would stand
};

// Per-character widths and sizes of text with character styles. Positions are shifted by
// `offset` before each call. Present only when both callables are set.
struct AreaStyleHooks {
  std::function<double(std::size_t, std::size_t, const AreaFont&)> advance;
  std::function<double(std::size_t, std::size_t, const AreaFont&)> max_size;
  std::size_t offset = 0;
};

// An outside paragraph engine: fills the result completely and returns true, or declines.
using AreaParagraphProvider =
    std::function<bool(const std::string&, const AreaFrame&, const AreaAttrs&, const AreaMeasure&,
                       const AreaStyleHooks*, AreaReflow*)>;
// Byte offsets inside one word (0 = its first byte) where a hyphen may go, in any order.
using AreaHyphenator = std::function<std::vector<unsigned long>(const std::string&)>;

// Lays `text` out in the frame. An empty measurer lays nothing out: no lines, `overflow` true,
// `overflow_at` 0.
AreaReflow reflow_area_text(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                            const AreaMeasure& measure, const AreaStyleHooks* hooks);

struct AreaChainFrame {
  std::string text;  // what this frame was given
  AreaReflow reflow;
};

struct AreaChainReflow {
  std::vector<AreaChainFrame> frames;
  bool overflow = false;  // text left over after the last frame
};

// Lays the text out through the frames in order, each getting what the ones before left over;
// the style hooks serve the first frame only. Extra frames or attributes are ignored.
AreaChainReflow reflow_thread_chain(const std::string& text, const std::vector<AreaFrame>& frames,
                                    const std::vector<AreaAttrs>& attrs, const AreaMeasure& measure,
                                    const AreaStyleHooks* hooks);

// Process-wide hook slots, filled once at start-up on the main thread before any layout runs and
// only read afterwards (no lock). An empty callable empties a slot.
void set_area_paragraph_provider(AreaParagraphProvider provider);
bool area_paragraph_provider_installed();
void set_area_hyphenator(AreaHyphenator hyphenator);
bool area_hyphenator_installed();

// The application's real measurer, installed at start-up by the side that owns the text engine
// (so that this module needs none); empty until then. Callers hand it to editing sessions and
// layouts.
void set_area_text_measure(AreaMeasure measure);
const AreaMeasure& area_text_measure();

}  // namespace svgscene
