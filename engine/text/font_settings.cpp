#include "text/font_settings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "scene/node.h"

namespace svgscene {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with every white-space character removed and ASCII letters lower-cased: CSS keywords
// here are compared whatever spacing or case they were written with.
std::string compact_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (!is_space(c)) out.push_back(lower(c));
  }
  return out;
}

bool is_settings_keyword(std::string_view text) {
  const std::string k = compact_lower(text);
  return k.empty() || k == "normal" || k == "none" || k == "initial" || k == "inherit" ||
         k == "unset" || k == "revert";
}

struct RawItem {
  std::string_view tag;
  std::string_view value;
};

enum class AfterValue { skip_one_comma, skip_through_comma };

// Walks "tag value, tag value, ..." calling `judge` for every item. Every step consumes at least
// one character, so the walk ends on any input.
template <typename Judge>
void scan_items(std::string_view s, AfterValue after, Judge&& judge) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto skip_space = [&] {
    while (i < n && is_space(s[i])) ++i;
  };
  while (true) {
    skip_space();
    if (i >= n) break;
    RawItem item;
    if (s[i] == '"' || s[i] == '\'') {
      const char q = s[i];
      const std::size_t close = s.find(q, i + 1);
      if (close == std::string_view::npos) {
        // An unclosed quote takes the rest of the text as the tag; there is no value.
        item.tag = s.substr(i + 1);
        i = n;
        judge(item);
        break;
      }
      item.tag = s.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      const std::size_t b = i;
      while (i < n && !is_space(s[i]) && s[i] != ',') ++i;
      item.tag = s.substr(b, i - b);
    }
    skip_space();
    const std::size_t vb = i;
    while (i < n && !is_space(s[i]) && s[i] != ',') ++i;
    item.value = s.substr(vb, i - vb);
    skip_space();
    if (after == AfterValue::skip_one_comma) {
      if (i < n && s[i] == ',') ++i;
    } else {
      // Anything between a value and the next comma is ignored.
      while (i < n && s[i] != ',') ++i;
      if (i < n) ++i;
    }
    judge(item);
  }
}

template <typename T, typename V>
void set_or_append(std::vector<T>& list, std::uint32_t tag, V value) {
  for (T& item : list) {
    if (item.tag == tag) {
      item.value = value;  // the last setting wins, the first position is kept
      return;
    }
  }
  list.push_back(T{tag, value});
}

// A feature value: optional sign and base-10 digits, nothing else; negative values are refused
// and large ones clamp to 65535.
bool read_feature_integer(std::string_view v, std::uint32_t& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) {
    negative = v[i] == '-';
    ++i;
  }
  if (i >= v.size()) return false;
  std::uint32_t value = 0;
  for (; i < v.size(); ++i) {
    if (v[i] < '0' || v[i] > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(v[i] - '0');
    if (value > 65535) value = 65536;  // saturate: only "above the limit" matters from here on
  }
  if (negative && value != 0) return false;
  out = value > 65535 ? 65535 : value;
  return true;
}

struct StretchRow {
  std::string_view keyword;
  int width_class;
  double percentage;
};

constexpr StretchRow kStretch[] = {
    {"ultra-condensed", 1, 50},  {"extra-condensed", 2, 62.5}, {"condensed", 3, 75},
    {"semi-condensed", 4, 87.5}, {"normal", 5, 100},           {"semi-expanded", 6, 112.5},
    {"expanded", 7, 125},        {"extra-expanded", 8, 150},   {"ultra-expanded", 9, 200},
};

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// A numeric character reference name ("#123" or "#x1F"); false unless it is well formed and names
// a Unicode scalar value. Out-of-range values and surrogates stay as text rather than producing
// bytes that are not UTF-8.
bool numeric_reference(std::string_view name, std::uint32_t& cp) {
  if (name.size() < 2 || name[0] != '#') return false;
  std::uint64_t v = 0;
  if (name[1] == 'x' || name[1] == 'X') {
    if (name.size() < 3) return false;
    for (std::size_t i = 2; i < name.size(); ++i) {
      if (!is_hex(name[i])) return false;
      v = v * 16 + static_cast<std::uint64_t>(hex_value(name[i]));
    }
  } else {
    for (std::size_t i = 1; i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
      v = v * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
  }
  // Names are shorter than 12 characters, so at most ten digits: no 64-bit overflow above. A value
  // within 32 bits that is no scalar value (a surrogate, above U+10FFFF) still decodes: the encoder
  // writes U+FFFD for it. Digits beyond 32 bits leave the reference as text.
  if (v == 0 || v > 0xFFFFFFFFull) return false;
  cp = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace

std::uint32_t font_axis_tag(std::string_view s) {
  if (s.size() != 4) return 0;
  std::uint32_t tag = 0;
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E) return 0;
    tag = (tag << 8) | b;
  }
  return tag;
}

