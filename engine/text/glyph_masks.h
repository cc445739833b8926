// Glyph coverage masks for raster targets. cairo's own glyph drawing puts glyphs on whole device
// pixels; filling glyph outlines places them exactly but is slow. Masks are rendered from the
// outlines at a quarter-pixel phase, cached process-wide, summed into one coverage mask per run
// and painted with the current source in one step.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <vector>

#include "text/typeface.h"

namespace svgscene {

// Paints the glyphs (positions in user space) with the context's current source through cached
// masks. Returns false, painting nothing, when the current transform or size does not suit masks
// (rotation, skew, mirroring, very large glyphs); the caller then fills the outlines itself.
bool paint_glyph_masks(cairo_t* cr, const Font& font, const std::vector<cairo_glyph_t>& glyphs);

// Bytes held by the process-wide mask cache (bounded; emptied when it grows past its budget).
std::size_t glyph_mask_cache_bytes();

}  // namespace svgscene
