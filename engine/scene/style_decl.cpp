#include "scene/style_decl.h"

#include <cctype>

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

namespace {

std::string lower_ascii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void add_decl(std::vector<StyleDecl>& out, std::string_view piece) {
  const std::size_t colon = piece.find(':');
  if (colon == std::string_view::npos) return;
  std::string name = lower_ascii(trim_whitespace(piece.substr(0, colon)));
  if (name.empty()) return;
  out.push_back({std::move(name), trim_whitespace(piece.substr(colon + 1))});
}

}  // namespace

std::vector<StyleDecl> parse_style_decls(std::string_view style) {
  std::vector<StyleDecl> out;
  for (std::size_t start = 0; start < style.size();) {
    const std::size_t end = style_declaration_end(style, start);
    add_decl(out, style.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string serialize_style_decls(const std::vector<StyleDecl>& decls) {
  std::string out;
  for (const StyleDecl& d : decls) {
    if (!out.empty()) out.push_back(' ');
    out += d.name;
    out += ": ";
    out += d.value;
    out.push_back(';');
  }
  return out;
}

void tx_set_attr_unshadowed(Transaction& tx, const Node& node, const std::string& name,
                            const std::optional<std::string>& value) {
  tx.set_attr(node.nid, name, value);
  const Attr* style = node.find("style");
  if (!style || style->value.empty()) return;
  const std::string key = lower_ascii(trim_whitespace(name));
  std::vector<StyleDecl> decls = parse_style_decls(style->value);
  const std::size_t before = decls.size();
  std::erase_if(decls, [&](const StyleDecl& d) { return d.name == key; });
  if (decls.size() == before) return;
  std::string text = serialize_style_decls(decls);
  if (text.empty())
    tx.set_attr(node.nid, "style", std::nullopt);
  else
    tx.set_attr(node.nid, "style", std::move(text));
}

}  // namespace svgscene
