// Pattern generators through the facade: node ids cross as decimal text; the work is the
// generator engine's.
#include <charconv>

#include "facade/model.h"
#include "generators/generator.h"
#include "generators/markup.h"
#include "scene/scene.h"

namespace fenwa {
namespace {

std::uint64_t nid_from_text(std::string_view text) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return v;
}

}  // namespace

std::string FNWASkiaModel::masterGeneratorList() {
  try {
    return svgscene::gen::generator_catalogue_json();
  } catch (...) {
    return "[]";
  }
}

std::optional<std::string> FNWASkiaModel::masterGeneratorPreview(std::string_view definition,
                                                                 double width, double height) {
  try {
    std::string svg = svgscene::gen::generator_preview_from_text(definition, width, height);
    if (svg.empty()) return std::nullopt;
    return svg;
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> FNWASkiaModel::masterGeneratorInsert(std::string_view definition, double x,
                                                              double y, double width, double height,
                                                              std::string_view replacing,
                                                              std::string_view label) {
  if (!master_ || definition.empty()) return {};
  try {
    closePreview();
    const std::uint64_t parent = fnwa_target_layer_nid(master_->root(), {}, currentLayer_);
    const auto nids = svgscene::gen::generator_insert(*master_, definition,
                                                      svgscene::Rect{x, y, x + width, y + height},
                                                      nid_from_text(replacing), parent, label);
    std::vector<std::string> out;
    for (const std::uint64_t nid : nids) out.push_back(std::to_string(nid));
    return out;
  } catch (...) {
    return {};
  }
}

std::optional<std::string> FNWASkiaModel::masterGeneratorDefForSelection(
    std::string_view nid) const {
  if (!master_) return std::nullopt;
  try {
    std::string text = svgscene::gen::generator_def_for_node(*master_, nid_from_text(nid));
    if (text.empty()) return std::nullopt;
    return text;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace fenwa
