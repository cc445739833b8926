#include "document/cutting/new_shapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "geometry/freehand/insert_step.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

double round3(double v) {
  // Half away from zero: the largest double below one half, so x.4999... is not rounded up.
  const double s = v * 1000;
  const double t = std::trunc(s + (s < 0 ? -0.49999999999999994 : 0.49999999999999994));
  const double out = t / 1000;
  return out == 0 ? 0.0 : out;  // no "-0"
}

void put_vertex(std::string& d, char cmd, double x, double y) {
  d += cmd;
  d += js_number_to_string(round3(x));
  d += ',';
  d += js_number_to_string(round3(y));
}

bool finite_all(std::initializer_list<double> v) {
  for (double x : v) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

std::string ring_d(double cx, double cy, double r1, double r2, std::int64_t count, double step,
                   double rot) {
  std::string d;
  d.reserve(static_cast<std::size_t>(count) * 20 + 2);
  for (std::int64_t i = 0; i < count; ++i) {
    const double a = rot + step * static_cast<double>(i);
    const double r = i % 2 == 0 ? r1 : r2;
    const double x = cx + r * std::cos(a);
    const double y = cy + r * std::sin(a);
    if (!std::isfinite(x) || !std::isfinite(y)) return {};
    put_vertex(d, i == 0 ? 'M' : 'L', x, y);
  }
  d += 'Z';
  return d;
}

}  // namespace

std::string polygon_path_d(double cx, double cy, double r, std::int64_t n, double rot) {
  if (n < 3 || n > kMaxShapeVertices || !finite_all({cx, cy, r, rot})) return {};
  return ring_d(cx, cy, r, r, n, 2 * std::numbers::pi / static_cast<double>(n), rot);
}

std::string star_path_d(double cx, double cy, double r1, double r2, std::int64_t n, double rot) {
  if (n < 3 || n > kMaxShapeVertices / 2 || !finite_all({cx, cy, r1, r2, rot})) return {};
  return ring_d(cx, cy, r1, r2, 2 * n, std::numbers::pi / static_cast<double>(n), rot);
}

Mat3 fit_and_centre(const Rect& box, double size, double page_width, double page_height) {
  const double w = box.x1 - box.x0;
  const double h = box.y1 - box.y0;
  const double target = size > 0 ? size : 150;
  const double k = target / std::max(std::max(w, 1.0), std::max(h, 1.0));
  const double cx = page_width > 0 ? page_width / 2 : 200;
  const double cy = page_height > 0 ? page_height / 2 : 200;
  const double mx = (box.x0 + box.x1) / 2;
  const double my = (box.y0 + box.y1) / 2;
  const Mat3 translate{1, 0, 0, 1, cx - k * mx, cy - k * my};
  return translate.mul(Mat3{k, 0, 0, k, 0, 0});
}

std::uint64_t insert_new_shape(Scene& scene, std::uint64_t layer, Node element,
                               const std::string& label, bool select) {
  const Node* parent = layer == 0 ? nullptr : scene.find(layer);
  if (parent == nullptr) return 0;
  return insert_step(scene, label, layer, parent->children.size(), std::move(element), 0, select);
}

}  // namespace svgscene
