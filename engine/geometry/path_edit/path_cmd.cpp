// Reading "d" text into command records and writing the editing and saving notations. Numbers
// are read with the scene's SVG number grammar and written with std::to_chars, so the process
// locale never changes either.
#include "geometry/path_edit/path_cmd.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "scene/path_data.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool is_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

bool is_separator(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ',';
}

char to_upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch; }

char to_lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch; }

void skip_separator_run(std::string_view d, std::size_t& pos) {
  while (pos < d.size() && is_separator(d[pos])) ++pos;
}

// One finite number by the SVG grammar; false leaves tokenising to end.
bool read_finite(std::string_view d, std::size_t& pos, double& v) {
  skip_separator_run(d, pos);
  if (!read_number(d, pos, v)) return false;
  return std::isfinite(v);
}

// Calls emit(letter, numbers, count) for every complete command instance of the text, in order.
template <class Emit>
void scan_path_d(std::string_view d, Emit&& emit) {
  std::size_t pos = 0;
  char current = 0;
  const std::size_t n = d.size();
  double nums[7];
  while (true) {
    skip_separator_run(d, pos);
    if (pos >= n) return;
    const char ch = d[pos];
    if (is_letter(ch)) {
      ++pos;
      const int count = path_cmd_arg_count(ch);
      if (count == 0) {
        emit(ch, nums, 0);
        current = 0;
      } else {
        current = count > 0 ? ch : 0;
      }
      continue;
    }
    if (current == 0) {
      ++pos;
      continue;
    }
    const int count = path_cmd_arg_count(current);
    const bool arc = to_upper(current) == 'A';
    for (int i = 0; i < count; ++i) {
      if (arc && (i == 3 || i == 4)) {
        skip_separator_run(d, pos);
        if (pos < n && (d[pos] == '0' || d[pos] == '1')) {
          nums[i] = d[pos] == '1' ? 1.0 : 0.0;
          ++pos;
          continue;
        }
      }
      if (!read_finite(d, pos, nums[i])) return;
    }
    emit(current, nums, count);
    if (current == 'M') current = 'L';
    if (current == 'm') current = 'l';
  }
}

// short_float appended to `out`, without building a temporary string on the common path.
// Returns the value a reader of the text gets back.
double append_short_float(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out.push_back('0');
    return 0;
  }
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
  if (res.ec != std::errc()) {
    out.push_back('0');
    return 0;
  }
  double rounded = 0;
  std::from_chars(buf, res.ptr, rounded);
  if (rounded == 0) {
    out.push_back('0');
    return 0;
  }
  if (std::fabs(rounded) < 1e9) {
    // At most fifteen significant digits: the five-decimal text without its trailing zeros is
    // already the shortest text that reads back to `rounded`, in the positional form.
    const char* last = res.ptr;
    while (last[-1] == '0') --last;
    if (last[-1] == '.') --last;
    out.append(buf, static_cast<std::size_t>(last - buf));
    return rounded;
  }
  out += js_number_to_string(rounded);
  return rounded;
}

// Appends "x,y"; returns the pair a reader gets back.
Point append_pair(std::string& out, double x, double y) {
  const double rx = append_short_float(out, x);
  out.push_back(',');
  const double ry = append_short_float(out, y);
  return Point{rx, ry};
}

void append_flag(std::string& out, double v) { out.push_back(v == 0 ? '0' : '1'); }

}  // namespace

int path_cmd_arg_count(char letter) {
  switch (to_upper(letter)) {
    case 'M':
    case 'L':
    case 'T':
      return 2;
    case 'H':
    case 'V':
      return 1;
    case 'Q':
    case 'S':
      return 4;
    case 'C':
      return 6;
    case 'A':
      return 7;
    case 'Z':
      return 0;
    default:
      return -1;
  }
}

Point path_cmd_end(const PathCmd& c) {
  const std::size_t n = c.args.size();
  if (n < 2) return Point{};
  return Point{c.args[n - 2], c.args[n - 1]};
}

std::string short_float(double v) {
  std::string out;
  append_short_float(out, v);
  return out;
}

std::string short_float_pair(double x, double y) {
  std::string out;
  append_pair(out, x, y);
  return out;
}

std::vector<PathCmd> tokenize_path_d(std::string_view d) {
  std::vector<PathCmd> out;
  scan_path_d(d, [&](char letter, const double* nums, int count) {
    out.push_back(PathCmd{letter, std::vector<double>(nums, nums + count)});
  });
  return out;
}

