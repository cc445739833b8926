// Number rounding of the deliverable writer: path data and transform lists are written anew with
// every number rounded; other numeric values have each decimal number replaced where it stands.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "svg/deliverable.h"
#include "svg/deliverable_passes.h"
#include "svg/deliverable_util.h"

namespace svgnorm {

using svgscene::Attr;
using svgscene::Node;
using svgscene::NodeType;
using namespace detail;

const NameSet& numeric_attribute_names() {
  // Built once on first use (thread-safe static initialisation), read-only afterwards.
  static const NameSet names = {
      "x",
      "y",
      "dx",
      "dy",
      "width",
      "height",
      "cx",
      "cy",
      "r",
      "rx",
      "ry",
      "fx",
      "fy",
      "fr",
      "x1",
      "y1",
      "x2",
      "y2",
      "points",
      "viewBox",
      "offset",
      "stroke-width",
      "stroke-dasharray",
      "stroke-dashoffset",
      "font-size",
      "letter-spacing",
      "word-spacing",
      "refX",
      "refY",
      "markerWidth",
      "markerHeight",
      "startOffset",
      "textLength",
  };
  return names;
}

bool is_opacity_name(std::string_view name) {
  return name == "opacity" || name == "fill-opacity" || name == "stroke-opacity" ||
         name == "stop-opacity" || name == "flood-opacity";
}

std::string fixed_decimals_text(int decimals, double x) {
  if (!std::isfinite(x)) return "0";
  const int n = std::clamp(decimals, 0, 12);
  // Large enough for the whole fixed-notation text of any finite double at 12 decimals.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, n);
  if (res.ec != std::errc()) return "0";
  std::string text(buf, res.ptr);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0" || text.empty()) return "0";
  return text;
}

double round_decimals(double x, int decimals) {
  double s = 1;
  for (int i = 0; i < decimals; ++i) s *= 10;
  double t = x * s;
  constexpr double kHalf = 0.49999999999999994;
  t = std::signbit(t) ? t - kHalf : t + kHalf;
  const double r = std::trunc(t) / s;
  return std::isfinite(r) ? r : x;
}

namespace {

std::string rounded_text(double x, int decimals) {
  return fixed_decimals_text(decimals, round_decimals(x, decimals));
}

// Reads the number token at `pos` (length `len`, from number_token_length).
double token_value(std::string_view text, std::size_t pos, std::size_t len) {
  return token_number(text.substr(pos, len));
}

}  // namespace

std::string rewrite_number_list(std::string_view text, int decimals) {
  if (decimals < 1) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  bool in_word = false;  // inside a name or colour such as a1.5 or #1a2.5
  while (i < text.size()) {
    const char prev = i == 0 ? ' ' : text[i - 1];
    const char c = text[i];
    const bool word_char = is_digit(c) || c == '.' || is_ascii_letter(c) || c == '_';
    if (is_ascii_letter(prev) || prev == '#' || prev == '_' || (in_word && word_char)) {
      in_word = word_char;
      out += text[i++];
      continue;
    }
    in_word = false;
    const std::size_t k = number_token_length(text, i);
    if (k == 0) {
      out += text[i++];
      continue;
    }
    const std::string_view token = text.substr(i, k);
    if (token.find_first_of(".eE") != std::string_view::npos) {
      const double v = token_value(text, i, k);
      if (std::isfinite(v)) {
        std::string repl = fixed_decimals_text(decimals, v);
        // Numbers may abut ("1.04.5" is 1.04 and .5): when the rounded text of the one before
        // lost its point, the two would read as one number, so a blank keeps them apart.
        if (!out.empty() && (is_digit(out.back()) || out.back() == '.') &&
            (is_digit(repl.front()) || repl.front() == '.')) {
          out += ' ';
        }
        out += repl;
      } else {
        out.append(token);
      }
    } else {
      out.append(token);
    }
    i += k;
  }
  return out;
}

void append_number_text(NumberText& out, std::string_view number_text, char separator) {
  if (!out.text.empty() && (is_digit(out.text.back()) || out.text.back() == '.')) {
    if (!(out.minify && !number_text.empty() && number_text.front() == '-')) {
      out.text += separator;
    }
  }
  out.text.append(number_text);
}

// ---- Path data -------------------------------------------------------------------------------

namespace {

int path_arg_count(char upper) {
  switch (upper) {
    case 'A':
      return 7;
    case 'C':
      return 6;
    case 'H':
    case 'V':
      return 1;
    case 'L':
    case 'M':
    case 'T':
      return 2;
    case 'Q':
    case 'S':
      return 4;
    default:
      return -1;  // Z, or not a command
  }
}

bool is_path_separator(char c) { return is_space_char(c) || c == ','; }

bool parse_path(std::string_view text, std::vector<PathSegment>& segs) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  char current = 0;
  bool current_used = true;  // a command letter must be followed by at least one segment
  while (true) {
    while (i < n && is_path_separator(text[i])) ++i;
    if (i == n) break;
    const char c = text[i];
    if (is_ascii_letter(c)) {
      const char up = static_cast<char>(c & ~0x20);
      if (up == 'Z') {
        if (!current_used) return false;
        segs.push_back(PathSegment{c, 0, {}});
        current = 0;
        current_used = true;
        ++i;
        continue;
      }
      if (path_arg_count(up) < 0) return false;
      // A letter without numbers is an error that ends the drawing for a renderer; writing the
      // rest without it would draw what the original never showed.
      if (!current_used) return false;
      current = c;
      current_used = false;
      ++i;
      continue;
    }
    if (!current) return false;
    const char up = static_cast<char>(current & ~0x20);
    const int count = path_arg_count(up);
    PathSegment seg;
    seg.command = current;
    seg.count = static_cast<std::uint8_t>(count);
    for (int k = 0; k < count; ++k) {
      while (i < n && is_path_separator(text[i])) ++i;
      if (i == n) return false;
      if (up == 'A' && (k == 3 || k == 4)) {
        if (text[i] != '0' && text[i] != '1') return false;
        seg.args[k] = text[i] == '1' ? 1.0 : 0.0;
        ++i;
        continue;
      }
      const std::size_t len = number_token_length(text, i);
      if (len == 0) return false;
      seg.args[k] = token_value(text, i, len);
      // A number beyond a double's range would be written as 0: keep the text as it is.
      if (!std::isfinite(seg.args[k])) return false;
      i += len;
    }
    segs.push_back(seg);
    current_used = true;
    if (current == 'M') current = 'L';
    if (current == 'm') current = 'l';
  }
  return current_used;
}

}  // namespace

