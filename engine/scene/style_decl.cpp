#include "scene/style_decl.h"

#include "scene/node.h"

namespace svgscene {

namespace {

void lower_in_place(std::string& s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
}

}  // namespace

std::string trim_lower(std::string_view text) {
  std::string out = trim_ascii_space(text);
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
      if (!name.empty()) decls[std::move(name)] = trim_ascii_space(decl.substr(colon + 1));
    }
    p = end + 1;
  }
  return decls;
}

}  // namespace svgscene
