// The model's layer commands: names resolved to layers, default names and fresh ids supplied,
// and the current layer kept in step with what each command did.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "document/layers.h"
#include "facade/model.h"
#include "scene/id_allocator.h"
#include "scene/svg_content.h"

namespace fenwa {

using svgscene::LayerInfo;
using svgscene::Node;

namespace {

constexpr std::string_view kGuidesLayerId = "fnwa_guides_layer";

constexpr const char* kDefaultLayerColors[] = {"#4F80FF", "#E03B3B", "#3BA84F",
                                               "#E0A800", "#B83BE0", "#00B3B3",
                                               "#E06A00", "#1E40AF", "#777777"};

// A layer's group: a child of the svg element.
const Node* layer_node(const Node& root, std::uint64_t nid) {
  const Node* svg = svgscene::svg_content(root);
  if (!svg) return nullptr;
  for (const Node& c : svg->children) {
    if (c.nid == nid) return &c;
  }
  return nullptr;
}

bool is_guides_layer(const Node& root, std::uint64_t nid) {
  const Node* node = layer_node(root, nid);
  return node && node->attr("id") == kGuidesLayerId;
}

const LayerInfo* layer_by_name(const std::vector<LayerInfo>& layers, std::string_view name) {
  for (const LayerInfo& l : layers) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

std::optional<std::string> layers_json(const Node& root, std::string_view current) {
  const std::vector<LayerInfo> layers = svgscene::list_layers(root);
  nlohmann::json out = nlohmann::json::array();
  for (std::size_t i = layers.size(); i-- > 0;) {
    const LayerInfo& l = layers[i];
    const Node* node = layer_node(root, l.nid);
    if (node && node->attr("id") == kGuidesLayerId) continue;
    std::string name = l.name;
    try {
      (void)nlohmann::json(name).dump();
    } catch (const nlohmann::json::exception&) {
      name.clear();  // not UTF-8
    }
    std::string color = node ? node->attr("data-fnwa-color") : std::string();
    if (color.empty()) color = kDefaultLayerColors[i % 9];
    out.push_back({{"name", name},
                   {"visible", l.visible},
                   {"locked", l.locked},
                   {"current", !current.empty() && l.name == current},
                   {"color", color}});
  }
  return out.dump();
}

}  // namespace

std::uint64_t fnwa_layer_nid_by_name(const Node& root, std::string_view name) {
  const std::vector<LayerInfo> layers = svgscene::list_layers(root);
  const LayerInfo* l = layer_by_name(layers, name);
  return l ? l->nid : 0;
}

std::uint64_t fnwa_target_layer_nid(const Node& root, std::string_view requested,
                                    std::string_view current) {
  const std::vector<LayerInfo> layers = svgscene::list_layers(root);
  if (!requested.empty()) {
    if (const LayerInfo* l = layer_by_name(layers, requested)) return l->nid;
  }
  // New artwork never goes to the guides layer unasked: saving hides it.
  if (!current.empty()) {
    const LayerInfo* l = layer_by_name(layers, current);
    if (l && !is_guides_layer(root, l->nid)) return l->nid;
  }
  for (std::size_t i = layers.size(); i-- > 0;) {
    if (!is_guides_layer(root, layers[i].nid)) return layers[i].nid;
  }
  return 0;
}

std::optional<std::string> FNWASkiaModel::layersJSONWithCurrentLayer(
    std::string_view current) const {
  if (!doc_) return std::nullopt;
  try {
    return layers_json(doc_->root, current);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterLayersJSONWithCurrentLayer(
    std::string_view current) const {
  if (!master_) return std::nullopt;
  try {
    return layers_json(master_->root(), current);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterCurrentLayerName() const {
  if (!master_) return std::nullopt;
  try {
    const std::uint64_t nid = fnwa_target_layer_nid(master_->root(), {}, currentLayer_);
    if (nid == 0) return std::nullopt;
    for (const LayerInfo& l : svgscene::list_layers(master_->root())) {
      if (l.nid == nid) return l.name;
    }
    return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

bool FNWASkiaModel::masterSetCurrentLayer(std::optional<std::string_view> name) {
  if (!master_ || !name) return false;
  try {
    if (fnwa_layer_nid_by_name(master_->root(), *name) == 0) return false;
    currentLayer_ = std::string(*name);
    return true;
  } catch (...) {
    return false;
  }
}

std::uint64_t FNWASkiaModel::layerForCommand(const std::optional<std::string_view>& name) {
  if (!master_ || !name) return 0;
  // A preview's edits must not slip into the command's undo step.
  closePreview();
  return fnwa_layer_nid_by_name(master_->root(), *name);
}

bool FNWASkiaModel::masterLayerCreate(std::string_view name) {
  if (!master_) return false;
  try {
    closePreview();
    std::vector<std::string> names;
    for (const LayerInfo& l : svgscene::list_layers(master_->root())) names.push_back(l.name);
    std::string chosen(name);
    if (chosen.empty()) {
      chosen = svgscene::default_layer_name(names);
    } else if (std::find(names.begin(), names.end(), chosen) != names.end()) {
      // A second layer of that name would be unreachable by name.
      return false;
    }
    if (svgscene::layer_create(*master_, chosen) == 0) return false;
    currentLayer_ = std::move(chosen);
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerDelete(std::optional<std::string_view> name) {
  try {
    const std::uint64_t nid = layerForCommand(name);
    if (nid == 0 || !svgscene::layer_delete(*master_, nid)) return false;
    currentLayer_.clear();
    const std::uint64_t top = fnwa_target_layer_nid(master_->root(), {}, {});
    for (const LayerInfo& l : svgscene::list_layers(master_->root())) {
      if (l.nid == top) currentLayer_ = l.name;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerRename(std::optional<std::string_view> name, std::string_view to) {
  try {
    const std::uint64_t nid = layerForCommand(name);
    if (nid == 0 || !svgscene::layer_rename(*master_, nid, std::string(to))) return false;
    if (currentLayer_ == *name) currentLayer_ = std::string(to);
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerSetVisible(std::optional<std::string_view> name, bool visible) {
  try {
    const std::uint64_t nid = layerForCommand(name);
    return nid != 0 && svgscene::layer_set_visible(*master_, nid, visible);
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerSetLocked(std::optional<std::string_view> name, bool locked) {
  try {
    const std::uint64_t nid = layerForCommand(name);
    return nid != 0 && svgscene::layer_set_locked(*master_, nid, locked);
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerSetColor(std::optional<std::string_view> name,
                                        std::string_view hex) {
  try {
    const std::uint64_t nid = layerForCommand(name);
    return nid != 0 && svgscene::layer_set_color(*master_, nid, std::string(hex));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerSetOptions(std::optional<std::string_view> name,
                                          std::string_view newName, std::string_view hex,
                                          bool visible, bool locked) {
  try {
    const std::uint64_t nid = layerForCommand(name);
    if (nid == 0 || !svgscene::layer_set_options(*master_, nid, std::string(newName),
                                                 std::string(hex), visible, locked)) {
      return false;
    }
    if (!newName.empty() && newName != *name && currentLayer_ == *name) {
      currentLayer_ = std::string(newName);
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerMove(std::optional<std::string_view> name, std::int64_t delta) {
  if (delta == 0 || !name) return false;
  try {
    if (layerForCommand(name) == 0) return false;
    const std::vector<LayerInfo> layers = svgscene::list_layers(master_->root());
    const auto it = std::find_if(layers.begin(), layers.end(),
                                 [&](const LayerInfo& l) { return l.name == *name; });
    const std::int64_t k = it - layers.begin();
    const std::int64_t count = static_cast<std::int64_t>(layers.size());
    // Saturating: a delta near the integer limits must not wrap.
    std::int64_t target =
        delta > 0 ? (delta > count ? count : k + delta) : (delta < -count ? -1 : k + delta);
    target = std::clamp<std::int64_t>(target, 0, count - 1);
    if (target == k) return false;
    return svgscene::layer_reorder(*master_, it->nid, static_cast<std::uint64_t>(target));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerClone(std::optional<std::string_view> name, std::string_view as) {
  try {
    const std::uint64_t nid = layerForCommand(name);
    if (nid == 0) return false;
    // As for a new layer: a copy under a taken (or no) name could not be found by name.
    if (as.empty() || fnwa_layer_nid_by_name(master_->root(), as) != 0) return false;
    const std::size_t count = svgscene::layer_clone_id_count(master_->root(), nid);
    svgscene::IdAllocator allocator(master_->root());
    std::vector<std::string> ids;
    ids.reserve(count);
    for (std::size_t i = 0; i < count; ++i) ids.push_back(allocator.next());
    if (svgscene::layer_clone(*master_, nid, std::string(as), ids) == 0) return false;
    currentLayer_ = std::string(as);
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerMergeDown(std::optional<std::string_view> name) {
  try {
    if (layerForCommand(name) == 0) return false;
    const std::vector<LayerInfo> layers = svgscene::list_layers(master_->root());
    const auto it = std::find_if(layers.begin(), layers.end(),
                                 [&](const LayerInfo& l) { return l.name == *name; });
    std::optional<std::string> below;
    if (it != layers.begin()) below = std::prev(it)->name;
    if (!svgscene::layer_merge_down(*master_, it->nid)) return false;
    if (below) currentLayer_ = std::move(*below);
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayerMergeAll() {
  if (!master_) return false;
  try {
    closePreview();
    const std::vector<LayerInfo> layers = svgscene::list_layers(master_->root());
    if (!svgscene::layer_merge_all(*master_)) return false;
    if (!layers.empty()) currentLayer_ = layers.front().name;
    return true;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterLayersReverse() {
  if (!master_) return false;
  try {
    closePreview();
    return svgscene::layers_reverse(*master_);
  } catch (...) {
    return false;
  }
}

}  // namespace fenwa