std::string rewrite_path_data(std::string_view text, int decimals, bool minify) {
  if (decimals < 1) return std::string(text);
  std::vector<PathSegment> segs;
  segs.reserve(text.size() / 16 + 1);
  if (!parse_path(text, segs) || segs.empty()) return std::string(text);

  const int d = decimals;
  const int angle_decimals = std::max(d, 3) + 2;
  const char pair_sep = minify ? ' ' : ',';
  NumberText out{std::string(), minify};
  out.text.reserve(text.size());

  double cx = 0, cy = 0, sx = 0, sy = 0;
  char prev = 0;

  // One coordinate: absolute values are rounded; relative steps are the difference of rounded
  // absolute positions, so the written steps add up to the rounded positions.
  auto coord = [&](double v, bool rel, double base) {
    if (!rel) return rounded_text(v, d);
    return fixed_decimals_text(d, round_decimals(base + v, d) - round_decimals(base, d));
  };
  auto pair = [&](double x, double y, bool rel) {
    append_number_text(out, coord(x, rel, cx), ' ');
    append_number_text(out, coord(y, rel, cy), pair_sep);
  };

  for (const PathSegment& seg : segs) {
    const char c = seg.command;
    const char up = static_cast<char>(c & ~0x20);
    const bool rel = c != up;
    const bool omit = minify && c == prev && up != 'Z' && up != 'M';
    if (!omit) out.text += c;
    prev = c == 'm' ? 'l' : c == 'M' ? 'L' : up == 'Z' ? 0 : c;
    const auto& a = seg.args;
    auto end_point = [&](double x, double y) {
      cx = rel ? cx + x : x;
      cy = rel ? cy + y : y;
    };
    switch (up) {
      case 'M':
      case 'L':
      case 'T':
        pair(a[0], a[1], rel);
        end_point(a[0], a[1]);
        if (up == 'M') sx = cx, sy = cy;
        break;
      case 'H':
        append_number_text(out, coord(a[0], rel, cx), ' ');
        cx = rel ? cx + a[0] : a[0];
        break;
      case 'V':
        append_number_text(out, coord(a[0], rel, cy), ' ');
        cy = rel ? cy + a[0] : a[0];
        break;
      case 'C':
        pair(a[0], a[1], rel);
        pair(a[2], a[3], rel);
        pair(a[4], a[5], rel);
        end_point(a[4], a[5]);
        break;
      case 'Q':
      case 'S':
        pair(a[0], a[1], rel);
        pair(a[2], a[3], rel);
        end_point(a[2], a[3]);
        break;
      case 'A': {
        // A radius of zero turns the arc into a straight line, so a small radius that rounds to
        // zero keeps the smallest step of the chosen precision instead.
        auto radius = [&](double r) {
          double v = round_decimals(r, d);
          if (v == 0 && r != 0 && std::isfinite(r)) v = std::copysign(std::pow(10.0, -d), r);
          return fixed_decimals_text(d, v);
        };
        append_number_text(out, radius(a[0]), ' ');
        append_number_text(out, radius(a[1]), pair_sep);
        append_number_text(out, rounded_text(a[2], angle_decimals), ' ');
        append_number_text(out, a[3] != 0 ? "1" : "0", ' ');
        append_number_text(out, a[4] != 0 ? "1" : "0", ' ');
        pair(a[5], a[6], rel);
        end_point(a[5], a[6]);
        break;
      }
      case 'Z':
        cx = sx;
        cy = sy;
        break;
      default:
        break;
    }
  }
  return std::move(out.text);
}

