// Arbitrary bytes as a document (attribute texts included) and a selection, run through every
// appearance command: never a crash or hang, and a command that leaves an undo step gives the
// document back byte for byte when undone. The effect builders that run inside a caller's
// transaction must also give it back when that transaction is rolled back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/appearance/arrowheads.h"
#include "document/appearance/filters.h"
#include "document/appearance/recolor.h"
#include "document/appearance/swatch_edits.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<std::uint64_t> all_nids(const Scene& scene) {
  std::vector<std::uint64_t> out;
  collect_descendant_nids(scene.root(), out);
  return out;
}

// Runs the command; when it added an undo step, undoing must restore the text exactly.
template <typename Command>
void undoable(Scene& scene, Command&& command) {
  const std::string before = serialize(scene.doc);
  const std::size_t steps = scene.history.steps.size();
  command();
  if (scene.history.steps.size() > steps) {
    scene.undo();
    check(serialize(scene.doc) == before);
    scene.redo();
  }
}

template <typename Build>
void rolled_back(Scene& scene, Build&& build) {
  const std::string before = serialize(scene.doc);
  Transaction tx = scene.begin("preview", true);
  build(tx);
  scene.rollback(tx);
  check(serialize(scene.doc) == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || size > 8192) return 0;
  const std::uint8_t op = data[0], sel_seed = data[1], arg = data[2];
  const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  Scene scene(parse(text));
  std::vector<std::uint64_t> nids = all_nids(scene);
  std::vector<std::uint64_t> sel;
  for (std::size_t i = 0; i < nids.size(); ++i)
    if ((sel_seed >> (i % 8)) & 1) sel.push_back(nids[i]);
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < sel.size(); ++i) ids.push_back("fx" + std::to_string(i % 3));
  const double v = static_cast<double>(static_cast<std::int8_t>(arg)) / 8;
  const std::string color = (arg & 1) ? "#ABCDEF" : "none";

  switch (op % 16) {
    case 0:
      undoable(scene, [&] { adjust_colors(scene, sel, {v * 40, v * 10, v * 5}, ""); });
      break;
    case 1:
      undoable(scene, [&] { filter_colors(scene, sel, static_cast<ColorFilter>(arg & 1)); });
      break;
    case 2:
      undoable(scene, [&] { blend_colors(scene, sel, static_cast<BlendColorAxis>(arg % 3)); });
      blend_colors_can(scene, sel, BlendColorAxis::Vertical);
      break;
    case 3:
      undoable(scene,
               [&] { swatch_apply(scene, sel, static_cast<PaintTarget>(arg & 1), "S", color); });
      break;
    case 4:
      undoable(scene, [&] { swatch_update(scene, "S", color); });
      undoable(scene, [&] { swatch_delete_refs(scene, "S"); });
      break;
    case 5: {
      SwatchUsageIndex live;
      swatch_usage(live, scene);
      undoable(scene, [&] { swatch_apply(scene, sel, PaintTarget::fill, "T", "#123456"); });
      swatch_usage(live, scene);
      SwatchUsageIndex fresh;
      swatch_usage(fresh, scene);
      check(live.counts() == fresh.counts());
      break;
    }
    case 6:
      for (std::uint64_t n : sel) undoable(scene, [&] { set_blur(scene, n, "fx_blur", v); });
      break;
    case 7:
      undoable(scene, [&] {
        drop_shadow(scene, sel, DropShadowSpec{v, v, v, color, v * 10, (arg & 2) != 0}, ids);
      });
      rolled_back(scene, [&](Transaction& tx) {
        drop_shadow_filter(scene, tx, sel, DropShadowSpec{1, 2, 3, "", 50, false}, ids);
      });
      break;
    case 8:
      undoable(scene, [&] { feather(scene, sel, FeatherSpec{v, (arg & 2) != 0}, ids); });
      rolled_back(scene,
                  [&](Transaction& tx) { feather_filter(scene, tx, sel, FeatherSpec{2}, ids); });
      for (std::uint64_t n : sel) feather_radius(scene, n);
      break;
    case 9: {
      ImageFilterSpec s{(arg & 1) != 0, (arg & 2) != 0, (arg & 4) != 0, v, -v, v / 2, v,
                        (arg & 8) != 0};
      undoable(scene, [&] { image_filter(scene, sel, s, ids); });
      s.remove = false;
      rolled_back(scene, [&](Transaction& tx) { image_filter_build(scene, tx, sel, s, ids); });
      break;
    }
    case 10: {
      MarkerSpec spec;
      spec.type = static_cast<MarkerType>(arg % 15);
      spec.scale = v * 30;
      undoable(scene, [&] { set_marker(scene, sel, static_cast<MarkerPosition>(arg % 3), spec); });
      break;
    }
    case 11:
      undoable(scene, [&] {
        set_marker(scene, sel, MarkerPosition::end,
                   (arg & 1) ? std::nullopt : std::optional(MarkerSpec{}));
      });
      break;
    case 12:
      undoable(scene, [&] { set_marker_scale(scene, sel, v * 100, std::nullopt); });
      break;
    case 13:
      undoable(scene, [&] { set_marker_align(scene, sel, static_cast<MarkerAlign>(arg & 1)); });
      break;
    case 14:
      undoable(scene, [&] { swap_markers(scene, sel); });
      break;
    default:
      undoable(scene, [&] { swatch_delete_batch(scene, "[]", "[]", {"S", (arg & 1) ? "T" : ""}); });
      break;
  }
  return 0;
}
