#include "scene/transforms.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "scene/markup_scan.h"
#include "scene/path_data.h"
#include "scene/scene.h"
#include "scene/style_decl.h"

namespace svgscene {

namespace {

bool is_alpha(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// Transforms take at most six arguments; any beyond are read and dropped.
constexpr int kMaxArgs = 6;

// The transform named `name` with `argc` arguments; false when the name matches nothing or the
// arguments are too few.
bool build(std::string_view name, const double* v, int argc, Mat3& t) {
  if (name == "matrix") {
    if (argc < 6) return false;
    t = Mat3{v[0], v[1], v[2], v[3], v[4], v[5]};
  } else if (name == "translate") {
    if (argc < 1) return false;
    t = Mat3{1, 0, 0, 1, v[0], argc >= 2 ? v[1] : 0};
  } else if (name == "scale") {
    if (argc < 1) return false;
    t = Mat3{v[0], 0, 0, argc >= 2 ? v[1] : v[0], 0, 0};
  } else if (name == "rotate") {
    if (argc < 1) return false;
    t = argc >= 3 ? Mat3::rotateAbout(v[0], v[1], v[2]) : Mat3::rotate(v[0]);
  } else if (name == "skewX") {
    if (argc < 1) return false;
    t = Mat3::skewX(v[0]);
  } else if (name == "skewY") {
    if (argc < 1) return false;
    t = Mat3::skewY(v[0]);
  } else {
    return false;
  }
  return true;
}

}  // namespace

Mat3 parse_transform(std::string_view text) {
  Mat3 result;
  const std::size_t n = text.size();
  std::size_t pos = 0;
  while (true) {
    while (pos < n && (is_space_char(text[pos]) || text[pos] == ',')) ++pos;
    if (pos >= n) break;
    const std::size_t name_start = pos;
    while (pos < n && is_alpha(text[pos])) ++pos;
    if (pos == name_start) break;
    const std::string_view name = text.substr(name_start, pos - name_start);
    while (pos < n && is_space_char(text[pos])) ++pos;
    if (pos >= n || text[pos] != '(') break;
    ++pos;
    double v[kMaxArgs] = {};
    int argc = 0;
    double value = 0;
    while (read_number(text, pos, value)) {
      if (argc < kMaxArgs) v[argc] = value;
      ++argc;
    }
    while (pos < n && (is_space_char(text[pos]) || text[pos] == ',')) ++pos;
    if (pos < n && text[pos] == ')') ++pos;
    Mat3 t;
    if (build(name, v, argc < kMaxArgs ? argc : kMaxArgs, t)) result = result.mul(t);
  }
  return result;
}

namespace {

// One CSS argument: a number with an optional unit, converted to px or degrees.
std::optional<double> css_argument(std::string_view arg, bool angle) {
  while (!arg.empty() && is_space_char(arg.front())) arg.remove_prefix(1);
  while (!arg.empty() && is_space_char(arg.back())) arg.remove_suffix(1);
  std::size_t pos = 0;
  double v = 0;
  if (!read_number(arg, pos, v)) return std::nullopt;
  std::string unit(arg.substr(pos));
  for (char& c : unit) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (unit.empty()) return v;
  if (angle) {
    if (unit == "deg") return v;
    if (unit == "rad") return v * 180 / M_PI;
    if (unit == "grad") return v * 0.9;
    if (unit == "turn") return v * 360;
    return std::nullopt;
  }
  if (unit == "px") return v;
  return std::nullopt;
}

}  // namespace

std::optional<Mat3> parse_css_transform(std::string_view text) {
  Mat3 result;
  std::size_t pos = 0;
  const std::size_t n = text.size();
  auto skip_space = [&] {
    while (pos < n && is_space_char(text[pos])) ++pos;
  };
  skip_space();
  if (text.substr(pos, 4) == "none") {
    pos += 4;
    skip_space();
    return pos == n ? std::optional<Mat3>(Mat3{}) : std::nullopt;
  }
  bool any = false;
  while (true) {
    skip_space();
    if (pos >= n) break;
    const std::size_t name_start = pos;
    while (pos < n && (is_alpha(text[pos]) || text[pos] == '3')) ++pos;
    std::string name(text.substr(name_start, pos - name_start));
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (name.empty() || pos >= n || text[pos] != '(') return std::nullopt;
    const std::size_t close = text.find(')', pos);
    if (close == std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> args;
    std::string_view inner = text.substr(pos + 1, close - pos - 1);
    for (std::size_t start = 0; start <= inner.size();) {
      std::size_t comma = inner.find(',', start);
      if (comma == std::string_view::npos) comma = inner.size();
      args.push_back(inner.substr(start, comma - start));
      start = comma + 1;
    }
    pos = close + 1;
    const bool angles = name == "rotate" || name.rfind("skew", 0) == 0;
    double v[6] = {};
    if (args.size() > 6) return std::nullopt;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::optional<double> a = css_argument(args[i], angles && name != "matrix");
      if (!a) return std::nullopt;
      v[i] = *a;
    }
    const std::size_t argc = args.size();
    Mat3 t;
    if (name == "translatex" && argc == 1) {
      t = Mat3{1, 0, 0, 1, v[0], 0};
    } else if (name == "translatey" && argc == 1) {
      t = Mat3{1, 0, 0, 1, 0, v[0]};
    } else if (name == "scalex" && argc == 1) {
      t = Mat3{v[0], 0, 0, 1, 0, 0};
    } else if (name == "scaley" && argc == 1) {
      t = Mat3{1, 0, 0, v[0], 0, 0};
    } else if (name == "skew" && (argc == 1 || argc == 2)) {
      t = Mat3{1, std::tan((argc == 2 ? v[1] : 0) * M_PI / 180), std::tan(v[0] * M_PI / 180), 1, 0,
               0};
    } else if (name == "skewx" && argc == 1) {
      t = Mat3::skewX(v[0]);
    } else if (name == "skewy" && argc == 1) {
      t = Mat3::skewY(v[0]);
    } else if (name == "rotate" && argc == 1) {
      t = Mat3::rotate(v[0]);
    } else if ((name == "translate" || name == "scale") && (argc == 1 || argc == 2)) {
      if (!build(name, v, static_cast<int>(argc), t)) return std::nullopt;
    } else if (name == "matrix" && argc == 6) {
      t = Mat3{v[0], v[1], v[2], v[3], v[4], v[5]};
    } else {
      return std::nullopt;
    }
    result = result.mul(t);
    any = true;
  }
  if (!any) return std::nullopt;
  return result;
}

Mat3 local_transform(const Node& node) {
  if (!node.is_element()) return Mat3{};
  if (const Attr* style = node.find("style");
      style != nullptr && style->value.find("transform") != std::string::npos) {
    const StyleDeclarations decls = parse_style_declarations(style->value);
    if (auto it = decls.find("transform"); it != decls.end()) {
      if (const std::optional<Mat3> css = parse_css_transform(it->second)) return *css;
    }
  }
  const Attr* a = node.find("transform");
  if (!a || a->value.empty()) return Mat3{};
  return parse_transform(a->value);
}

Mat3 absolute_transform(const Node& root, unsigned long long nid) {
  std::vector<const Node*> chain;
  // The root's own nid, and a nid below no node, give no chain.
  if (!find_chain_indexed(root, nid, chain)) return Mat3{};
  Mat3 result;
  for (const Node* n : chain) result = result.mul(local_transform(*n));
  return result;
}

std::optional<Mat3> invert_transform(const Mat3& m) {
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  Mat3 r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
  r.e = -(m.e * r.a + m.f * r.c);
  r.f = -(m.e * r.b + m.f * r.d);
  if (!std::isfinite(r.e) || !std::isfinite(r.f)) return std::nullopt;
  return r;
}

}  // namespace svgscene
