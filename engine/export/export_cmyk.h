// Conversion of a finished PDF's swatch colours and simple RGB shadings to device CMYK. Works on
// the layout our PDF writer produces (objects 1..N in one body, a classic cross-reference table);
// anything else comes back unchanged.
#pragma once

#include <string>

#include "export/export_swatch_table.h"

namespace svgexport {

// Returns the converted PDF, or the input unchanged when nothing could be converted. `count`
// (optional) is set to the number of conversions made in a returned rewritten file, else 0.
std::string apply_cmyk(const std::string& pdf, const std::string& svg, int* count);
// The same with a table already built (several pages' tables joined).
std::string apply_cmyk_table(const std::string& pdf, const SwatchCmykTable& table, int* count);

// The plain conversion without grey-component replacement.
CmykColor rgb_to_cmyk(int key);

// Raw-DEFLATE helpers of the conversion; inflate accepts a zlib header, deflate writes one.
bool inflate_flate_stream(std::string_view in, std::string& out);
bool deflate_flate_stream(std::string_view in, std::string& out);

}  // namespace svgexport
