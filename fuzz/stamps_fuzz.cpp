// Stamped brushes, their expansion, the spray and the text pencil from arbitrary bytes: never a
// crash or a hang, and every output within its limit and budget.
//
// The first byte chooses the mode. SVG mode parses the rest, expands every stamped stroke in it
// under a small node budget (the tree may grow by at most the budget) and gathers the
// definitions the text refers to under a size limit. Stamp mode reads BrushDef numbers (NaN,
// infinities, huge and negative values among them), a spine and artwork markup and builds a
// stroke under a node budget. Pencil mode slices text with arbitrary advances and boundaries
// and sprays a chunk with arbitrary parameters.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "document/clipboard.h"
#include "geometry/freehand/brush_expand.h"
#include "geometry/freehand/brush_stroke.h"
#include "geometry/freehand/spray.h"
#include "geometry/freehand/text_pencil.h"
#include "geometry/polyline_sampler.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

double value_of(std::uint8_t b) {
  switch (b) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return -std::numeric_limits<double>::infinity();
    case 3:
      return 1e300;
    case 4:
      return -1e300;
    case 5:
      return 1e9;
    case 6:
      return -5;
    case 7:
      return 2147483647;
    default:
      return (static_cast<int>(b) - 128) * 0.5;
  }
}

std::size_t count_nodes(const Node& node) {
  std::size_t n = 0;
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* x = stack.back();
    stack.pop_back();
    ++n;
    for (const Node& c : x->children) stack.push_back(&c);
  }
  return n;
}

void svg_mode(std::string_view text) {
  constexpr std::size_t kBudget = 20000;
  constexpr std::size_t kLimit = 4096;
  Scene scene(parse(text));
  const std::string defs = brush_markup_defs(scene.root(), std::string(text), kLimit);
  check(defs.size() <= kLimit);
  std::vector<std::uint64_t> strokes;
  brush_collect_strokes(scene.root(), strokes);
  const std::size_t before = count_nodes(scene.root());
  Transaction tx = scene.begin("Expand");
  const BrushExpandResult r = brush_expand_apply(scene, tx, strokes, kBudget);
  check(r.ok == !r.nids.empty());
  check(count_nodes(scene.root()) <= before + kBudget);
  scene.rollback(tx);
  check(count_nodes(scene.root()) == before);
}

void stamp_mode(const std::uint8_t* data, std::size_t size) {
  if (size < 24) return;
  BrushDef def;
  std::size_t at = 0;
  auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 128; };
  auto next = [&] { return value_of(byte()); };
  def.spacing = next();
  def.scale = next();
  def.follow = byte() & 1;
  def.space_type = static_cast<BrushSpace>(byte() % 8);
  const double count = next();
  def.count = std::isfinite(count) ? static_cast<int>(std::fmod(count, 2147483647.0)) : 12;
  def.adjust_fit = next();
  def.cycle = static_cast<BrushCycle>(byte() % 4);
  def.fade_start = next();
  def.fade_end = next();
  def.rot_style = static_cast<BrushRot>(byte() % 4);
  def.rot_step = next();
  def.rot_jitter = next();
  def.rot_center_x = next();
  def.rot_center_y = next();
  def.offset_jitter = next();
  def.scale_jitter = next();
  def.opacity_jitter = next();
  def.size_velocity = next();
  def.opacity_velocity = next();
  def.spacing_velocity = next();
  def.seed = byte();
  const double box_w = next();
  const BrushBBox box{0, 0, box_w, next()};
  std::vector<BrushPt> spine;
  const std::size_t points = byte() % 6;
  for (std::size_t i = 0; i < points && at + 1 < size; ++i, at += 2) {
    spine.push_back({value_of(data[at]), value_of(data[at + 1])});
  }
  const std::string rest(reinterpret_cast<const char*>(data + at), size - at);
  const std::size_t split = rest.find('\x01');
  def.markup = rest.substr(0, split);
  if (split != std::string::npos) def.markups = {rest.substr(split + 1), def.markup};
  const BrushVelocity velocity{{0, 0.5, 1}, {0, 1, 0.25}};
  const BrushPaint paint{"#f00", ""};
  constexpr std::size_t kBudget = 5000;
  const PolylineSampler sampler(std::move(spine));
  const BrushBuild b = brush_stamp_build(
      sampler, box, def, [] { return std::string("x"); }, nullptr, &velocity, &paint, kBudget);
  if (b.ok) {
    check(b.stamps > 0 && static_cast<std::size_t>(b.stamps) <= kMaxBrushStamps);
    check(count_nodes(b.group) <= kBudget + 1);
  }
}

void pencil_mode(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return;
  const std::size_t n = data[0] % 32;
  std::vector<double> advances;
  std::vector<std::size_t> bounds;
  std::size_t at = 1;
  for (std::size_t i = 0; i < n && at < size; ++i) advances.push_back(value_of(data[at++]));
  for (std::size_t i = 0; i <= n && at < size; ++i) bounds.push_back(data[at++] % 40);
  const std::string text(reinterpret_cast<const char*>(data + at), size - at);
  TextPencilSliceOptions o;
  o.per_word = data[1] & 1;
  o.natural_spacing = data[2] & 1;
  o.profile.size_by_speed = true;
  o.profile.color_by_speed = true;
  o.profile.positions = {0, value_of(data[3]), 50};
  o.profile.speeds = {value_of(data[4]), 1, value_of(data[5])};
  o.profile.speed_ref = 1;
  o.profile.min_scale = 0.5;
  o.profile.max_scale = 2;
  o.profile.ratio_base = 3;
  o.profile.smooth_radius = data[6];
  o.profile.slow_color = "#000";
  o.profile.fast_color = text.substr(0, 7);
  const TextPencilSlice s =
      text_pencil_slice(text, advances, bounds, data[7], o, value_of(data[2]));
  check(s.count <= advances.size());
  check(s.text.size() <= text.size());
  check(s.scales.size() == s.count);

  SprayParams p;
  p.density = data[1] % 64;
  p.dot_width = value_of(data[2]);
  p.dot_variance = value_of(data[3]);
  p.shape = data[4] % 9;
  p.origin = data[5] % 4;
  p.rotate = data[6] & 1;
  p.direction = value_of(data[7]);
  SprayKeys keys;
  std::vector<SprayDot> dots;
  std::size_t i = 0;
  spray_add_chunk_ex(
      value_of(data[0]), 0, value_of(data[1]), p,
      [&] { return i < size ? data[i++] / 256.0 : 0.5; }, keys, dots);
  check(dots.size() <= static_cast<std::size_t>(std::max(p.density, 1)));
  check(keys.list.size() == dots.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t* rest = data + 1;
  const std::size_t n = size - 1;
  switch (data[0] % 3) {
    case 0:
      svg_mode(std::string_view(reinterpret_cast<const char*>(rest), n));
      break;
    case 1:
      stamp_mode(rest, n);
      break;
    default:
      pencil_mode(rest, n);
  }
  return 0;
}
