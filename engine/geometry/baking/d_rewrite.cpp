#include "geometry/baking/d_rewrite.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "geometry/path_edit/arc_transform.h"
#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skip_blanks_and_commas(std::string_view t, std::size_t& pos) {
  while (pos < t.size() && (is_space(t[pos]) || t[pos] == ',')) ++pos;
}

// A number of the path grammar (sign, digits, fraction, exponent); non-finite values fail, so
// the writer never meets a number it cannot spell.
bool read_path_number(std::string_view t, std::size_t& pos, double& out) {
  skip_blanks_and_commas(t, pos);
  double v = 0;
  if (!read_number(t, pos, v) || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The code of an absolute command letter (the relative one is one more); 0 for no command.
std::int32_t code_of(char c) {
  switch (c) {
    case 'Z':
    case 'z':
      return kDSegClose;
    case 'M':
    case 'm':
      return kDSegMoveAbs;
    case 'L':
    case 'l':
      return kDSegLineAbs;
    case 'C':
    case 'c':
      return kDSegCubicAbs;
    case 'Q':
    case 'q':
      return kDSegQuadAbs;
    case 'A':
    case 'a':
      return kDSegArcAbs;
    case 'H':
    case 'h':
      return kDSegHAbs;
    case 'V':
    case 'v':
      return kDSegVAbs;
    case 'S':
    case 's':
      return kDSegSmoothAbs;
    case 'T':
    case 't':
      return kDSegSmoothQuadAbs;
    default:
      return kDSegNone;
  }
}

std::size_t count_of(std::int32_t code) {
  switch (code & ~1) {
    case kDSegMoveAbs:
    case kDSegLineAbs:
    case kDSegSmoothQuadAbs:
      return 2;
    case kDSegCubicAbs:
      return 6;
    case kDSegQuadAbs:
    case kDSegSmoothAbs:
      return 4;
    case kDSegArcAbs:
      return 7;
    case kDSegHAbs:
    case kDSegVAbs:
      return 1;
    default:
      return 0;
  }
}

char letter_of(std::int32_t code) {
  static constexpr char kLetters[] = "\0zMmLlCcQqAaHhVvSsTt";
  if (code < 1 || code > kDSegSmoothQuadRel) return 0;
  return kLetters[code];
}

// Where the x and y coordinates of a command stand among its numbers; -1 ends a list.
struct Places {
  int xs[4];
  int ys[4];
};

Places places_of(std::int32_t code) {
  switch (code & ~1) {
    case kDSegMoveAbs:
    case kDSegLineAbs:
    case kDSegSmoothQuadAbs:
      return {{0, -1}, {1, -1}};
    case kDSegCubicAbs:
      return {{0, 2, 4, -1}, {1, 3, 5, -1}};
    case kDSegQuadAbs:
    case kDSegSmoothAbs:
      return {{0, 2, -1}, {1, 3, -1}};
    case kDSegArcAbs:
      return {{5, -1}, {6, -1}};
    case kDSegHAbs:
      return {{0, -1}, {-1}};
    case kDSegVAbs:
      return {{-1}, {0, -1}};
    default:
      return {{-1}, {-1}};
  }
}

bool all_finite(const std::vector<DSeg>& segs) {
  for (const DSeg& s : segs) {
    for (double v : s.nums) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

// A number as read: its source text and value.
struct Token {
  std::string_view text;
  double value;
  bool keep = false;  // copied as read: its value was never needed
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// True when `t` is exactly the shortest round-trip text of its value in the writer's layout:
// plain decimal, no "+", no leading zeros, no trailing fraction zeros, no "-0", at most 15
// significant digits (which any double reproduces) and a decimal exponent between -6 and 20.
bool is_canonical_number(std::string_view t) {
  std::size_t p = 0;
  const bool negative = p < t.size() && t[p] == '-';
  if (negative) ++p;
  const std::size_t int_start = p;
  while (p < t.size() && is_digit(t[p])) ++p;
  const std::size_t int_len = p - int_start;
  if (int_len == 0 || int_len > 21) return false;
  const bool int_zero = int_len == 1 && t[int_start] == '0';
  if (!int_zero && t[int_start] == '0') return false;
  std::size_t significant = int_zero ? 0 : int_len;
  if (p == t.size()) return !(negative && int_zero) && significant <= 15;
  if (t[p] != '.') return false;
  const std::size_t frac_start = ++p;
  while (p < t.size() && is_digit(t[p])) ++p;
  if (p != t.size() || p == frac_start || t[p - 1] == '0') return false;
  if (int_zero) {
    std::size_t zeros = 0;
    while (t[frac_start + zeros] == '0') ++zeros;
    if (zeros > 5) return false;
    significant = p - frac_start - zeros;
  } else {
    significant += p - frac_start;
  }
  return significant <= 15;
}

bool parse_d_impl(std::string_view d, std::vector<DSeg>& out, std::vector<Token>* tokens);

// The end of a plain decimal ("-12.5") at `pos`, or `pos` when there is none or an exponent
// may follow.
std::size_t plain_decimal_end(std::string_view t, std::size_t pos) {
  std::size_t p = pos;
  if (p < t.size() && t[p] == '-') ++p;
  while (p < t.size() && is_digit(t[p])) ++p;
  if (p < t.size() && t[p] == '.') {
    ++p;
    while (p < t.size() && is_digit(t[p])) ++p;
  }
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) return pos;
  return p;
}

}  // namespace

bool parse_arc_flag(std::string_view text, std::size_t& pos, double& value) {
  skip_blanks_and_commas(text, pos);
  if (pos >= text.size()) return false;
  if (text[pos] == '0' || text[pos] == '1') {
    value = text[pos] == '1' ? 1.0 : 0.0;
    ++pos;
    return true;
  }
  return read_path_number(text, pos, value);
}

namespace {

// With `tokens`, the numbers of relative commands after the first (which a move leaves alone)
// are kept as text when already in the writer's form, without converting them.
bool parse_d_impl(std::string_view d, std::vector<DSeg>& out, std::vector<Token>* tokens) {
  std::size_t pos = 0;
  std::int32_t current = kDSegNone;
  bool produced = false;
  while (true) {
    skip_blanks_and_commas(d, pos);
    if (pos >= d.size()) break;
    const char c = d[pos];
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      const std::int32_t base = code_of(c);
      if (base == kDSegNone) return false;
      current = base == kDSegClose ? kDSegClose : base + ((c >= 'a') ? 1 : 0);
      ++pos;
    } else {
      if (current == kDSegNone || current == kDSegClose) return false;
      if (current == kDSegMoveAbs) current = kDSegLineAbs;
      if (current == kDSegMoveRel) current = kDSegLineRel;
    }
    DSeg seg;
    seg.code = current;
    const std::size_t n = count_of(current);
    seg.nums.resize(n);
    const bool untouched = tokens && produced && current % 2 == 1;
    for (std::size_t i = 0; i < n; ++i) {
      const bool flag = (current & ~1) == kDSegArcAbs && (i == 3 || i == 4);
      skip_blanks_and_commas(d, pos);
      const std::size_t start = pos;
      if (untouched && !flag) {
        const std::size_t end = plain_decimal_end(d, pos);
        if (end > pos && is_canonical_number(d.substr(pos, end - pos))) {
          seg.nums[i] = 0;
          tokens->push_back(Token{d.substr(pos, end - pos), 0, true});
          pos = end;
          continue;
        }
      }
      const bool ok = flag ? parse_arc_flag(d, pos, seg.nums[i])
                           : read_path_number(d, pos, seg.nums[i]);
      if (!ok) return false;
      if (tokens) tokens->push_back(Token{d.substr(start, pos - start), seg.nums[i]});
    }
    out.push_back(std::move(seg));
    produced = true;
  }
  return produced;
}

// Writes the commands; with `tokens` (one per number read, in order), a number that still holds
// the value it was read with is copied from its source text when that text is already what the
// writer would spell, which spares the formatting of untouched relative commands.
std::string write_impl(const std::vector<DSeg>& segs, const std::vector<Token>* tokens) {
  std::string out;
  out.reserve(segs.size() * 24);
  std::size_t index = 0;  // of the first number of the current command among all numbers read
  auto num = [&](const DSeg& s, std::size_t i) {
    const double v = s.nums[i];
    if (tokens && index + i < tokens->size()) {
      const Token& t = (*tokens)[index + i];
      if (t.keep) {
        out += t.text;
        return;
      }
      if (std::memcmp(&t.value, &v, sizeof v) == 0 && is_canonical_number(t.text)) {
        out += t.text;
        return;
      }
    }
    append_js_number(out, v);
  };
  auto pair = [&](const DSeg& s, std::size_t i) {
    num(s, i);
    out += ',';
    num(s, i + 1);
    out += ' ';
  };
  for (const DSeg& s : segs) {
    const char letter = letter_of(s.code);
    const std::size_t count = count_of(s.code);
    if (letter == 0 || s.nums.size() < count) {
      index += s.nums.size();
      continue;
    }
    out += letter;
    switch (s.code & ~1) {
      case kDSegMoveAbs:
      case kDSegLineAbs:
      case kDSegSmoothQuadAbs:
        pair(s, 0);
        break;
      case kDSegHAbs:
      case kDSegVAbs:
        num(s, 0);
        out += ' ';
        break;
      case kDSegCubicAbs:
        pair(s, 0);
        pair(s, 2);
        pair(s, 4);
        break;
      case kDSegQuadAbs:
      case kDSegSmoothAbs:
        pair(s, 0);
        pair(s, 2);
        break;
      case kDSegArcAbs:
        num(s, 0);
        out += ',';
        num(s, 1);
        out += ' ';
        num(s, 2);
        out += s.nums[3] != 0 ? " 1 " : " 0 ";
        out += s.nums[4] != 0 ? "1 " : "0 ";
        pair(s, 5);
        break;
      default:
        break;
    }
    index += s.nums.size();
  }
  return out;
}

}  // namespace

bool parse_d_segments(std::string_view d, std::vector<DSeg>& out) {
  return parse_d_impl(d, out, nullptr);
}

std::string write_d_segments(const std::vector<DSeg>& segs) { return write_impl(segs, nullptr); }

std::string transform_d_string(std::string_view d, const Mat3& m) {
  if (m.b != 0 || m.c != 0) return {};
  std::vector<DSeg> segs;
  if (!parse_d_segments(d, segs)) return {};
  const Mat3 linear{m.a, 0, 0, m.d, 0, 0};
  for (std::size_t i = 0; i < segs.size(); ++i) {
    DSeg& s = segs[i];
    if (s.code == kDSegClose) continue;
    const bool absolute = i == 0 || s.code % 2 == 0;
    const double e = absolute ? m.e : 0.0;
    const double f = absolute ? m.f : 0.0;
    if ((s.code & ~1) == kDSegArcAbs) {
      const double rot = s.nums[2];
      if (!(m.a * m.d > 0 && (std::fabs(m.a) == std::fabs(m.d) || rot == 0))) {
        // A mirror, or a turned ellipse under unequal factors: the radii, rotation and sweep
        // of the image ellipse, not the written ones scaled.
        ArcParams in{s.nums[0], s.nums[1], rot, s.nums[3] != 0, s.nums[4] != 0, Point{}};
        const ArcParams outp = transform_arc(in, linear);
        s.nums[0] = outp.rx;
        s.nums[1] = outp.ry;
        s.nums[2] = outp.rotation;
        s.nums[3] = outp.large_arc ? 1 : 0;
        s.nums[4] = outp.sweep ? 1 : 0;
      } else {
        s.nums[0] *= m.a;
        s.nums[1] *= m.d;
      }
      s.nums[5] = m.a * s.nums[5] + e;
      s.nums[6] = m.d * s.nums[6] + f;
      continue;
    }
    const Places p = places_of(s.code);
    for (int k = 0; k < 4 && p.xs[k] >= 0; ++k) s.nums[p.xs[k]] = m.a * s.nums[p.xs[k]] + e;
    for (int k = 0; k < 4 && p.ys[k] >= 0; ++k) s.nums[p.ys[k]] = m.d * s.nums[p.ys[k]] + f;
  }
  if (!all_finite(segs)) return {};
  return write_d_segments(segs);
}

std::string translate_d_string(std::string_view d, double dx, double dy) {
  std::vector<DSeg> segs;
  std::vector<Token> tokens;
  if (!parse_d_impl(d, segs, &tokens)) return {};
  for (std::size_t i = 0; i < segs.size(); ++i) {
    DSeg& s = segs[i];
    if (i != 0 && s.code % 2 != 0) continue;
    const Places p = places_of(s.code);
    for (int k = 0; k < 4 && p.xs[k] >= 0; ++k) s.nums[p.xs[k]] += dx;
    for (int k = 0; k < 4 && p.ys[k] >= 0; ++k) s.nums[p.ys[k]] += dy;
  }
  if (!all_finite(segs)) return {};
  return write_impl(segs, &tokens);
}

EffectParams parse_effect_params(std::string_view text) {
  EffectParams out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    const std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos && eq != 0) {
      double v = 0;
      if (read_c_double(piece.substr(eq + 1), v) != 0 && std::isfinite(v)) {
        out[std::string(piece.substr(0, eq))] = v;
      }
    }
    start = end + 1;
  }
  return out;
}

