#include "scene/style_decls.h"

#include <cctype>

namespace svgscene {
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
  std::size_t start = 0;
  char quote = 0;
  int depth = 0;  // open "(" and "[" outside strings
  for (std::size_t i = 0; i < style.size(); ++i) {
    const char c = style[i];
    if (quote) {
      if (c == '\\')
        ++i;  // an escaped character never ends the string
      else if (c == quote)
        quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    } else if (c == ';' && depth == 0) {
      add_decl(out, style.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < style.size()) add_decl(out, style.substr(start));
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
