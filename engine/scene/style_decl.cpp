#include "scene/style_decl.h"

namespace svgscene {

namespace {

bool is_trim_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

std::string_view trim_view(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && is_trim_space(s[b])) ++b;
  while (e > b && is_trim_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

void lower_in_place(std::string& s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
}

}  // namespace

std::string trim_space(std::string_view text) { return std::string(trim_view(text)); }

std::string trim_lower(std::string_view text) {
  std::string out(trim_view(text));
  lower_in_place(out);
  return out;
}

StyleDeclarations parse_style_declarations(std::string_view style) {
  StyleDeclarations decls;
  std::size_t p = 0;
  while (p < style.size()) {
    std::size_t end = style.find(';', p);
    if (end == std::string_view::npos) end = style.size();
    const std::string_view decl = style.substr(p, end - p);
    const std::size_t colon = decl.find(':');
    if (colon != std::string_view::npos) {
      std::string name = trim_lower(decl.substr(0, colon));
      if (!name.empty()) decls[std::move(name)] = trim_space(decl.substr(colon + 1));
    }
    p = end + 1;
  }
  return decls;
}

}  // namespace svgscene
