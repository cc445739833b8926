// The small tolerant JSON reader of the editor data stored in attributes ("data-fnwa-para",
// "data-fnwa-charstyles"). Those texts are written by hand in one fixed form; this reader takes
// them back and marks anything else as a failure instead of guessing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace svgscene {

struct JsonCursor {
  std::string_view json;
  std::size_t pos = 0;
  bool ok = true;  // a failed read clears it, and the reader that owns the cursor gives up
};

// Skips blanks, tabs, line feeds and carriage returns.
void json_skip_space(JsonCursor& cur);
// At `pos` (after white space): the next character, or 0 at the end.
char json_peek(JsonCursor& cur);
// After white space, a double-quoted string: \" \/ \\ \n \r \t are decoded, a backslash before
// any other character stands for that character (no \u escapes). Clears `ok` and returns ""
// when there is no opening quote or the text ends before the closing one.
std::string json_read_string(JsonCursor& cur);
// After white space, the longest run of digits and "-", read as a base-10 integer as far as it
// forms one ("1-2" is 1, "-" is 0); values beyond the range of int64 saturate. An empty run
// clears `ok` and gives 0.
std::int64_t json_read_int(JsonCursor& cur);
// Whether the text at `pos` starts with `word`; moves past it when it does.
bool json_take(JsonCursor& cur, std::string_view word);

// After white space, "[" items separated by "," and "]", `read_item(cur)` reading each item;
// "[]" has none. False on a syntax error or when an item's reader fails.
template <typename ReadItem>
bool json_read_array(JsonCursor& cur, ReadItem read_item) {
  if (json_peek(cur) != '[') return false;
  ++cur.pos;
  if (json_peek(cur) == ']') {
    ++cur.pos;
    return true;
  }
  while (true) {
    if (!read_item(cur)) return false;
    const char next = json_peek(cur);
    ++cur.pos;
    if (next == ']') return true;
    if (next != ',') return false;
  }
}

// After white space, "{" members separated by "," and "}": each a string key, ":" and a value
// that `read_member(cur, key)` reads. "{}" is accepted only when `allow_empty`. False on a
// syntax error or when a member's reader fails.
template <typename ReadMember>
bool json_read_object(JsonCursor& cur, bool allow_empty, ReadMember read_member) {
  if (json_peek(cur) != '{') return false;
  ++cur.pos;
  if (allow_empty && json_peek(cur) == '}') {
    ++cur.pos;
    return true;
  }
  while (true) {
    const std::string key = json_read_string(cur);
    if (!cur.ok || json_peek(cur) != ':') return false;
    ++cur.pos;
    if (!read_member(cur, key)) return false;
    const char next = json_peek(cur);
    ++cur.pos;
    if (next == '}') return true;
    if (next != ',') return false;
  }
}

}  // namespace svgscene
