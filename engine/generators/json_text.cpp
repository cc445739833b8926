// The generator JSON texts: the reader, the definition writer and reader, the catalogue, and the
// escaping of definitions into attribute markup.
#include <charconv>
#include <climits>
#include <cmath>

#include "generators/generator.h"
#include "generators/json_reader.h"
#include "scene/json_string.h"
#include "scene/node.h"

namespace svgscene::gen {
namespace {

bool json_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skip_blanks(JsonCursor& cur) {
  while (cur.pos < cur.text.size() && json_blank(cur.text[cur.pos])) ++cur.pos;
}

bool c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void append_utf8(std::string& out, unsigned long cp) {
  if (cp <= 0x7F) {
    out += static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool read_value_at_depth(JsonCursor& cur, JsonValue& out) {
  if (cur.depth >= kJsonMaxDepth) return false;
  ++cur.depth;
  skip_blanks(cur);
  if (cur.pos >= cur.text.size()) return false;
  const std::string_view s = cur.text;
  const char c = s[cur.pos];
  out = JsonValue{};
  if (c == '"') {
    out.kind = JsonValue::Kind::String;
    if (!json_read_string(cur, out.text)) return false;
  } else if (c == '[' || c == '{') {
    const bool object = c == '{';
    const char close = object ? '}' : ']';
    out.kind = object ? JsonValue::Kind::Object : JsonValue::Kind::Array;
    ++cur.pos;
    skip_blanks(cur);
    if (cur.pos < s.size() && s[cur.pos] == close) {
      ++cur.pos;
    } else {
      for (;;) {
        if (object) {
          skip_blanks(cur);
          std::string key;
          if (!json_read_string(cur, key)) return false;
          skip_blanks(cur);
          if (cur.pos >= s.size() || s[cur.pos] != ':') return false;
          ++cur.pos;
          out.keys.push_back(std::move(key));
        }
        JsonValue v;
        if (!read_value_at_depth(cur, v)) return false;
        out.values.push_back(std::move(v));
        skip_blanks(cur);
        if (cur.pos >= s.size()) return false;
        if (s[cur.pos] == ',') {
          ++cur.pos;
          continue;
        }
        if (s[cur.pos] == close) {
          ++cur.pos;
          break;
        }
        return false;
      }
    }
  } else if (s.substr(cur.pos, 4) == "true") {
    out.kind = JsonValue::Kind::Bool;
    out.boolean = true;
    cur.pos += 4;
  } else if (s.substr(cur.pos, 5) == "false") {
    out.kind = JsonValue::Kind::Bool;
    cur.pos += 5;
  } else if (s.substr(cur.pos, 4) == "null") {
    cur.pos += 4;
  } else {
    double v = 0;
    const std::size_t n = read_c_double(s.substr(cur.pos), v);
    if (n == 0) return false;
    out.kind = JsonValue::Kind::Number;
    out.number = v;
    cur.pos += n;
  }
  --cur.depth;
  return true;
}

void append_json_number(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += '0';
    return;
  }
  // Fixed six decimals, written in full (no cut at a buffer's width).
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  std::string_view t(buf, static_cast<std::size_t>(res.ptr - buf));
  if (t.find('.') != std::string_view::npos) {
    while (!t.empty() && t.back() == '0') t.remove_suffix(1);
    if (!t.empty() && t.back() == '.') t.remove_suffix(1);
  }
  if (t == "-0") t = "0";
  out.append(t);
}

void append_json_quote(std::string& out, std::string_view text) {
  out += '"';
  append_json_escaped(out, text);
  out += '"';
}

const char* kind_name(ParamKind kind) {
  switch (kind) {
    case ParamKind::Int:
      return "int";
    case ParamKind::Bool:
      return "bool";
    case ParamKind::Enum:
      return "enum";
    default:
      return "float";
  }
}

}  // namespace

const JsonValue* JsonValue::member(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return &values[i];
  }
  return nullptr;
}

unsigned long long c_strtoul(std::string_view s, int base) {
  std::size_t i = 0;
  while (i < s.size() && c_space(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  auto digit = [base](char c) {
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    return d < base ? d : -1;
  };
  if (base == 16 && i + 2 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') &&
      digit(s[i + 2]) >= 0) {
    i += 2;
  }
  unsigned long long v = 0;
  bool overflow = false;
  for (; i < s.size(); ++i) {
    const int d = digit(s[i]);
    if (d < 0) break;
    if (v > (ULLONG_MAX - static_cast<unsigned>(d)) / static_cast<unsigned>(base))
      overflow = true;
    else
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  if (overflow) return ULLONG_MAX;
  return negative ? 0ull - v : v;
}

bool json_read_value(JsonCursor& cur, JsonValue& out) { return read_value_at_depth(cur, out); }

bool json_read_string(JsonCursor& cur, std::string& out) {
  const std::string_view s = cur.text;
  if (cur.pos >= s.size() || s[cur.pos] != '"') return false;
  ++cur.pos;
  out.clear();
  while (cur.pos < s.size()) {
    const char c = s[cur.pos];
    if (c == '"') {
      ++cur.pos;
      return true;
    }
    if (c == '\\' && cur.pos + 1 < s.size()) {
      const char e = s[cur.pos + 1];
      cur.pos += 2;
      switch (e) {
        case 'b':
          out += '\x08';
          break;
        case 'f':
          out += '\x0C';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          if (cur.pos + 4 > s.size()) return false;
          // Exactly these four bytes; a value beyond four hex digits (a sign) is not valid.
          unsigned long long v = c_strtoul(s.substr(cur.pos, 4), 16);
          if (v > 0xFFFF) v = 0;
          append_utf8(out, static_cast<unsigned long>(v));
          cur.pos += 4;
          break;
        }
        default:
          out += e;
      }
      continue;
    }
    out += c;
    ++cur.pos;
  }
  return false;
}

std::string json_quote(std::string_view text) {
  std::string out;
  append_json_quote(out, text);
  return out;
}

std::string json_number(double v) {
  std::string out;
  append_json_number(out, v);
  return out;
}

std::string generator_def_json(const GeneratorDef& def) {
  std::string out = "{\"v\":1,\"generator\":";
  append_json_quote(out, def.generator);
  out += ",\"seed\":";
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, def.seed);
  out.append(buf, res.ptr);
  out += ",\"fill\":";
  append_json_quote(out, normalize_color(def.fill));
  out += ",\"stroke\":";
  append_json_quote(out, normalize_color(def.stroke));
  const std::string bg = background_color(def.background);
  if (!bg.empty()) {
    out += ",\"background\":";
    append_json_quote(out, bg);
  }
  out += ",\"w\":";
  append_json_number(out, def.w);
  out += ",\"h\":";
  append_json_number(out, def.h);
  if (def.mode == "object") {
    out += ",\"mode\":\"object\",\"x\":";
    append_json_number(out, def.x);
    out += ",\"y\":";
    append_json_number(out, def.y);
  }
  out += ",\"params\":{";
  const GeneratorEntry* entry = find_generator(def.generator);
  const ParamList params = entry != nullptr ? resolve_params(*entry, def.params) : def.params;
  bool first = true;
  for (const auto& [key, value] : params) {
    if (!first) out += ',';
    first = false;
    append_json_quote(out, key);
    out += ':';
    append_json_number(out, value);
  }
  out += "}}";
  return out;
}

bool generator_def_parse(std::string_view text, GeneratorDef& def) {
  JsonCursor cur{text, 0, 0};
  JsonValue root;
  if (!json_read_value(cur, root) || root.kind != JsonValue::Kind::Object) return false;
  using K = JsonValue::Kind;
  const JsonValue* g = root.member("generator");
  if (g == nullptr || g->kind != K::String) return false;
  const GeneratorEntry* entry = find_generator(g->text);
  if (entry == nullptr) return false;
  GeneratorDef next = def;
  next.generator = g->text;
  auto number = [&root](std::string_view key) -> const double* {
    const JsonValue* v = root.member(key);
    return v != nullptr && v->kind == K::Number ? &v->number : nullptr;
  };
  auto string = [&root](std::string_view key) -> const std::string* {
    const JsonValue* v = root.member(key);
    return v != nullptr && v->kind == K::String ? &v->text : nullptr;
  };
  if (const double* seed = number("seed"); seed != nullptr && *seed >= 0 && *seed < 9e15) {
    next.seed = static_cast<std::uint64_t>(*seed);
  }
  if (const std::string* fill = string("fill")) next.fill = *fill;
  if (const std::string* stroke = string("stroke")) next.stroke = *stroke;
  next.background.clear();
  if (const std::string* bg = string("background")) next.background = background_color(*bg);
  if (const double* w = number("w"); w != nullptr && *w > 0) next.w = *w;
  if (const double* h = number("h"); h != nullptr && *h > 0) next.h = *h;
  next.mode.clear();
  if (const std::string* mode = string("mode"); mode != nullptr && *mode == "object") {
    next.mode = "object";
    if (const double* x = number("x"); x != nullptr && std::isfinite(*x)) next.x = *x;
    if (const double* y = number("y"); y != nullptr && std::isfinite(*y)) next.y = *y;
  }
  ParamList supplied;
  if (const JsonValue* params = root.member("params");
      params != nullptr && params->kind == K::Object) {
    for (std::size_t i = 0; i < params->keys.size(); ++i) {
      const JsonValue& v = params->values[i];
      if (v.kind == K::Number)
        set_param_value(supplied, params->keys[i], v.number);
      else if (v.kind == K::Bool)
        set_param_value(supplied, params->keys[i], v.boolean ? 1 : 0);
    }
  }
  next.params = resolve_params(*entry, supplied);
  def = std::move(next);
  return true;
}

std::string generator_catalogue_json() {
  std::string out = "[";
  bool first_entry = true;
  for (const GeneratorInfo& g : generator_catalogue()) {
    if (!first_entry) out += ',';
    first_entry = false;
    out += "{\"id\":";
    append_json_quote(out, g.id);
    out += ",\"name\":";
    append_json_quote(out, g.name);
    out += ",\"category\":";
    append_json_quote(out, g.category);
    out += ",\"summary\":";
    append_json_quote(out, g.summary);
    out += ",\"seeded\":";
    out += g.seeded ? "true" : "false";
    out += ",\"stroked\":";
    out += g.stroked ? "true" : "false";
    out += ",\"params\":[";
    bool first_param = true;
    for (const ParamDesc& p : g.params) {
      if (!first_param) out += ',';
      first_param = false;
      out += "{\"key\":";
      append_json_quote(out, p.key);
      out += ",\"label\":";
      append_json_quote(out, p.label);
      out += ",\"help\":";
      append_json_quote(out, p.help);
      out += ",\"kind\":\"";
      out += kind_name(p.kind);
      out += "\",\"min\":";
      append_json_number(out, p.min);
      out += ",\"max\":";
      append_json_number(out, p.max);
      out += ",\"step\":";
      append_json_number(out, p.step);
      out += ",\"def\":";
      append_json_number(out, p.def);
      out += ",\"options\":[";
      for (std::size_t i = 0; i < p.options.size(); ++i) {
        if (i != 0) out += ',';
        append_json_quote(out, p.options[i]);
      }
      out += "]}";
    }
    out += "]}";
  }
  out += ']';
  return out;
}

std::string xml_attr_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string xml_attr_unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    const std::size_t semi = text.find(';', i + 1);
    if (semi == std::string_view::npos) {
      out += c;
      ++i;
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi - i - 1);
    const std::string_view whole = text.substr(i, semi - i + 1);
    i = semi + 1;
    if (name == "quot")
      out += '"';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "apos")
      out += '\'';
    else if (name == "amp")
      out += '&';
    else if (!name.empty() && name[0] == '#') {
      std::string_view digits = name.substr(1);
      int base = 10;
      if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        digits.remove_prefix(1);
      }
      // No valid digits read as 0 and give the byte 0, as the stored texts expect.
      const unsigned long long v = c_strtoul(digits, base);
      if (v <= 127)
        out += static_cast<char>(v);
      else
        out.append(whole);
    } else {
      out.append(whole);
    }
  }
  return out;
}

}  // namespace svgscene::gen
