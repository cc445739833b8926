#include "export/export_cmyk.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace svgexport {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// \s of the patterns: blank, tab, line feed, vertical tab, form feed, carriage return.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// PDF white space (NUL included).
bool is_pdf_ws(char c) {
  return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

std::size_t skip_space(std::string_view s, std::size_t i) {
  while (i < s.size() && is_space(s[i])) ++i;
  return i;
}
std::size_t skip_pdf_ws(std::string_view s, std::size_t i) {
  while (i < s.size() && is_pdf_ws(s[i])) ++i;
  return i;
}
// At least one \s; npos when there is none.
std::size_t need_space(std::string_view s, std::size_t i) {
  const std::size_t j = skip_space(s, i);
  return j == i ? npos : j;
}
std::size_t skip_digits(std::string_view s, std::size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}
bool parse_int(std::string_view s, long long& out) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool has(std::string_view s, std::string_view what) { return s.find(what) != npos; }

// "(\d+)\s+0\s+R" at i (the digit run starting at i); the end of the match or npos.
std::size_t ref_at(std::string_view s, std::size_t i, std::string_view* number) {
  const std::size_t d = skip_digits(s, i);
  if (d == i) return npos;
  std::size_t j = need_space(s, d);
  if (j == npos || j >= s.size() || s[j] != '0') return npos;
  j = need_space(s, j + 1);
  if (j == npos || j >= s.size() || s[j] != 'R') return npos;
  if (number != nullptr) *number = s.substr(i, d - i);
  return j + 1;
}

// Every match of "(\d+)\s+0\s+R" in s, group 1.
void all_refs(std::string_view s, std::vector<long long>& out) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (!is_digit(s[i])) {
      ++i;
      continue;
    }
    std::string_view num;
    const std::size_t end = ref_at(s, i, &num);
    if (end != npos) {
      long long v;
      if (parse_int(num, v)) out.push_back(v);
      i = end;
    } else {
      i = skip_digits(s, i);
    }
  }
}

struct Entry {
  int number = 0;
  std::int64_t start = 0, end = 0, dict_start = 0, dict_end = 0;
  std::int64_t stream_start = -1, stream_length = -1;
};

// "N 0 obj <digits> endobj" values by object number, for indirect lengths (first occurrence).
class IndirectLengths {
 public:
  explicit IndirectLengths(std::string_view pdf) : pdf_(pdf) {}
  long long get(long long number) {
    if (!built_) build();
    const auto it = values_.find(number);
    return it == values_.end() ? -1 : it->second;
  }

 private:
  void build() {
    built_ = true;
    std::size_t at = 0;
    while ((at = pdf_.find("obj", at)) != npos) {
      const std::size_t obj = at;
      at += 3;
      // Backwards: \s+ 0 \s+ digits with a word boundary before them.
      std::size_t k = obj;
      const std::size_t s1 = k;
      while (k > 0 && is_space(pdf_[k - 1])) --k;
      if (k == s1 || k == 0 || pdf_[k - 1] != '0') continue;
      --k;
      const std::size_t s2 = k;
      while (k > 0 && is_space(pdf_[k - 1])) --k;
      if (k == s2) continue;
      const std::size_t dend = k;
      while (k > 0 && is_digit(pdf_[k - 1])) --k;
      if (k == dend || (k > 0 && is_word(pdf_[k - 1]))) continue;
      long long num;
      if (!parse_int(pdf_.substr(k, dend - k), num)) continue;
      std::size_t j = skip_space(pdf_, obj + 3);
      const std::size_t v0 = j;
      j = skip_digits(pdf_, j);
      if (j == v0) continue;
      long long value;
      if (!parse_int(pdf_.substr(v0, j - v0), value)) continue;
      j = skip_space(pdf_, j);
      if (pdf_.compare(j, 6, "endobj") != 0) continue;
      values_.emplace(num, value);  // the first occurrence stays
    }
  }
  std::string_view pdf_;
  bool built_ = false;
  std::unordered_map<long long, long long> values_;
};

