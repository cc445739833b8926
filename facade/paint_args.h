// Argument readers the paint palettes' methods share: json numbers and integers as the palettes
// pass them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace fenwa {

// Clamped into the 32-bit range before narrowing, so a huge index means "past the end" and never
// wraps.
std::int32_t fnwa_saturate_i32(std::int64_t v);

// A json number, a boolean (1 or 0) or a text read as its leading number (0 when it has none);
// absent for any other type.
std::optional<double> fnwa_json_double(const nlohmann::json& v);

// A json integer (or a finite number, truncated) saturated into the 32-bit range; absent for any
// other type and for NaN.
std::optional<std::int32_t> fnwa_json_i32(const nlohmann::json& v);

}  // namespace fenwa
