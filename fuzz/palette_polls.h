// What the palettes poll, asked of a loaded model: the layer rows, the thumbnails of every listed
// object and layer, every symbol's preview, the AI result since revision 0, the image and symbol
// rows. Never a crash, a hang or an exception; every SVG text handed out is one whole svg element
// and, when the loaded markup was well formed, reads back without an unclosed element; every JSON
// result dumps.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "facade/model.h"
#include "fuzz_helpers.h"
#include "scene/reader.h"

namespace fenwa::fuzz {

inline void check_poll_svg(const std::optional<std::string>& text, bool closed_input) {
  if (!text || text->empty()) return;
  if (text->rfind("<svg ", 0) != 0 || text->size() < 6 ||
      text->compare(text->size() - 6, 6, "</svg>") != 0) {
    __builtin_trap();
  }
  if (closed_input && has_unclosed_element(svgscene::parse(*text).root)) __builtin_trap();
}

// An attribute value holding "<" (which XML forbids) is written back as read and need not read
// back as one value in another context.
inline bool has_markup_in_value(const svgscene::Node& root) {
  std::vector<const svgscene::Node*> stack{&root};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    for (const svgscene::Attr& a : n->attrs) {
      if (a.value.find('<') != std::string::npos) return true;
    }
    for (const svgscene::Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

inline void poll_layer_rows(FNWASkiaModel& model, const nlohmann::json& rows, int& budget,
                            bool closed) {
  for (const nlohmann::json& row : rows) {
    if (budget-- <= 0) return;
    check_poll_svg(model.masterLayerThumbSVGForElementId(row["id"].get<std::string>(),
                                                         nlohmann::json::object(), budget % 3 * 64),
                   closed);
    if (row.contains("children")) poll_layer_rows(model, row["children"], budget, closed);
  }
}

inline void poll_palettes(FNWASkiaModel& model, std::string_view loaded) {
  const svgscene::Document doc = svgscene::parse(loaded);
  // Markup read with unclosed elements, stray end tags or stray characters in a tag is kept as
  // read (or loses the strays once the tag is rebuilt), so copies of it need not read back whole.
  const bool closed = !has_unclosed_element(doc.root) && doc.stats.stray_end_tags == 0 &&
                      doc.stats.lossy_tags == 0 && !has_markup_in_value(doc.root);
  const std::optional<nlohmann::json> layers = model.masterLayerObjects();
  if (!layers) __builtin_trap();
  (void)layers->dump();
  int budget = 32;
  for (const auto& [name, rows] : layers->items()) {
    check_poll_svg(model.masterLayerThumbSVGForLayer(name, nlohmann::json::object(), 0), closed);
    poll_layer_rows(model, rows, budget, closed);
  }
  std::uint64_t rev = 0;
  if (const std::optional<nlohmann::json> symbols = model.masterSymbolRowsAfterRevision(0, &rev)) {
    (void)symbols->dump();
    for (const nlohmann::json& row : *symbols) {
      check_poll_svg(model.masterSymbolPreviewForNode(row["nid"].get<std::uint64_t>()), closed);
    }
  }
  check_poll_svg(model.masterAIResultSVGSinceGeneration(0, {}), closed);
  if (const std::optional<nlohmann::json> images = model.masterImageRowsAfterRevision(0, &rev)) {
    (void)images->dump();
  }
  (void)model.masterDocumentCounts().dump();
}

}  // namespace fenwa::fuzz
