// Text outline pieces: the glyphs of one text element as path data, one piece per glyph outline
// (or colour-font layer), laid out exactly as drawing lays it out. Used to turn text into paths
// and to offset text as if it were paths.
#pragma once

#include <string>
#include <vector>

#include "render/computed_style.h"
#include "scene/node.h"
#include "scene/text_outline_piece.h"

namespace svgscene {

// The pieces of `text` (an element below the drawing root of `root`); empty when there is nothing
// to outline: hidden text, text outside the drawing root, a textPath naming no usable path, or
// no engine. The pieces point into the tree and stay valid while it is not modified.
std::vector<TextOutlinePiece> text_outline_pieces(const Node& root, const Node& text);

// The computed style of `target`, resolved from the drawing root of `root` down through its
// ancestors; false when `target` is not an element below the drawing root.
bool resolve_style_from_root(const Node& root, const Node& target, ComputedStyle& out);

}  // namespace svgscene
