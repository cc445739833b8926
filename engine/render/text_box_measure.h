// The text box measure the canvas view installs into the scene model at start-up, so that boxes
// of text elements (selection, alignment, clip regions) come from the real text engine.
#pragma once

#include <string>

#include "scene/geometry.h"
#include "scene/node.h"
#include "text/text_engine.h"

namespace svgscene {

// Fills `out` with the box of the text element's laid-out text in its own coordinates (before its
// transform) and returns true; false when the engine is unavailable, the text has nothing to
// measure or an edge is not finite. Serialised on one process-wide engine; never throws.
bool canvas_text_box_measure(const Node& root, const Node& node, Rect& out);

// The advance width of `text` set in `font`, on the same locked engine; 0 when the engine is
// unavailable or the width is not finite. Never throws.
double canvas_text_advance(const std::string& text, const TextFont& font);

// Installs canvas_text_box_measure with set_text_box_measure. Called once at start-up, before any
// document opens.
void install_canvas_text_box_measure();

}  // namespace svgscene
