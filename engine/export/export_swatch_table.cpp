#include "export/export_swatch_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>

namespace svgexport {
namespace {

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  std::size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    at += to.size();
  }
  return s;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The value of the first `name="..."` in the text; false when absent or unterminated.
bool quoted_value(std::string_view text, std::string_view name, std::size_t from,
                  std::string_view& value, std::size_t* next = nullptr) {
  const std::string needle = std::string(name) + "=\"";
  const std::size_t at = text.find(needle, from);
  if (at == std::string_view::npos) return false;
  const std::size_t begin = at + needle.size();
  const std::size_t end = text.find('"', begin);
  if (end == std::string_view::npos) return false;
  value = text.substr(begin, end - begin);
  if (next != nullptr) *next = end + 1;
  return true;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard Base64 with padding; any other character fails.
bool base64_decode(std::string_view in, std::string& out) {
  if (in.size() % 4 != 0) return false;
  out.clear();
  out.reserve(in.size() / 4 * 3);
  for (std::size_t i = 0; i < in.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int j = 0; j < 4; ++j) {
      const char c = in[i + j];
      if (c == '=') {
        // Padding only in the last group's last two places, and nothing after it.
        if (i + 4 != in.size() || j < 2) return false;
        v[j] = 0;
        ++pad;
      } else {
        if (pad > 0) return false;
        v[j] = base64_value(c);
        if (v[j] < 0) return false;
      }
    }
    const std::uint32_t n =
        (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
        (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
    out.push_back(static_cast<char>((n >> 16) & 0xFF));
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xFF));
  }
  return true;
}

std::string text_form(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

bool is_pdf_space(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool is_delimiter(char c) {
  return is_pdf_space(c) || c == '%' || c == '(' || c == ')' || c == '/' || c == '<' || c == '>' ||
         c == '[' || c == ']' || c == '{' || c == '}';
}

// A channel value times 255, rounded half away from zero; -1 outside 0..255.
int channel(double v) {
  const double r = std::round(v * 255.0);
  if (!(r >= 0 && r <= 255)) return -1;
  return static_cast<int>(r);
}

bool lookup(const SwatchCmykTable& table, const std::vector<double>& v, CmykColor& out) {
  int r, g, b;
  if (v.size() == 1) {
    r = g = b = channel(v[0]);
  } else {
    r = channel(v[0]);
    g = channel(v[1]);
    b = channel(v[2]);
  }
  if (r < 0 || g < 0 || b < 0) return false;
  const auto it = table.find((r << 16) | (g << 8) | b);
  if (it == table.end()) return false;
  out = it->second;
  return true;
}

struct SpaceState {
  std::string name;  // with its "/", empty after an operator with an implied space
  bool named = false;
  bool overridden = false;
};

struct Edit {
  std::size_t start, end;
  std::string text;
};

}  // namespace

bool read_pdf_number(std::string_view text, double& out) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
  std::string_view s = text;
  if (s[0] == '+') {
    s.remove_prefix(1);
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
  }
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::fixed);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string format_pdf_number(double x) {
  char buf[64];
  const double r = std::round(x);
  if (x == r && std::fabs(r) < 9.0e18) {
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r));
    return std::string(buf, res.ptr);
  }
  if (!std::isfinite(x)) return "0";
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 4);
  std::string s(buf, res.ec == std::errc() ? res.ptr : buf);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

std::string format_cmyk(const CmykColor& c) {
  return format_pdf_number(c.c) + " " + format_pdf_number(c.m) + " " + format_pdf_number(c.y) +
         " " + format_pdf_number(c.k);
}

