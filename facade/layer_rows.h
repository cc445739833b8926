// The layers palette's object tree: per layer, one row per object with its id, element name,
// label, visibility and lock, a group's members nested under it. The model copies the tree into
// plain values on its own thread (a snapshot that holds nothing of the scene) and the snapshot
// turns into JSON on any thread, as often as asked, however the scene changes meanwhile.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "scene/node.h"

namespace fenwa {

struct FNWALayerRowPOD {
  std::string id;
  std::string tag;  // as stored, prefix included
  std::string label;
  bool hasLabel = false;
  std::string pair;  // an area text's frame id
  bool hasPair = false;
  bool visible = true;
  bool locked = false;
  bool ph = false;  // some enclosing group below the layer is hidden
  bool pl = false;  // some enclosing group below the layer is locked
  bool group = false;
  std::vector<FNWALayerRowPOD> children;  // document order

  FNWALayerRowPOD() = default;
  FNWALayerRowPOD(FNWALayerRowPOD&&) noexcept = default;
  FNWALayerRowPOD& operator=(FNWALayerRowPOD&&) noexcept = default;
  // Copies would recurse as deep as the groups go.
  FNWALayerRowPOD(const FNWALayerRowPOD&) = delete;
  FNWALayerRowPOD& operator=(const FNWALayerRowPOD&) = delete;
  // Tears deep trees down without recursion.
  ~FNWALayerRowPOD();
};

using FNWALayerRows = std::vector<std::pair<std::string, std::vector<FNWALayerRowPOD>>>;

// Immutable once made; safe to read from any thread.
class FNWALayerRowsSnapshot {
 public:
  // Takes the layers over; `layers` is left empty.
  FNWALayerRowsSnapshot(FNWALayerRows&& layers, std::uint64_t generation)
      : layers_(std::move(layers)), generation_(generation) {
    layers.clear();
  }
  std::uint64_t generation() const { return generation_; }
  const FNWALayerRows& layers() const { return layers_; }
  // {layer name: [row, ...]} with rows and children top-most first; names and texts that are
  // not UTF-8 become "".
  nlohmann::json materialize() const;

 private:
  const FNWALayerRows layers_;
  const std::uint64_t generation_;
};

// Area texts and their frames: a frame carries "data-fnwa-area-text" naming its text. Fills the
// ids of the frames and, when given, text id -> frame (a later frame naming the same text wins).
void fnwa_collect_area_text_frames(
    const svgscene::Node& root, std::unordered_set<std::string>& frame_ids,
    std::unordered_map<std::string, const svgscene::Node*>* text_to_frame);
// "display" none, "visibility" hidden or collapse, as attribute or declaration of "style".
bool fnwa_is_hidden(const svgscene::Node& node);
// The C-locale white space trimmed and ASCII lower-cased.
std::string fnwa_trim_lower(std::string_view text);
// The element's own lock: "locked" (any prefix, any case) "1" or "true", or "data-locked" /
// "data-fnwa-locked" "true".
bool fnwa_is_locked(const svgscene::Node& node);

// The rows of every layer but the guides layer; layers of one name give one entry, the upper
// layer's rows.
FNWALayerRows fnwa_layer_rows(const svgscene::Node& root);

}  // namespace fenwa
