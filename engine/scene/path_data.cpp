// Reading and writing "d" text. Numbers go through std::from_chars / std::to_chars, so the
// process locale never changes what is read or written.
#include "scene/path_data.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "scene/markup_scan.h"
#include "scene/node.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

bool is_alpha(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

void skip_spaces(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && is_space_char(text[pos])) ++pos;
}

// The value of a span that the number grammar accepted (sign, digits, point, exponent).
double span_value(std::string_view span) {
  const char* first = span.data();
  const char* last = span.data() + span.size();
  if (first != last && *first == '+') ++first;  // from_chars takes no plus sign
  double v = 0;
  const auto res = std::from_chars(first, last, v);
  if (res.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: take what strtod gives (an infinity or a zero) so that the
    // value keeps its sign and size class.
    read_c_double(span, v);
  }
  return v;
}

// Reads one arc flag: a single "0" or "1" after the separators.
bool read_flag(std::string_view text, std::size_t& pos, bool& flag) {
  skip_separators(text, pos);
  if (pos >= text.size()) return false;
  const char ch = text[pos];
  if (ch != '0' && ch != '1') return false;
  flag = ch == '1';
  ++pos;
  return true;
}

void append_number(std::string& out, double v, bool exact) {
  out.push_back(' ');
  if (!std::isfinite(v)) {
    out.push_back('0');
    return;
  }
  if (exact) {
    out += format_js_number(v);
    return;
  }
  // Six significant digits as "%.6g" would give them, read back, then the shortest text of that
  // double.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  double rounded = v;
  std::from_chars(buf, res.ptr, rounded);
  out += format_js_number(rounded);
}

void append_point(std::string& out, const Point& p, bool exact) {
  append_number(out, p.x, exact);
  append_number(out, p.y, exact);
}

}  // namespace

void skip_separators(std::string_view text, std::size_t& pos) {
  skip_spaces(text, pos);
  if (pos < text.size() && text[pos] == ',') {
    ++pos;
    skip_spaces(text, pos);
  }
}