// The stream length named in a dictionary: an indirect /Length resolved, else a direct one; -1.
long long stream_length(std::string_view dict, IndirectLengths& lengths) {
  std::size_t at = 0;
  while ((at = dict.find("/Length", at)) != npos) {
    at += 7;
    const std::size_t j = need_space(dict, at);
    if (j == npos) continue;
    std::string_view num;
    if (ref_at(dict, j, &num) != npos) {
      long long n;
      return parse_int(num, n) ? lengths.get(n) : -1;
    }
  }
  at = 0;
  while ((at = dict.find("/Length", at)) != npos) {
    at += 7;
    const std::size_t j = need_space(dict, at);
    if (j == npos) continue;
    const std::size_t e = skip_digits(dict, j);
    if (e == j) continue;
    long long n;
    return parse_int(dict.substr(j, e - j), n) ? n : -1;
  }
  return -1;
}

// The first match of "(\d+)\s+0\s+obj\b"; npos when none.
std::size_t first_object(std::string_view pdf) {
  std::size_t at = 0;
  while ((at = pdf.find("obj", at)) != npos) {
    const std::size_t obj = at;
    at += 3;
    if (obj + 3 < pdf.size() && is_word(pdf[obj + 3])) continue;
    std::size_t k = obj;
    const std::size_t s1 = k;
    while (k > 0 && is_space(pdf[k - 1])) --k;
    if (k == s1 || k == 0 || pdf[k - 1] != '0') continue;
    --k;
    const std::size_t s2 = k;
    while (k > 0 && is_space(pdf[k - 1])) --k;
    if (k == s2) continue;
    const std::size_t dend = k;
    while (k > 0 && is_digit(pdf[k - 1])) --k;
    if (k == dend) continue;
    return k;
  }
  return npos;
}

bool scan_objects(std::string_view pdf, std::vector<Entry>& entries) {
  std::size_t i = first_object(pdf);
  if (i == npos) return false;
  IndirectLengths lengths(pdf);
  const std::size_t n = pdf.size();
  while (true) {
    Entry e;
    e.start = static_cast<std::int64_t>(i);
    const std::size_t d = skip_digits(pdf, i);
    long long num;
    if (d == i || !parse_int(pdf.substr(i, d - i), num) || num > INT32_MAX) return false;
    e.number = static_cast<int>(num);
    i = skip_pdf_ws(pdf, d);
    if (i >= n || pdf[i] != '0') return false;
    i = skip_pdf_ws(pdf, i + 1);
    if (pdf.compare(i, 3, "obj") != 0) return false;
    i = skip_pdf_ws(pdf, i + 3);
    e.dict_start = static_cast<std::int64_t>(i);  // just past "obj" and its white space
    // The dictionary text starts right after the keyword: leading white space included.
    e.dict_start =
        static_cast<std::int64_t>(pdf.find("obj", static_cast<std::size_t>(e.start)) + 3);
    if (pdf.compare(i, 2, "<<") == 0) {
      int depth = 0;
      std::size_t j = i;
      while (true) {
        if (j + 1 >= n) return false;
        if (pdf[j] == '<' && pdf[j + 1] == '<') {
          ++depth;
          j += 2;
        } else if (pdf[j] == '>' && pdf[j + 1] == '>') {
          j += 2;
          if (--depth == 0) break;
        } else {
          ++j;
        }
      }
      e.dict_end = static_cast<std::int64_t>(j);
      i = skip_pdf_ws(pdf, j);
      if (pdf.compare(i, 6, "stream") == 0) {
        i += 6;
        if (i < n && pdf[i] == '\r') ++i;
        if (i < n && pdf[i] == '\n') ++i;
        const std::string_view dict =
            pdf.substr(static_cast<std::size_t>(e.dict_start),
                       static_cast<std::size_t>(e.dict_end - e.dict_start));
        const long long len = stream_length(dict, lengths);
        if (len < 0 || static_cast<unsigned long long>(len) > n - i) return false;
        e.stream_start = static_cast<std::int64_t>(i);
        e.stream_length = len;
        i = skip_pdf_ws(pdf, i + static_cast<std::size_t>(len));
        if (pdf.compare(i, 9, "endstream") != 0) return false;
        i = skip_pdf_ws(pdf, i + 9);
        if (pdf.compare(i, 6, "endobj") == 0) {
          i += 6;
        }
        e.end = static_cast<std::int64_t>(i);
      } else {
        if (pdf.compare(i, 6, "endobj") != 0) return false;
        i += 6;
        e.end = static_cast<std::int64_t>(i);
      }
    } else {
      const std::size_t eo = pdf.find("endobj", i);
      if (eo == npos) return false;
      e.dict_end = static_cast<std::int64_t>(eo);
      i = eo + 6;
      e.end = static_cast<std::int64_t>(i);
    }
    entries.push_back(e);
    i = skip_pdf_ws(pdf, i);
    if (i >= n || pdf.compare(i, 4, "xref") == 0 || pdf.compare(i, 7, "trailer") == 0) break;
    if (!is_digit(pdf[i])) return false;
  }
  return true;
}

