#include "document/appearance/colors.h"

#include <cmath>
#include <cstdint>

#include "scene/named_colors.h"
#include "scene/node.h"

namespace svgscene {
namespace {

bool is_c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool all_hex(std::string_view s) {
  for (char c : s)
    if (hex_digit_value(c) < 0) return false;
  return true;
}

// The functional form on a trimmed, lower-cased text; the rest after the third number is not
// looked at.
std::optional<RGB> parse_rgb_function(std::string_view s) {
  std::size_t i = 3;
  if (i < s.size() && s[i] == 'a') ++i;
  if (i >= s.size() || s[i] != '(') return std::nullopt;
  ++i;
  double parts[3];
  for (int k = 0; k < 3; ++k) {
    while (i < s.size() && is_c_space(s[i])) ++i;
    if (k > 0) {
      if (i >= s.size() || s[i] != ',') return std::nullopt;
      ++i;
      while (i < s.size() && is_c_space(s[i])) ++i;
    }
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
    // Very long runs saturate rather than overflow; they clamp to 255 when formatted anyway.
    double v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      if (v < 1e9) v = v * 10 + (s[i] - '0');
    parts[k] = v;
  }
  return RGB{parts[0], parts[1], parts[2]};
}

int to_byte(double v) {
  if (std::isnan(v)) return 0;
  v = std::floor(v + 0.5);
  if (v < 0) return 0;
  if (v > 255) return 255;
  return static_cast<int>(v);
}

}  // namespace

std::string trim_lower_c_space(std::string_view text) {
  while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c_space(text.back())) text.remove_suffix(1);
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::optional<RGB> parse_paint(std::string_view text) {
  const std::string s = trim_lower_c_space(text);
  if (s.empty() || s == "none" || s.starts_with("url(")) return std::nullopt;
  if (s.size() == 4 && s[0] == '#' && all_hex(std::string_view(s).substr(1))) {
    return RGB{hex_digit_value(s[1]) * 17.0, hex_digit_value(s[2]) * 17.0,
               hex_digit_value(s[3]) * 17.0};
  }
  if (s.size() == 7 && s[0] == '#' && all_hex(std::string_view(s).substr(1))) {
    auto byte = [&](std::size_t at) {
      return hex_digit_value(s[at]) * 16.0 + hex_digit_value(s[at + 1]);
    };
    return RGB{byte(1), byte(3), byte(5)};
  }
  if (s.starts_with("rgb"))
    if (auto c = parse_rgb_function(s)) return c;
  if (s == "transparent") return RGB{0, 0, 0};
  if (auto rgb = named_color_rgb(s)) {
    return RGB{static_cast<double>((*rgb >> 16) & 0xFF), static_cast<double>((*rgb >> 8) & 0xFF),
               static_cast<double>(*rgb & 0xFF)};
  }
  return std::nullopt;
}

std::string rgb_to_hex(const RGB& color) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (double v : {color.r, color.g, color.b}) {
    const int b = to_byte(v);
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

}  // namespace svgscene
