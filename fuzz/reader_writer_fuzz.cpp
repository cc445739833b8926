// Reads arbitrary bytes and writes them back: never a crash or a hang, and the exact input
// returns whenever no element repeats an attribute name and no stray character was skipped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_helpers.h"
#include "scene/reader.h"
#include "scene/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  svgscene::Document doc = svgscene::parse(text);
  std::string written = svgscene::serialize(doc);
  if (doc.stats.lossy_tags == 0 && written != text) __builtin_trap();
  return 0;
}