bool read_number(std::string_view text, std::size_t& pos, double& value) {
  skip_separators(text, pos);
  const std::size_t start = pos;
  const std::size_t n = text.size();
  std::size_t p = pos;
  if (p < n && (text[p] == '+' || text[p] == '-')) ++p;
  if (p < n && is_digit(text[p])) {
    while (p < n && is_digit(text[p])) ++p;
    if (p < n && text[p] == '.') {
      ++p;
      while (p < n && is_digit(text[p])) ++p;
    }
  } else if (p + 1 < n && text[p] == '.' && is_digit(text[p + 1])) {
    p += 2;
    while (p < n && is_digit(text[p])) ++p;
  } else {
    return false;
  }
  if (p < n && (text[p] == 'e' || text[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < n && (text[q] == '+' || text[q] == '-')) ++q;
    if (q < n && is_digit(text[q])) {
      while (q < n && is_digit(text[q])) ++q;
      p = q;
    }
  }
  value = span_value(text.substr(start, p - start));
  pos = p;
  return true;
}

PathData parse_path_d(std::string_view d) {
  PathData path;
  Point cur;
  Point start;
  Point last_ctrl;
  char prev = 0;  // the previous command letter as written; 0 before the first
  std::size_t pos = 0;
  const std::size_t n = d.size();

  auto fail = [&](std::size_t at) {
    path.ok = false;
    path.error_offset = at;
  };

  while (true) {
    skip_separators(d, pos);
    if (pos >= n) break;
    char cmd;
    const char ch = d[pos];
    if (is_alpha(ch) && ch != 'e' && ch != 'E') {
      cmd = ch;
      ++pos;
    } else {
      if (prev == 0 || prev == 'Z' || prev == 'z') {
        fail(pos);
        break;
      }
      cmd = prev == 'M' ? 'L' : prev == 'm' ? 'l' : prev;
    }
    const bool rel = cmd >= 'a' && cmd <= 'z';
    const char up = rel ? static_cast<char>(cmd - 'a' + 'A') : cmd;
    const Point base = rel ? cur : Point{};

    // Reads `count` numbers into v; on failure records where the operand would have started.
    double v[7];
    auto read = [&](int from, int count) {
      for (int i = from; i < from + count; ++i) {
        if (!read_number(d, pos, v[i])) {
          fail(pos);
          return false;
        }
      }
      return true;
    };
    auto pt = [&](int i) { return Point{base.x + v[i], base.y + v[i + 1]}; };

    PathSeg seg;
    switch (up) {
      case 'M':
        if (!read(0, 2)) break;
        seg.kind = SegKind::MoveTo;
        seg.pts[0] = pt(0);
        start = last_ctrl = seg.pts[0];
        break;
      case 'L':
        if (!read(0, 2)) break;
        seg.kind = SegKind::LineTo;
        seg.pts[0] = pt(0);
        last_ctrl = seg.pts[0];
        break;
      case 'H':
        if (!read(0, 1)) break;
        seg.kind = SegKind::LineTo;
        seg.pts[0] = Point{base.x + v[0], cur.y};
        last_ctrl = seg.pts[0];
        break;
      case 'V':
        if (!read(0, 1)) break;
        seg.kind = SegKind::LineTo;
        seg.pts[0] = Point{cur.x, base.y + v[0]};
        last_ctrl = seg.pts[0];
        break;
      case 'C':
        if (!read(0, 6)) break;
        seg.kind = SegKind::CubicTo;
        seg.pts = {pt(0), pt(2), pt(4)};
        last_ctrl = seg.pts[1];
        break;
      case 'S': {
        if (!read(0, 4)) break;
        const bool reflect = prev == 'C' || prev == 'c' || prev == 'S' || prev == 's';
        const Point r = reflect ? Point{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y} : cur;
        seg.kind = SegKind::CubicTo;
        seg.pts = {r, pt(0), pt(2)};
        last_ctrl = seg.pts[1];
        break;
      }
      case 'Q':
        if (!read(0, 4)) break;
        seg.kind = SegKind::QuadTo;
        seg.pts[0] = pt(0);
        seg.pts[1] = pt(2);
        last_ctrl = seg.pts[0];
        break;
      case 'T': {
        if (!read(0, 2)) break;
        const bool reflect = prev == 'Q' || prev == 'q' || prev == 'T' || prev == 't';
        const Point r = reflect ? Point{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y} : cur;
        seg.kind = SegKind::QuadTo;
        seg.pts[0] = r;
        seg.pts[1] = pt(0);
        last_ctrl = r;
        break;
      }
      case 'A': {
        if (!read(0, 3)) break;
        bool large = false;
        bool sweep = false;
        if (!read_flag(d, pos, large) || !read_flag(d, pos, sweep)) {
          fail(pos);
          break;
        }
        if (!read(3, 2)) break;
        seg.kind = SegKind::ArcTo;
        seg.pts[0] = pt(3);
        seg.rx = v[0];
        seg.ry = v[1];
        seg.rotation = v[2];
        seg.large_arc = large;
        seg.sweep = sweep;
        last_ctrl = seg.pts[0];
        break;
      }
      case 'Z':
        seg.kind = SegKind::Close;
        cur = last_ctrl = start;
        break;
      default:
        fail(pos);  // just past the letter
        break;
    }
    if (!path.ok) break;
    if (seg.kind != SegKind::Close) cur = seg.target();
    path.segs.push_back(seg);
    prev = cmd;
  }
  return path;
}

namespace {

std::string write_d(const PathData& path, bool exact) {
  std::string out;
  out.reserve(path.segs.size() * 24);
  for (const PathSeg& s : path.segs) {
    if (s.kind > SegKind::Close) continue;  // a kind value no reader makes: nothing to write
    if (!out.empty()) out.push_back(' ');
    switch (s.kind) {
      case SegKind::MoveTo:
        out.push_back('M');
        append_point(out, s.pts[0], exact);
        break;
      case SegKind::LineTo:
        out.push_back('L');
        append_point(out, s.pts[0], exact);
        break;
      case SegKind::QuadTo:
        out.push_back('Q');
        append_point(out, s.pts[0], exact);
        append_point(out, s.pts[1], exact);
        break;
      case SegKind::CubicTo:
        out.push_back('C');
        append_point(out, s.pts[0], exact);
        append_point(out, s.pts[1], exact);
        append_point(out, s.pts[2], exact);
        break;
      case SegKind::ArcTo:
        out.push_back('A');
        append_number(out, s.rx, exact);
        append_number(out, s.ry, exact);
        append_number(out, s.rotation, exact);
        out += s.large_arc ? " 1" : " 0";
        out += s.sweep ? " 1" : " 0";
        append_point(out, s.pts[0], exact);
        break;
      case SegKind::Close:
        out.push_back('Z');
        break;
    }
  }
  return out;
}

}  // namespace

std::string PathData::toDString() const { return write_d(*this, false); }

std::string PathData::toDStringExact() const { return write_d(*this, true); }

}  // namespace svgscene
