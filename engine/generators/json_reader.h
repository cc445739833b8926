// The small JSON reader behind generator definitions: objects, arrays, strings, numbers,
// booleans and null, nested at most 32 levels; numbers read like strtod in the C locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene::gen {

struct JsonValue {
  enum class Kind { Null, Number, String, Bool, Object, Array };
  Kind kind = Kind::Null;
  double number = 0;
  std::string text;
  bool boolean = false;
  // An object's members are keys[i] with values[i], in text order, repeats kept; an array's
  // elements are values.
  std::vector<std::string> keys;
  std::vector<JsonValue> values;

  // The first member with this key, or null.
  const JsonValue* member(std::string_view key) const;
};

struct JsonCursor {
  std::string_view text;
  std::size_t pos = 0;
  int depth = 0;
};

inline constexpr int kJsonMaxDepth = 32;

bool json_read_value(JsonCursor& cur, JsonValue& out);
bool json_read_string(JsonCursor& cur, std::string& out);

// strtoul's reading of `s` in base 10 or 16 (leading blanks, a sign, "0x" in base 16), with
// ULONG_MAX on overflow and a negated value wrapping as strtoul's does.
unsigned long long c_strtoul(std::string_view s, int base);

}  // namespace svgscene::gen
