#include "text/editing/editor_json.h"

#include <charconv>
#include <limits>

namespace svgscene {

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void json_skip_space(JsonCursor& cur) {
  while (cur.pos < cur.json.size() && is_json_space(cur.json[cur.pos])) ++cur.pos;
}

char json_peek(JsonCursor& cur) {
  json_skip_space(cur);
  return cur.pos < cur.json.size() ? cur.json[cur.pos] : '\0';
}

std::string json_read_string(JsonCursor& cur) {
  json_skip_space(cur);
  const std::string_view s = cur.json;
  if (cur.pos >= s.size() || s[cur.pos] != '"') {
    cur.ok = false;
    return {};
  }
  std::string out;
  for (std::size_t i = cur.pos + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      cur.pos = i + 1;
      return out;
    }
    if (c == '\\' && i + 1 < s.size()) {
      const char e = s[++i];
      out.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e);
      continue;
    }
    out.push_back(c);
  }
  cur.pos = s.size();
  cur.ok = false;
  return {};
}

std::int64_t json_read_int(JsonCursor& cur) {
  json_skip_space(cur);
  const std::string_view s = cur.json;
  const std::size_t start = cur.pos;
  std::size_t end = start;
  while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == '-')) ++end;
  cur.pos = end;
  if (end == start) {
    cur.ok = false;
    return 0;
  }
  std::int64_t value = 0;
  const auto r = std::from_chars(s.data() + start, s.data() + end, value);
  if (r.ec == std::errc::result_out_of_range) {
    return s[start] == '-' ? std::numeric_limits<std::int64_t>::min()
                           : std::numeric_limits<std::int64_t>::max();
  }
  return r.ec == std::errc() ? value : 0;
}

bool json_take(JsonCursor& cur, std::string_view word) {
  if (cur.pos > cur.json.size() || cur.json.substr(cur.pos, word.size()) != word) return false;
  cur.pos += word.size();
  return true;
}

}  // namespace svgscene
