#include "geometry/baking/d_rewrite.h"

#include <algorithm>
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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of the number at `pos` when it is exactly the shortest round-trip text of its value
// in the writer's layout, else `pos`: plain decimal, no "+", no leading zeros, no trailing
// fraction zeros, no "-0", at most 15 significant digits (which any double reproduces), a
// decimal exponent between -6 and 20, and no exponent part following. One pass, no conversion.
std::size_t canonical_number_end(std::string_view t, std::size_t pos) {
  std::size_t p = pos;
  const bool negative = p < t.size() && t[p] == '-';
  if (negative) ++p;
  const std::size_t int_start = p;
  while (p < t.size() && is_digit(t[p])) ++p;
  const std::size_t int_len = p - int_start;
  if (int_len == 0 || int_len > 15) return pos;
  const bool int_zero = int_len == 1 && t[int_start] == '0';
  if (!int_zero && t[int_start] == '0') return pos;
  std::size_t significant = int_zero ? 0 : int_len;
  if (p < t.size() && t[p] == '.') {
    const std::size_t frac_start = ++p;
    std::size_t zeros = 0;
    if (int_zero) {
      while (p < t.size() && t[p] == '0') ++p;
      zeros = p - frac_start;
      if (zeros > 5) return pos;
    }
    while (p < t.size() && is_digit(t[p])) ++p;
    if (p == frac_start || t[p - 1] == '0') return pos;
    significant += p - frac_start - zeros;
  } else if (negative && int_zero) {
    return pos;
  }
  if (significant > 15) return pos;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E' || t[p] == '.')) {
    // An exponent would change the value; a second '.' starts the next number, which is fine.
    if (t[p] != '.') return pos;
  }
  return p;
}

bool is_canonical_number(std::string_view t) {
  return !t.empty() && canonical_number_end(t, 0) == t.size();
}

// One command as read, without allocating: its numbers, their source text, and which of them
// were kept as text only (never converted, because the caller leaves them alone).
struct Command {
  std::int32_t code = kDSegNone;
  bool first = false;
  std::size_t count = 0;
  double nums[7] = {};
  std::string_view text[7];
  bool kept[7] = {};
  bool changed[7] = {};
};

// Reads the commands of `d` one by one into `on_command`. `touches(code, first)` tells whether
// the caller will change the command's numbers; when not, numbers already in the writer's form
// are kept as text. False when the text does not read whole or holds no command (see
// parse_d_segments), or when `on_command` returns false.
template <typename Touches, typename OnCommand>
bool read_commands(std::string_view d, Touches touches, OnCommand on_command) {
  std::size_t pos = 0;
  std::int32_t current = kDSegNone;
  bool produced = false;
  Command c;
  while (true) {
    skip_blanks_and_commas(d, pos);
    if (pos >= d.size()) break;
    const char ch = d[pos];
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
      const std::int32_t base = code_of(ch);
      if (base == kDSegNone) return false;
      current = base == kDSegClose ? kDSegClose : base + ((ch >= 'a') ? 1 : 0);
      ++pos;
    } else {
      if (current == kDSegNone || current == kDSegClose) return false;
      if (current == kDSegMoveAbs) current = kDSegLineAbs;
      if (current == kDSegMoveRel) current = kDSegLineRel;
    }
    c.code = current;
    c.first = !produced;
    c.count = count_of(current);
    const bool lazy = !touches(current, c.first);
    for (std::size_t i = 0; i < c.count; ++i) {
      const bool flag = (current & ~1) == kDSegArcAbs && (i == 3 || i == 4);
      skip_blanks_and_commas(d, pos);
      const std::size_t start = pos;
      c.kept[i] = false;
      c.changed[i] = false;
      if (lazy && !flag) {
        const std::size_t end = canonical_number_end(d, pos);
        if (end > pos) {
          c.nums[i] = 0;
          c.text[i] = d.substr(pos, end - pos);
          c.kept[i] = true;
          pos = end;
          continue;
        }
      }
      const bool ok =
          flag ? parse_arc_flag(d, pos, c.nums[i]) : read_path_number(d, pos, c.nums[i]);
      if (!ok) return false;
      c.text[i] = d.substr(start, pos - start);
    }
    if (!on_command(c)) return false;
    produced = true;
  }
  return produced;
}

