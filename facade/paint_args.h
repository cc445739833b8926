// Argument readers the paint palettes' methods share: json numbers and integers as the palettes
// pass them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace fenwa {

// Clamped into the 32-bit range before narrowing, so a huge index means "past the end" and never
// wraps.
std::int32_t fnwa_saturate_i32(std::int64_t v);

// A json number, a boolean (1 or 0) or a text read as its leading number (0 when it has none);
// absent for any other type.
std::optional<double> fnwa_json_double(const nlohmann::json& v);

// A json integer, or any value fnwa_json_double reads (truncated), saturated into the 32-bit
// range; absent for other types and for NaN.
std::optional<std::int32_t> fnwa_json_i32(const nlohmann::json& v);

// The paint target word: exactly "stroke" selects the stroke, anything else the fill.
inline bool fnwa_is_stroke_word(std::string_view word) { return word == "stroke"; }

}  // namespace fenwa
