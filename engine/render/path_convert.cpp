#include "render/path_convert.h"

#include <vector>

namespace svgscene {

CanvasPath to_canvas_path(const PathData& path, bool even_odd) {
  PathBuilder b;
  Point cur{0, 0};
  Point start{0, 0};
  std::vector<Cubic> pieces;
  for (const PathSeg& s : path.segs) {
    switch (s.kind) {
      case SegKind::MoveTo:
        b.move_to(s.pts[0].x, s.pts[0].y);
        cur = start = s.pts[0];
        break;
      case SegKind::LineTo:
        b.line_to(s.pts[0].x, s.pts[0].y);
        cur = s.pts[0];
        break;
      case SegKind::QuadTo:
        b.quad_to(s.pts[0].x, s.pts[0].y, s.pts[1].x, s.pts[1].y);
        cur = s.pts[1];
        break;
      case SegKind::CubicTo:
        b.cubic_to(s.pts[0].x, s.pts[0].y, s.pts[1].x, s.pts[1].y, s.pts[2].x, s.pts[2].y);
        cur = s.pts[2];
        break;
      case SegKind::ArcTo:
        pieces.clear();
        arc_to_cubics(cur, s.rx, s.ry, s.rotation, s.large_arc, s.sweep, s.pts[0], pieces);
        for (const Cubic& c : pieces) b.cubic_to(c.c1.x, c.c1.y, c.c2.x, c.c2.y, c.p3.x, c.p3.y);
        if (pieces.empty() && (cur.x != s.pts[0].x || cur.y != s.pts[0].y))
          b.line_to(s.pts[0].x, s.pts[0].y);
        cur = s.pts[0];
        break;
      case SegKind::Close:
        b.close();
        cur = start;
        break;
      default:
        break;
    }
  }
  return b.finish(even_odd);
}

cairo_matrix_t to_cairo_matrix(const Mat3& m) {
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.e, m.f);
  return cm;
}

}  // namespace svgscene
