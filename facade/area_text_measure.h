// The application's area-text measurer: an area font set as a text-engine font and measured on
// the canvas's locked text engine. Installed once at start-up.
#pragma once

#include <string>

#include "text/editing/area_text.h"
#include "text/text_engine.h"

namespace svgscene {

// The text-engine font of an area font: family, size, weight, slant, stretch and variations as
// the renderer reads them, letter and word spacing in px, horizontal scale and kerning.
TextFont area_text_font(const AreaFont& font);

// The advance width in px of `text` set in `font`; 0 when the text engine is unavailable.
double canvas_area_text_measure(const std::string& text, const AreaFont& font);

// Puts canvas_area_text_measure into the area-text measurer slot (set_area_text_measure).
void install_canvas_area_text_measure();

// Fills the area-text commit hooks (shape sync, wrap re-flow) with canvas_area_text_measure.
void install_canvas_area_text_commit_hooks();

}  // namespace svgscene