bool run_zlib_stream(std::string_view in, std::string& out, bool encode) {
  z_stream z{};
  const int init =
      encode ? deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY)
             : inflateInit2(&z, -15);
  if (init != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  if (in.size() > UINT32_MAX) {
    encode ? deflateEnd(&z) : inflateEnd(&z);
    return false;
  }
  constexpr std::size_t kChunk = 64 * 1024;
  int rc = Z_OK;
  while (true) {
    const std::size_t at = out.size();
    out.resize(at + kChunk);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
    z.avail_out = kChunk;
    rc = encode ? deflate(&z, Z_FINISH) : inflate(&z, Z_FINISH);
    out.resize(at + kChunk - z.avail_out);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_out == 0)) break;
  }
  encode ? deflateEnd(&z) : inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// The dictionary text of each object, by number.
using DictTexts = std::unordered_map<int, std::string_view>;

std::set<int> soft_mask_closure(const DictTexts& dicts) {
  std::vector<long long> stack;
  for (const auto& [num, text] : dicts) {
    if (!has(text, "/SMask")) continue;
    std::size_t at = 0;
    while ((at = text.find("/SMask", at)) != npos) {
      std::size_t j = skip_space(text, at + 6);
      at += 6;
      if (text.compare(j, 2, "<<") != 0) continue;
      const std::size_t close = text.find(">>", j + 2);
      if (close == npos) continue;
      const std::string_view inner = text.substr(j + 2, close - j - 2);
      std::size_t g = 0;
      while ((g = inner.find("/G", g)) != npos) {
        g += 2;
        const std::size_t k = need_space(inner, g);
        if (k == npos) continue;
        std::string_view n;
        long long v;
        if (ref_at(inner, k, &n) != npos && parse_int(n, v)) stack.push_back(v);
      }
      at = close + 2;
    }
  }
  std::set<int> closure;
  while (!stack.empty()) {
    const long long v = stack.back();
    stack.pop_back();
    if (v < 0 || v > INT32_MAX || !closure.insert(static_cast<int>(v)).second) continue;
    const auto it = dicts.find(static_cast<int>(v));
    if (it != dicts.end()) all_refs(it->second, stack);
  }
  return closure;
}

struct TextEdit {
  std::size_t start, end;
  std::string text;
};

