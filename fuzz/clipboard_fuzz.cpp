// Arbitrary text through paste (place words, anchors, centres and offsets taken from the input)
// and through the AI console's preview markup: never a crash or a hang; undoing a paste gives
// the document back byte for byte; the preview markup reads back without an unclosed element.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "facade/model.h"
#include "fuzz_helpers.h"
#include "scene/reader.h"

namespace {

constexpr const char* kDocument =
    "<svg xmlns='http://www.w3.org/2000/svg'><defs><linearGradient id='g'/></defs>"
    "<g><title>L</title><rect id='a' data-fnwa-nid='1' width='5' height='5' fill='url(#g)'/>"
    "<g id='b' data-fnwa-nid='2' transform='scale(2)'><circle r='3'/></g></g></svg>";

double pick(std::uint8_t b) {
  static const double values[] = {0,
                                  1,
                                  -7.5,
                                  1e300,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  0.25,
                                  -1e-9};
  return values[b % 8];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::uint8_t* head = data;
  const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);

  if (const std::optional<std::string> markup =
          fenwa::FNWASkiaModel::aiPreviewMarkupFromSVG(text)) {
    const svgscene::Document doc = svgscene::parse(*markup);
    if (fenwa::fuzz::has_unclosed_element(doc.root)) __builtin_trap();
  }

  static fenwa::FNWASkiaModel* model = [] {
    auto* m = new fenwa::FNWASkiaModel;
    m->loadMasterSVG(kDocument);
    m->masterSeedUnmarkedNids();
    return m;
  }();
  const std::string before = model->serializeMaster().value_or("");
  static const char* const places[] = {"top", "front", "back", "elsewhere"};
  static const char* const anchors[] = {"1", "2", "", "404"};
  std::optional<std::string_view> place;
  if (head[0] & 4) place = places[head[0] % 4];
  std::optional<std::string_view> anchor;
  if (head[0] & 8) anchor = anchors[(head[0] >> 4) % 4];
  std::optional<svgscene::Point> centre;
  if (head[1] & 1) centre = svgscene::Point{pick(head[2]), pick(head[3])};
  std::vector<svgscene::Point> offsets;
  for (int i = 0; i < (head[1] >> 1) % 3; ++i)
    offsets.push_back({pick(head[4] >> i), pick(head[5] >> i)});
  const std::vector<std::string> pasted =
      model->masterPasteSVG(text, std::nullopt, place, anchor, centre, offsets, "Fuzz");
  if (!pasted.empty()) {
    model->undo();
    if (model->serializeMaster().value_or("") != before) __builtin_trap();
  } else if (model->serializeMaster().value_or("") != before) {
    __builtin_trap();
  }
  return 0;
}
