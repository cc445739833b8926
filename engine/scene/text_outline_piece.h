// One outline piece of a text element: the record the renderer hands out for each glyph outline
// (or colour-font layer) and that the geometry layer turns into paths. It lives here so that code
// below the renderer can take an outlining function without depending on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scene/node.h"

namespace svgscene {

struct TextOutlinePiece {
  const Node* source = nullptr;  // the character-data node whose run made the glyph, or null
  std::string d;                 // the outline as path data, in the text element's user space
  std::string fill;              // a colour-font layer's colour "#rrggbb"; empty otherwise
  std::string fillOpacity;       // that layer's opacity; empty otherwise
};

// Takes the document root and a text element; answers its pieces in drawing order. The pieces
// point into the tree and stay valid while it is not modified.
using TextOutlinePieceFn = std::function<std::vector<TextOutlinePiece>(const Node&, const Node&)>;

}  // namespace svgscene
