#include "render/style_values.h"

#include <charconv>
#include <cmath>
#include <iterator>

#include "scene/named_colors.h"
#include "scene/style_decl.h"

namespace svgscene {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_view(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool iequals(std::string_view a, std::string_view lower_b) {
  if (a.size() != lower_b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower_b[i]) return false;
  }
  return true;
}

bool istarts_with(std::string_view a, std::string_view lower_prefix) {
  return a.size() >= lower_prefix.size() && iequals(a.substr(0, lower_prefix.size()), lower_prefix);
}

std::uint32_t argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Rounds half away from zero after clamping to [0, 255]; NaN cannot reach here (the number reader
// refuses it).
std::uint32_t channel_byte(double v) {
  if (v < 0) v = 0;
  if (v > 255) v = 255;
  return static_cast<std::uint32_t>(std::round(v));
}

bool parse_hex_color(std::string_view digits, std::uint32_t& out) {
  const std::size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  int v[8];
  for (std::size_t i = 0; i < digits.size(); ++i) {
    v[i] = hex_digit_value(digits[i]);
    if (v[i] < 0) return false;
  }
  switch (digits.size()) {
    case 3:
    case 4: {
      const std::uint32_t a = digits.size() == 4 ? static_cast<std::uint32_t>(v[3] * 17) : 255;
      out = argb(a, v[0] * 17, v[1] * 17, v[2] * 17);
      return true;
    }
    case 6:
    case 8: {
      const std::uint32_t a =
          digits.size() == 8 ? static_cast<std::uint32_t>(v[6] * 16 + v[7]) : 255;
      out = argb(a, v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
      return true;
    }
    default:
      return false;
  }
}

bool parse_rgb_function(std::string_view t, std::uint32_t& out) {
  const std::size_t open = t.find('(');
  const std::size_t close = t.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return false;
  }
  const std::string_view inside = t.substr(open + 1, close - open - 1);
  double comp[4] = {0, 0, 0, 0};
  bool percent[4] = {false, false, false, false};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = inside.find(',', start);
    const std::string_view piece = trim_view(
        inside.substr(start, comma == std::string_view::npos ? inside.npos : comma - start));
    if (count < 4) {
      percent[count] = !piece.empty() && piece.back() == '%';
      double v = 0;
      if (read_style_number(piece, v) == 0) v = 0;
      comp[count] = v;
    }
    ++count;  // components past the fourth are ignored
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (count < 3) return false;
  std::uint32_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    rgb[i] = channel_byte(percent[i] ? comp[i] / 100.0 * 255.0 : comp[i]);
  }
  std::uint32_t a = 255;
  if (count >= 4) {
    double alpha = percent[3] ? comp[3] / 100.0 : comp[3];
    if (alpha < 0) alpha = 0;
    if (alpha > 1) alpha = 1;
    a = channel_byte(alpha * 255.0);
  }
  out = argb(a, rgb[0], rgb[1], rgb[2]);
  return true;
}

// Calls `f` with every number of `text`, skipping any character that starts no number; stops
// early when `f` returns false.
template <typename F>
void scan_numbers_skipping(std::string_view text, F&& f) {
  std::size_t i = 0;
  while (i < text.size()) {
    double v = 0;
    const std::size_t used = read_style_number(text.substr(i), v);
    if (used == 0) {
      ++i;
      continue;
    }
    i += used;
    if (!f(v)) return;
  }
}

}  // namespace

std::size_t read_style_number(std::string_view s, double& out) {
  std::size_t i = 0;
  while (i < s.size() && is_space(s[i])) ++i;
  std::size_t j = i;
  // from_chars takes no leading '+'; strtod does, once.
  if (j < s.size() && s[j] == '+') {
    ++j;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) return 0;
  }
  double v = 0;
  const char* begin = s.data() + j;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
  if (ec == std::errc::invalid_argument) return 0;
  if (ec == std::errc::result_out_of_range) {
    // Too large is unusable; too small underflows to zero, as strtod gives.
    std::size_t e = 0;
    while (begin + e < ptr && begin[e] != 'e' && begin[e] != 'E') ++e;
    if (begin + e + 1 >= ptr || begin[e + 1] != '-') return 0;
    v = 0;
  }
  // inf and nan are numbers to strtod but never usable sizes or coordinates.
  if (!std::isfinite(v)) return 0;
  out = v;
  return static_cast<std::size_t>(ptr - s.data());
}

const std::string* style_property(const StyleDeclarations& decls, const Node& node,
                                  std::string_view name) {
  if (!decls.empty()) {
    if (auto it = decls.find(std::string(name)); it != decls.end()) return &it->second;
  }
  const Attr* a = node.find(name);
  if (a && a->has_value) return &a->value;
  return nullptr;
}

std::optional<std::string_view> style_property(const Node& node, std::string_view name) {
  if (const Attr* style = node.find("style"); style && style->has_value) {
    // The last declaration of the name wins, as in the map, unless an earlier one is important.
    std::optional<std::string_view> found;
    bool important = false;
    std::size_t pos = 0;
    StyleDeclarationView d;
    while (next_style_declaration(style->value, pos, d)) {
      if (!iequals(d.name, name) || (important && !d.important)) continue;
      found = d.value;
      important = d.important;
    }
    if (found) return found;
  }
  const Attr* a = node.find(name);
  if (a && a->has_value) return std::string_view(a->value);
  return std::nullopt;
}

