// The model's filter effects: blur, drop shadow, feather and image effects applied, previewed in
// the one preview slot, and read back. Each filter's id comes from its element's id; the filter
// markup is the appearance engine's.
#include "document/appearance/filters.h"
#include "facade/model.h"
#include "facade/scene_passes.h"

namespace fenwa {

namespace {

// One filter id per node (prefix + id + suffix); absent when a node has no id, unless
// `allow_missing`, which puts an empty id in its place.
std::optional<std::vector<std::string>> filter_ids(const svgscene::Scene& scene,
                                                   const std::vector<std::uint64_t>& nids,
                                                   std::string_view prefix, std::string_view suffix,
                                                   bool allow_missing = false) {
  std::vector<std::string> out;
  for (std::uint64_t nid : nids) {
    const svgscene::Node* n = scene.find(nid);
    const std::string id = n != nullptr ? n->attr("id") : std::string();
    if (id.empty()) {
      if (!allow_missing) return std::nullopt;
      out.emplace_back();
      continue;
    }
    out.push_back(std::string(prefix) + id + std::string(suffix));
  }
  return out;
}

svgscene::ImageFilterSpec image_spec(bool grayscale, bool sepia, bool invert, double brightness,
                                     double contrast, double saturation, double blur, bool remove) {
  svgscene::ImageFilterSpec spec;
  spec.grayscale = grayscale;
  spec.sepia = sepia;
  spec.invert = invert;
  spec.brightness = brightness;
  spec.contrast = contrast;
  spec.saturation = saturation;
  spec.blur = blur;
  spec.remove = remove;
  return spec;
}

svgscene::DropShadowSpec shadow_spec(double dx, double dy, double blur,
                                     std::optional<std::string_view> color, double opacity,
                                     bool remove) {
  svgscene::DropShadowSpec spec;
  spec.dx = dx;
  spec.dy = dy;
  spec.blur = blur;
  spec.color = color ? std::string(*color) : "#000000";
  spec.opacity = opacity;
  spec.remove = remove;
  return spec;
}

template <typename Run>
bool run_filter(FNWASkiaModel& model, const std::vector<std::string>& marks,
                std::string_view prefix, std::string_view suffix, bool allow_missing, Run run) {
  if (model.master() == nullptr) return false;
  try {
    model.closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(model.master()->root(), marks);
    if (nids.empty()) return false;
    const auto ids = filter_ids(*model.master(), nids, prefix, suffix, allow_missing);
    if (!ids) return false;
    return run(*model.master(), nids, *ids);
  } catch (...) {
    return false;
  }
}

template <typename Build>
bool run_filter_preview(FNWASkiaModel& model, const std::vector<std::string>& marks,
                        std::string_view label, std::string_view prefix, Build build) {
  if (model.master() == nullptr) return false;
  try {
    model.closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(model.master()->root(), marks);
    if (nids.empty()) return false;
    const auto ids = filter_ids(*model.master(), nids, prefix, "");
    if (!ids) return false;
    svgscene::Transaction* tx = model.openPreview(label);
    if (tx == nullptr) return false;
    if (!build(*model.master(), *tx, nids, *ids)) {
      model.closePreview();
      return false;
    }
    return true;
  } catch (...) {
    model.closePreview();
    return false;
  }
}

}  // namespace

bool FNWASkiaModel::masterSetBlur(const std::vector<std::string>& marks, double stdDev) {
  if (!master_) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    const auto ids = filter_ids(*master_, {nids.front()}, "", "_blur");
    if (!ids) return false;
    return svgscene::set_blur(*master_, nids.front(), ids->front(), stdDev).ok;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterDropShadow(const std::vector<std::string>& marks, double dx, double dy,
                                     double blur, std::optional<std::string_view> color,
                                     double opacity, bool remove) {
  const svgscene::DropShadowSpec spec = shadow_spec(dx, dy, blur, color, opacity, remove);
  return run_filter(*this, marks, "fnwa_dropshadow_", "", false,
                    [&](svgscene::Scene& s, const auto& nids, const auto& ids) {
                      return svgscene::drop_shadow(s, nids, spec, ids).ok;
                    });
}

bool FNWASkiaModel::masterFeather(const std::vector<std::string>& marks, double radius,
                                  bool remove) {
  const svgscene::FeatherSpec spec{radius, remove};
  return run_filter(*this, marks, "fnwa_feather_", "", false,
                    [&](svgscene::Scene& s, const auto& nids, const auto& ids) {
                      return svgscene::feather(s, nids, spec, ids).ok;
                    });
}

bool FNWASkiaModel::masterImageFilter(const std::vector<std::string>& marks, bool grayscale,
                                      bool sepia, bool invert, double brightness, double contrast,
                                      double saturation, double blur, bool remove) {
  const svgscene::ImageFilterSpec spec =
      image_spec(grayscale, sepia, invert, brightness, contrast, saturation, blur, remove);
  return run_filter(*this, marks, "fnwa_imgfx_", "", remove,
                    [&](svgscene::Scene& s, const auto& nids, const auto& ids) {
                      return svgscene::image_filter(s, nids, spec, ids).ok;
                    });
}

double FNWASkiaModel::masterFeatherRadius(const std::vector<std::string>& marks) {
  if (!master_) return 0;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    return nids.empty() ? 0 : svgscene::feather_radius(*master_, nids.front());
  } catch (...) {
    return 0;
  }
}

nlohmann::json FNWASkiaModel::masterGetImageFilter(const std::vector<std::string>& marks) {
  static constexpr const char* kKeys[] = {"grayscale", "sepia",      "invert", "brightness",
                                          "contrast",  "saturation", "blur"};
  nlohmann::json out = {{"active", 0}};
  for (const char* key : kKeys) out[key] = 0;
  if (!master_) return out;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return out;
    const std::string text = svgscene::image_filter_settings(*master_, nids.front());
    if (text.empty()) return out;
    const nlohmann::json settings = nlohmann::json::parse(text, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) return out;
    out["active"] = 1;
    for (const char* key : kKeys) {
      const auto it = settings.find(key);
      if (it == settings.end()) continue;
      if (it->is_boolean()) out[key] = it->get<bool>() ? 1 : 0;
      if (it->is_number()) out[key] = *it;
    }
    return out;
  } catch (...) {
    nlohmann::json fallback = {{"active", 0}};
    for (const char* key : kKeys) fallback[key] = 0;
    return fallback;
  }
}

