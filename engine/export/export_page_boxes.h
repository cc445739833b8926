// Trim and bleed boxes, and optionally trim marks in a registration colour, added to a finished
// PDF as one incremental update: the existing bytes are never rewritten, only appended to.
#pragma once

#include <functional>
#include <string>

namespace svgexport {

// Called once per page with its media box (x0, y0, x1, y1; y upwards), whether that box could be
// read, and the trim and bleed boxes to fill. False refuses the page and the whole update.
using BoxesForPage =
    std::function<bool(const double* media, bool media_ok, double* trim, double* bleed)>;

// The same trim and bleed box on every page. False (bytes unchanged) when the update cannot be
// written.
bool add_page_boxes(std::string& pdf, const double* trim, const double* bleed, bool marks);

// Boxes that follow each page's own media box: the trim box is the media box less the insets,
// the bleed box the trim box grown by the bleeds.
bool add_page_boxes_inset(std::string& pdf, double inset_left, double inset_bottom,
                          double inset_right, double inset_top, double bleed_left,
                          double bleed_bottom, double bleed_right, double bleed_top, bool marks);

bool write_box_update(std::string& pdf, const BoxesForPage& boxes, bool marks);

// "%.4f" without trailing zeros or point; "-0" becomes "0".
std::string format_number(double value);

}  // namespace svgexport
