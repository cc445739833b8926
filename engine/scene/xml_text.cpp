#include "scene/xml_text.h"

#include <charconv>
#include <utility>

namespace svgscene {

namespace {

// The text of one reference name ("lt", "#38", "#x26") decoded into `out`; false when the name
// is none of the accepted forms.
bool decode_reference(std::string_view name, std::string& out) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [entity, ch] : kNamed) {
    if (name == entity) {
      out += ch;
      return true;
    }
  }
  if (name.size() < 2 || name[0] != '#') return false;
  std::string_view digits = name.substr(1);
  int base = 10;
  if (digits[0] == 'x' || digits[0] == 'X') {
    digits.remove_prefix(1);
    base = 16;
  }
  if (digits.empty()) return false;
  // from_chars takes no sign or prefix, so "complete conversion" means every character is a digit.
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || end != digits.data() + digits.size()) return false;
  // NUL, surrogates and values beyond Unicode would make invalid text: they are not written.
  if (value != 0 && value <= 0x10FFFF && is_unicode_scalar(static_cast<std::uint32_t>(value))) {
    append_utf8(out, static_cast<std::uint32_t>(value));
  }
  return true;
}

}  // namespace

std::string decode_text_references(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    std::size_t semi = text.find(';', i + 1);
    if (semi == std::string_view::npos || semi - i > 10 ||
        !decode_reference(text.substr(i + 1, semi - i - 1), out)) {
      out += '&';
      ++i;
      continue;
    }
    i = semi + 1;
  }
  return out;
}

namespace {

// Reads one UTF-8 sequence at `i`; false for a malformed or overlong one.
bool next_code_point(std::string_view s, std::size_t& i, std::uint32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  if (b < 0x80) {
    cp = b;
    len = 1;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F;
    len = 2;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F;
    len = 3;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07;
    len = 4;
  } else {
    return false;
  }
  if (i + len > s.size()) return false;
  for (std::size_t k = 1; k < len; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (cb & 0x3F);
  }
  static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += len;
  return true;
}

bool is_name_start(std::uint32_t c, bool colon) {
  if (c == ':') return colon;
  return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool is_name_char(std::uint32_t c, bool colon) {
  return is_name_start(c, colon) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool check_name(std::string_view name, bool colon) {
  if (name.empty()) return false;
  std::size_t i = 0;
  bool first = true;
  while (i < name.size()) {
    std::uint32_t cp = 0;
    if (!next_code_point(name, i, cp)) return false;
    if (first ? !is_name_start(cp, colon) : !is_name_char(cp, colon)) return false;
    first = false;
  }
  return true;
}

}  // namespace

bool is_xml_name(std::string_view name) { return check_name(name, true); }

bool is_xml_ncname(std::string_view name) { return check_name(name, false); }

bool is_xml_qname(std::string_view name) {
  std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return is_xml_ncname(name);
  return is_xml_ncname(name.substr(0, colon)) && is_xml_ncname(name.substr(colon + 1));
}

std::string sanitize_ncname(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  std::size_t i = 0;
  bool first = true;
  while (i < text.size()) {
    std::size_t start = i;
    std::uint32_t cp = 0;
    if (!next_code_point(text, i, cp)) {
      out += '_';
      i = start + 1;
    } else if (!is_name_char(cp, false)) {
      out += '_';
    } else {
      if (first && !is_name_start(cp, false)) out += '_';
      out.append(text.substr(start, i - start));
    }
    first = false;
  }
  return out;
}

}  // namespace svgscene
