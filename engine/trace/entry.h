// The pieces behind the C entry points, for the second engine and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trace/records.h"
#include "trace/trace_api.h"

namespace svgtrace {

inline constexpr const char* kOutOfMemoryText = "not enough memory to trace this image";

TraceParams trace_params_from(const TraceOptions& options);
std::uint64_t anchor_budget_from(const TraceOptions& options);

// width * height * 4 as a size the process can allocate, or nothing when it overflows.
std::optional<std::size_t> rgba_byte_length(std::int64_t width, std::int64_t height);

// Appends an integer in decimal.
void append_integer(std::string& out, std::int64_t value);
void append_integer(std::string& out, std::uint64_t value);

// Appends a coordinate with at most three decimals, trailing zeros dropped, never "-0".
void write_path_number(std::string& out, double value);
// The path data of a shape ("M x y L x y C ... Z", single blanks); empty when it has no nodes.
std::string shape_path_data(const TracedShape& shape);
std::string shapes_to_svg(const std::vector<TracedShape>& shapes, std::uint32_t width,
                          std::uint32_t height);

// Strips the characters with the Unicode White_Space property from both ends of UTF-8 text;
// nothing when the text is not valid UTF-8.
std::optional<std::string_view> trim_white_space(std::string_view text);

// A malloc'd NUL-terminated copy for the C interface; null when allocation fails.
char* new_c_string(std::string_view text) noexcept;

}  // namespace svgtrace
