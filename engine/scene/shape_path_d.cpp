#include "scene/shape_path_d.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "scene/shapes.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

constexpr double kKappa = 0.5522847498307936;

// Numbers beyond the double range would be written as 0 and draw a wrong outline: such a shape
// has none.
bool all_finite(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

void put_point(std::string& out, double x, double y) {
  out += format_js_number(x);
  out += ',';
  out += format_js_number(y);
}

std::string points_d(const Node& node, bool closed) {
  const std::vector<Point> pts = parse_points(node.attr("points"));
  for (const Point& p : pts) {
    if (!all_finite({p.x, p.y})) return {};
  }
  std::string out;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    out += i == 0 ? 'M' : 'L';
    put_point(out, pts[i].x, pts[i].y);
  }
  if (closed && !out.empty()) out += 'Z';
  return out;
}

std::string rect_d(const Node& node) {
  const double x = node.num("x", 0), y = node.num("y", 0);
  const double w = node.num("width", 0), h = node.num("height", 0);
  double rx = node.num("rx", 0), ry = node.num("ry", 0);
  if (!(w > 0 && h > 0) || !all_finite({x, y, w, h, rx, ry, x + w, y + h})) return {};
  if (ry <= 0 && rx > 0) ry = rx;
  if (rx <= 0 && ry > 0) rx = ry;
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  std::string out;
  if (!(rx > 0 && ry > 0)) {
    out += 'M';
    put_point(out, x, y);
    out += 'L';
    put_point(out, x + w, y);
    out += 'L';
    put_point(out, x + w, y + h);
    out += 'L';
    put_point(out, x, y + h);
    out += 'Z';
    return out;
  }
  const std::string arc = "A" + format_js_number(rx) + "," + format_js_number(ry) + " 0 0 1 ";
  const double right = (x + w) - rx, bottom = (y + h) - ry;
  out += 'M';
  put_point(out, x + rx, y);
  out += 'L';
  put_point(out, right, y);
  out += arc;
  put_point(out, x + w, y + ry);
  out += 'L';
  put_point(out, x + w, bottom);
  out += arc;
  put_point(out, right, y + h);
  out += 'L';
  put_point(out, x + rx, y + h);
  out += arc;
  put_point(out, x, bottom);
  out += 'L';
  put_point(out, x, y + ry);
  out += arc;
  put_point(out, x + rx, y);
  out += 'Z';
  return out;
}

std::string ellipse_d(const Node& node, bool circle) {
  const double cx = node.num("cx", 0), cy = node.num("cy", 0);
  const double rx = circle ? node.num("r", 0) : node.num("rx", 0);
  const double ry = circle ? rx : node.num("ry", 0);
  if (!(rx > 0 && ry > 0) || !all_finite({cx, cy, cx - rx, cx + rx, cy - ry, cy + ry})) return {};
  const auto n = [](double v) { return format_js_number(v); };
  const auto k3 = [](double v) { return format_js_number_3(v); };
  const double kx = kKappa * rx, ky = kKappa * ry;
  std::string out;
  out += "M" + n(cx - rx) + "," + n(cy);
  out += "C" + n(cx - rx) + "," + k3(cy - ky) + " " + k3(cx - kx) + "," + n(cy - ry) + " " + n(cx) +
         "," + n(cy - ry);
  out += "C" + k3(cx + kx) + "," + n(cy - ry) + " " + n(cx + rx) + "," + k3(cy - ky) + " " +
         n(cx + rx) + "," + n(cy);
  out += "C" + n(cx + rx) + "," + k3(cy + ky) + " " + k3(cx + kx) + "," + n(cy + ry) + " " + n(cx) +
         "," + n(cy + ry);
  out += "C" + k3(cx - kx) + "," + n(cy + ry) + " " + n(cx - rx) + "," + k3(cy + ky) + " " +
         n(cx - rx) + "," + n(cy);
  out += 'Z';
  return out;
}

}  // namespace

std::string format_js_number_3(double value) {
  if (!std::isfinite(value)) return format_js_number(value);
  char buf[48];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
  // Values too large for the buffer are already integral: nothing to round.
  if (res.ec != std::errc()) return format_js_number(value);
  double back = 0;
  read_c_double(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), back);
  return format_js_number(back);
}

std::string shape_to_path_d(const Node& node) {
  if (!node.is_element()) return {};
  const std::string_view name = localName(node.tag);
  if (name == "path") return node.attr("d");
  if (name == "polyline") return points_d(node, false);
  if (name == "polygon") return points_d(node, true);
  if (name == "rect") return rect_d(node);
  if (name == "circle") return ellipse_d(node, true);
  if (name == "ellipse") return ellipse_d(node, false);
  return {};
}

std::string shape_to_spine_d(const Node& node) {
  if (!node.is_element()) return {};
  if (localName(node.tag) != "line") return shape_to_path_d(node);
  const double x1 = node.num("x1", 0), y1 = node.num("y1", 0);
  const double x2 = node.num("x2", 0), y2 = node.num("y2", 0);
  if ((x1 == x2 && y1 == y2) || !all_finite({x1, y1, x2, y2})) return {};
  std::string out = "M";
  put_point(out, x1, y1);
  out += 'L';
  put_point(out, x2, y2);
  return out;
}

}  // namespace svgscene
