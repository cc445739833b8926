// Owners for cairo objects: each releases its object with cairo's own destroy function, so no
// bare cairo_destroy is scattered through the renderer.
#pragma once

#include <cairo.h>

#include <memory>

namespace svgscene {

struct CairoContextFree {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct CairoSurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoPatternFree {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};

using CairoContext = std::unique_ptr<cairo_t, CairoContextFree>;
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceFree>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternFree>;

// Shared ownership of an immutable surface or pattern (recorded pictures, shaders): the copy takes
// one more cairo reference.
inline std::shared_ptr<cairo_surface_t> share_surface(cairo_surface_t* s) {
  return std::shared_ptr<cairo_surface_t>(s, CairoSurfaceFree{});
}
inline std::shared_ptr<cairo_pattern_t> share_pattern(cairo_pattern_t* p) {
  return std::shared_ptr<cairo_pattern_t>(p, CairoPatternFree{});
}

// A new ARGB32 image surface, null when cairo cannot make one (bad size, out of memory).
inline CairoSurface make_image_surface(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return CairoSurface(s);
}

}  // namespace svgscene