// Pass 2 on one dictionary text; the new text or nothing.
std::optional<std::string> convert_shading(std::string_view d, const SwatchCmykTable& table) {
  // 1. exactly one ShadingType, axial or radial
  int shading_type = -1, shading_count = 0;
  for (std::size_t at = 0; (at = d.find("/ShadingType", at)) != npos;) {
    at += 12;
    const std::size_t j = need_space(d, at);
    if (j == npos) continue;
    const std::size_t e = skip_digits(d, j);
    if (e == j) continue;
    ++shading_count;
    long long v;
    shading_type = parse_int(d.substr(j, e - j), v) ? static_cast<int>(std::min(v, 99LL)) : -1;
  }
  if (shading_count != 1 || (shading_type != 2 && shading_type != 3)) return std::nullopt;
  // 2. one colour space, DeviceRGB
  std::size_t cs_count = 0, cs_at = npos, cs_end = npos;
  for (std::size_t at = 0; (at = d.find("/ColorSpace", at)) != npos; at += 11) ++cs_count;
  if (cs_count != 1) return std::nullopt;
  for (std::size_t at = 0; (at = d.find("/ColorSpace", at)) != npos; at += 11) {
    const std::size_t j = skip_space(d, at + 11);
    if (d.compare(j, 10, "/DeviceRGB") == 0 && !(j + 10 < d.size() && is_word(d[j + 10]))) {
      cs_at = at;
      cs_end = j + 10;
      break;
    }
  }
  if (cs_at == npos) return std::nullopt;
  // 3. no indirect reference at all
  for (std::size_t i = 0; i < d.size();) {
    if (!is_digit(d[i])) {
      ++i;
      continue;
    }
    std::size_t j = need_space(d, skip_digits(d, i));
    if (j != npos && j < d.size() && is_digit(d[j])) {
      const std::size_t k = need_space(d, skip_digits(d, j));
      if (k != npos && k < d.size() && d[k] == 'R' && !(k + 1 < d.size() && is_word(d[k + 1])))
        return std::nullopt;
    }
    i = skip_digits(d, i);
  }
  // 4.
  if (has(d, "/Background")) return std::nullopt;
  // 5. functions of type 2 or 3, at least one of type 2
  int type2 = 0;
  for (std::size_t at = 0; (at = d.find("/FunctionType", at)) != npos;) {
    at += 13;
    const std::size_t j = need_space(d, at);
    if (j == npos) continue;
    const std::size_t e = skip_digits(d, j);
    if (e == j) continue;
    const std::string_view v = d.substr(j, e - j);
    if (v == "2") {
      ++type2;
    } else if (v != "3") {
      return std::nullopt;
    }
  }
  if (type2 == 0) return std::nullopt;
  // 6-7. the stops
  std::vector<TextEdit> edits;
  int stops = 0;
  for (std::size_t at = 0; (at = d.find("/C", at)) != npos;) {
    const std::size_t m = at;
    at += 2;
    if (at >= d.size() || (d[at] != '0' && d[at] != '1')) continue;
    const char which = d[at];
    const std::size_t open = skip_space(d, at + 1);
    if (open >= d.size() || d[open] != '[') continue;
    const std::size_t close = d.find(']', open + 1);
    if (close == npos) continue;
    ++stops;
    const std::string_view inner = d.substr(open + 1, close - open - 1);
    std::vector<double> values;
    for (std::size_t i = 0; i < inner.size();) {
      if (is_space(inner[i])) {
        ++i;
        continue;
      }
      std::size_t e = i;
      while (e < inner.size() && !is_space(inner[e])) ++e;
      double v;
      if (!read_pdf_number(inner.substr(i, e - i), v)) return std::nullopt;
      values.push_back(v);
      i = e;
    }
    if (values.size() != 3) return std::nullopt;
    int key = 0;
    for (double v : values) {
      const double r = std::round(v * 255.0);
      if (!(r >= 0 && r <= 255)) return std::nullopt;
      key = (key << 8) | static_cast<int>(r);
    }
    const auto it = table.find(key);
    const CmykColor c = it != table.end() ? it->second : rgb_to_cmyk(key);
    edits.push_back(
        TextEdit{m, close + 1, std::string("/C") + which + " [" + format_cmyk(c) + "]"});
    at = close + 1;
  }
  if (stops != 2 * type2) return std::nullopt;
  edits.push_back(TextEdit{cs_at, cs_end, "/ColorSpace /DeviceCMYK"});
  std::sort(edits.begin(), edits.end(),
            [](const TextEdit& a, const TextEdit& b) { return a.start < b.start; });
  std::string out;
  std::size_t at = 0;
  for (const TextEdit& e : edits) {
    if (e.start < at) return std::nullopt;
    out.append(d.substr(at, e.start - at));
    out += e.text;
    at = e.end;
  }
  out.append(d.substr(at));
  return out;
}

