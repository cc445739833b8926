// Live corner texts, pressure and colour texts, and brushed paths with arbitrary settings. The
// first byte picks the reader; text fields are separated by 0x01. Nothing may crash, hang,
// convert NaN to an integer (UBSan), write a corner text that does not read back, or produce a
// stroke past the kernel's point cap or with a coordinate that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/brushes/art.h"
#include "geometry/brushes/brush.h"
#include "geometry/brushes/pieces.h"
#include "geometry/brushes/pressure.h"
#include "geometry/brushes/stroke_geometry.h"
#include "geometry/corners/live_corner_edits.h"
#include "geometry/kernel_result.h"
#include "scene/effective_geometry.h"
#include "scene/live_corners.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/scene.h"

namespace {

using namespace svgscene;

std::vector<std::string_view> fields(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t cut = text.find('\x01', pos);
    out.push_back(text.substr(pos, cut == std::string_view::npos ? text.npos : cut - pos));
    if (cut == std::string_view::npos) break;
    pos = cut + 1;
  }
  return out;
}

void check(bool ok) {
  if (!ok) std::abort();
}

void corners(std::string_view text) {
  const std::vector<std::string_view> f = fields(text);
  auto at = [&](std::size_t i) { return i < f.size() ? std::string(f[i]) : std::string(); };
  const char* tags[] = {"path", "rect", "polygon", "polyline", "circle", "g"};
  const std::string tag = tags[at(3).size() % 6];
  Node node = make_element(tag, {{"d", at(2)},
                                 {kCornersAttr, at(0)},
                                 {kCornerSrcAttr, at(1)},
                                 {"points", at(2)},
                                 {"width", at(4)},
                                 {"height", at(5)},
                                 {"rx", at(6)}});
  (void)effective_geometry(node);
  (void)corner_source_d(node);
  (void)corner_capable(node);
  const CornerState st = corner_state(node);
  (void)apply_corners(st.sharp, st.specs);
  (void)corner_anchor_rings(st.sharp);

  const std::vector<CornerSpec> specs = corners_parse(at(0));
  const std::string written = corners_serialize(specs);
  // What is written reads back as the same settings, but for radii written as "0", which read
  // as no corner; from then on the text is stable.
  std::vector<CornerSpec> kept;
  for (const CornerSpec& s : specs)
    if (corner_radius_kept(s.radius)) kept.push_back(s);
  const std::vector<CornerSpec> again = corners_parse(written);
  check(corners_serialize(again) == corners_serialize(kept));
  check(corners_serialize(corners_parse(corners_serialize(again))) == corners_serialize(again));
  for (const CornerSpec& s : again) check(s.anchor >= 0 && s.radius > 0 && std::isfinite(s.radius));

  // The edits, in a scene of their own: an edit that commits leaves a model that reads back.
  Scene scene(Document{});
  scene.root().children.push_back(make_element("svg"));
  Transaction setup = scene.begin("setup");
  const std::uint64_t nid = setup.insert(scene.root().children[0].nid, 0, node);
  scene.commit(setup);
  CornerEdit edit;
  edit.radius = specs.empty() ? 1 : specs.front().radius;
  edit.set_radius = at(7).size() % 2 == 0;
  edit.set_type = !edit.set_radius || at(7).size() % 3 == 0;
  edit.type = corner_type_from_name(at(7));
  edit.values = corners_parse(at(8));
  const CornerEditResult r = set_live_corners(scene, {nid}, edit, "");
  for (std::uint64_t id : r.ids)
    if (const Node* n = scene.find(id);
        n != nullptr && r.committed && !n->attr(kCornersAttr).empty())
      check(corner_model_coherent(*n));
  Transaction tx = scene.begin("edit");
  const std::uint64_t target = r.ids.empty() ? nid : r.ids.front();
  // A source is kept as given; one with a number no double holds writes `d` with 0 in its place
  // and cannot match, so only finite sources must stay coherent.
  bool finite_source = true;
  for (const PathSeg& s : parse_path_d(at(1)).segs)
    for (const Point& q : s.pts) finite_source = finite_source && std::isfinite(q.x + q.y);
  if (tx_set_sharp_geometry(tx, scene, target, at(1)) && finite_source)
    if (const Node* n = scene.find(target); n != nullptr && !n->attr(kCornersAttr).empty())
      check(corner_model_coherent(*n));
  (void)tx_drop_stale_corner_models(tx, scene, scene.root().children[0].nid);
  (void)tx_bake_corners(tx, scene, scene.root().children[0].nid);
  scene.rollback(tx);
}

