#include <exception>

#include "facade/model.h"

namespace fenwa {

std::uint64_t FNWASkiaModel::masterGeneration() const { return master_ ? master_->revision() : 0; }

std::shared_ptr<const FNWALayerRowsSnapshot> FNWASkiaModel::masterLayerObjectsSnapshot() const {
  if (!master_) return nullptr;
  try {
    FNWALayerRows layers = fnwa_layer_rows(master_->root());
    return std::make_shared<const FNWALayerRowsSnapshot>(std::move(layers), master_->revision());
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::optional<nlohmann::json> FNWASkiaModel::masterLayerObjects() const {
  try {
    const auto snapshot = masterLayerObjectsSnapshot();
    if (!snapshot) return std::nullopt;
    return snapshot->materialize();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fenwa
