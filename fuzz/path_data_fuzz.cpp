// Path data, transform lists and point lists from arbitrary bytes: never a crash or a hang. A
// path that reads must read back from its own "d" text with the same number of segments, and a
// failed read must report an offset inside the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scene/path_data.h"
#include "scene/shapes.h"
#include "scene/transforms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const svgscene::PathData path = svgscene::parse_path_d(text);
  if (path.ok ? path.error_offset != 0 : path.error_offset > size) __builtin_trap();
  const svgscene::PathData again = svgscene::parse_path_d(path.toDString());
  if (!again.ok || again.segs.size() != path.segs.size()) __builtin_trap();
  (void)path.bbox();

  (void)svgscene::parse_transform(text);
  (void)svgscene::parse_points(text);
  return 0;
}
