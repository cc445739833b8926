// Loads arbitrary text into a model and asks for what the palettes poll (palette_polls.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "facade/model.h"
#include "palette_polls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(text)) __builtin_trap();
  fenwa::fuzz::poll_palettes(model, text);
  return 0;
}
