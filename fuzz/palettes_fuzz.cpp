// Loads arbitrary text into a model and asks for what the palettes show: the layer rows, the
// thumbnails of every listed object and layer, the result since the load, the image rows. Never a
// crash, a hang or an exception; every SVG text handed out is one whole svg element, and every
// JSON result dumps.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "facade/model.h"

namespace {

void check_svg(const std::optional<std::string>& text) {
  if (!text || text->empty()) return;
  if (text->rfind("<svg ", 0) != 0 || text->size() < 6 ||
      text->compare(text->size() - 6, 6, "</svg>") != 0) {
    __builtin_trap();
  }
}

void visit_rows(fenwa::FNWASkiaModel& model, const nlohmann::json& rows, int& budget) {
  for (const nlohmann::json& row : rows) {
    if (budget-- <= 0) return;
    check_svg(model.masterLayerThumbSVGForElementId(row["id"].get<std::string>(),
                                                    nlohmann::json::object(), budget % 3 * 64));
    if (row.contains("children")) visit_rows(model, row["children"], budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(text)) __builtin_trap();
  const std::optional<nlohmann::json> layers = model.masterLayerObjects();
  if (!layers) __builtin_trap();
  (void)layers->dump();
  int budget = 32;
  for (const auto& [name, rows] : layers->items()) {
    check_svg(model.masterLayerThumbSVGForLayer(name, nlohmann::json::object(), 0));
    visit_rows(model, rows, budget);
  }
  check_svg(model.masterAIResultSVGSinceGeneration(0, {}));
  std::uint64_t rev = 0;
  if (const std::optional<nlohmann::json> images = model.masterImageRowsAfterRevision(0, &rev)) {
    (void)images->dump();
  }
  (void)model.masterDocumentCounts().dump();
  return 0;
}
