// Owners for FreeType objects, each released with FreeType's own function.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace svgscene {

struct FtLibraryFree {
  void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FtFaceFree {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

using FtLibrary = std::unique_ptr<FT_LibraryRec_, FtLibraryFree>;
using FtFace = std::unique_ptr<FT_FaceRec_, FtFaceFree>;

}  // namespace svgscene