// Appends a command: its letter, then its numbers with the separators of its kind. A number is
// copied from its source text when it was kept, or is unchanged and already in the writer's
// form; otherwise it is written with the shortest round-trip text.
void write_command(std::string& out, const Command& c) {
  const char letter = letter_of(c.code);
  if (letter == 0) return;
  out += letter;
  // The character after each number: "x,y " pairs, and the arc's "rx,ry rot large sweep x,y ".
  static constexpr char kPairs[] = ", , , ";
  static constexpr char kArc[] = ",    , ";
  const bool arc = (c.code & ~1) == kDSegArcAbs;
  const bool single = (c.code & ~1) == kDSegHAbs || (c.code & ~1) == kDSegVAbs;
  for (std::size_t i = 0; i < c.count; ++i) {
    if (arc && (i == 3 || i == 4)) {
      out += c.nums[i] != 0 ? '1' : '0';
    } else if (c.kept[i] || (!c.changed[i] && is_canonical_number(c.text[i]))) {
      out += c.text[i];
    } else {
      append_js_number(out, c.nums[i]);
    }
    out += single ? ' ' : (arc ? kArc[i] : kPairs[i]);
  }
}

Command command_of(const DSeg& s) {
  Command c;
  c.code = s.code;
  c.count = std::min<std::size_t>(s.nums.size(), 7);
  for (std::size_t i = 0; i < c.count; ++i) {
    c.nums[i] = s.nums[i];
    c.changed[i] = true;
  }
  return c;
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

bool parse_d_segments(std::string_view d, std::vector<DSeg>& out) {
  return read_commands(
      d, [](std::int32_t, bool) { return true; },
      [&](const Command& c) {
        out.push_back(DSeg{c.code, std::vector<double>(c.nums, c.nums + c.count)});
        return true;
      });
}

std::string write_d_segments(const std::vector<DSeg>& segs) {
  std::string out;
  out.reserve(segs.size() * 24);
  for (const DSeg& s : segs) {
    if (letter_of(s.code) == 0 || s.nums.size() < count_of(s.code)) continue;
    write_command(out, command_of(s));
  }
  return out;
}

std::string transform_d_string(std::string_view d, const Mat3& m) {
  if (m.b != 0 || m.c != 0) return {};
  const Mat3 linear{m.a, 0, 0, m.d, 0, 0};
  std::string out;
  out.reserve(d.size() + d.size() / 4);
  const bool ok = read_commands(
      d, [](std::int32_t code, bool) { return code != kDSegClose; },
      [&](Command& c) {
        const bool absolute = c.first || c.code % 2 == 0;
        const double e = absolute ? m.e : 0.0;
        const double f = absolute ? m.f : 0.0;
        auto set = [&](std::size_t i, double v) {
          c.nums[i] = v;
          c.changed[i] = true;
        };
        if ((c.code & ~1) == kDSegArcAbs) {
          const double rot = c.nums[2];
          if (!(m.a * m.d > 0 && (std::fabs(m.a) == std::fabs(m.d) || rot == 0))) {
            // A mirror, or a turned ellipse under unequal factors: the radii, rotation and
            // sweep of the image ellipse, not the written ones scaled.
            const ArcParams in{c.nums[0], c.nums[1], rot, c.nums[3] != 0, c.nums[4] != 0, {}};
            const ArcParams image = transform_arc(in, linear);
            set(0, image.rx);
            set(1, image.ry);
            set(2, image.rotation);
            set(3, image.large_arc ? 1 : 0);
            set(4, image.sweep ? 1 : 0);
          } else {
            set(0, c.nums[0] * m.a);
            set(1, c.nums[1] * m.d);
          }
          set(5, m.a * c.nums[5] + e);
          set(6, m.d * c.nums[6] + f);
        } else {
          const Places p = places_of(c.code);
          for (int k = 0; k < 4 && p.xs[k] >= 0; ++k) set(p.xs[k], m.a * c.nums[p.xs[k]] + e);
          for (int k = 0; k < 4 && p.ys[k] >= 0; ++k) set(p.ys[k], m.d * c.nums[p.ys[k]] + f);
        }
        for (std::size_t i = 0; i < c.count; ++i) {
          if (!std::isfinite(c.nums[i])) return false;
        }
        write_command(out, c);
        return true;
      });
  return ok ? out : std::string();
}

std::string translate_d_string(std::string_view d, double dx, double dy) {
  std::string out;
  out.reserve(d.size() + 32);
  const auto moves = [](std::int32_t code, bool first) { return first || code % 2 == 0; };
  const bool ok = read_commands(d, moves, [&](Command& c) {
    if (moves(c.code, c.first)) {
      const Places p = places_of(c.code);
      for (int k = 0; k < 4 && p.xs[k] >= 0; ++k) {
        c.nums[p.xs[k]] += dx;
        c.changed[p.xs[k]] = dx != 0;
      }
      for (int k = 0; k < 4 && p.ys[k] >= 0; ++k) {
        c.nums[p.ys[k]] += dy;
        c.changed[p.ys[k]] = dy != 0;
      }
      for (std::size_t i = 0; i < c.count; ++i) {
        if (!std::isfinite(c.nums[i])) return false;
      }
    }
    write_command(out, c);
    return true;
  });
  return ok ? out : std::string();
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
