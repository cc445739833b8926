// The model's Edit Colors commands: shift hue, saturation and lightness, convert to grayscale or
// invert, blend between the first and last objects along an axis, and which axes can blend.
#include "document/appearance/recolor.h"
#include "facade/model.h"
#include "facade/scene_passes.h"

namespace fenwa {

namespace {

template <typename Run>
bool run_color_edit(FNWASkiaModel& model, const std::vector<std::string>& marks, std::size_t least,
                    Run run) {
  if (model.master() == nullptr) return false;
  try {
    model.closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(model.master()->root(), marks);
    if (nids.size() < least || nids.empty()) return false;
    return run(*model.master(), nids).changed;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool FNWASkiaModel::masterAdjustColors(const std::vector<std::string>& marks, double hue,
                                       double sat, double light,
                                       std::optional<std::string_view> label) {
  const std::string step = label && !label->empty() ? std::string(*label) : "Adjust Colors";
  return run_color_edit(*this, marks, 1, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::adjust_colors(s, nids, {hue, sat, light}, step);
  });
}

bool FNWASkiaModel::masterFilterColors(const std::vector<std::string>& marks, bool invert) {
  const auto filter = invert ? svgscene::ColorFilter::Invert : svgscene::ColorFilter::Grayscale;
  return run_color_edit(*this, marks, 1, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::filter_colors(s, nids, filter);
  });
}

namespace {

std::optional<svgscene::BlendColorAxis> blend_axis(std::string_view word) {
  if (word == "horizontal") return svgscene::BlendColorAxis::Horizontal;
  if (word == "vertical") return svgscene::BlendColorAxis::Vertical;
  if (word == "frontback") return svgscene::BlendColorAxis::FrontToBack;
  return std::nullopt;
}

}  // namespace

bool FNWASkiaModel::masterBlendColors(const std::vector<std::string>& marks,
                                      std::optional<std::string_view> axis) {
  if (!axis) return false;
  const std::optional<svgscene::BlendColorAxis> a = blend_axis(*axis);
  if (!a) return false;
  return run_color_edit(*this, marks, 3, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::blend_colors(s, nids, *a);
  });
}

nlohmann::json FNWASkiaModel::masterBlendColorsCaps(const std::vector<std::string>& marks) {
  nlohmann::json out = {{"frontback", false}, {"horizontal", false}, {"vertical", false}};
  if (!master_) return out;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.size() < 3) return out;
    for (const char* word : {"frontback", "horizontal", "vertical"})
      out[word] = svgscene::blend_colors_can(*master_, nids, *blend_axis(word));
    return out;
  } catch (...) {
    return {{"frontback", false}, {"horizontal", false}, {"vertical", false}};
  }
}

}  // namespace fenwa