bool FNWASkiaModel::masterDropShadowPreview(const std::vector<std::string>& marks, double dx,
                                            double dy, double blur,
                                            std::optional<std::string_view> color, double opacity) {
  const svgscene::DropShadowSpec spec = shadow_spec(dx, dy, blur, color, opacity, false);
  return run_filter_preview(
      *this, marks, "dropshadow-preview", "fnwa_dropshadow_",
      [&](svgscene::Scene& s, svgscene::Transaction& tx, const auto& nids, const auto& ids) {
        return svgscene::drop_shadow_filter(s, tx, nids, spec, ids).ok;
      });
}

bool FNWASkiaModel::masterFeatherPreview(const std::vector<std::string>& marks, double radius) {
  const svgscene::FeatherSpec spec{radius, false};
  return run_filter_preview(
      *this, marks, "feather-preview", "fnwa_feather_",
      [&](svgscene::Scene& s, svgscene::Transaction& tx, const auto& nids, const auto& ids) {
        return svgscene::feather_filter(s, tx, nids, spec, ids).ok;
      });
}

bool FNWASkiaModel::masterImageFilterPreview(const std::vector<std::string>& marks, bool grayscale,
                                             bool sepia, bool invert, double brightness,
                                             double contrast, double saturation, double blur) {
  const svgscene::ImageFilterSpec spec =
      image_spec(grayscale, sepia, invert, brightness, contrast, saturation, blur, false);
  return run_filter_preview(
      *this, marks, "imgfx-preview", "fnwa_imgfx_",
      [&](svgscene::Scene& s, svgscene::Transaction& tx, const auto& nids, const auto& ids) {
        return svgscene::image_filter_build(s, tx, nids, spec, ids).ok;
      });
}

void FNWASkiaModel::masterClearFilterPreview() {
  try {
    closePreview();
  } catch (...) {
    previewTx_.reset();
  }
}

}  // namespace fenwa