// The dictionary text with its first /Length replaced by a direct length.
std::optional<std::string> replace_length(std::string_view d, std::size_t length) {
  for (std::size_t at = 0; (at = d.find("/Length", at)) != npos;) {
    const std::size_t m = at;
    at += 7;
    const std::size_t j = need_space(d, at);
    if (j == npos) continue;
    const std::size_t e = skip_digits(d, j);
    if (e == j) continue;
    std::size_t end = e;
    const std::size_t r = ref_at(d, j, nullptr);
    if (r != npos) end = r;
    std::string out(d.substr(0, m));
    out += "/Length " + std::to_string(length);
    out.append(d.substr(end));
    return out;
  }
  return std::nullopt;
}

bool find_last_trailer(std::string_view pdf, std::string_view& out) {
  const std::size_t t = pdf.rfind("trailer");
  if (t == npos) return false;
  std::size_t i = t + 7;
  while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '\n' || pdf[i] == '\t' || pdf[i] == '\r'))
    ++i;
  if (pdf.compare(i, 2, "<<") != 0) return false;
  int depth = 0;
  for (std::size_t j = i; j + 1 < pdf.size();) {
    if (pdf[j] == '<' && pdf[j + 1] == '<') {
      ++depth;
      j += 2;
    } else if (pdf[j] == '>' && pdf[j + 1] == '>') {
      j += 2;
      if (--depth == 0) {
        out = pdf.substr(i, j - i);
        return true;
      }
    } else {
      ++j;
    }
  }
  return false;
}

}  // namespace

CmykColor rgb_to_cmyk(int key) {
  const double r = ((key >> 16) & 0xFF) / 255.0;
  const double g = ((key >> 8) & 0xFF) / 255.0;
  const double b = (key & 0xFF) / 255.0;
  const double k = 1.0 - std::max({r, g, b});
  if (k >= 1.0) return CmykColor{0, 0, 0, 1};
  return CmykColor{(1 - r - k) / (1 - k), (1 - g - k) / (1 - k), (1 - b - k) / (1 - k), k};
}

bool inflate_flate_stream(std::string_view in, std::string& out) {
  if (in.size() < 3) return false;
  if ((static_cast<unsigned char>(in[0]) & 0x0F) == 8) in.remove_prefix(2);
  out.clear();
  return run_zlib_stream(in, out, false);
}

bool deflate_flate_stream(std::string_view in, std::string& out) {
  out.assign("\x78\x5E", 2);
  if (!run_zlib_stream(in, out, true)) return false;
  uLong adler = adler32(0L, Z_NULL, 0);
  // adler32 takes at most 4 GiB per call.
  for (std::size_t at = 0; at < in.size();) {
    const std::size_t n = std::min<std::size_t>(in.size() - at, 1u << 30);
    adler = adler32(adler, reinterpret_cast<const Bytef*>(in.data() + at), static_cast<uInt>(n));
    at += n;
  }
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((adler >> shift) & 0xFF));
  return true;
}

std::string apply_cmyk(const std::string& pdf, const std::string& svg, int* count) {
  return apply_cmyk_table(pdf, parse_swatch_cmyk(svg), count);
}