SwatchCmykTable parse_swatch_cmyk(std::string_view svg) {
  SwatchCmykTable table;
  std::string_view raw;
  if (!quoted_value(svg, "se:swatches", 0, raw)) return table;
  std::string value(raw);
  if (value.find('&') != std::string::npos) {
    value = replace_all(std::move(value), "&quot;", "\"");
    value = replace_all(std::move(value), "&lt;", "<");
    value = replace_all(std::move(value), "&gt;", ">");
    value = replace_all(std::move(value), "&amp;", "&");
  }
  std::string json_text;
  if (!value.empty() && value[0] == '[') {
    json_text = std::move(value);
  } else if (!base64_decode(value, json_text)) {
    return table;
  }
  const nlohmann::json list = nlohmann::json::parse(json_text, nullptr, false);
  if (list.is_discarded() || !list.is_array() || list.empty()) return table;
  for (const auto& e : list)
    if (!e.is_object() || !e.contains("name") || !e.contains("hex") || !e.contains("id"))
      return table;

  std::set<std::string, std::less<>> referenced;
  for (std::string_view name :
       {std::string_view("se:fill-swatch"), std::string_view("se:stroke-swatch")}) {
    std::size_t from = 0;
    std::string_view id;
    while (quoted_value(svg, name, from, id, &from)) referenced.emplace(id);
  }
  std::string lower_svg;  // made on first need
  for (const auto& e : list) {
    const char* keys[] = {"c", "m", "y", "k"};
    bool numbers = true;
    for (const char* k : keys)
      if (!e.contains(k) || !e[k].is_number()) numbers = false;
    if (!numbers) continue;
    const std::string hex = ascii_lower(text_form(e["hex"]));
    if (hex == "none" || hex.size() != 7 || hex[0] != '#') continue;
    unsigned key = 0;
    const auto r = std::from_chars(hex.data() + 1, hex.data() + 7, key, 16);
    if (r.ec != std::errc() || r.ptr != hex.data() + 7) continue;
    bool used = referenced.count(text_form(e["id"])) > 0;
    if (!used) {
      if (lower_svg.empty()) lower_svg = ascii_lower(svg);
      used = lower_svg.find(hex) != std::string::npos;
    }
    if (!used || table.count(static_cast<int>(key)) > 0) continue;
    table[static_cast<int>(key)] =
        CmykColor{e["c"].get<double>() / 100.0, e["m"].get<double>() / 100.0,
                  e["y"].get<double>() / 100.0, e["k"].get<double>() / 100.0};
  }
  return table;
}

SwatchCmykTable merge_swatch_tables(const std::vector<std::string>& svgs) {
  SwatchCmykTable all;
  for (const std::string& svg : svgs) all.merge(parse_swatch_cmyk(svg));
  return all;
}

bool document_mode_is_cmyk(std::string_view svg) {
  std::string_view mode;
  if (quoted_value(svg, "data-fnwa-color-mode", 0, mode)) {
    const std::string lower = ascii_lower(mode);
    if (lower == "cmyk") return true;
    if (lower == "rgb") return false;
  }
  return !parse_swatch_cmyk(svg).empty();
}

std::vector<ContentToken> tokenize_content(std::string_view s) {
  std::vector<ContentToken> tokens;
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = s[i];
    if (is_pdf_space(c) || c == ')' || c == '[' || c == ']' || c == '{' || c == '}') {
      ++i;
    } else if (c == '%') {
      while (i < n && s[i] != '\r' && s[i] != '\n') ++i;
    } else if (c == '(') {
      int depth = 0;
      while (i < n) {
        const char d = s[i];
        if (d == '\\') {
          i += 2;
          continue;
        }
        ++i;
        if (d == '(') ++depth;
        if (d == ')' && --depth == 0) break;
      }
    } else if (c == '<') {
      if (i + 1 < n && s[i + 1] == '<') {
        i += 2;
      } else {
        const std::size_t close = s.find('>', i + 1);
        i = close == std::string_view::npos ? n : close + 1;
      }
    } else if (c == '>') {
      i += (i + 1 < n && s[i + 1] == '>') ? 2 : 1;
    } else {
      const std::size_t start = i;
      ++i;  // a '/' or the token's first character
      while (i < n && !is_delimiter(s[i])) ++i;
      tokens.push_back(ContentToken{s.substr(start, i - start), start, i});
    }
  }
  return tokens;
}

