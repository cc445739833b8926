// Arbitrary documents through the deliverable writer under every option combination the first
// byte selects: never a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "svg/deliverable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  svgnorm::DeliverableOptions options;
  options.decimals = selector % 8;
  options.minify = (selector & 0x08) != 0;
  options.styling = static_cast<svgnorm::DeliverableStyling>((selector >> 4) % 3);
  options.strip_editor_data = (selector & 0x80) != 0;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string out = svgnorm::deliverable_svg_text(text, options);
  (void)out;
  return 0;
}