std::string font_axis_tag_name(std::uint32_t tag) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    if (c == '\0') break;
    out.push_back(c);
  }
  return out;
}

std::vector<FontVarAxis> parse_font_variation_settings(std::string_view text) {
  std::vector<FontVarAxis> out;
  if (is_settings_keyword(text)) return out;
  scan_items(text, AfterValue::skip_one_comma, [&](const RawItem& item) {
    const std::uint32_t tag = font_axis_tag(item.tag);
    if (tag == 0 || item.value.empty()) return;
    double v = 0;
    if (read_c_double(item.value, v) == 0) return;
    // A coordinate that is not a finite float would reach the font as NaN or infinity.
    if (!std::isfinite(v)) return;
    if (v > FLT_MAX) v = FLT_MAX;
    if (v < -FLT_MAX) v = -FLT_MAX;
    set_or_append(out, tag, static_cast<float>(v));
  });
  return out;
}

std::vector<FontFeature> parse_font_feature_settings(std::string_view text) {
  std::vector<FontFeature> out;
  if (is_settings_keyword(text)) return out;
  scan_items(text, AfterValue::skip_through_comma, [&](const RawItem& item) {
    const std::uint32_t tag = font_axis_tag(item.tag);
    if (tag == 0) return;
    std::uint32_t value = 1;
    if (!item.value.empty()) {
      const std::string v = compact_lower(item.value);
      if (v == "on") {
        value = 1;
      } else if (v == "off") {
        value = 0;
      } else if (!read_feature_integer(item.value, value)) {
        return;
      }
    }
    set_or_append(out, tag, value);
  });
  return out;
}

bool parse_font_stretch(std::string_view text, int& width_class, double& percentage) {
  const std::string k = compact_lower(text);
  if (k.empty()) return false;
  for (const StretchRow& row : kStretch) {
    if (k == row.keyword) {
      width_class = row.width_class;
      percentage = row.percentage;
      return true;
    }
  }
  if (k.back() != '%') return false;
  double v = 0;
  if (read_c_double(k, v) == 0 || !(v > 0) || !std::isfinite(v)) return false;
  int best_class = 5;
  double best = 1e18;
  for (const StretchRow& row : kStretch) {
    const double d = std::fabs(v - row.percentage);
    if (d < best) {  // strictly nearer: a tie stays with the narrower class
      best = d;
      best_class = row.width_class;
    }
  }
  width_class = best_class;
  percentage = v;
  return true;
}

std::string decode_xml_entities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  constexpr std::size_t kMaxName = 12;  // names this long or longer are never references
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c != '&') {
      out.push_back(c);
      ++i;
      continue;
    }
    // Only the next kMaxName characters can hold the ';' of a reference, which keeps the walk
    // linear on text full of bare '&'.
    const std::size_t window = std::min(n - (i + 1), kMaxName);
    const std::size_t semi = text.substr(i + 1, window).find(';');
    if (semi == std::string_view::npos) {
      out.push_back('&');
      ++i;
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi);
    bool decoded = true;
    std::uint32_t cp = 0;
    if (name == "amp") {
      out.push_back('&');
    } else if (name == "lt") {
      out.push_back('<');
    } else if (name == "gt") {
      out.push_back('>');
    } else if (name == "quot") {
      out.push_back('"');
    } else if (name == "apos") {
      out.push_back('\'');
    } else if (numeric_reference(name, cp)) {
      append_utf8(out, cp);
    } else {
      decoded = false;
    }
    if (decoded) {
      i += semi + 2;
    } else {
      out.push_back('&');
      ++i;
    }
  }
  return out;
}

}  // namespace svgscene
