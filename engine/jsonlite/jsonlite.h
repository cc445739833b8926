// A small JSON reader shared by the brush library and the importers: one pass over a complete
// text into a tree of plain values, and forgiving accessors that return a caller's default
// instead of failing. Objects keep every member in text order, repeated names included; lookups
// find the first. Numbers follow the C library's strtod in the C locale, so "01", "1." and
// "1e999" read (1, 1, +inf). Nesting stops at 512 levels. Strings keep their bytes as found;
// lone surrogate escapes become U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jsonlite {

enum class Kind : std::int32_t { Null = 0, Bool, Number, String, Array, Object };

inline constexpr int kMaxDepth = 512;

struct Value {
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Value> items;       // array elements, or object member values
  std::vector<std::string> keys;  // object member names; keys[i] names items[i]

  const Value* get(std::string_view key) const;
  const Value* get_path(const std::vector<std::string>& keys) const;
  double num(std::string_view key, double def) const;
  double as_num(double def) const;
  bool flag(std::string_view key, bool def) const;
  std::string str(std::string_view key, const std::string& def) const;
  const std::vector<Value>* array(std::string_view key) const;
};

// Reads the whole text into `out`. On failure `out` is an empty Null value and `*err` (when
// given) says why and where, e.g. "expected ':' at byte 12"; on success `*err` is untouched.
bool parse(std::string_view text, Value& out, std::string* err = nullptr);

}  // namespace jsonlite
