// Text on a path: arc-length tables over the path's own curves, the textPath options, and the
// placement of a shaped line glyph by glyph.
#include "text/text_path.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "scene/shapes.h"
#include "scene/transforms.h"
#include "text/text_prepare.h"

namespace svgscene {

namespace {

constexpr double kPi = 3.141592653589793;
// Distances are resolved as finely as a contour measure at resolution scale 64.
constexpr double kMeasureTolerance = 0.5 / 64;
constexpr int kMaxSubdivision = 10;

bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Point lerp(const Point& a, const Point& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

// One drawn piece of a contour: a line, a quadratic or a cubic.
struct TextPathPiece {
  int degree = 1;
  Point p[4];

  Point eval(double t) const {
    const double u = 1 - t;
    switch (degree) {
      case 2:
        return {u * u * p[0].x + 2 * u * t * p[1].x + t * t * p[2].x,
                u * u * p[0].y + 2 * u * t * p[1].y + t * t * p[2].y};
      case 3:
        return {u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x +
                    t * t * t * p[3].x,
                u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y +
                    t * t * t * p[3].y};
      default:
        return lerp(p[0], p[1], t);
    }
  }

  Point derivative(double t) const {
    const double u = 1 - t;
    switch (degree) {
      case 2:
        return {2 * (u * (p[1].x - p[0].x) + t * (p[2].x - p[1].x)),
                2 * (u * (p[1].y - p[0].y) + t * (p[2].y - p[1].y))};
      case 3:
        return {3 * (u * u * (p[1].x - p[0].x) + 2 * u * t * (p[2].x - p[1].x) +
                     t * t * (p[3].x - p[2].x)),
                3 * (u * u * (p[1].y - p[0].y) + 2 * u * t * (p[2].y - p[1].y) +
                     t * t * (p[3].y - p[2].y))};
      default:
        return {p[1].x - p[0].x, p[1].y - p[0].y};
    }
  }

  // The direction at t; where the derivative vanishes (a control point on an end point), the
  // direction a little further along, or the chord.
  Point tangent(double t) const {
    Point d = derivative(t);
    if (std::fabs(d.x) + std::fabs(d.y) > 1e-12) return d;
    const double t2 = t < 0.5 ? t + 1e-3 : t - 1e-3;
    const Point a = eval(std::min(t, t2));
    const Point b = eval(std::max(t, t2));
    d = {b.x - a.x, b.y - a.y};
    if (std::fabs(d.x) + std::fabs(d.y) > 1e-12) return d;
    const Point& end = p[degree];
    return {end.x - p[0].x, end.y - p[0].y};
  }
};

struct TextPathStop {
  double distance = 0;  // from the contour's start to the end of this step
  std::uint32_t piece = 0;
  double t = 0;  // parameter at the end of this step
};

// One contour's arc-length table.
struct TextPathContour {
  std::vector<TextPathPiece> pieces;
  std::vector<TextPathStop> stops;
  double length = 0;

  void add_piece(const TextPathPiece& piece) {
    const auto index = static_cast<std::uint32_t>(pieces.size());
    pieces.push_back(piece);
    if (piece.degree == 1) {
      const double d = piece.p[0].dist(piece.p[1]);
      if (d > 0) {
        length += d;
        stops.push_back({length, index, 1.0});
      }
      return;
    }
    subdivide(piece, index, 0, 1, piece.p[0], piece.p[piece.degree], 0);
  }

  void subdivide(const TextPathPiece& piece, std::uint32_t index, double t0, double t1,
                 const Point& a, const Point& b, int depth) {
    const double tm = (t0 + t1) * 0.5;
    const Point m = piece.eval(tm);
    bool flat = depth >= kMaxSubdivision;
    if (!flat && depth >= 1) {
      const Point chord_mid = lerp(a, b, 0.5);
      flat = m.dist(chord_mid) <= kMeasureTolerance;
      if (flat && piece.degree == 3) {
        // An S-bend can pass through the chord's middle: check the quarters too.
        flat = piece.eval(t0 + (t1 - t0) * 0.25).dist(lerp(a, b, 0.25)) <= kMeasureTolerance &&
               piece.eval(t0 + (t1 - t0) * 0.75).dist(lerp(a, b, 0.75)) <= kMeasureTolerance;
      }
    }
    if (!flat) {
      subdivide(piece, index, t0, tm, a, m, depth + 1);
      subdivide(piece, index, tm, t1, m, b, depth + 1);
      return;
    }
    const double d = a.dist(b);
    if (d > 0) {
      length += d;
      stops.push_back({length, index, t1});
    }
  }

  bool at(double d, double& x, double& y, double& angle) const {
    if (stops.empty() || !std::isfinite(d)) return false;
    d = std::clamp(d, 0.0, length);
    auto it = std::lower_bound(stops.begin(), stops.end(), d,
                               [](const TextPathStop& s, double v) { return s.distance < v; });
    if (it == stops.end()) it = std::prev(stops.end());
    const TextPathStop& stop = *it;
    double start_d = 0;
    double start_t = 0;
    if (it != stops.begin()) {
      const TextPathStop& prev = *std::prev(it);
      start_d = prev.distance;
      if (prev.piece == stop.piece) start_t = prev.t;
    }
    const double span = stop.distance - start_d;
    const double f = span > 0 ? std::clamp((d - start_d) / span, 0.0, 1.0) : 0.0;
    const double t = start_t + (stop.t - start_t) * f;
    const TextPathPiece& piece = pieces[stop.piece];
    const Point p = piece.eval(t);
    const Point tan = piece.tangent(t);
    if (!finite(p) || !finite(tan)) return false;
    x = p.x;
    y = p.y;
    angle = std::atan2(tan.y, tan.x);
    return true;
  }
};

class TextPathMeasures {
 public:
  struct Entry {
    std::shared_ptr<const TextPathContour> contour;
    double start = 0;
  };
  std::vector<Entry> entries;
};

namespace {

// Cuts path data into contours of lines, quadratics and cubics (arcs as cubics). A closing
// segment counts as a line back to the contour's start.
std::vector<TextPathContour> build_contours(const PathData& path) {
  std::vector<TextPathContour> out;
  TextPathContour cur;
  bool open = false;
  Point pen{0, 0};
  Point start{0, 0};
  auto flush = [&] {
    if (open) out.push_back(std::move(cur));
    cur = TextPathContour{};
    open = false;
  };
  auto begin_if_needed = [&] {
    if (!open) {
      open = true;
      start = pen;
    }
  };
  std::vector<Cubic> arc;
  for (const PathSeg& seg : path.segs) {
    switch (seg.kind) {
      case SegKind::MoveTo:
        flush();
        pen = start = seg.pts[0];
        break;
      case SegKind::LineTo: {
        begin_if_needed();
        TextPathPiece p;
        p.degree = 1;
        p.p[0] = pen;
        p.p[1] = seg.pts[0];
        cur.add_piece(p);
        pen = seg.pts[0];
        break;
      }
      case SegKind::QuadTo: {
        begin_if_needed();
        TextPathPiece p;
        p.degree = 2;
        p.p[0] = pen;
        p.p[1] = seg.pts[0];
        p.p[2] = seg.pts[1];
        cur.add_piece(p);
        pen = seg.pts[1];
        break;
      }
      case SegKind::CubicTo: {
        begin_if_needed();
        TextPathPiece p;
        p.degree = 3;
        p.p[0] = pen;
        p.p[1] = seg.pts[0];
        p.p[2] = seg.pts[1];
        p.p[3] = seg.pts[2];
        cur.add_piece(p);
        pen = seg.pts[2];
        break;
      }
      case SegKind::ArcTo: {
        begin_if_needed();
        arc.clear();
        arc_to_cubics(pen, seg.rx, seg.ry, seg.rotation, seg.large_arc, seg.sweep, seg.pts[0], arc);
        for (const Cubic& c : arc) {
          TextPathPiece p;
          p.degree = 3;
          p.p[0] = c.p0;
          p.p[1] = c.c1;
          p.p[2] = c.c2;
          p.p[3] = c.p3;
          cur.add_piece(p);
        }
        pen = seg.pts[0];
        break;
      }
      case SegKind::Close:
        if (open) {
          TextPathPiece p;
          p.degree = 1;
          p.p[0] = pen;
          p.p[1] = start;
          cur.add_piece(p);
        }
        flush();
        pen = start;
        break;
    }
  }
  flush();
  return out;
}

}  // namespace

TextPathGeom::TextPathGeom(const PathData& path, double tolerance) {
  if (path.segs.empty()) return;
  const double tol = tolerance > 0 ? tolerance : 0.05;

  auto m = std::make_shared<TextPathMeasures>();
  double total = 0;
  for (TextPathContour& c : build_contours(path)) {
    if (!(c.length > 0) || !std::isfinite(c.length)) continue;
    const double len = c.length;
    m->entries.push_back({std::make_shared<const TextPathContour>(std::move(c)), total});
    total += len;
  }
  if (!m->entries.empty() && total > 0 && std::isfinite(total)) {
    measures = std::move(m);
    length = total;
    return;
  }

  // Fallback: straight pieces of the flattened outline.
  total = 0;
  for (const Polyline& line : path.flatten(tol)) {
    for (std::size_t i = 1; i < line.size(); ++i) {
      const Point& a = line[i - 1];
      const Point& b = line[i];
      const double d = a.dist(b);
      if (!(d > 0) || !std::isfinite(d)) continue;
      segments.push_back({a.x, a.y, b.x - a.x, b.y - a.y, d, total});
      total += d;
    }
  }
  if (!std::isfinite(total)) {
    segments.clear();
    total = 0;
  }
  length = total;
}

bool TextPathGeom::at(double s, double& x, double& y, double& angle) const {
  if (!(length > 0) || !std::isfinite(s) || s < 0 || s > length) return false;
  if (measures) {
    const auto& entries = measures->entries;
    if (entries.empty()) return false;
    auto it =
        std::upper_bound(entries.begin(), entries.end(), s,
                         [](double v, const TextPathMeasures::Entry& e) { return v < e.start; });
    const TextPathMeasures::Entry& e = it == entries.begin() ? entries.front() : *std::prev(it);
    const double d = std::min(s - e.start, e.contour->length);
    // Positions are resolved in single precision, as the contour tables are built for drawing.
    return e.contour->at(static_cast<double>(static_cast<float>(d)), x, y, angle);
  }
  if (segments.empty()) return false;
  auto it = std::upper_bound(segments.begin(), segments.end(), s,
                             [](double v, const TextPathSegment& seg) { return v < seg.start; });
  const TextPathSegment& seg = it == segments.begin() ? segments.front() : *std::prev(it);
  const double t = std::clamp((s - seg.start) / seg.length, 0.0, 1.0);
  x = seg.sx + seg.dx * t;
  y = seg.sy + seg.dy * t;
  angle = std::atan2(seg.dy, seg.dx);
  return true;
}

bool TextPathGeom::nearest(double px, double py, double& s, double& x, double& y,
                           double& angle) const {
  if (!std::isfinite(px) || !std::isfinite(py) || !(length > 0)) return false;
  const int n = static_cast<int>(std::clamp(std::ceil(length), 64.0, 4000.0));
  const double step = length / n;
  auto distance_at = [&](double d) -> double {
    double qx = 0, qy = 0, qa = 0;
    if (!at(std::clamp(d, 0.0, length), qx, qy, qa)) return INFINITY;
    return std::hypot(qx - px, qy - py);
  };
  double best = 0;
  double best_dist = INFINITY;
  for (int i = 0; i <= n; ++i) {
    const double d = distance_at(i * step);
    if (d < best_dist) {
      best_dist = d;
      best = i * step;
    }
  }
  if (!std::isfinite(best_dist)) return false;
  double lo = std::max(best - step, 0.0);
  double hi = std::min(best + step, length);
  for (int round = 0; hi - lo > 0.0001 && round < 60; ++round) {
    const double m1 = lo + (hi - lo) / 3;
    const double m2 = hi - (hi - lo) / 3;
    if (distance_at(m1) > distance_at(m2)) {
      lo = m1;
    } else {
      hi = m2;
    }
  }
  const double mid = (lo + hi) * 0.5;
  if (!at(mid, x, y, angle)) return false;
  s = mid;
  return true;
}

TextPathGeom text_path_geom(const Node& path_element) {
  PathData data = node_geometry(path_element);
  if (data.segs.empty()) return TextPathGeom{};
  const Mat3 m = local_transform(path_element);
  if (!m.isIdentity()) data.applyTransform(m);
  return TextPathGeom(data, 0.05);
}

double text_path_length_attr(std::string_view text, double reference, bool& ok) {
  ok = false;
  const std::string t = trim_ascii_space(text);
  if (t.empty()) return 0;
  double v = 0;
  const std::size_t used = read_c_double(t, v);
  if (used == 0 || !std::isfinite(v)) return 0;
  std::string unit;
  for (std::size_t i = used; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') continue;
    unit.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
  }
  ok = true;
  if (unit == "%") return v * reference * 0.01;
  if (unit == "pt") return v * 96 / 72;
  if (unit == "pc") return v * 16;
  if (unit == "mm") return v * 96 / 25.4;
  if (unit == "cm") return v * 96 / 2.54;
  if (unit == "in") return v * 96;
  return v;
}

namespace {

std::string trimmed_lower_attr(const Node& node, std::string_view name) {
  std::string v = trim_ascii_space(node.attr(name));
  for (char& c : v)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return v;
}

}  // namespace

TextPathOpts text_path_opts(const Node& text_path, double reference, std::int32_t anchor) {
  TextPathOpts o;
  o.anchor = anchor;
  bool ok = false;
  if (const Attr* a = text_path.find("startOffset"); a != nullptr && a->has_value) {
    const double v = text_path_length_attr(a->value, reference, ok);
    if (ok) o.startOffset = v;
  }
  if (const Attr* a = text_path.find("data-fnwa-tp-end"); a != nullptr && a->has_value) {
    const double v = text_path_length_attr(a->value, reference, ok);
    if (ok && v >= 0) o.endOffset = v;
  }
  const std::string align = trimmed_lower_attr(text_path, "data-fnwa-tp-align");
  const std::string baseline = trimmed_lower_attr(text_path, "dominant-baseline");
  if (align == "ascender" || baseline == "text-before-edge" || baseline == "hanging") {
    o.align = kTextPathAscender;
  } else if (align == "descender" || baseline == "text-after-edge" || baseline == "ideographic") {
    o.align = kTextPathDescender;
  } else if (align == "center" || baseline == "central" || baseline == "middle") {
    o.align = kTextPathCenter;
  }
  if (trimmed_lower_attr(text_path, "side") == "right") {
    o.flip = true;
  } else {
    o.flip = trimmed_lower_attr(text_path, "data-fnwa-tp-flip") == "1";
  }
  return o;
}

double text_path_baseline_dy(std::int32_t align, double ascent, double descent) {
  switch (align) {
    case kTextPathAscender:
      return -ascent;
    case kTextPathDescender:
      return -descent;
    case kTextPathCenter:
      return -(ascent + descent) / 2;
    default:
      return 0;
  }
}

namespace {

// One glyph of the line, ready to place.
struct PathGlyph {
  std::int32_t run = 0;
  double lineX = 0;
  double y = 0;  // baseline shift, downwards
  Font font;
  std::uint16_t glyph = 0;
  PathData outline;  // at (lineX, y); empty when the glyph has none
  bool hasOutline = false;
};

// translate(x, y) · rotate(angle) · translate(-mid, dy)
Mat3 placement(double x, double y, double angle, double mid, double dy) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return Mat3{c, s, -s, c, x, y}.mul(Mat3{1, 0, 0, 1, -mid, dy});
}

}  // namespace

int drawOnPath(const TextEngine& engine, cairo_t* cr, const TextChunk& chunk,
               const TextPathGeom& geom, const TextPathOpts& opts,
               std::vector<TextPathGlyph>* glyphs, std::vector<GlyphOutline>* outlines) {
  if (glyphs) glyphs->clear();
  if (outlines) {
    outlines->clear();
    outlines->shrink_to_fit();
  }
  if (!engine.usable() || !(geom.length > 0)) return 0;
  if (cr && cairo_status(cr) != CAIRO_STATUS_SUCCESS) cr = nullptr;
  const bool want_outlines = cr != nullptr || outlines != nullptr;

  // The line: every run shaped after the one before it (small capitals, spacing and baseline
  // shift as in ordinary text).
  std::vector<PathGlyph> line;
  double pen = 0;
  double trailing = 0;
  bool last_space = true;
  bool have_dy = false;
  double dy = 0;
  for (std::size_t r = 0; r < chunk.runs.size(); ++r) {
    const TextRun& run = chunk.runs[r];
    std::string display = collapse_run_text(run.text, run.preserveSpace, last_space);
    if (display.empty()) continue;
    PreparedRun prep = prepare_detailed_run(engine, run, std::move(display), pen);
    if (!have_dy) {
      const FontMetrics fm = prep.runFont.metrics();
      dy = text_path_baseline_dy(opts.align, fm.ascent, fm.descent);
      have_dy = true;
    }
    for (std::size_t k = 0; k < prep.runs.size(); ++k) {
      const CollectedRun& cr_run = prep.runs[k];
      for (std::size_t g = 0; g < cr_run.glyphs.size(); ++g) {
        PathGlyph pg;
        pg.run = static_cast<std::int32_t>(r);
        pg.lineX = prep.positions[k][g].x;
        pg.y = prep.positions[k][g].y;
        pg.font = cr_run.font;
        pg.glyph = cr_run.glyphs[g].id;
        if (want_outlines) {
          pg.hasOutline = cr_run.font.appendGlyphPath(pg.glyph, pg.lineX, pg.y, pg.outline) &&
                          !pg.outline.segs.empty();
        }
        line.push_back(std::move(pg));
      }
    }
    pen = prep.endPen;
    trailing = trailing_letter_spacing(run);
  }
  const double width = pen - trailing;  // the spacing after the last character is not anchored
  if (line.empty()) return 0;

  const double anchor_shift = chunk.anchor == 1 ? -width / 2 : chunk.anchor == 2 ? -width : 0.0;
  const double start = opts.startOffset + anchor_shift;
  int painted = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    PathGlyph& pg = line[k];
    TextPathGlyph tg;
    tg.run = pg.run;
    tg.x0 = pg.lineX;
    tg.x1 = k + 1 < line.size() ? line[k + 1].lineX : width;
    const double mid = tg.x0 + (tg.x1 - tg.x0) / 2;
    const double s = start + mid;
    tg.s = opts.flip ? geom.length - s : s;
    const bool beyond_end = opts.endOffset >= 0 && s > opts.endOffset + 1e-9;
    if (!beyond_end && geom.at(tg.s, tg.x, tg.y, tg.angle)) {
      if (opts.flip) tg.angle += kPi;
      tg.placed = true;
    }
    if (tg.placed && pg.hasOutline) {
      const Mat3 T = placement(tg.x, tg.y, tg.angle, mid, dy);
      if (cr) {
        const std::size_t ri = static_cast<std::size_t>(pg.run) < chunk.runs.size()
                                   ? static_cast<std::size_t>(pg.run)
                                   : 0;
        const TextRun& run = chunk.runs[ri];
        if (run.hasFill || run.hasStroke) {
          TextBlob blob;
          TextBlobRun& br = blob.runs.emplace_back();
          br.font = pg.font;
          br.glyphs.push_back(pg.glyph);
          br.positions.push_back({static_cast<float>(pg.lineX), static_cast<float>(pg.y)});
          cairo_save(cr);
          cairo_matrix_t m;
          cairo_matrix_init(&m, T.a, T.b, T.c, T.d, T.e, T.f);
          cairo_transform(cr, &m);
          if (run.hasFill) draw_text_blob(cr, blob, 0, 0, run.fill, false);
          if (run.hasStroke) draw_text_blob(cr, blob, 0, 0, run.stroke, true);
          cairo_restore(cr);
          tg.drawn = true;
          ++painted;
        }
      }
      if (outlines) {
        pg.outline.applyTransform(T);
        if (!pg.outline.segs.empty()) {
          outlines->push_back({0, pg.run, std::move(pg.outline), std::string(), std::string()});
        }
      }
    }
    if (glyphs) glyphs->push_back(tg);
  }
  return cr ? painted : 0;
}

TextPathBrackets measureOnPath(const TextEngine& engine, const TextChunk& chunk,
                               const TextPathGeom& geom, const TextPathOpts& opts) {
  TextPathBrackets b;
  const double L = geom.length;
  if (!engine.usable() || !(L > 0)) return b;
  std::vector<TextPathGlyph> glyphs;
  drawOnPath(engine, nullptr, chunk, geom, opts, &glyphs, nullptr);
  if (glyphs.empty()) return b;
  const TextPathGlyph& g0 = glyphs.front();
  const TextPathGlyph& gn = glyphs.back();
  const double start = (opts.flip ? L - g0.s : g0.s) - (g0.x0 + (g0.x1 - g0.x0) / 2);
  const double W = gn.x1;
  b.valid = true;
  b.pathLength = L;
  b.lineWidth = W;
  b.startOffset = opts.startOffset;
  b.anchorShift = start - opts.startOffset;
  b.endOffset = opts.endOffset;
  b.flip = opts.flip;
  double end = start + W;
  if (opts.endOffset >= 0 && opts.endOffset < end) end = opts.endOffset;
  b.halfSpan = (end - start) / 2;
  auto resolve = [&](double d, double& dist, double& x, double& y, double& angle) {
    if (opts.flip) d = L - d;
    dist = std::clamp(d, 0.0, L);
    if (geom.at(dist, x, y, angle)) {
      if (opts.flip) angle += kPi;
    } else {
      x = y = angle = 0;
    }
  };
  resolve(start, b.startDistance, b.startX, b.startY, b.startAngle);
  resolve(start + b.halfSpan, b.middleDistance, b.middleX, b.middleY, b.middleAngle);
  resolve(end, b.endDistance, b.endX, b.endY, b.endAngle);
  return b;
}

std::vector<GlyphOutline> outlineOnPath(const TextEngine& engine, const TextChunk& chunk,
                                        const TextPathGeom& geom, const TextPathOpts& opts) {
  std::vector<GlyphOutline> out;
  if (!engine.usable() || !(geom.length > 0)) return out;
  drawOnPath(engine, nullptr, chunk, geom, opts, nullptr, &out);
  return out;
}

int TextEngine::drawOnPath(cairo_t* cr, const TextChunk& chunk, const TextPathGeom& geom,
                           const TextPathOpts& opts, std::vector<TextPathGlyph>* glyphs,
                           std::vector<GlyphOutline>* outlines) const {
  return svgscene::drawOnPath(*this, cr, chunk, geom, opts, glyphs, outlines);
}

TextPathBrackets TextEngine::measureOnPath(const TextChunk& chunk, const TextPathGeom& geom,
                                           const TextPathOpts& opts) const {
  return svgscene::measureOnPath(*this, chunk, geom, opts);
}

std::vector<GlyphOutline> TextEngine::outlineOnPath(const TextChunk& chunk,
                                                    const TextPathGeom& geom,
                                                    const TextPathOpts& opts) const {
  return svgscene::outlineOnPath(*this, chunk, geom, opts);
}

}  // namespace svgscene
