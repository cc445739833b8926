// Owners for ICU C objects, each released with ICU's own function.
#pragma once

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>

#include <memory>

namespace svgscene {

struct UBiDiFree {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};
struct UBreakIteratorFree {
  void operator()(UBreakIterator* b) const { ubrk_close(b); }
};

using UBiDiPtr = std::unique_ptr<UBiDi, UBiDiFree>;
using UBreakIteratorPtr = std::unique_ptr<UBreakIterator, UBreakIteratorFree>;

}  // namespace svgscene
