// The tracer's C interface on arbitrary bitmaps up to 64 x 64 and arbitrary option records
// (NaN, negative, huge), and the preset lookups on arbitrary bytes: never a crash or a hang, no
// write past a buffer's capacity, every SVG text reads back with no unclosed element, and no
// successful trace holds more anchors than its budget.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "scene/reader.h"
#include "trace/trace_api.h"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  template <class T>
  T take() {
    T value{};
    std::uint8_t bytes[sizeof(T)] = {};
    for (std::size_t i = 0; i < sizeof(T) && at < size; ++i) bytes[i] = data[at++];
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }
};

void check_svg(const char* svg) {
  if (!svg) return;
  const svgscene::Document doc = svgscene::parse(svg);
  if (doc.stats.unclosed != 0 || doc.stats.elements < 1) __builtin_trap();
}

// Anchors of the own engine's SVG: every segment command ends at one node of a closed path.
std::int64_t anchors_of(std::string_view svg) {
  std::int64_t n = 0;
  bool in_d = false;
  for (std::size_t i = 0; i < svg.size(); ++i) {
    if (svg.compare(i, 3, "d=\"") == 0)
      in_d = true, i += 2;
    else if (in_d && svg[i] == '"')
      in_d = false;
    else if (in_d && (svg[i] == 'L' || svg[i] == 'C'))
      ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const std::uint8_t flags = in.take<std::uint8_t>();
  const int width = 1 + in.take<std::uint8_t>() % 64;
  const int height = 1 + in.take<std::uint8_t>() % 64;
  TraceOptions options = in.take<TraceOptions>();
  ClusterTraceOptions cluster = in.take<ClusterTraceOptions>();
  if (flags & 1) options.max_anchors = in.take<std::uint8_t>() % 64;
  if (flags & 2) options.mode = flags >> 6;
  // Keep most cases from tracing an empty picture.
  if (flags & 4) cluster.filter_speckle %= 4;

  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 0);
  const std::size_t rest = in.at < size ? size - in.at : 0;
  for (std::size_t i = 0; i < rgba.size() && rest; ++i) rgba[i] = data[in.at + i % rest];

  const TraceOptions options_before = options;
  char* error = nullptr;
  char* svg = trace_image_checked(rgba.data(), width, height, &options, &error);
  if (std::memcmp(&options, &options_before, sizeof options) != 0) __builtin_trap();
  if ((svg == nullptr) == (error == nullptr)) __builtin_trap();  // exactly one of them
  check_svg(svg);
  if (svg && options.max_anchors > 0 && anchors_of(svg) > options.max_anchors) __builtin_trap();
  trace_string_free(svg);
  trace_string_free(error);

  char* text = trace_to_svg_text(rgba.data(), width, height, &cluster);
  if (!text) __builtin_trap();  // every valid bitmap gives a text
  check_svg(text);
  trace_string_free(text);

  // Preset lookups: a canary after the stated capacity must survive.
  const std::uint32_t index = in.take<std::uint8_t>() % 16;
  const std::int32_t capacity = static_cast<std::int8_t>(in.take<std::uint8_t>()) % 24;
  char buffer[40];
  std::memset(buffer, 0x7E, sizeof buffer);
  const std::int32_t length = trace_preset_name(index, buffer, capacity);
  if ((index >= 12) != (length == -1)) __builtin_trap();
  for (std::size_t i = capacity > 0 ? std::size_t(capacity) : 0; i < sizeof buffer; ++i)
    if (buffer[i] != 0x7E) __builtin_trap();
  if (length >= 0 && capacity > 0 &&
      std::strlen(buffer) != std::size_t(std::min(length, capacity - 1)))
    __builtin_trap();

  const std::string name(reinterpret_cast<const char*>(data), size);
  TraceOptions found;
  std::memset(&found, 0x33, sizeof found);
  if (trace_preset_options(name.c_str(), &found) == 1) {
    char* again = trace_image_checked(rgba.data(), width, height, &found, &error);
    check_svg(again);
    trace_string_free(again);
    trace_string_free(error);
  }
  return 0;
}
