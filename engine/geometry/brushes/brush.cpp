#include "geometry/brushes/brush.h"

#include <cmath>

namespace svgscene::brushlib {
namespace {

constexpr const char* kKindIds[] = {"calligraphic", "scatter", "art", "pattern", "bristle", "ink"};
constexpr const char* kKindLabels[] = {"Calligraphic", "Scatter", "Art",
                                       "Pattern",      "Bristle", "Ink"};
constexpr const char* kMethodIds[] = {"fixed", "random", "pressure"};

// One node of art written as an anchor with its two handles.
struct ArtPoint {
  Point anchor;
  Point in;
  Point out;
};

bool same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

PathSeg seg(SegKind kind, Point a = {}, Point b = {}, Point c = {}) {
  PathSeg s;
  s.kind = kind;
  s.pts = {a, b, c};
  return s;
}

// A line where both handles sit on their anchors, a cubic otherwise; closed back to the first.
PathData closed_path_from_nodes(const std::vector<ArtPoint>& nodes) {
  PathData p;
  if (nodes.empty()) return p;
  p.segs.push_back(seg(SegKind::MoveTo, nodes[0].anchor));
  const std::size_t n = nodes.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ArtPoint& a = nodes[i];
    const ArtPoint& b = nodes[(i + 1) % n];
    if (same(a.out, a.anchor) && same(b.in, b.anchor))
      p.segs.push_back(seg(SegKind::LineTo, b.anchor));
    else
      p.segs.push_back(seg(SegKind::CubicTo, a.out, b.in, b.anchor));
  }
  p.segs.push_back(seg(SegKind::Close));
  return p;
}

PathData polygon(const std::vector<Point>& pts) {
  PathData p;
  for (std::size_t i = 0; i < pts.size(); ++i)
    p.segs.push_back(seg(i == 0 ? SegKind::MoveTo : SegKind::LineTo, pts[i]));
  if (!pts.empty()) p.segs.push_back(seg(SegKind::Close));
  return p;
}

ArtNode black_leaf(const PathData& path) { return art_path(path, true, RGB{}); }

ArtNode dot_art() {
  const double k = 1.1045694996615871;
  return black_leaf(closed_path_from_nodes({{{-2, 0}, {-2, k}, {-2, -k}},
                                            {{0, -2}, {-k, -2}, {k, -2}},
                                            {{2, 0}, {2, -k}, {2, k}},
                                            {{0, 2}, {k, 2}, {-k, 2}}}));
}

ArtNode lens_art() {
  return black_leaf(
      closed_path_from_nodes({{{0, 0}, {30, 2.7}, {30, -2.7}}, {{100, 0}, {70, -2.7}, {70, 2.7}}}));
}

ArtNode dash_tile() {
  ArtNode box = art_path(polygon({{0, -0.8}, {10, -0.8}, {10, 0.8}, {0, 0.8}}), false, RGB{});
  const double a = 6.641827799864635;
  const double b = 0.4418277998646349;
  const double c = 0.35817220013536516;
  PathData dash;
  dash.segs = {seg(SegKind::MoveTo, {0.8, -0.8}),
               seg(SegKind::LineTo, {6.2, -0.8}),
               seg(SegKind::CubicTo, {a, -0.8}, {7, -b}, {7, 0}),
               seg(SegKind::CubicTo, {7, b}, {a, 0.8}, {6.2, 0.8}),
               seg(SegKind::LineTo, {0.8, 0.8}),
               seg(SegKind::CubicTo, {c, 0.8}, {0, b}, {0, 0}),
               seg(SegKind::CubicTo, {0, -b}, {c, -0.8}, {0.8, -0.8}),
               seg(SegKind::Close)};
  return art_group(std::vector<ArtNode>{std::move(box), black_leaf(dash)});
}

ArtNode strands_art() {
  struct Strand {
    double s, e, y, h, grey;
  };
  const Strand strands[] = {{4, 92, -2.6, 0.55, 0.78},
                            {0, 100, -1.3, 0.9, 0.95},
                            {2, 97, 0.1, 1.1, 0.78},
                            {7, 100, 1.4, 0.8, 0.95},
                            {10, 88, 2.5, 0.5, 0.78}};
  std::vector<ArtNode> leaves;
  for (const Strand& t : strands) {
    const double m = (t.s + t.e) / 2;
    leaves.push_back(
        art_path(closed_path_from_nodes({{{t.s, t.y}, {m, t.y + t.h}, {m, t.y - t.h}},
                                         {{t.e, t.y}, {m, t.y - t.h}, {m, t.y + t.h}}}),
                 true, gray(t.grey)));
  }
  return art_group(leaves);
}

ArtNode arrow_art() {
  return art_group(
      std::vector<ArtNode>{black_leaf(polygon({{0, -0.9}, {80, -0.9}, {80, 0.9}, {0, 0.9}})),
                           black_leaf(polygon({{76, -5}, {100, 0}, {76, 5}, {82, 0}}))});
}

ArtNode star_art() {
  return black_leaf(polygon(
      {{0, -3}, {0.8, -0.8}, {3, 0}, {0.8, 0.8}, {0, 3}, {-0.8, 0.8}, {-3, 0}, {-0.8, -0.8}}));
}

ArtNode wave_art() {
  auto wave_y = [](double x) { return -3 * std::sin((x * 6.283185307179586) * 0.0625); };
  std::vector<Point> p;
  for (int j = 0; j <= 16; ++j) {
    const double x = (16.0 * j) * 0.0625;
    p.push_back(Point{x, wave_y(x) - 0.8});
  }
  for (int m = 0; m <= 16; ++m) {
    const double x = (16.0 * (16 - m)) * 0.0625;
    p.push_back(Point{x, wave_y(x) + 0.8});
  }
  const std::size_t n = p.size();
  std::vector<ArtPoint> nodes;
  for (std::size_t j = 0; j < n; ++j) {
    const Point& a = p[(j + 1) % n];
    const Point& b = p[(j + n - 1) % n];
    const Point w{(a.x - b.x) / 6, (a.y - b.y) / 6};
    nodes.push_back({p[j], Point{p[j].x - w.x, p[j].y - w.y}, Point{p[j].x + w.x, p[j].y + w.y}});
  }
  return black_leaf(closed_path_from_nodes(nodes));
}

std::vector<Brush> build_defaults() {
  std::vector<Brush> v;
  v.reserve(12);
  Brush b = make_brush("Ink Pen", Kind::calligraphic);
  b.calligraphic.angle = 35;
  b.calligraphic.roundness = 25;
  b.calligraphic.size = 4;
  v.push_back(std::move(b));
  b = make_brush("Marker", Kind::calligraphic);
  b.calligraphic.size = 5;
  v.push_back(std::move(b));
  v.push_back(make_brush("Taper", Kind::art));
  b = make_brush("Dry Brush", Kind::art);
  b.art.art = strands_art();
  v.push_back(std::move(b));
  b = make_brush("Pointer", Kind::art);
  b.art.art = arrow_art();
  b.art.scale_mode = ArtScale::betweenGuides;
  b.art.guide_start = 0;
  b.art.guide_end = 0.76;
  v.push_back(std::move(b));
  b = make_brush("Beads", Kind::scatter);
  b.scatter.spacing = Range{150, 150};
  b.scatter.rotation_relative_to_path = true;
  b.scatter.colorization = Colorization{1, RGB{}};
  v.push_back(std::move(b));
  b = make_brush("Sparks", Kind::scatter);
  b.scatter.art = star_art();
  b.scatter.size = Range{50, 120};
  b.scatter.spacing = Range{120, 220};
  b.scatter.scatter = Range{-90, 90};
  b.scatter.rotation = Range{-45, 45};
  b.scatter.colorization = Colorization{1, RGB{}};
  v.push_back(std::move(b));
  b = make_brush("Dashes", Kind::pattern);
  b.pattern.fit = PatternFit::approximate;
  v.push_back(std::move(b));
  b = make_brush("Wave", Kind::pattern);
  b.pattern.side = wave_art();
  v.push_back(std::move(b));
  b = make_brush("Fan", Kind::bristle);
  b.bristle.shape = BristleShape::flatFan;
  b.bristle.size = 10;
  b.bristle.density = 70;
  b.bristle.thickness = 30;
  b.bristle.opacity = 60;
  v.push_back(std::move(b));
  b = make_brush("Brush Pen", Kind::ink);
  b.ink.size_dynamics = Dynamics{Method::pressure, 0.8, 4};
  v.push_back(std::move(b));
  b = make_brush("Chisel", Kind::ink);
  b.ink.tip = InkTip::chisel;
  b.ink.size = 6;
  b.ink.roundness = 15;
  b.ink.angle = 35;
  v.push_back(std::move(b));
  return v;
}

}  // namespace