void texts(std::string_view text) {
  const std::vector<std::string_view> f = fields(text);
  std::vector<double> v;
  if (pressure::parse(f[0], v)) {
    const std::string t = pressure::format(v);
    std::vector<double> back;
    check(pressure::parse(t, back) && back.size() == v.size());
    (void)pressure::all_full(v);
  } else {
    check(v.empty());
  }
  brushlib::RGB c{0.25, 0.5, 0.75};
  if (!brushlib::parse_color(f.size() > 1 ? f[1] : f[0], c))
    check(c.r == 0.25 && c.g == 0.5 && c.b == 0.75);
  check(brushlib::to_hex(c).size() == 7);
}

// Settings from raw bytes, so NaN, infinities and extremes all occur.
struct Bytes {
  const std::uint8_t* p;
  std::size_t n;
  double number() {
    double v = 0;
    if (n >= 8) {
      std::memcpy(&v, p, 8);
      p += 8;
      n -= 8;
    } else if (n > 0) {
      v = static_cast<double>(*p) - 64;
      ++p;
      --n;
    }
    return v;
  }
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

brushlib::Dynamics dynamics(Bytes& b) {
  return brushlib::Dynamics{static_cast<brushlib::Method>(b.byte() % 3), b.number(), b.number()};
}

void strokes(const std::uint8_t* data, std::size_t size) {
  // Settings first (a fixed block), the path text after it.
  constexpr std::size_t kSettings = 200;
  Bytes b{data, std::min(size, kSettings)};
  const std::string_view d(reinterpret_cast<const char*>(data) + std::min(size, kSettings),
                           size > kSettings ? size - kSettings : 0);
  const std::uint8_t kind = b.byte();
  brushlib::Brush brush = brushlib::make_brush(
      "fuzz", kind & 1 ? brushlib::Kind::bristle : brushlib::Kind::calligraphic);
  const double width = b.number();
  brushlib::Calligraphic& c = brush.calligraphic;
  c.angle = b.number();
  c.roundness = b.number();
  c.size = b.number();
  c.variation[0] = b.number();
  c.variation[1] = b.number();
  c.variation[2] = b.number();
  c.size_dynamics = dynamics(b);
  brushlib::Bristle& r = brush.bristle;
  r.shape = static_cast<brushlib::BristleShape>(b.byte() % 10);
  r.size = b.number();
  r.length = b.number();
  r.density = b.number();
  r.thickness_dynamics = dynamics(b);
  r.opacity_dynamics = dynamics(b);
  std::vector<double> pressures;
  for (int i = b.byte() % 6; i > 0; --i) pressures.push_back(b.number());
  const PathData path = parse_path_d(d);
  const std::vector<brushlib::Piece> pieces =
      brushlib::stroke_geometry(brush, path, width, (kind & 2) ? &pressures : nullptr);
  std::size_t points = 0;
  for (const brushlib::Piece& p : pieces) {
    check(std::isfinite(p.opacity));
    points += p.path.segs.size();
    for (const PathSeg& s : p.path.segs)
      for (const Point& q : s.pts) check(std::isfinite(q.x) && std::isfinite(q.y));
  }
  check(points <= kMaxOutputPoints + 2 * pieces.size());
  // Markup is linear in the points; near the cap it is seconds of number formatting, so only
  // pieces of an ordinary size are written.
  if (!pieces.empty() && pieces.front().path.segs.size() <= 20000)
    (void)brushlib::piece_markup(pieces.front(), "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      corners(text);
      break;
    case 1:
      texts(text);
      break;
    default:
      strokes(data + 1, size - 1);
      break;
  }
  return 0;
}
