// The model's swatch operations: the document's swatch library and tombs, applying a swatch,
// recolouring a swatch for good or as a live preview, deleting swatches, usage counts and adding
// swatches for the colours in use. The swatch store and its edits are the appearance engine's.
#include "document/appearance/paint_colors.h"
#include "document/appearance/swatch_edits.h"
#include "document/appearance/swatch_library.h"
#include "facade/model.h"
#include "facade/scene_passes.h"

namespace fenwa {

namespace {

constexpr const char* kSwatchPreviewLabel = "swatch-preview";

}  // namespace

std::string FNWASkiaModel::masterSwatchGetLibrary() {
  if (!master_) return "[]";
  try {
    std::string out = svgscene::swatch_get_library(*master_);
    return out.empty() ? "[]" : out;
  } catch (...) {
    return "[]";
  }
}

bool FNWASkiaModel::masterSwatchSetLibrary(std::optional<std::string_view> json, bool undoable) {
  if (!master_ || !json) return false;
  try {
    closePreview();
    return svgscene::swatch_set_library(*master_, std::string(*json), undoable);
  } catch (...) {
    return false;
  }
}

std::string FNWASkiaModel::masterSwatchGetTombs() {
  if (!master_) return "[]";
  try {
    std::string out = svgscene::swatch_get_tombs(*master_);
    return out.empty() ? "[]" : out;
  } catch (...) {
    return "[]";
  }
}

bool FNWASkiaModel::masterSwatchSetTombs(std::optional<std::string_view> json) {
  if (!master_ || !json) return false;
  try {
    closePreview();
    return svgscene::swatch_set_tombs(*master_, std::string(*json));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSwatchDeleteRefs(std::optional<std::string_view> swatchId) {
  if (!master_ || !swatchId) return false;
  try {
    closePreview();
    return svgscene::swatch_delete_refs(*master_, std::string(*swatchId));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSwatchDeleteBatch(std::optional<std::string_view> library,
                                            std::optional<std::string_view> tombs,
                                            const std::vector<std::string>& ids) {
  if (!master_ || !library || !tombs) return false;
  try {
    closePreview();
    return svgscene::swatch_delete_batch(*master_, std::string(*library), std::string(*tombs), ids);
  } catch (...) {
    return false;
  }
}

nlohmann::json FNWASkiaModel::masterSwatchUsage() {
  nlohmann::json out = nlohmann::json::object();
  if (!master_) return out;
  try {
    svgscene::swatch_usage(swatchUsage_, *master_);
    for (const auto& [id, count] : swatchUsage_.counts()) out[id] = count;
    return out;
  } catch (...) {
    return nlohmann::json::object();
  }
}

std::int64_t FNWASkiaModel::masterSwatchAutocreate(bool undoable) {
  if (!master_) return 0;
  try {
    closePreview();
    const svgscene::PaintResult r = svgscene::swatch_autocreate(*master_, {}, undoable);
    return r.ok ? r.created : 0;
  } catch (...) {
    return 0;
  }
}

bool FNWASkiaModel::masterSwatchApply(const std::vector<std::string>& marks,
                                      std::optional<std::string_view> target,
                                      std::optional<std::string_view> swatchId,
                                      std::optional<std::string_view> hex) {
  if (!master_ || !target || !swatchId || !hex) return false;
  try {
    closePreview();
    std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    const bool stroke = *target == "stroke";
    const bool broke =
        fnwa_break_instances_hiding_paint(*master_, nids, {stroke ? "stroke" : "fill"});
    if (broke) nids = fnwa_nids_from_strings(master_->root(), marks);
    const bool changed = svgscene::swatch_apply(
        *master_, nids, stroke ? svgscene::PaintTarget::stroke : svgscene::PaintTarget::fill,
        std::string(*swatchId), std::string(*hex));
    if (broke && changed) master_->merge_last_two_steps("");
    return changed || broke;
  } catch (...) {
    return false;
  }
}

std::int64_t FNWASkiaModel::masterSwatchUpdate(std::optional<std::string_view> swatchId,
                                               std::optional<std::string_view> hex, bool undoable) {
  if (!master_ || !swatchId || !hex) return 0;
  try {
    // An open preview goes first: the update must find the old colours, or it would record only
    // the library and the preview's later rollback would bring the old colours back past undo.
    closePreview();
    if (swatchId->empty() || hex->empty()) return 0;
    if (undoable)
      return svgscene::swatch_update(*master_, std::string(*swatchId), std::string(*hex));
    svgscene::Transaction* tx = openPreview(kSwatchPreviewLabel);
    if (tx == nullptr) return 0;
    return svgscene::swatch_update_in_tx(*master_, *tx, std::string(*swatchId), std::string(*hex));
  } catch (...) {
    closePreview();
    return 0;
  }
}

}  // namespace fenwa