std::vector<double> collect_operands(const std::vector<ContentToken>& tokens, std::size_t op,
                                     std::size_t limit, std::size_t* first) {
  std::vector<double> values;
  std::size_t at = op;
  while (at > 0 && values.size() < limit + 1) {
    double v;
    if (!read_pdf_number(tokens[at - 1].text, v)) break;
    values.push_back(v);
    --at;
  }
  std::reverse(values.begin(), values.end());
  if (first != nullptr) *first = at;
  return values;
}

bool rewrite_content_colors(std::string_view stream, const SwatchCmykTable& table, std::string& out,
                            int& replaced) {
  const std::vector<ContentToken> tokens = tokenize_content(stream);
  std::vector<Edit> edits;
  SpaceState fill, stroke;
  std::vector<std::pair<SpaceState, SpaceState>> stack;
  int count = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i].text;
    if (t == "BI") return false;  // inline image data is not tokenised safely
    if (t == "q") {
      stack.emplace_back(fill, stroke);
      continue;
    }
    if (t == "Q") {
      if (!stack.empty()) {
        fill = stack.back().first;
        stroke = stack.back().second;
        stack.pop_back();
      }
      continue;
    }
    if (t == "cs" || t == "CS") {
      if (i > 0 && !tokens[i - 1].text.empty() && tokens[i - 1].text[0] == '/') {
        SpaceState& st = t == "cs" ? fill : stroke;
        st.name = std::string(tokens[i - 1].text);
        st.named = true;
        st.overridden = false;
      }
      continue;
    }
    const bool is_rg = t == "rg" || t == "RG";
    const bool is_g = t == "g" || t == "G";
    const bool is_sc = t == "sc" || t == "scn" || t == "SC" || t == "SCN";
    if (!is_rg && !is_g && !is_sc) continue;
    const bool fill_side = t[0] == 'r' || t[0] == 'g' || t[0] == 's';
    SpaceState& st = fill_side ? fill : stroke;
    std::size_t first = i;
    const std::vector<double> ops = collect_operands(tokens, i, is_rg ? 3 : is_g ? 1 : 4, &first);
    const bool accepted = is_rg  ? ops.size() == 3
                          : is_g ? ops.size() == 1
                                 : (ops.size() == 1 || ops.size() == 3);
    if (!accepted) continue;
    CmykColor cmyk;
    const bool match = lookup(table, ops, cmyk);
    const std::size_t span_start = tokens[first].start;
    const std::size_t span_end = tokens[i].end;
    if (is_rg || is_g) {
      st.name.clear();
      st.named = false;
      st.overridden = match;
      if (match) {
        edits.push_back(Edit{span_start, span_end, format_cmyk(cmyk) + (fill_side ? " k" : " K")});
        ++count;
      }
      continue;
    }
    if (match) {
      edits.push_back(Edit{span_start, span_end,
                           std::string("/DeviceCMYK ") + (fill_side ? "cs " : "CS ") +
                               format_cmyk(cmyk) + (fill_side ? " scn" : " SCN")});
      st.overridden = true;
      ++count;
    } else if (st.named && st.overridden) {
      std::string text = st.name + (fill_side ? " cs " : " CS ");
      for (double v : ops) text += format_pdf_number(v) + " ";
      text += std::string(t);
      edits.push_back(Edit{span_start, span_end, std::move(text)});
      st.overridden = false;
    }
  }
  if (count == 0) return false;
  std::string result;
  result.reserve(stream.size() + edits.size() * 16);
  std::size_t at = 0;
  for (const Edit& e : edits) {
    result.append(stream.substr(at, e.start - at));
    result += e.text;
    at = e.end;
  }
  result.append(stream.substr(at));
  out = std::move(result);
  replaced = count;
  return true;
}

}  // namespace svgexport
