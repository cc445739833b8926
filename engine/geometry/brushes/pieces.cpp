#include "geometry/brushes/pieces.h"

#include <charconv>
#include <cmath>

#include "geometry/brushes/stroke_geometry.h"
#include "scene/writer.h"

namespace svgscene::brushlib {
namespace {

// The writer's text escaping, plus the double quotation mark that closes the attribute.
void append_escaped(std::string& out, std::string_view text) {
  for (char c : escape_text(text)) {
    if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
}

// printf's "%g" in the C locale.
std::string general(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string three_decimals(double v) {
  const double p = v * 1000;
  return format_js_number(std::trunc(p + std::copysign(0.49999999999999994, p)) / 1000);
}

Colorization brush_colorization(const Brush& brush) {
  switch (brush.kind) {
    case Kind::scatter:
      return brush.scatter.colorization;
    case Kind::art:
      return brush.art.colorization;
    case Kind::pattern:
      return brush.pattern.colorization;
    default:
      return Colorization{};
  }
}

void paint_pieces(const Brush& brush, std::vector<Piece>& pieces, const RGB& ink, bool colorize) {
  const Colorization c = brush_colorization(brush);
  const bool recolour = colorize && c.method >= 1 && c.method <= 3;
  for (Piece& p : pieces) {
    if (p.ink) {
      p.fill = ink;
    } else if (recolour) {
      if (p.filled) p.fill = colorize_color(p.fill, c, ink);
      if (p.stroked) p.stroke = colorize_color(p.stroke, c, ink);
    }
  }
}

std::vector<Piece> stroke_pieces(const Brush& brush, const PathData& path, double width,
                                 const RGB& ink, bool colorize,
                                 const std::vector<double>* pressures) {
  std::vector<Piece> pieces = stroke_geometry(brush, path, width, pressures);
  paint_pieces(brush, pieces, ink, colorize);
  return pieces;
}

Rect pieces_bounds(const std::vector<Piece>& pieces) {
  Rect r;
  for (const Piece& p : pieces) {
    Rect b = p.path.bbox();
    if (b.empty()) continue;
    if (p.stroked && p.stroke_width > 0) {
      const double h = p.stroke_width / 2;
      b = Rect{b.x0 - h, b.y0 - h, b.x1 + h, b.y1 + h};
    }
    r.unite(b);
  }
  return r;
}

std::string piece_markup(const Piece& piece, std::string_view ink_paint) {
  std::string out = "<path d=\"";
  out += piece_path_d(piece.path, false);
  out += '"';
  if (piece.filled) {
    out += " fill=\"";
    if (piece.ink && !ink_paint.empty())
      append_escaped(out, ink_paint);
    else
      out += to_hex(piece.fill);
    out += '"';
    if (piece.fill_opacity < 1)
      out += " fill-opacity=\"" + three_decimals(piece.fill_opacity) + '"';
  } else {
    out += " fill=\"none\"";
  }
  if (piece.even_odd) out += " fill-rule=\"evenodd\"";
  if (piece.stroked) {
    out += " stroke=\"" + to_hex(piece.stroke) + '"';
    out += " stroke-width=\"" + three_decimals(piece.stroke_width) + '"';
    if (piece.stroke_opacity < 1)
      out += " stroke-opacity=\"" + three_decimals(piece.stroke_opacity) + '"';
  }
  if (piece.opacity < 1) out += " opacity=\"" + three_decimals(piece.opacity) + '"';
  out += "/>";
  return out;
}

PathData preview_path(double width, double height) {
  const double r = height / 2;
  const double L = width - height;
  PathData p;
  PathSeg m;
  m.kind = SegKind::MoveTo;
  m.pts[0] = Point{r, r};
  PathSeg c;
  c.kind = SegKind::CubicTo;
  c.pts = {Point{r + 0.35 * L, 0.05 * height}, Point{r + 0.65 * L, 0.95 * height},
           Point{width - r, r}};
  p.segs = {m, c};
  return p;
}

std::string preview_svg(const Brush& brush, double width, double height) {
  const std::vector<Piece> pieces =
      stroke_pieces(brush, preview_path(width, height), 1, RGB{}, true, nullptr);
  const std::string w = general(width);
  const std::string h = general(height);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                    "\" viewBox=\"0 0 " + w + ' ' + h + "\">";
  for (const Piece& p : pieces) out += piece_markup(p, "#000000");
  out += "</svg>";
  return out;
}

}  // namespace svgscene::brushlib