// ---- Transform lists -------------------------------------------------------------------------

std::string rewrite_transform_list(std::string_view text, int decimals, bool minify) {
  if (decimals < 1) return std::string(text);
  const std::size_t n = text.size();
  std::vector<TransformFunction> funcs;
  std::size_t i = 0;
  while (true) {
    while (i < n && is_path_separator(text[i])) ++i;
    if (i == n) break;
    TransformFunction f;
    const std::size_t name_start = i;
    while (i < n && is_ascii_letter(text[i])) ++i;
    f.name.assign(text.substr(name_start, i - name_start));
    while (i < n && is_space_char(text[i])) ++i;
    if (i == n || text[i] != '(' || f.name.empty()) return std::string(text);
    ++i;
    while (true) {
      while (i < n && is_path_separator(text[i])) ++i;
      if (i == n) return std::string(text);
      if (text[i] == ')') {
        ++i;
        break;
      }
      const std::size_t len = number_token_length(text, i);
      if (len == 0) return std::string(text);
      f.args.push_back(token_value(text, i, len));
      if (!std::isfinite(f.args.back())) return std::string(text);
      i += len;
    }
    funcs.push_back(std::move(f));
  }
  if (funcs.empty()) return std::string(text);

  const int d = decimals;
  const int fine = std::max(d, 3) + 2;
  NumberText out{std::string(), minify};
  out.text.reserve(text.size());
  for (std::size_t fi = 0; fi < funcs.size(); ++fi) {
    const TransformFunction& f = funcs[fi];
    // Angles, scales and the linear part of a matrix get finer precision than translations.
    auto precision = [&](std::size_t k) -> int {
      if (f.name == "matrix") return k < 4 ? fine : d;
      if (f.name == "rotate") return k == 0 ? fine : d;
      if (f.name == "scale" || f.name == "skewX" || f.name == "skewY") return fine;
      if (f.name == "translate") return d;
      return -1;
    };
    if (precision(0) < 0) return std::string(text);
    if (fi > 0 && !minify) out.text += ' ';
    out.text += f.name;
    out.text += '(';
    for (std::size_t k = 0; k < f.args.size(); ++k) {
      const int p = precision(k);
      append_number_text(out, rounded_text(f.args[k], p), minify ? ' ' : ',');
    }
    out.text += ')';
  }
  return std::move(out.text);
}

// ---- The pass --------------------------------------------------------------------------------

void rewrite_deliverable_numbers(Node& node, int decimals, bool minify) {
  const int d = decimals;
  const int opacity_d = std::max(d, 3);
  const NameSet& numeric = numeric_attribute_names();
  std::vector<StyleDeclaration> decls;
  walk_preorder(node, [&](Node& n) {
    if (n.type != NodeType::Element) return true;
    const std::string_view local = svgscene::localName(n.tag);
    if (local == "foreignObject") return false;
    if (has_prefix(n.tag)) return true;
    for (Attr& a : n.attrs) {
      if (!a.has_value || a.value.empty() || has_prefix(a.name) || holds_reference(a.value)) {
        continue;
      }
      const std::string& name = a.name;
      std::string next;
      if (name == "d" && local == "path") {
        next = rewrite_path_data(a.value, d, minify);
      } else if (name == "transform" || name == "gradientTransform" || name == "patternTransform") {
        next = rewrite_transform_list(a.value, d, minify);
      } else if (numeric.contains(name)) {
        next = rewrite_number_list(a.value, d);
      } else if (name == "rotate" && (local == "text" || local == "tspan")) {
        next = rewrite_number_list(a.value, d);
      } else if (is_opacity_name(name)) {
        next = rewrite_number_list(a.value, opacity_d);
      } else if (name == "style") {
        decls.clear();
        if (!parse_style_attribute(a.value, decls)) continue;
        bool changed = false;
        for (StyleDeclaration& decl : decls) {
          std::string v;
          if (is_opacity_name(decl.name)) {
            v = rewrite_number_list(decl.value, opacity_d);
          } else if (numeric.contains(decl.name)) {
            v = rewrite_number_list(decl.value, d);
          } else {
            continue;
          }
          if (v != decl.value) {
            decl.value = std::move(v);
            changed = true;
          }
        }
        if (!changed) continue;
        next = join_style_declarations(decls);
      } else {
        continue;
      }
      if (next != a.value) set_attr_value(a, next);
    }
    return true;
  });
}

}  // namespace svgnorm
