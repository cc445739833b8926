// Arbitrary json as the paint palettes' arguments (stops, params, mesh corners, anchor colours,
// indices, pattern cells, tile words, colours and sizes) through every gradient, mesh, diffusion,
// pattern, swatch, arrowhead and filter method of the model: never a crash, a hang or an escaping
// exception, and a built-in tile's markup reads back without an unclosed element or a stray end
// tag.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "facade/model.h"
#include "fuzz_helpers.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"

namespace {

using nlohmann::json;

constexpr const char* kDoc =
    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:se='http://svg-edit.googlecode.com'>"
    "<defs><linearGradient id='g'><stop offset='0'/><stop offset='1' stop-color='red'/>"
    "</linearGradient></defs><g><title>L</title>"
    "<rect id='r' width='40' height='30' fill='url(#g)' se:fill-swatch='s1'/>"
    "<g id='grp'><circle id='c' r='5' fill='url(#g)' stroke='#123' se:stroke-swatch='s1'/>"
    "<line id='l' x2='9' fill='url(#g)'/></g><path id='p' d='M0 0 L9 9 L0 9 Z'/></g></svg>";

const json& pick(const json& v, const char* key) {
  if (v.is_object()) {
    const auto it = v.find(key);
    if (it != v.end()) return *it;
  }
  return v;
}

std::optional<std::string> text(const json& v) {
  if (v.is_null()) return std::nullopt;
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

double number(const json& v, double fallback) { return v.is_number() ? v.get<double>() : fallback; }

std::int64_t integer(const json& v, std::int64_t fallback) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return fallback;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16 * 1024) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  json v = json::parse(input, nullptr, false);
  if (v.is_discarded()) v = input;

  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(kDoc)) __builtin_trap();
  model.masterSeedUnmarkedNids();
  std::vector<std::string> marks;
  for (const char* id : {"r", "grp", "c", "l", "p"}) {
    const svgscene::Node* n = svgscene::find_element_by_id(model.master()->root(), id);
    if (n != nullptr) marks.push_back(n->attr("data-fnwa-nid"));
  }
  if (const std::optional<std::string> m = text(pick(v, "mark"))) marks.push_back(*m);

  // The input picks the number; the specials stand in when it gives none. Kept short: every
  // round walks every method.
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(), 1e308, 0.5};
  const std::optional<std::string> target = text(pick(v, "target"));
  const std::optional<std::string> word = text(pick(v, "word"));
  const std::optional<std::string> color = text(pick(v, "color"));
  const std::int64_t index = integer(pick(v, "index"), std::int64_t{1} << 32);
  for (double d : specials) {
    const double n = number(pick(v, "n"), d);
    if (n != d && d != specials[0]) continue;
    model.masterSetGradientPreview(marks, target, word, n, word, pick(v, "stops"),
                                   pick(v, "params"));
    model.masterSetGradientStopColorPreview(marks, target, index, color);
    model.masterCommitGradientPreview(target);
    model.masterSetGradient(marks, "fill", word, n, "repeat", pick(v, "stops"), pick(v, "params"));
    model.masterGetGradient(marks, target);
    model.masterSetGradientStopColor(marks, "fill", index, color);

    model.masterApplyMesh(marks, target, integer(pick(v, "rows"), 2),
                          integer(pick(v, "cols"), -index), pick(v, "colors"));
    model.masterSetMeshCorner(marks, target, index, index, color, n);
    model.masterGetMesh(marks, target);
    model.masterMeshSeedFill(marks);
    model.masterApplyDiffusion(marks, target, pick(v, "anchors"));
    model.masterSetDiffusionAnchor(marks, target, index, color, n);
    model.masterPaintDiffusionAnchors(marks, target, pick(v, "indices"), color);
    model.masterGetDiffusion(marks, target);

    model.masterSetPattern(marks, target, word, color, text(pick(v, "background")), n, color, n, n);
    model.masterSetPatternChildren(pick(v, "children"), marks, target, n, n, word);
    const std::optional<std::string> markup =
        fenwa::FNWASkiaModel::patternTileMarkup(word, color, text(pick(v, "background")), n);
    if (markup) {
      const svgscene::Document doc = svgscene::parse("<svg>" + *markup + "</svg>");
      if (doc.stats.stray_end_tags > 0 || fenwa::fuzz::has_unclosed_element(doc.root))
        __builtin_trap();
    }

    model.masterSetMarker(marks, word, color, n);
    model.masterSetMarkerScale(marks, n, word);
    model.masterSwapMarkers(marks);
    model.masterImageFilterPreview(marks, true, false, true, n, n, n, n);
    model.masterDropShadow(marks, n, n, n, color, n, false);
    model.masterFeather(marks, n, false);
    model.masterGetImageFilter(marks);

    model.masterSwatchUpdate(color, color, false);
    model.masterSwatchUpdate("s1", color, true);
    model.masterSwatchApply(marks, target, color, color);
    model.masterSwatchUsage();
    model.undo();
  }
  model.masterClearGradientPreview();
  return 0;
}
