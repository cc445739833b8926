#include "scene/transforms.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "scene/markup_scan.h"
#include "scene/path_data.h"
#include "scene/scene.h"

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

Mat3 local_transform(const Node& node) {
  if (!node.is_element()) return Mat3{};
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
