// The model's placed-image commands: Convert to Vector, its presets, and Object Mosaic. The
// engine (engine/raster) does the work; these methods turn marks into nids, fill the engine's
// records from the arguments and answer the marks of what it made.
#include <mutex>

#include "facade/model.h"
#include "facade/scene_passes.h"
#include "raster/image_trace.h"
#include "raster/object_mosaic.h"
#include "scene/id_allocator.h"

namespace fenwa {

namespace {

using svgscene::Node;

std::mutex& resource_mutex() {
  static std::mutex m;
  return m;
}
std::string& resource_folder() {
  static std::string folder;
  return folder;
}

std::string resource_path(const char* relative) {
  std::lock_guard lock(resource_mutex());
  if (resource_folder().empty()) return {};
  return resource_folder() + "/penmoor/" + relative;
}

// The first image element among the nids.
std::uint64_t first_image(const svgscene::Scene& scene, const std::vector<std::uint64_t>& nids) {
  for (std::uint64_t nid : nids) {
    const Node* n = scene.find(nid);
    if (n != nullptr && n->is_element() && svgscene::localName(n->tag) == "image") return nid;
  }
  return 0;
}

std::string mark_of(FNWASkiaModel& model, std::uint64_t nid) {
  model.masterSeedUnmarkedNids();
  const Node* n = model.master()->find(nid);
  return n == nullptr ? std::string() : n->attr("data-fnwa-nid");
}

template <class T>
void read_option(const nlohmann::json& options, const char* key, T& field) {
  if (!options.is_object()) return;
  const auto it = options.find(key);
  if (it == options.end()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean())
      field = it->get<bool>();
    else if (it->is_number())
      field = it->get<double>() != 0;
  } else {
    if (it->is_number()) field = static_cast<T>(it->get<double>());
  }
}

const char* mode_name(std::int32_t mode) { return mode == 2 ? "bw" : mode == 1 ? "gray" : "color"; }

}  // namespace

void FNWASkiaModel::setImageTraceResourceFolder(std::string folder) {
  std::lock_guard lock(resource_mutex());
  resource_folder() = std::move(folder);
}

std::vector<std::string> FNWASkiaModel::masterTraceSelectedImage(
    const std::vector<std::string>& marks, std::int32_t mode, std::int32_t colors,
    std::int32_t pathomit, double blur, double ltres, double qtres, std::int32_t engine,
    std::int32_t colorPrecision, std::int32_t filterSpeckle, std::int32_t cornerThreshold,
    const nlohmann::json& options) {
  if (master_ == nullptr) return {};
  try {
    closePreview();
    const std::uint64_t image =
        first_image(*master_, fnwa_nids_from_strings(master_->root(), marks));
    if (image == 0) return {};
    svgscene::TraceParams p;
    if (engine == 2) {
      std::string preset;
      if (options.is_object() && options.contains("preset") && options["preset"].is_string())
        preset = options["preset"].get<std::string>();
      if (preset.empty() || !svgscene::apply_trace_preset(preset, p))
        svgscene::apply_trace_preset("Default", p);
    }
    p.mode = mode;
    p.colors = colors;
    p.pathomit = pathomit;
    p.blur = blur;
    p.ltres = ltres;
    p.qtres = qtres;
    p.engine = engine;
    p.colorPrecision = colorPrecision;
    p.filterSpeckle = filterSpeckle;
    p.cornerThreshold = cornerThreshold;
    read_option(options, "threshold", p.threshold);
    read_option(options, "paths", p.paths);
    read_option(options, "corners", p.corners);
    read_option(options, "noise", p.noise);
    read_option(options, "ignoreWhite", p.ignoreWhite);
    read_option(options, "snapLines", p.snapLines);
    read_option(options, "anchorLimit", p.anchorLimit);
    if (options.is_object() && options.contains("method") && options["method"].is_string())
      p.overlapping = options["method"].get<std::string>() == "overlapping";
    const std::string tracer = resource_path("js/lib/imagetracer.js");
    const std::string driver = resource_path("js/lib/trace_driver.js");
    const bool script = engine != 1 && engine != 2;
    if (script && (tracer.empty() || driver.empty())) return {};
    const svgscene::TraceResult r =
        svgscene::trace_selected_image(*master_, image, p, tracer, driver);
    if (!r.ok) return {};
    std::string mark = mark_of(*this, r.group);
    if (mark.empty()) return {};
    return {std::move(mark)};
  } catch (...) {
    return {};
  }
}

nlohmann::json FNWASkiaModel::imageTracePresets() {
  nlohmann::json out = nlohmann::json::array();
  for (const svgscene::TracePreset& preset : svgscene::list_trace_presets()) {
    const svgscene::TraceParams& p = preset.params;
    out.push_back({{"name", preset.name},
                   {"params",
                    {{"mode", mode_name(p.mode)},
                     {"colors", p.colors},
                     {"threshold", p.threshold},
                     {"paths", p.paths},
                     {"corners", p.corners},
                     {"noise", p.noise},
                     {"method", p.overlapping ? "overlapping" : "abutting"},
                     {"ignoreWhite", p.ignoreWhite},
                     {"snapLines", p.snapLines}}}});
  }
  return out;
}

std::optional<nlohmann::json> FNWASkiaModel::masterMosaicTarget(
    const std::vector<std::string>& marks) {
  if (master_ == nullptr) return std::nullopt;
  try {
    const auto target =
        svgscene::mosaic_target(*master_, fnwa_nids_from_strings(master_->root(), marks));
    if (!target) return std::nullopt;
    return nlohmann::json{{"width", target->width}, {"height", target->height}};
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> FNWASkiaModel::masterObjectMosaic(const std::vector<std::string>& marks,
                                                           std::int64_t tilesWide,
                                                           std::int64_t tilesHigh, double spacingX,
                                                           double spacingY, bool grayscale,
                                                           bool deleteRaster) {
  if (master_ == nullptr) return {};
  try {
    closePreview();
    auto clamp = [](std::int64_t n) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 1, 100));
    };
    const svgscene::MosaicParams params{clamp(tilesWide), clamp(tilesHigh), spacingX, spacingY,
                                        deleteRaster};
    svgscene::IdAllocator ids(master_->root());
    const svgscene::MosaicResult r =
        svgscene::make_object_mosaic(*master_, fnwa_nids_from_strings(master_->root(), marks),
                                     params, grayscale, [&ids] { return ids.next(); });
    if (!r.ok) return {};
    std::string mark = mark_of(*this, r.group);
    if (mark.empty()) return {};
    return {std::move(mark)};
  } catch (...) {
    return {};
  }
}

}  // namespace fenwa
