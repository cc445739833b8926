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

namespace {

bool is_css_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view trim_css(std::string_view v) {
  while (true) {
    while (!v.empty() && is_css_space(v.front())) v.remove_prefix(1);
    while (!v.empty() && is_css_space(v.back())) v.remove_suffix(1);
    // Comments at either end belong to no part of the declaration.
    if (v.substr(0, 2) == "/*") {
      const std::size_t close = v.find("*/", 2);
      v.remove_prefix(close == std::string_view::npos ? v.size() : close + 2);
      continue;
    }
    if (v.size() >= 4 && v.substr(v.size() - 2) == "*/") {
      const std::size_t open = v.rfind("/*", v.size() - 3);
      if (open != std::string_view::npos) {
        v.remove_suffix(v.size() - open);
        continue;
      }
    }
    return v;
  }
}

}  // namespace

std::size_t style_declaration_end(std::string_view text, std::size_t from) {
  char quote = 0;
  int depth = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t close = text.find("*/", i + 2);
      if (close == std::string_view::npos) return text.size();
      i = close + 1;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    } else if (c == ';' && depth == 0) {
      return i;
    }
  }
  return text.size();
}

bool next_style_declaration(std::string_view text, std::size_t& pos, StyleDeclarationView& out) {
  if (pos >= text.size()) return false;
  const std::size_t start = pos;
  const std::size_t i = style_declaration_end(text, start);
  pos = i + 1;
  const std::string_view piece = trim_css(text.substr(start, i - start));
  out = StyleDeclarationView{};
  const std::size_t colon = piece.find(':');
  if (colon == std::string_view::npos) return true;
  out.name = trim_css(piece.substr(0, colon));
  std::string_view value = trim_css(piece.substr(colon + 1));
  if (const std::size_t bang = value.rfind('!'); bang != std::string_view::npos) {
    const std::string word = trim_lower(trim_css(value.substr(bang + 1)));
    if (word == "important") {
      out.important = true;
      value = trim_css(value.substr(0, bang));
    }
  }
  out.value = value;
  return true;
}

StyleDeclarations parse_style_declarations(std::string_view style) {
  StyleDeclarations decls;
  std::unordered_map<std::string, bool> important;
  std::size_t pos = 0;
  StyleDeclarationView d;
  while (next_style_declaration(style, pos, d)) {
    std::string name = trim_lower(d.name);
    if (name.empty()) continue;
    bool& was_important = important[name];
    if (was_important && !d.important) continue;
    was_important = d.important;
    decls[std::move(name)] = std::string(d.value);
  }
  return decls;
}

}  // namespace svgscene
