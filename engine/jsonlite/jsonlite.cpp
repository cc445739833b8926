#include "jsonlite.h"

#include <locale.h>

#include <cstdlib>
#include <cstring>

namespace jsonlite {
namespace {

locale_t c_locale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp <= 0x7F) {
    out += static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One parse: the text, the reading position and the first failure.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  bool document(Value& out) {
    if (s_.size() >= 3 && s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    if (!value(out, 0)) return false;
    skip_ws();
    if (pos_ < s_.size()) return fail("trailing characters", pos_);
    return true;
  }

  const std::string& error() const { return err_; }

 private:
  bool fail(const char* reason, std::size_t at) {
    err_ = std::string(reason) + " at byte " + std::to_string(at);
    return false;
  }

  void skip_ws() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }

  bool value(Value& v, int depth) {
    if (depth > kMaxDepth) return fail("nesting too deep", pos_);
    skip_ws();
    if (pos_ >= s_.size()) return fail("unexpected end", pos_);
    const char c = s_[pos_];
    if (c == '"') {
      v.kind = Kind::String;
      return string(v.string);
    }
    if (c == '[') return array(v, depth);
    if (c == '{') return object(v, depth);
    if (c == 't') return literal("true", v, Kind::Bool, true);
    if (c == 'f') return literal("false", v, Kind::Bool, false);
    if (c == 'n') return literal("null", v, Kind::Null, false);
    if (c == '-' || (c >= '0' && c <= '9')) return number(v);
    return fail("bad number", pos_);
  }

  bool literal(std::string_view word, Value& v, Kind kind, bool b) {
    if (s_.substr(pos_, word.size()) != word) return fail("unexpected token", pos_);
    pos_ += word.size();
    v.kind = kind;
    v.boolean = b;
    return true;
  }

  bool number(Value& v) {
    const std::size_t start = pos_;
    std::size_t i = pos_;
    if (s_[i] == '-') ++i;
    if (i >= s_.size() || s_[i] < '0' || s_[i] > '9') return fail("bad number", i);
    while (i < s_.size()) {
      const char c = s_[i];
      if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')
        ++i;
      else
        break;
    }
    const std::size_t n = i - start;
    char small[64];
    std::string big;
    const char* buf = small;
    if (n < sizeof small) {
      std::memcpy(small, s_.data() + start, n);
      small[n] = '\0';
    } else {
      big.assign(s_.data() + start, n);
      buf = big.c_str();
    }
    char* end = nullptr;
    const double d = strtod_l(buf, &end, c_locale());
    pos_ = i;
    if (end != buf + n) return fail("bad number", i);
    v.kind = Kind::Number;
    v.number = d;
    return true;
  }

  // Four hex digits after "\u" at pos_; the position moves past them.
  bool hex4(std::uint32_t& cp) {
    if (s_.size() - pos_ < 4) return fail("truncated \\u escape", pos_);
    cp = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = hex_digit(s_[pos_]);
      ++pos_;
      if (d < 0) return fail("bad \\u escape", pos_);
      cp = cp * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
  }

  bool string(std::string& out) {
    ++pos_;
    out.clear();
    for (;;) {
      const std::size_t run = pos_;
      while (pos_ < s_.size()) {
        const auto b = static_cast<unsigned char>(s_[pos_]);
        if (b == '"' || b == '\\' || b < 0x20) break;
        ++pos_;
      }
      out.append(s_.data() + run, pos_ - run);
      if (pos_ >= s_.size()) return fail("unterminated string", pos_);
      const auto b = static_cast<unsigned char>(s_[pos_]);
      if (b < 0x20) return fail("control character in string", pos_);
      if (b == '"') {
        ++pos_;
        return true;
      }
      ++pos_;  // the backslash
      if (pos_ >= s_.size()) return fail("unterminated escape", pos_);
      const char e = s_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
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
          std::uint32_t cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
          } else if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (s_.size() - pos_ < 6 || s_[pos_] != '\\' || s_[pos_ + 1] != 'u') {
              cp = 0xFFFD;
            } else {
              const std::size_t back = pos_;
              pos_ += 2;
              std::uint32_t low = 0;
              if (!hex4(low)) return false;
              if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
              } else {
                cp = 0xFFFD;
                pos_ = back;  // the second escape is read again on its own
              }
            }
          }
          append_utf8(out, cp);
          break;
        }
        default:
          return fail("bad escape", pos_);
      }
    }
  }

  bool array(Value& v, int depth) {
    v.kind = Kind::Array;
    ++pos_;
    skip_ws();
    if (pos_ < s_.size() && s_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      v.items.emplace_back();
      if (!value(v.items.back(), depth + 1)) return false;
      skip_ws();
      if (pos_ >= s_.size() || (s_[pos_] != ',' && s_[pos_] != ']'))
        return fail("expected ',' or ']'", pos_);
      if (s_[pos_++] == ']') break;
    }
    v.items.shrink_to_fit();
    return true;
  }

  bool object(Value& v, int depth) {
    v.kind = Kind::Object;
    ++pos_;
    skip_ws();
    if (pos_ < s_.size() && s_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      skip_ws();
      if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a member name", pos_);
      v.keys.emplace_back();
      if (!string(v.keys.back())) return false;
      skip_ws();
      if (pos_ >= s_.size() || s_[pos_] != ':') return fail("expected ':'", pos_);
      ++pos_;
      v.items.emplace_back();
      if (!value(v.items.back(), depth + 1)) return false;
      skip_ws();
      if (pos_ >= s_.size() || (s_[pos_] != ',' && s_[pos_] != '}'))
        return fail("expected ',' or '}'", pos_);
      if (s_[pos_++] == '}') break;
    }
    v.items.shrink_to_fit();
    v.keys.shrink_to_fit();
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::string err_;
};

}  // namespace

bool parse(std::string_view text, Value& out, std::string* err) {
  out = Value{};
  Reader reader(text);
  if (reader.document(out)) return true;
  out = Value{};
  if (err != nullptr) *err = reader.error();
  return false;
}

const Value* Value::get(std::string_view key) const {
  if (kind != Kind::Object) return nullptr;
  for (std::size_t i = 0; i < keys.size() && i < items.size(); ++i)
    if (keys[i] == key) return &items[i];
  return nullptr;
}

const Value* Value::get_path(const std::vector<std::string>& path) const {
  const Value* v = this;
  for (const std::string& k : path) {
    v = v->get(k);
    if (v == nullptr) return nullptr;
  }
  return v;
}

double Value::as_num(double def) const {
  if (kind == Kind::Number) return number;
  if (kind == Kind::Bool) return boolean ? 1 : 0;
  return def;
}

double Value::num(std::string_view key, double def) const {
  const Value* v = get(key);
  return v != nullptr ? v->as_num(def) : def;
}

bool Value::flag(std::string_view key, bool def) const {
  const Value* v = get(key);
  if (v == nullptr) return def;
  if (v->kind == Kind::Number) return v->number != 0;
  if (v->kind == Kind::Bool) return v->boolean;
  return def;
}

std::string Value::str(std::string_view key, const std::string& def) const {
  const Value* v = get(key);
  return v != nullptr && v->kind == Kind::String ? v->string : def;
}

const std::vector<Value>* Value::array(std::string_view key) const {
  const Value* v = get(key);
  return v != nullptr && v->kind == Kind::Array ? &v->items : nullptr;
}

}  // namespace jsonlite
