// Operand paths for the shape builder's tests.
#pragma once

#include <string>

#include "scene/path_data.h"
#include "scene/writer.h"

namespace svgscene::test {

inline std::string num(double v) { return js_number_to_string(v); }

inline PathData circle(double cx, double cy, double r) {
  const std::string a = " A" + num(r) + "," + num(r) + " 0 1,0 ";
  return parse_path_d("M" + num(cx - r) + "," + num(cy) + a + num(cx + r) + "," + num(cy) + a +
                      num(cx - r) + "," + num(cy) + "Z");
}

inline PathData rect(double x, double y, double w, double h) {
  return parse_path_d("M" + num(x) + "," + num(y) + "H" + num(x + w) + "V" + num(y + h) + "H" +
                      num(x) + "Z");
}

inline PathData line(double x0, double y0, double x1, double y1) {
  return parse_path_d("M" + num(x0) + "," + num(y0) + "L" + num(x1) + "," + num(y1));
}

inline bool has_curves(const PathData& p) {
  for (const PathSeg& s : p.segs) {
    if (s.kind == SegKind::CubicTo || s.kind == SegKind::QuadTo || s.kind == SegKind::ArcTo)
      return true;
  }
  return false;
}

}  // namespace svgscene::test