std::string apply_cmyk_table(const std::string& pdf_bytes, const SwatchCmykTable& table,
                             int* count) {
  if (count != nullptr) *count = 0;
  const std::string_view pdf(pdf_bytes);
  const bool shadings = has(pdf, "/ShadingType");
  if (table.empty() && !shadings) return pdf_bytes;
  if (pdf.size() < 17 || pdf.compare(0, 5, "%PDF-") != 0) return pdf_bytes;
  if (has(pdf, "/ObjStm") || has(pdf, "/Encrypt") || has(pdf, "/Type /XRef") ||
      has(pdf, "/Type/XRef") || !has(pdf, "trailer"))
    return pdf_bytes;
  std::vector<Entry> entries;
  if (!scan_objects(pdf, entries) || entries.empty()) return pdf_bytes;
  {
    std::vector<int> numbers;
    numbers.reserve(entries.size());
    for (const Entry& e : entries) numbers.push_back(e.number);
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t k = 0; k < numbers.size(); ++k)
      if (numbers[k] != static_cast<int>(k) + 1) return pdf_bytes;
  }
  DictTexts dicts;
  std::set<int> contents;
  for (const Entry& e : entries) {
    const std::string_view d = pdf.substr(static_cast<std::size_t>(e.dict_start),
                                          static_cast<std::size_t>(e.dict_end - e.dict_start));
    dicts.emplace(e.number, d);
    std::vector<long long> refs;
    for (std::size_t at = 0; (at = d.find("/Contents", at)) != npos;) {
      at += 9;
      const std::size_t j = need_space(d, at);
      std::string_view n;
      long long v;
      if (j != npos && ref_at(d, j, &n) != npos && parse_int(n, v)) refs.push_back(v);
      const std::size_t k = skip_space(d, at);
      if (k < d.size() && d[k] == '[') {
        const std::size_t close = d.find(']', k + 1);
        if (close != npos) all_refs(d.substr(k + 1, close - k - 1), refs);
      }
    }
    for (long long r : refs)
      if (r >= 0 && r <= INT32_MAX) contents.insert(static_cast<int>(r));
    if (has(d, "/Subtype") && has(d, "/Form")) contents.insert(e.number);
  }

  std::unordered_map<int, std::string> replacements;
  long long total = 0;
  if (!table.empty()) {
    for (const Entry& e : entries) {
      if (!contents.count(e.number) || e.stream_start < 0 || e.stream_length < 0) continue;
      const std::string_view d = dicts[e.number];
      const bool flate = has(d, "/FlateDecode");
      if ((has(d, "/Filter") && !flate) || has(d, "/DecodeParms")) continue;
      const std::string_view raw = pdf.substr(static_cast<std::size_t>(e.stream_start),
                                              static_cast<std::size_t>(e.stream_length));
      std::string decoded;
      if (flate && !inflate_flate_stream(raw, decoded)) continue;
      std::string rewritten;
      int replaced = 0;
      if (!rewrite_content_colors(flate ? std::string_view(decoded) : raw, table, rewritten,
                                  replaced) ||
          replaced < 1)
        continue;
      std::string data;
      if (flate) {
        if (!deflate_flate_stream(rewritten, data)) continue;
      } else {
        data = std::move(rewritten);
      }
      const std::optional<std::string> dict = replace_length(d, data.size());
      if (!dict) continue;
      replacements[e.number] = std::to_string(e.number) + " 0 obj\n" + *dict + "\nstream\n" + data +
                               "\nendstream\nendobj";
      total += replaced;
    }
  }
  if (shadings) {
    const std::set<int> masked = soft_mask_closure(dicts);
    for (const Entry& e : entries) {
      if (e.stream_start >= 0 || masked.count(e.number)) continue;
      const std::string_view d = dicts[e.number];
      if (!has(d, "/ShadingType")) continue;
      const std::optional<std::string> converted = convert_shading(d, table);
      if (!converted) continue;
      replacements[e.number] = std::to_string(e.number) + " 0 obj" + *converted + "\nendobj";
      ++total;
    }
  }
  if (total < 1) return pdf_bytes;
  std::string_view trailer;
  if (!find_last_trailer(pdf, trailer)) return pdf_bytes;

  std::string out;
  out.reserve(pdf.size() + 1024);
  out.append(pdf.substr(0, static_cast<std::size_t>(entries.front().start)));
  std::vector<std::size_t> offsets(entries.size() + 1, 0);
  for (const Entry& e : entries) {
    offsets[static_cast<std::size_t>(e.number)] = out.size();
    const auto it = replacements.find(e.number);
    if (it != replacements.end()) {
      out += it->second;
    } else {
      out.append(
          pdf.substr(static_cast<std::size_t>(e.start), static_cast<std::size_t>(e.end - e.start)));
    }
    out += '\n';
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(entries.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (std::size_t k = 1; k <= entries.size(); ++k) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[k]);
    out += line;
  }
  out += "trailer\n";
  out.append(trailer);
  out += "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  if (count != nullptr) *count = static_cast<int>(std::min<long long>(total, INT32_MAX));
  return out;
}

}  // namespace svgexport
