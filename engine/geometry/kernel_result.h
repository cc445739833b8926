// What the geometry kernel's operations answer: a path, or the reason there is none. An empty
// path with no error is a real empty result (two disjoint shapes intersected); an error is never
// an empty result, so callers that delete artwork on empty results can tell the two apart.
#pragma once

#include <cstddef>

#include "geometry/float_path.h"

namespace svgscene {

enum class KernelError {
  none,
  bad_argument,  // a size, length or count that is not usable (zero, negative, NaN)
  non_finite,    // the input path holds an infinite or NaN coordinate
  too_large,     // the result would exceed the output budget below
  failed,        // the computation itself failed
};

struct KernelResult {
  FloatPath path;
  KernelError error = KernelError::none;
  bool ok() const { return error == KernelError::none; }
};

inline KernelResult kernel_error(KernelError e) {
  KernelResult r;
  r.error = e;
  return r;
}

// The most points any effect, dash or stroke outline may produce; a request that would exceed it
// fails with too_large instead of filling memory.
inline constexpr std::size_t kMaxOutputPoints = 2'000'000;

}  // namespace svgscene