const char* kind_id(Kind kind) {
  const auto i = static_cast<std::int32_t>(kind);
  return i >= 1 && i <= 5 ? kKindIds[i] : kKindIds[0];
}

const char* kind_label(Kind kind) {
  const auto i = static_cast<std::int32_t>(kind);
  return i >= 1 && i <= 5 ? kKindLabels[i] : kKindLabels[0];
}

const char* ink_tip_id(InkTip tip) {
  switch (tip) {
    case InkTip::flat:
      return "flat";
    case InkTip::chisel:
      return "chisel";
    default:
      return "round";
  }
}

const char* method_id(Method method) {
  const auto i = static_cast<std::int32_t>(method);
  return i >= 1 && i <= 2 ? kMethodIds[i] : kMethodIds[0];
}

bool method_from_id(std::string_view id, Method& out) {
  for (std::int32_t i = 0; i < 3; ++i)
    if (id == kMethodIds[i]) {
      out = static_cast<Method>(i);
      return true;
    }
  return false;
}

bool kind_from_id(std::string_view id, Kind& out) {
  for (std::int32_t i = 0; i < 6; ++i)
    if (id == kKindIds[i]) {
      out = static_cast<Kind>(i);
      return true;
    }
  return false;
}

Brush make_brush(std::string name, Kind kind) {
  Brush b;
  b.name = std::move(name);
  b.kind = kind;
  b.scatter.art = dot_art();
  b.art.art = lens_art();
  b.pattern.side = dash_tile();
  return b;
}

