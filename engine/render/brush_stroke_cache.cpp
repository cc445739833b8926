#include "render/brush_stroke_cache.h"

#include <cstring>

#include "geometry/brushes/pieces.h"
#include "geometry/brushes/pressure.h"
#include "geometry/brushes/stroke_geometry.h"
#include "geometry/brushes/width.h"
#include "render/path_convert.h"
#include "render/render_cache.h"
#include "render/render_context.h"
#include "render/style_values.h"

namespace svgscene {
namespace {

// Pressure strokes are painted as the default calligraphic brush paints its pieces.
const brushlib::Brush& default_brush() {
  static const brushlib::Brush brush = brushlib::make_brush("", brushlib::Kind::calligraphic);
  return brush;
}

constexpr std::uint64_t kPressureRevision = 0x5052455353555245ull;  // any fixed non-zero value

void append(std::string& s, const void* p, std::size_t n) {
  s.append(static_cast<const char*>(p), n);
}

}  // namespace

const BrushStrokeEntry* brushStrokeGeometry(Ctx& ctx, const Node& node, const PathData& geometry,
                                            double width) {
  if (ctx.brushes == nullptr || node.nid == 0) return nullptr;
  BrushLibraryState& lib = *ctx.brushes;
  const brushlib::Brush* brush = nullptr;
  std::uint64_t revision = 0;
  if (const Attr* a = node.find("data-fnwa-brush");
      a != nullptr && a->has_value && !a->value.empty()) {
    auto it = lib.name_index.find(a->value);
    if (it != lib.name_index.end()) {
      brush = &lib.brushes[it->second];
      revision = lib.revisions[it->second];
    }
  }
  std::vector<double> samples;
  bool parsed = false;
  const Attr* pa = node.find("data-fnwa-pressure");
  if (pa != nullptr && pa->has_value) parsed = pressure::parse(pa->value, samples);
  if (brush == nullptr) {
    const std::string off = lowercase_copy(trim_whitespace(node.attr("data-fnwa-pressure-width")));
    if (!parsed || pressure::all_full(samples) || off == "off") return nullptr;
    revision = kPressureRevision;
  }
  std::string text;
  text.reserve(geometry.segs.size() * 57 + 16);
  for (const PathSeg& s : geometry.segs) {
    append(text, &s.kind, 1);
    append(text, s.pts.data(), sizeof(Point) * 3);
    if (s.kind == SegKind::ArcTo) {
      append(text, &s.rx, sizeof s.rx);
      append(text, &s.ry, sizeof s.ry);
      append(text, &s.rotation, sizeof s.rotation);
    }
  }
  append(text, &width, sizeof width);
  if (parsed) {
    text += 'P';
    text += pa->value;
  }
  const std::uint64_t key = image_hash(revision, text);

  std::lock_guard<std::mutex> lock(lib.mutex);
  auto [it, inserted] = lib.stroke_cache.try_emplace(node.nid);
  BrushStrokeEntry& e = it->second;
  if (!inserted && e.key == key) return e.pieces.empty() ? nullptr : &e;
  e = BrushStrokeEntry{};
  e.key = key;
  e.brush = brush != nullptr ? brush : &default_brush();
  e.pieces = brush != nullptr
                 ? brushlib::stroke_geometry(*brush, geometry, width, parsed ? &samples : nullptr)
                 : brushlib::pressure_width_geometry(geometry, width, samples);
  e.paths.reserve(e.pieces.size());
  for (const brushlib::Piece& p : e.pieces) e.paths.push_back(to_canvas_path(p.path, p.even_odd));
  e.bounds = brushlib::pieces_bounds(e.pieces);
  if (e.pieces.empty()) return nullptr;
  return &e;
}

}  // namespace svgscene
