#include "scene/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace svgscene {

namespace {

PathSeg move_to(double x, double y) {
  PathSeg s;
  s.kind = SegKind::MoveTo;
  s.pts[0] = Point{x, y};
  return s;
}

PathSeg line_to(double x, double y) {
  PathSeg s;
  s.kind = SegKind::LineTo;
  s.pts[0] = Point{x, y};
  return s;
}

// A shape's corner or half-ellipse: small arc, sweep, no rotation.
PathSeg arc_to(double rx, double ry, double x, double y) {
  PathSeg s;
  s.kind = SegKind::ArcTo;
  s.pts[0] = Point{x, y};
  s.rx = rx;
  s.ry = ry;
  s.sweep = true;
  return s;
}

PathSeg close_path() {
  PathSeg s;
  s.kind = SegKind::Close;
  return s;
}

}  // namespace

std::vector<Point> parse_points(std::string_view text) {
  std::vector<Point> out;
  std::size_t pos = 0;
  double x = 0;
  double y = 0;
  while (read_number(text, pos, x) && read_number(text, pos, y)) out.push_back(Point{x, y});
  return out;
}

PathData rect_to_path(double x, double y, double w, double h, double rx, double ry) {
  PathData p;
  if (!(w > 0) || !(h > 0)) return p;
  const bool has_rx = rx >= 0;  // negative or NaN: not given
  const bool has_ry = ry >= 0;
  if (!has_rx && !has_ry) {
    rx = ry = 0;
  } else if (!has_ry) {
    ry = rx;
  } else if (!has_rx) {
    rx = ry;
  }
  rx = std::min(w / 2, rx);
  ry = std::min(h / 2, ry);
  if (!(rx > 0) || !(ry > 0)) {
    p.segs = {move_to(x, y), line_to(x + w, y), line_to(x + w, y + h), line_to(x, y + h),
              close_path()};
    return p;
  }
  p.segs = {move_to(x + rx, y),
            line_to(x + w - rx, y),
            arc_to(rx, ry, x + w, y + ry),
            line_to(x + w, y + h - ry),
            arc_to(rx, ry, x + w - rx, y + h),
            line_to(x + rx, y + h),
            arc_to(rx, ry, x, y + h - ry),
            line_to(x, y + ry),
            arc_to(rx, ry, x + rx, y),
            close_path()};
  return p;
}

PathData ellipse_to_path(double cx, double cy, double rx, double ry) {
  PathData p;
  if (!(rx > 0) || !(ry > 0)) return p;
  p.segs = {move_to(cx + rx, cy), arc_to(rx, ry, cx - rx, cy), arc_to(rx, ry, cx + rx, cy),
            close_path()};
  return p;
}

PathData circle_to_path(double cx, double cy, double r) { return ellipse_to_path(cx, cy, r, r); }

PathData line_to_path(double x1, double y1, double x2, double y2) {
  PathData p;
  p.segs = {move_to(x1, y1), line_to(x2, y2)};
  return p;
}

PathData polyline_to_path(const std::vector<Point>& points, bool closed) {
  PathData p;
  if (points.empty()) return p;
  p.segs.reserve(points.size() + 1);
  p.segs.push_back(move_to(points[0].x, points[0].y));
  for (std::size_t i = 1; i < points.size(); ++i)
    p.segs.push_back(line_to(points[i].x, points[i].y));
  if (closed) p.segs.push_back(close_path());
  return p;
}

bool is_basic_shape_kind(ElementKind k) {
  switch (k) {
    case ElementKind::path:
    case ElementKind::rect:
    case ElementKind::circle:
    case ElementKind::ellipse:
    case ElementKind::line:
    case ElementKind::polyline:
    case ElementKind::polygon:
      return true;
    default:
      return false;
  }
}

PathData node_geometry(const Node& node) {
  if (!node.is_element()) return PathData{};
  auto num = [&](std::string_view name, double fallback) { return node.num(name, fallback); };
  switch (node.kind) {
    case ElementKind::path: {
      const Attr* d = node.find("d");
      return d ? parse_path_d(d->value) : PathData{};
    }
    case ElementKind::rect:
      return rect_to_path(num("x", 0), num("y", 0), num("width", 0), num("height", 0),
                          num("rx", -1), num("ry", -1));
    case ElementKind::circle:
      return ellipse_to_path(num("cx", 0), num("cy", 0), num("r", 0), num("r", 0));
    case ElementKind::ellipse: {
      // A radius that is absent, "auto" or unreadable takes the other one (both: none).
      const double nan = std::numeric_limits<double>::quiet_NaN();
      double rx = num("rx", nan), ry = num("ry", nan);
      if (std::isnan(rx)) rx = ry;
      if (std::isnan(ry)) ry = rx;
      return ellipse_to_path(num("cx", 0), num("cy", 0), rx, ry);
    }
    case ElementKind::line:
      return line_to_path(num("x1", 0), num("y1", 0), num("x2", 0), num("y2", 0));
    case ElementKind::polyline:
    case ElementKind::polygon: {
      const Attr* pts = node.find("points");
      return polyline_to_path(pts ? parse_points(pts->value) : std::vector<Point>{},
                              node.kind == ElementKind::polygon);
    }
    case ElementKind::image:
      return rect_to_path(num("x", 0), num("y", 0), num("width", 0), num("height", 0), -1, -1);
    default:
      return PathData{};
  }
}

}  // namespace svgscene
