// Owners for the cairo font objects of the text engine (the renderer keeps its own owners for
// contexts, surfaces and patterns; patterns cross into the text engine as shared pointers).
#pragma once

#include <cairo.h>

#include <memory>

namespace svgscene {

struct CairoFontFaceFree {
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
struct CairoFontOptionsFree {
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

using CairoFontFace = std::unique_ptr<cairo_font_face_t, CairoFontFaceFree>;
using CairoFontOptions = std::unique_ptr<cairo_font_options_t, CairoFontOptionsFree>;

}  // namespace svgscene
