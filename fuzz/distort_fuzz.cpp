// Distortions and hatch fills from arbitrary bytes. The first byte picks the mode.
// Mode even: the rest is split at the first '|' into path data and effect parameter text; the
// parameters (and, from the first 64 bytes, eight raw doubles that may be NaN or infinite) feed
// all five distortions, directly and through a committed pass, a live read-back and an edit on a
// small scene. No crash; the parameter text is stable once written; output stays bounded and no
// non-finite coordinate reaches the path data text.
// Mode odd: the rest is hatch definition JSON applied to a small scene: no crash, every group
// within the cell and node bounds, a failed apply changes nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/baking/d_rewrite.h"
#include "geometry/distort/distort.h"
#include "geometry/distort/hatch.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;

bool finite_path(const PathData& p) {
  for (const PathSeg& s : p.segs)
    for (const Point& q : s.pts)
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  return true;
}

void check_output(const PathData& in, const PathData& out) {
  if (!finite_path(out)) __builtin_trap();
  // Every input segment gives at most 4 cubic pieces, each split into at most 64 parts or
  // carrying at most 101 zig zag points.
  if (out.segs.size() > (in.segs.size() * 4 + 2) * 128) __builtin_trap();
}

void run_params(std::string_view path_text, std::string_view params_text,
                const std::vector<double>& raw) {
  const EffectParams params = parse_effect_params(params_text);
  const std::string once = serialize_effect_params(params);
  if (serialize_effect_params(parse_effect_params(once)) != once) __builtin_trap();

  const PathData path = parse_path_d(path_text);
  if (path.segs.size() > 2000) return;
  const Rect box = path.bbox();
  const char* kinds[] = {"punkbloat", "twirl", "zigzag", "tweak", "freedistort"};
  const char* keys[] = {"amount",  "angle", "size", "ridges", "smooth", "h",  "v",
                        "anchors", "in",    "out",  "seed",   "o0",     "o1", "o2",
                        "o3",      "o4",    "o5",   "o6",     "o7"};
  for (const char* kind : kinds) {
    DistortSpec from_text{kind, params};
    DistortSpec from_raw{kind, {}};
    for (std::size_t i = 0; i < std::size(keys); ++i)
      from_raw.params[keys[i]] = raw.empty() ? 0 : raw[i % raw.size()];
    for (const DistortSpec* spec : {&from_text, &from_raw}) {
      const DistortOp op = make_distort_op(*spec);
      if (!op.fn) continue;
      check_output(path, op.fn(path, box));
      check_output(path, op.fn(path, Rect{0, 0, 100, 100}));
    }
  }

  // The framework on a small scene: a fresh pass, the live read-back, and an edit from it.
  std::string doc = "<svg xmlns='http://www.w3.org/2000/svg'><g><path d='";
  doc += escape_text(std::string(path_text));
  doc += "'/><rect x='1' y='2' width='30' height='10' rx='3'/></g></svg>";
  Scene scene(parse(doc));
  const Node* svg = nullptr;
  for (const Node& n : scene.root().children)
    if (n.is_element()) svg = &n;
  if (svg == nullptr || svg->children.empty()) return;
  const std::uint64_t group = svg->children[0].nid;
  for (const char* kind : kinds) {
    const DistortResult r = apply_distort_edit(scene, {group}, DistortSpec{kind, params}, false);
    if (!r.ok) continue;
    for (std::uint64_t nid : r.nids) {
      const Node* n = scene.find(nid);
      if (n == nullptr) __builtin_trap();
      if (!finite_path(parse_path_d(n->attr("d")))) __builtin_trap();
    }
    DistortSpec live;
    if (live_distort(scene, {group}, live)) apply_distort_edit(scene, {group}, live, true);
  }
}

void run_hatch(std::string_view json) {
  Scene scene(
      parse("<svg xmlns='http://www.w3.org/2000/svg'><g><rect x='0' y='0' width='40' height='30'"
            " transform='rotate(10)'/><path d='M0 0 L50 10 L20 40 Z' style='fill-rule:evenodd'/>"
            "<circle cx='5' cy='5' r='3'/></g></svg>"));
  std::vector<std::uint64_t> all;
  collect_descendant_nids(scene.root(), all);
  const std::string before = serialize(scene.root());
  const std::vector<std::uint64_t> groups = apply_hatch_json(scene, all, json);
  if (groups.empty()) {
    if (serialize(scene.root()) != before) __builtin_trap();
    return;
  }
  for (std::uint64_t nid : groups) {
    const Node* g = scene.find(nid);
    if (g == nullptr || !is_hatch_group(*g)) __builtin_trap();
    if (g->children.size() > kMaxHatchCells + 1) __builtin_trap();
  }
  std::vector<std::uint64_t> after;
  collect_descendant_nids(scene.root(), after);
  if (static_cast<double>(after.size()) > kMaxHatchNodes * 3 + 100000) __builtin_trap();
  // Re-applying the stored definition to the groups rebuilds them in place.
  if (const auto def = hatch_def_for_selection(scene, groups))
    apply_hatch_json(scene, groups, *def);
  remove_hatch_from_selection(scene, groups, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 1) {
    run_hatch(rest);
    return 0;
  }
  std::vector<double> raw;
  for (std::size_t i = 0; i + 8 <= rest.size() && raw.size() < 8; i += 8) {
    double v;
    std::memcpy(&v, rest.data() + i, 8);
    raw.push_back(v);
  }
  const std::size_t bar = rest.find('|');
  const std::string_view path = bar == std::string_view::npos ? rest : rest.substr(0, bar);
  const std::string_view params =
      bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
  run_params(path, params, raw);
  return 0;
}
