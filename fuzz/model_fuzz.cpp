// Loads arbitrary text into a model, polls what the palettes show (palette_polls.h) and saves it,
// then loads the saved text and saves again: never a crash, a hang or an exception, and the second
// save equals the first (what a save bakes, the next load takes back). The comparison is left out
// for markup with unclosed elements, stray end tags or stray characters in a tag: the writer keeps
// such text as it was read (or drops the stray characters once the tag is rebuilt), so content a
// load appends reads back somewhere else.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "facade/model.h"
#include "fuzz_helpers.h"
#include "palette_polls.h"
#include "scene/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(text)) __builtin_trap();
  if (size <= 32 * 1024) fenwa::fuzz::poll_palettes(model, text);
  const std::optional<std::string> first = model.serializeMasterForSave();
  if (!first) __builtin_trap();
  fenwa::FNWASkiaModel again;
  if (!again.loadMasterSVG(*first)) __builtin_trap();
  const std::optional<std::string> second = again.serializeMasterForSave();
  if (!second) __builtin_trap();
  if (*second == *first) return 0;
  for (const std::string* t : {&text, &*first}) {
    const svgscene::Document doc = svgscene::parse(*t);
    if (doc.stats.stray_end_tags > 0 || fenwa::fuzz::has_unclosed_element(doc.root) ||
        doc.stats.lossy_tags > 0) {
      return 0;
    }
  }
  __builtin_trap();
  return 0;
}
