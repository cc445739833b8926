// Transform baking from arbitrary bytes: the first 48 bytes are six doubles (a matrix, also read
// as scale factors and an offset), the rest is text split at the first '|' into path data and
// a second text. Path data goes through both rewriters and the effect parameters through their
// reader, mapping and writer; then both texts become the geometry attributes of every bakeable
// kind, moved and scaled. Never a crash or a hang; rewritten path data parses again and writes
// back unchanged; a move by nothing writes what the writer writes; every baked path's "d" parses.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/baking/d_rewrite.h"
#include "geometry/baking/paint_follow.h"
#include "geometry/baking/transform_bake.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;

void check_d(const std::string& out) {
  if (out.empty()) return;
  std::vector<DSeg> segs;
  if (!parse_d_segments(out, segs)) __builtin_trap();
  if (write_d_segments(segs) != out) __builtin_trap();
}

std::string attr_text(std::string_view t) {
  std::string out;
  for (char c : escape_text(t)) {
    if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 48 || size > 4096) return 0;
  double v[6];
  std::memcpy(v, data, sizeof v);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 48, size - 48);
  const std::size_t bar = rest.find('|');
  const std::string_view d = rest.substr(0, bar);
  const std::string_view other = bar == std::string_view::npos ? "" : rest.substr(bar + 1);

  const Mat3 m{v[0], v[1], v[2], v[3], v[4], v[5]};
  check_d(transform_d_string(d, m));
  check_d(transform_d_string(d, Mat3{v[0], 0, 0, v[3], v[4], v[5]}));
  check_d(translate_d_string(d, v[4], v[5]));
  // The streaming move copies canonical numbers from the source: it must write what the
  // writer writes for the commands read and shifted one by one.
  {
    std::vector<DSeg> segs;
    const bool read = parse_d_segments(d, segs);
    for (double dx : {0.0, v[4]}) {
      std::string expected;
      if (read) {
        std::vector<DSeg> moved = segs;
        bool finite = true;
        for (std::size_t i = 0; i < moved.size(); ++i) {
          DSeg& s = moved[i];
          if (i != 0 && s.code % 2 != 0) continue;
          const std::int32_t kind = s.code & ~1;
          for (std::size_t k = 0; k < s.nums.size(); ++k) {
            const bool x = kind == kDSegArcAbs ? k == 5
                           : kind == kDSegHAbs ? true
                           : kind == kDSegVAbs ? false
                                               : k % 2 == 0;
            const bool y = kind == kDSegArcAbs ? k == 6
                           : kind == kDSegHAbs ? false
                           : kind == kDSegVAbs ? true
                                               : k % 2 == 1;
            if (x) s.nums[k] += dx;
            if (y) s.nums[k] += dx;
            if (!std::isfinite(s.nums[k])) finite = false;
          }
        }
        if (finite) expected = write_d_segments(moved);
      }
      if (translate_d_string(d, dx, dx) != expected) __builtin_trap();
    }
  }
  EffectParams params = parse_effect_params(other);
  transform_effect_params(params, m);
  const std::string written = serialize_effect_params(params);
  if (serialize_effect_params(parse_effect_params(written)) != written) __builtin_trap();

  const std::string a = attr_text(d), b = attr_text(other);
  const std::string doc =
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"g\" transform=\"" + b +
      "\">"
      "<path id=\"p\" d=\"" +
      a + "\" data-fnwa-corner-src=\"" + a + "\" data-fnwa-corners=\"" + b +
      "\" data-fnwa-effect=\"x\" data-fnwa-effect-src=\"" + a + "\" data-fnwa-effect-params=\"" +
      b + "\" fill=\"url(#" + b +
      ")\" stroke=\"red\"/>"
      "<rect x=\"" +
      b + "\" width=\"" + a + "\" rx=\"" + b + "\"/><circle r=\"" + b + "\"/><ellipse ry=\"" + a +
      "\"/><line x1=\"" + b + "\"/><polygon points=\"" + a + "\"/><text x=\"" + b + "\" y=\"" + a +
      "\"><tspan x=\"" + a + "\"/></text><use y=\"" + b + "\"/><image x=\"" + a +
      "\"/><linearGradient id=\"" + b + "\" gradientUnits=\"userSpaceOnUse\"/><pattern id=\"" + b +
      "\" patternUnits=\"userSpaceOnUse\"/></g></svg>";
  Scene scene(parse(doc));
  const Node* svg = nullptr;
  for (const Node& c : scene.root().children) {
    if (c.is_element()) svg = &c;
  }
  if (!svg || svg->children.empty()) return 0;
  const std::uint64_t group = svg->children.front().nid;
  Transaction tx = scene.begin("Fuzz");
  const BakeResult moved = bake_translate(scene.root(), tx, group, Point{v[4], v[5]});
  follow_move_paint_servers(scene.root(), tx, moved.baked, Point{v[4], v[5]});
  for (std::uint64_t id : moved.live) prepend_translate(scene.root(), tx, id, Point{v[4], v[5]});
  const BakeResult scaled = bake_scale(scene.root(), tx, group, v[0], v[3], v[4], v[5]);
  scale_strokes_on_baked(scene.root(), tx, scaled.baked, v[0]);
  transform_pattern_tiles_on_baked(scene.root(), tx, scaled.baked, m);
  for (const BakeResult* r : {&moved, &scaled}) {
    for (std::uint64_t id : r->baked) {
      const Node* n = scene.find(id);
      if (n && n->kind == ElementKind::path) {
        std::vector<DSeg> segs;
        if (!parse_d_segments(n->attr("d"), segs)) __builtin_trap();
      }
    }
  }
  scene.rollback(tx);
  return 0;
}