bool parse_css_color(std::string_view text, std::uint32_t& out) {
  const std::string_view t = trim_view(text);
  if (t.empty()) return false;
  if (iequals(t, "transparent")) {
    out = 0x00000000u;
    return true;
  }
  if (t[0] == '#') return parse_hex_color(t.substr(1), out);
  if (istarts_with(t, "rgb")) return parse_rgb_function(t, out);
  // No keyword is longer than 20 characters: longer text needs no lower-cased copy.
  if (t.size() > 20) return false;
  char buf[21];
  for (std::size_t i = 0; i < t.size(); ++i) buf[i] = lower(t[i]);
  if (auto rgb = named_color_rgb(std::string_view(buf, t.size()), NamedColorSet::css3)) {
    out = 0xFF000000u | *rgb;
    return true;
  }
  return false;
}

PaintValue read_paint(std::string_view text) {
  PaintValue p;
  const std::string_view t = trim_view(text);
  if (t.empty()) return p;
  if (iequals(t, "none")) {
    p.none = true;
    return p;
  }
  if (iequals(t, "currentcolor")) {
    p.current_color = true;
    return p;
  }
  if (istarts_with(t, "url(")) {
    const std::size_t close = t.find(')', 4);
    std::string_view ref = trim_view(
        t.substr(4, close == std::string_view::npos ? std::string_view::npos : close - 4));
    if (!ref.empty() && ref[0] == '#') ref.remove_prefix(1);
    if (ref.size() >= 2 && (ref[0] == '\'' || ref[0] == '"')) {
      ref = ref.substr(1, ref.size() - 2);
      // A quoted "#id" names the same element as an unquoted one: the registry holds bare ids.
      if (!ref.empty() && ref[0] == '#') ref.remove_prefix(1);
    }
    p.server_id = std::string(ref);
    if (close != std::string_view::npos) {
      const std::string_view fallback = trim_view(t.substr(close + 1));
      if (iequals(fallback, "none")) {
        p.none = true;
      } else if (parse_css_color(fallback, p.color)) {
        p.has_color = true;
      }
    }
    return p;
  }
  if (parse_css_color(t, p.color)) p.has_color = true;
  return p;
}

PaintSource paint_source(bool paint_none, ServerOutcome outcome) {
  if (paint_none) return PaintSource::nothing;
  switch (outcome) {
    case ServerOutcome::no_server:
    case ServerOutcome::unusable:
      return PaintSource::color;
    case ServerOutcome::shader:
      return PaintSource::shader;
    case ServerOutcome::no_shader:
      return PaintSource::nothing;
  }
  return PaintSource::color;
}

double parse_length(std::string_view text, double em_size, double fallback) {
  // A compact copy: white space dropped everywhere, letters lower-cased. Short values (nearly all)
  // stay on the stack.
  char small[64];
  std::string large;
  char* buf = small;
  if (text.size() > sizeof small) {
    large.resize(text.size());
    buf = large.data();
  }
  std::size_t n = 0;
  for (char c : text) {
    if (!is_space(c)) buf[n++] = lower(c);
  }
  const std::string_view s(buf, n);
  if (s.empty() || s.back() == '%') return fallback;
  double v = fallback;
  double read = 0;
  if (read_style_number(s, read) > 0) v = read;
  if (ends_with(s, "px")) return v;
  if (ends_with(s, "pt")) return v * 96.0 / 72.0;
  if (ends_with(s, "pc")) return v * 16.0;
  if (ends_with(s, "in")) return v * 96.0;
  if (ends_with(s, "cm")) return v * 96.0 / 2.54;
  if (ends_with(s, "mm")) return v * 96.0 / 25.4;
  if (ends_with(s, "em")) return v * em_size;
  if (ends_with(s, "ex")) return v * em_size * 0.5;
  return v;
}

double parse_number(std::string_view text, double fallback) {
  double v = 0;
  return read_style_number(text, v) > 0 ? v : fallback;
}

double parse_number_or_percent(std::string_view text, double fallback) {
  const std::string_view t = trim_view(text);
  if (t.empty()) return fallback;
  double v = 0;
  if (read_style_number(t, v) == 0) v = fallback;
  if (t.back() == '%') v /= 100.0;
  return v;
}

std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_space(text[i]) || text[i] == ',') {
      ++i;
      continue;
    }
    double v = 0;
    const std::size_t used = read_style_number(text.substr(i), v);
    if (used == 0) break;
    out.push_back(v);
    i += used;
  }
  return out;
}

bool attr_has_number_list(const Node& node, std::string_view name) {
  const Attr* a = node.find(name);
  if (!a || !a->has_value) return false;
  int count = 0;
  scan_numbers_skipping(a->value, [&](double) { return ++count < 2; });
  return count >= 2;
}

std::vector<double> scan_style_numbers(std::string_view text) {
  std::vector<double> out;
  scan_numbers_skipping(text, [&](double v) {
    out.push_back(v);
    return true;
  });
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace svgscene
