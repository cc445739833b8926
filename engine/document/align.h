// Align and distribute: whole units (lists of node ids that move together) are moved so that
// their ink bounds line up with a reference rectangle or are spaced evenly.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/baking/transform_bake.h"
#include "scene/geometry.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

enum class AlignEdge : std::int32_t {
  Left = 0,
  HCenter = 1,
  Right = 2,
  Top = 3,
  VCenter = 4,
  Bottom = 5
};

enum class AlignRelativeTo : std::int32_t { Selection = 0, Rect = 1, Smallest = 2, Largest = 3 };

enum class DistributeType : std::int32_t {
  Left = 0,
  HCenter = 1,
  Right = 2,
  Top = 3,
  VCenter = 4,
  Bottom = 5,
  HGap = 6,
  VGap = 7,
};

using AlignUnit = std::vector<std::uint64_t>;

// Returns true when the transaction recorded a change. A null label means "Align". A node named
// in several units (or twice in one) moves once, with the first offset that reaches it.
bool align_units(Scene& scene, const std::vector<AlignUnit>& units, AlignEdge edge,
                 AlignRelativeTo relative_to, const Rect& rect, const char* label);
bool align(Scene& scene, const std::vector<std::uint64_t>& nids, AlignEdge edge,
           AlignRelativeTo relative_to, const Rect& rect);

// Undo label "Distribute". Units with equal keys keep their given order.
bool distribute_units(Scene& scene, const std::vector<AlignUnit>& units, DistributeType type);
bool distribute(Scene& scene, const std::vector<std::uint64_t>& nids, DistributeType type);

// Moves one node by (dx, dy) in document coordinates: its own geometry is rewritten where
// baking allows it, else a translation is put in front of its transform.
void translate_node(Scene& scene, Transaction& tx, std::uint64_t nid, double dx, double dy);

}  // namespace svgscene
