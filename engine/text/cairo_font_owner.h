// Owners for the cairo font and path objects of the text engine (the renderer keeps its own owners
// for contexts, surfaces and patterns; patterns cross into the text engine as shared pointers).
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

struct CairoPathFree {
  void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};

using CairoPath = std::unique_ptr<cairo_path_t, CairoPathFree>;
using CairoFontFace = std::unique_ptr<cairo_font_face_t, CairoFontFaceFree>;
using CairoFontOptions = std::unique_ptr<cairo_font_options_t, CairoFontOptionsFree>;

}  // namespace svgscene
