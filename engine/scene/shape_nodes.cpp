#include "scene/shape_nodes.h"

#include <algorithm>
#include <cctype>

#include "scene/node_builders.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trim_all(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string rgb(int r, int g, int b) {
  return "rgb(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
}

std::string normalise_paint(const std::string& v) {
  if (v.empty() || v == "none" || v == "currentcolor" || v.starts_with("url(")) return v;
  const auto all_hex = [&](std::size_t n) {
    return std::all_of(v.begin() + 1, v.begin() + static_cast<std::ptrdiff_t>(n),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  };
  if (v.size() == 4 && v[0] == '#' && all_hex(4)) {
    return rgb(17 * hex_digit_value(v[1]), 17 * hex_digit_value(v[2]), 17 * hex_digit_value(v[3]));
  }
  if (v.size() == 7 && v[0] == '#' && all_hex(7)) {
    const auto pair = [&](std::size_t i) {
      return 16 * hex_digit_value(v[i]) + hex_digit_value(v[i + 1]);
    };
    return rgb(pair(1), pair(3), pair(5));
  }
  if (v.size() >= 3 && v.compare(0, 3, "rgb") == 0) {
    std::vector<std::string> tokens;
    std::string cur;
    for (const char c : v) {
      if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
        cur += c;
      } else if (!cur.empty()) {
        tokens.push_back(std::move(cur));
        cur.clear();
      }
    }
    if (!cur.empty()) tokens.push_back(std::move(cur));
    if (tokens.size() == 3) return "rgb(" + tokens[0] + ", " + tokens[1] + ", " + tokens[2] + ")";
    if (tokens.size() == 4) {
      return "rgba(" + tokens[0] + ", " + tokens[1] + ", " + tokens[2] + ", " + tokens[3] + ")";
    }
  }
  return v;
}

}  // namespace

void make_path_node(Node& node) {
  std::erase_if(node.attrs, [](const Attr& a) {
    return std::find(std::begin(kShapeGeometryAttrs), std::end(kShapeGeometryAttrs), a.name) !=
           std::end(kShapeGeometryAttrs);
  });
  node.type = NodeType::Element;
  node.tag = "path";
  node.kind = classify("path");
  node.children.clear();
  node.raw_start.clear();
  make_self_closing(node);
}

void node_erase_attr(Node& node, std::string_view name) {
  std::erase_if(node.attrs, [&](const Attr& a) { return a.name == name; });
}

void node_put_attr(Node& node, const std::string& name, const std::string& value) {
  for (Attr& a : node.attrs) {
    if (a.name != name) continue;
    a.value = value;
    a.has_value = true;
    a.quote = '"';
    a.raw.clear();
    a.rebuild = true;
    return;
  }
  node.attrs.push_back(make_attr(name, value));
}

std::string inline_style_value(const Node& node, std::string_view property) {
  const std::string style = node.attr("style");
  std::size_t p = 0;
  while (p < style.size()) {
    const std::size_t colon = style.find(':', p);
    if (colon == std::string::npos) return {};
    const std::string name = lower(trim_all(std::string_view(style).substr(p, colon - p)));
    const std::size_t semi = style.find(';', colon + 1);
    const std::size_t end = semi == std::string::npos ? style.size() : semi;
    if (name == property) {
      std::string_view v = std::string_view(style).substr(colon + 1, end - colon - 1);
      const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
      while (!v.empty() && blank(v.front())) v.remove_prefix(1);
      while (!v.empty() && blank(v.back())) v.remove_suffix(1);
      return std::string(v);
    }
    if (semi == std::string::npos) return {};
    p = semi + 1;
  }
  return {};
}

std::string effective_style_value(const Node& node, std::string_view property) {
  std::string v = inline_style_value(node, property);
  if (v.empty()) v = node.attr(property);
  if (v.empty()) {
    if (property == "fill") v = "#000000";
    if (property == "stroke") v = "none";
    if (property == "stroke-width" || property == "opacity") v = "1";
    if (property == "mix-blend-mode") v = "normal";
  }
  v = lower(trim_all(v));
  if (property == "fill" || property == "stroke") return normalise_paint(v);
  if (property == "opacity" || property == "stroke-width") {
    double number = 0;
    if (read_c_double(v, number) > 0) return format_js_number(number);
  }
  return v;
}

}  // namespace svgscene
