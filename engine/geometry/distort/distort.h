// Distortions applied to the selection: shapes become paths, every changed path keeps a live
// distortion (its kind, its parameters with the rectangle they were computed in, and the path
// data it started from) that can be read back and re-applied with new values. A pass is one
// undo step, or runs inside the caller's preview transaction without committing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geometry/distort/distort_functions.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

inline constexpr const char* kEffectAttr = "data-fnwa-effect";
inline constexpr const char* kEffectParamsAttr = "data-fnwa-effect-params";
inline constexpr const char* kEffectSrcAttr = "data-fnwa-effect-src";

struct DistortSpec {
  std::string kind;  // "punkbloat", "twirl", "zigzag", "tweak" or "freedistort"
  std::map<std::string, double> params;
};

struct DistortOp {
  std::string label;               // the undo label; empty for an unknown kind
  bool use_common_bounds = false;  // all targets of a pass share one rectangle
  DistortPathFn fn;                // empty: nothing to do
};

struct DistortResult {
  bool ok = false;
  std::int32_t changed = 0;
  std::int32_t skipped = 0;
  std::vector<std::uint64_t> nids;  // the targets after the pass; empty unless ok
};

struct LiveDistort {
  std::string kind;
  std::map<std::string, double> params;
  std::string src;
  Rect rect;
};

// The value under `key`, or `fallback` when absent.
double spec_number(const std::map<std::string, double>& params, const std::string& key,
                   double fallback);

// The operation of a spec. A parameter that is not finite takes its default. Never fails.
DistortOp make_distort_op(const DistortSpec& spec);

// Paths and basic shapes named by `nids` or lying below named groups and links, in document
// order, each once even when a group and one of its descendants are both named.
std::vector<std::uint64_t> collect_distort_targets(const Scene& scene,
                                                   const std::vector<std::uint64_t>& nids);

// The worker of both passes, inside `tx`: with `commit` a replaced shape is removed and the
// selection set, otherwise the shape is hidden and the selection left alone.
DistortResult distort_targets(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& nids,
                              const DistortSpec& spec, const DistortOp& op, bool edit, bool commit);

// One committed pass labelled by the operation; rolled back when nothing changed. With `edit`,
// paths carrying an intact live distortion of the requested kind are distorted again from their
// stored source in their stored rectangle.
DistortResult apply_distort_edit(Scene& scene, const std::vector<std::uint64_t>& nids,
                                 const DistortSpec& spec, bool edit);
// The same pass inside the caller's open transaction, never committed.
DistortResult distort_preview(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& nids,
                              const DistortSpec& spec, bool edit);

DistortResult punk_bloat(Scene& scene, const std::vector<std::uint64_t>& nids, double amount);
DistortResult twirl(Scene& scene, const std::vector<std::uint64_t>& nids, double angle);
DistortResult zig_zag(Scene& scene, const std::vector<std::uint64_t>& nids, int ridges, bool smooth,
                      double size);
DistortResult tweak(Scene& scene, const std::vector<std::uint64_t>& nids, bool anchors, bool in,
                    bool out, double h, double v, std::uint32_t seed);
DistortResult free_distort(Scene& scene, const std::vector<std::uint64_t>& nids,
                           const std::array<double, 8>& offsets);

// The live distortion of a path element; false for other nodes or when kind or source is empty.
bool read_live_distort(const Node& node, LiveDistort& out);
// True when re-applying the stored distortion to the stored source gives the node's "d" again
// (same segments, coordinates within 0.01).
bool live_distort_intact(const Node& node, const LiveDistort& live);
// The settings of the first target with an intact live distortion; false (`out` untouched) when
// none.
bool live_distort(const Scene& scene, const std::vector<std::uint64_t>& nids, DistortSpec& out);

}  // namespace svgscene
