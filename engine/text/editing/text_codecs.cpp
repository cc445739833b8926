#include "text/editing/text_codecs.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "scene/base64.h"
#include "scene/json_string.h"
#include "scene/utf8.h"
#include "scene/writer.h"
#include "text/editing/editor_json.h"
#include "text/editing/text_style_values.h"

namespace svgscene {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of a numeric reference's name ("#65", "#x41"); 0 when the name is no numeric
// reference. Accumulation stops past U+10FFFF, so a long run of digits cannot wrap around to a
// valid character.
std::uint32_t numeric_reference(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  std::uint32_t value = 0;
  for (char c : digits) {
    const int d = hex ? hex_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) return 0;
    if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
  }
  return value;
}

}  // namespace

std::string xml_text_decode(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '&') {
      out.push_back(c);
      ++i;
      continue;
    }
    const std::size_t semi = text.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i >= 13) {
      out.push_back('&');
      ++i;
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    bool known = true;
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
    } else if (const std::uint32_t cp = numeric_reference(name); cp != 0) {
      append_utf8(out, cp);
    } else {
      known = false;
    }
    if (known) {
      i = semi + 1;
    } else {
      out.push_back('&');
      ++i;
    }
  }
  return out;
}

std::string xml_text_encode(std::string_view text) { return escape_text(text); }

bool AreaParaOverride::empty() const {
  return !align && !indent_left && !indent_right && !indent_first && !space_before &&
         !space_after && !hyphenate && !leading && !auto_leading;
}

namespace {

void drop_trailing_empty(std::vector<AreaParaOverride>& paras) {
  while (!paras.empty() && paras.back().empty()) paras.pop_back();
}

// A member's value as text: a string, "1"/"0" for true/false, a run of number characters, or
// nothing for null. False on a syntax error.
bool read_para_value(JsonCursor& cur, std::optional<std::string>& out) {
  const char c = json_peek(cur);
  if (c == '"') {
    out = json_read_string(cur);
    return cur.ok;
  }
  if (json_take(cur, "null")) return true;
  if (json_take(cur, "true")) {
    out = "1";
    return true;
  }
  if (json_take(cur, "false")) {
    out = "0";
    return true;
  }
  const std::size_t start = cur.pos;
  while (cur.pos < cur.json.size()) {
    const char d = cur.json[cur.pos];
    if (!((d >= '0' && d <= '9') || d == '+' || d == '-' || d == '.' || d == 'e' || d == 'E')) {
      break;
    }
    ++cur.pos;
  }
  if (cur.pos == start) return false;
  out = std::string(cur.json.substr(start, cur.pos - start));
  return true;
}

// The decimal or scientific number at the start of `text`; 0 when there is none or it is out of
// the range of double, so every stored value reads back as a finite number.
double para_number(std::string_view text) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return 0;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() > 0) end = i;
  }
  std::string_view number = text.substr(0, end);
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  double value = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  return r.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

bool read_para_entry(JsonCursor& cur, AreaParaOverride& entry) {
  json_skip_space(cur);
  if (json_take(cur, "null")) return true;
  return json_read_object(cur, true, [&](JsonCursor& c, const std::string& key) {
    std::optional<std::string> value;
    if (!read_para_value(c, value)) return false;
    if (value && !value->empty()) store_para_member(entry, key, *value);
    return true;
  });
}

}  // namespace

void store_para_member(AreaParaOverride& entry, const std::string& key, const std::string& v) {
  if (key == "align") {
    entry.align = v;
  } else if (key == "il") {
    entry.indent_left = para_number(v);
  } else if (key == "ir") {
    entry.indent_right = para_number(v);
  } else if (key == "ifi") {
    entry.indent_first = para_number(v);
  } else if (key == "sb") {
    entry.space_before = para_number(v);
  } else if (key == "sa") {
    entry.space_after = para_number(v);
  } else if (key == "hy") {
    entry.hyphenate = para_number(v) != 0 ? 1 : 0;
  } else if (key == "lead") {
    if (v == "auto") {
      entry.auto_leading = true;
    } else {
      entry.leading = para_number(v);
    }
  }
}

std::vector<AreaParaOverride> decode_area_paras(std::string_view value) {
  if (value.empty()) return {};
  std::string json;
  if (!base64_decode(value, json)) return {};
  JsonCursor cur{json};
  std::vector<AreaParaOverride> paras;
  const bool ok = json_read_array(cur, [&](JsonCursor& c) {
    AreaParaOverride entry;
    if (!read_para_entry(c, entry)) return false;
    paras.push_back(std::move(entry));
    return true;
  });
  if (!ok) return {};
  drop_trailing_empty(paras);
  return paras;
}

std::string encode_area_paras(std::vector<AreaParaOverride> paras) {
  drop_trailing_empty(paras);
  if (paras.empty()) return {};
  std::string json = "[";
  for (std::size_t i = 0; i < paras.size(); ++i) {
    if (i) json.push_back(',');
    const AreaParaOverride& p = paras[i];
    if (p.empty()) {
      json += "null";
      continue;
    }
    std::string members;
    auto member = [&](const char* key, const std::string& bare) {
      if (!members.empty()) members.push_back(',');
      members += '"';
      members += key;
      members += "\":";
      members += bare;
    };
    if (p.align) member("align", "\"" + json_escape_stored(*p.align) + "\"");
    if (p.indent_left) member("il", r6str(*p.indent_left));
    if (p.indent_right) member("ir", r6str(*p.indent_right));
    if (p.indent_first) member("ifi", r6str(*p.indent_first));
    if (p.space_before) member("sb", r6str(*p.space_before));
    if (p.space_after) member("sa", r6str(*p.space_after));
    if (p.hyphenate) member("hy", *p.hyphenate != 0 ? "1" : "0");
    if (p.auto_leading && *p.auto_leading) {
      member("lead", "\"auto\"");
    } else if (p.leading) {
      member("lead", r6str(*p.leading));
    }
    json += '{' + members + '}';
  }
  json.push_back(']');
  return base64_encode(json);
}

bool clear_para_align_override(std::string_view value, std::string& out) {
  std::vector<AreaParaOverride> paras = decode_area_paras(value);
  bool removed = false;
  for (AreaParaOverride& p : paras) {
    if (p.align) {
      p.align.reset();
      removed = true;
    }
  }
  if (!removed) return false;
  out = encode_area_paras(std::move(paras));
  return true;
}

}  // namespace svgscene