std::vector<PathCmd> parse_path_cmds(std::string_view d) {
  std::vector<PathCmd> out;
  Point cur;
  Point start;
  bool seen_move = false;
  scan_path_d(d, [&](char letter, const double* v, int count) {
    const bool rel = letter >= 'a' && letter <= 'z';
    const char up = to_upper(letter);
    const double bx = rel ? cur.x : 0;
    const double by = rel ? cur.y : 0;
    PathCmd c;
    c.cmd = up;
    switch (up) {
      case 'M':
      case 'L':
      case 'T':
        cur = Point{bx + v[0], by + v[1]};
        c.args = {cur.x, cur.y};
        if (up == 'M') {
          start = cur;
          seen_move = true;
        }
        break;
      case 'H':
        cur.x = bx + v[0];
        c.cmd = 'L';
        c.args = {cur.x, cur.y};
        break;
      case 'V':
        cur.y = by + v[0];
        c.cmd = 'L';
        c.args = {cur.x, cur.y};
        break;
      case 'C':
      case 'Q':
      case 'S':
        c.args.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; i += 2) {
          c.args[i] = bx + v[i];
          c.args[i + 1] = by + v[i + 1];
        }
        cur = Point{c.args[count - 2], c.args[count - 1]};
        break;
      case 'A':
        c.args = {v[0], v[1], v[2], v[3], v[4], bx + v[5], by + v[6]};
        cur = Point{c.args[5], c.args[6]};
        break;
      case 'Z':
        if (seen_move) cur = start;
        break;
      default:
        return;
    }
    out.push_back(std::move(c));
  });
  return out;
}

std::string write_path_cmds(const std::vector<PathCmd>& cmds) {
  std::string out;
  out.reserve(cmds.size() * 16);
  for (const PathCmd& c : cmds) {
    const int need = path_cmd_arg_count(c.cmd);
    if (need < 0 || c.cmd != to_upper(c.cmd) || c.cmd == 'H' || c.cmd == 'V') continue;
    if (c.args.size() < static_cast<std::size_t>(need)) continue;
    const double* a = c.args.data();
    switch (c.cmd) {
      case 'M':
      case 'L':
      case 'T':
        out.push_back(c.cmd);
        append_pair(out, a[0], a[1]);
        break;
      case 'C':
        out.push_back('C');
        append_pair(out, a[0], a[1]);
        out.push_back(' ');
        append_pair(out, a[2], a[3]);
        out.push_back(' ');
        append_pair(out, a[4], a[5]);
        break;
      case 'Q':
      case 'S':
        out.push_back(c.cmd);
        append_pair(out, a[0], a[1]);
        out.push_back(' ');
        append_pair(out, a[2], a[3]);
        break;
      case 'A':
        out.push_back('A');
        append_pair(out, a[0], a[1]);
        out.push_back(' ');
        out += js_number_to_string(a[2]);
        out.push_back(' ');
        append_flag(out, a[3]);
        out.push_back(' ');
        append_flag(out, a[4]);
        out.push_back(' ');
        append_pair(out, a[5], a[6]);
        break;
      case 'Z':
        out.push_back('z');
        break;
      default:
        break;
    }
  }
  return out;
}

std::string node_edit_d(std::string_view d) {
  const std::vector<PathCmd> cmds = parse_path_cmds(d);
  if (cmds.empty()) return {};
  return write_path_cmds(cmds);
}

std::string save_d(std::string_view d) {
  std::string out;
  out.reserve(d.size());
  // `exact` follows the path as written; `read` follows what a reader of the output reaches.
  // Offsets are taken from `read`, so rounding never adds up along a subpath.
  Point exact, exact_start;
  Point read, read_start;
  bool seen_move = false;
  // Writes the offset of (x, y) from the reader's point; returns the offset the reader gets.
  auto put_pair = [&](double x, double y) { return append_pair(out, x - read.x, y - read.y); };
  auto advance = [&](const Point& target, const Point& offset) {
    exact = target;
    read = Point{read.x + offset.x, read.y + offset.y};
  };
  scan_path_d(d, [&](char letter, const double* v, int count) {
    const bool rel = letter >= 'a' && letter <= 'z';
    const char up = to_upper(letter);
    const double bx = rel ? exact.x : 0;
    const double by = rel ? exact.y : 0;
    switch (up) {
      case 'M':
      case 'L':
      case 'T': {
        const Point target{bx + v[0], by + v[1]};
        out.push_back(to_lower(up));
        advance(target, put_pair(target.x, target.y));
        if (up == 'M') {
          exact_start = exact;
          read_start = read;
          seen_move = true;
        }
        break;
      }
      case 'H': {
        const double x = bx + v[0];
        out.push_back('h');
        read.x += append_short_float(out, x - read.x);
        exact.x = x;
        break;
      }
      case 'V': {
        const double y = by + v[0];
        out.push_back('v');
        read.y += append_short_float(out, y - read.y);
        exact.y = y;
        break;
      }
      case 'C':
      case 'Q':
      case 'S': {
        out.push_back(to_lower(up));
        Point o;
        for (int i = 0; i < count; i += 2) {
          if (i > 0) out.push_back(' ');
          o = put_pair(bx + v[i], by + v[i + 1]);
        }
        advance(Point{bx + v[count - 2], by + v[count - 1]}, o);
        break;
      }
      case 'A': {
        out.push_back('a');
        append_pair(out, v[0], v[1]);
        out.push_back(' ');
        out += js_number_to_string(v[2]);
        out.push_back(' ');
        append_flag(out, v[3]);
        out.push_back(' ');
        append_flag(out, v[4]);
        out.push_back(' ');
        const Point target{bx + v[5], by + v[6]};
        advance(target, put_pair(target.x, target.y));
        break;
      }
      case 'Z':
        out.push_back('z');
        if (seen_move) {
          exact = exact_start;
          read = read_start;
        }
        break;
      default:
        break;
    }
  });
  return out;
}

}  // namespace svgscene
