// Owners for fontconfig objects, each released with fontconfig's own function.
#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>

namespace svgscene {

struct FcPatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcFontSetFree {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct FcCharSetFree {
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};

using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternFree>;
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetFree>;
using FcCharSetPtr = std::unique_ptr<FcCharSet, FcCharSetFree>;

}  // namespace svgscene
