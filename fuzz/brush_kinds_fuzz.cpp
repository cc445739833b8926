// Brushes of every kind from random JSON stroking random paths, and random pen points through the
// live stroke. The first byte picks the target; text fields are separated by 0x01. Nothing may
// crash, hang, convert NaN to an integer (UBSan), or produce pieces past the stroke's point budget
// or with a coordinate that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/brushes/brush.h"
#include "geometry/brushes/brush_json.h"
#include "geometry/brushes/stroke_geometry.h"
#include "geometry/freehand/live_stroke.h"
#include "geometry/kernel_result.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_pieces(const std::vector<brushlib::Piece>& pieces) {
  std::size_t points = 0;
  for (const brushlib::Piece& p : pieces) {
    points += p.path.segs.size();
    for (const PathSeg& s : p.path.segs)
      for (const Point& q : s.pts) check(std::isfinite(q.x) && std::isfinite(q.y));
  }
  check(points <= kMaxOutputPoints + 2 * pieces.size());
}

double read_double(const std::uint8_t*& p, const std::uint8_t* end) {
  double v = 0;
  if (end - p < 8) {
    p = end;
    return v;
  }
  std::memcpy(&v, p, 8);
  p += 8;
  return v;
}

void strokes(std::string_view text, std::uint8_t flags) {
  const std::size_t cut = text.find('\x01');
  const std::string_view json = text.substr(0, cut);
  const std::string_view d = cut == text.npos ? std::string_view() : text.substr(cut + 1);
  brushlib::Brush brush;
  if (!brushlib::brush_from_json(json, brush)) return;
  const PathData path = parse_path_d(std::string(d));
  std::vector<double> pressures;
  for (std::size_t i = 0; i < path.segs.size(); ++i)
    pressures.push_back((i * 37 % 11) / 10.0 - (flags & 4 ? 0.05 : 0));
  const double widths[] = {1, 0.5, 3, 0, 1e-6, 40};
  check_pieces(brushlib::stroke_geometry(brush, path, widths[(flags >> 3) % 6],
                                         (flags & 2) ? &pressures : nullptr));
}

void live(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t flags) {
  brushlib::LiveStrokeSpec spec;
  const brushlib::Kind kinds[] = {brushlib::Kind::ink, brushlib::Kind::calligraphic,
                                  brushlib::Kind::art, brushlib::Kind::scatter};
  spec.mode =
      (flags & 2) ? brushlib::LiveStrokeMode::pressure_width : brushlib::LiveStrokeMode::brush;
  spec.brush = brushlib::make_brush("Live", kinds[(flags >> 2) % 4]);
  spec.brush.ink.ribbons = 1 + (flags >> 4) % 5;
  spec.width = 1 + (flags >> 6);
  brushlib::LiveStroke stroke(spec, 1);
  // Unbanded brushes recompute the whole stroke per update, each up to the point budget: few
  // updates keep one input within the time limit.
  int n = 0;
  int updates = 0;
  while (p < end && n < 400) {
    const std::uint8_t op = *p++;
    if (op == 0xff) {
      stroke.set_tolerance(read_double(p, end));
      continue;
    }
    const double x = read_double(p, end);
    const double y = read_double(p, end);
    const double pr = read_double(p, end);
    stroke.push(Point{x, y}, pr);
    ++n;
    if ((op & 1) && (stroke.banded || ++updates <= 8)) {
      stroke.update();
      check_pieces(stroke.pieces);
    }
  }
  stroke.update();
  check_pieces(stroke.pieces);
  stroke.finish();
  check_pieces(stroke.pieces);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[1];
  if (data[0] & 1)
    live(data + 2, data + size, flags);
  else
    strokes(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2), flags);
  return 0;
}
