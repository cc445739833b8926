// Loads arbitrary text into a model and saves it, then loads the saved text and saves again: never
// a crash, a hang or an exception, and the second save equals the first (what a save bakes, the
// next load takes back).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "facade/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(text)) __builtin_trap();
  const std::optional<std::string> first = model.serializeMasterForSave();
  if (!first) __builtin_trap();
  fenwa::FNWASkiaModel again;
  if (!again.loadMasterSVG(*first)) __builtin_trap();
  const std::optional<std::string> second = again.serializeMasterForSave();
  if (!second || *second != *first) __builtin_trap();
  return 0;
}
