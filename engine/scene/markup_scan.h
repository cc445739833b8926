// Small scanners over SVG markup text, shared by the reader and the passes that edit a document
// as text, so that all of them agree where a tag, a declaration or a comment ends.
#pragma once

#include <cstddef>
#include <string_view>

namespace svgscene {

// White space of XML, of CSS and of the SVG attribute grammars: space, tab, line feed, form feed,
// carriage return (vertical tab is not among it).
constexpr bool is_space_char(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// `s` without the space characters (is_space_char) at either end.
constexpr std::string_view trim_space_chars(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && is_space_char(s[b])) ++b;
  while (e > b && is_space_char(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// `s` without blanks and tabs at either end; line feeds and other white space stay. The rule
// of the style values the text editor reads (font sizes, baseline shifts, letter spacing).
constexpr std::string_view trim_blanks(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Just after the next `terminator` at or after `from`; npos when there is none.
inline std::size_t markup_past(std::string_view s, std::string_view terminator, std::size_t from) {
  if (from > s.size()) return std::string_view::npos;
  const std::size_t at = s.find(terminator, from);
  return at == std::string_view::npos ? at : at + terminator.size();
}

// A "<!" declaration from `from` (just after "<!"): just after the first '>' met at bracket
// depth 0, or npos; a DOCTYPE's internal subset may hold '>'. `saw_bracket` tells whether a '['
// came before it.
inline std::size_t declaration_end(std::string_view s, std::size_t from,
                                   bool* saw_bracket = nullptr) {
  int depth = 0;
  bool bracket = false;
  for (std::size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '[') {
      ++depth;
      bracket = true;
    } else if (c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      if (saw_bracket) *saw_bracket = bracket;
      return i + 1;
    }
  }
  if (saw_bracket) *saw_bracket = bracket;
  return std::string_view::npos;
}

// The end of a start tag's name that begins at `from`: the first white space, '/' or '>' (or
// the end of the text).
inline std::size_t tag_name_end(std::string_view s, std::size_t from) {
  std::size_t i = from;
  while (i < s.size() && !is_space_char(s[i]) && s[i] != '/' && s[i] != '>') ++i;
  return i;
}

// The first '>' at or after `from` outside quoted stretches, or npos.
inline std::size_t tag_end(std::string_view s, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace svgscene