void transform_effect_params(EffectParams& params, const Mat3& m) {
  auto fx = params.find("fx"), fy = params.find("fy");
  auto fw = params.find("fw"), fh = params.find("fh");
  if (fx != params.end() && fy != params.end() && fw != params.end() && fh != params.end()) {
    const Point p0 = m.apply(Point{fx->second, fy->second});
    const Point p1 = m.apply(Point{fx->second + fw->second, fy->second + fh->second});
    fx->second = std::isnan(p0.x) ? p1.x : std::min(p0.x, p1.x);
    fy->second = std::isnan(p0.y) ? p1.y : std::min(p0.y, p1.y);
    fw->second = std::fabs(p1.x - p0.x);
    fh->second = std::fabs(p1.y - p0.y);
  }
  if (auto it = params.find("size"); it != params.end()) {
    it->second *= std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  }
  if (auto it = params.find("h"); it != params.end()) it->second *= std::fabs(m.a);
  if (auto it = params.find("v"); it != params.end()) it->second *= std::fabs(m.d);
}

std::string serialize_effect_params(const EffectParams& params) {
  std::string out;
  for (const auto& [key, value] : params) {
    if (!std::isfinite(value)) continue;
    // Ten significant digits first, so that float noise of the mapping does not reach the text.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 10);
    double rounded = value;
    std::from_chars(buf, res.ptr, rounded);
    if (!out.empty()) out += ';';
    out += key;
    out += '=';
    out += js_number_to_string(rounded);
  }
  return out;
}

}  // namespace svgscene
