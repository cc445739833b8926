// Owners for libtiff handles, released with libtiff's own functions.
#pragma once

#include <tiffio.h>

#include <memory>

namespace svgexport {

struct TiffClose {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
struct TiffOptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffClose>;
using TiffOptions = std::unique_ptr<TIFFOpenOptions, TiffOptionsFree>;

}  // namespace svgexport