const std::vector<Brush>& defaults() {
  // A throw while building leaves the static uninitialised; the next call builds it again.
  static const std::vector<Brush> library = build_defaults();
  return library;
}

std::string unique_name(const std::vector<Brush>& library, const std::string& base) {
  auto taken = [&](const std::string& name) {
    for (const Brush& b : library)
      if (b.name == name) return true;
    return false;
  };
  if (!taken(base)) return base;
  for (std::size_t n = 2; n <= library.size() + 2; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
  return base + " " + std::to_string(library.size() + 3);  // not reached
}

const char* legacy_brush_name(std::string_view name) {
  static constexpr std::pair<const char*, const char*> kLegacy[] = {
      {"3 pt. Round", "Marker"}, {"6 pt. Flat", "Ink Pen"},   {"10 pt. Oval", "Ink Pen"},
      {"Charcoal", "Dry Brush"}, {"Tapered Stroke", "Taper"}, {"Arrow", "Pointer"},
      {"Dots", "Beads"},         {"Confetti", "Sparks"},      {"Leaves", "Beads"},
      {"Chain", "Wave"},         {"Stitches", "Dashes"},      {"Diamonds", "Dashes"},
      {"Bristle Round", "Fan"},  {"Bristle Flat Fan", "Fan"}, {"Pebbles", "Beads"},
  };
  for (const auto& [old_name, current] : kLegacy)
    if (name == old_name) return current;
  return nullptr;
}

const Brush* find(const std::vector<Brush>& library, std::string_view name) {
  for (const Brush& b : library)
    if (b.name == name) return &b;
  if (const char* current = legacy_brush_name(name))
    for (const Brush& b : library)
      if (b.name == current) return &b;
  return nullptr;
}

double fit_scale(const Brush& brush) {
  if (brush.kind != Kind::ink) return 1;
  double s = brush.ink.smoothing;
  if (!std::isfinite(s)) s = 0;
  s = s < 0 ? 0 : (s > 100 ? 100 : s);
  const double f = 1 + 2 * s / 100;
  return f * f;
}

}  // namespace svgscene::brushlib
