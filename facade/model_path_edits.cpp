// Whole-path edits: join, close, smooth, add anchors, subdivide and round corners. The engine's
// commands run their own transactions; these methods resolve marks and answer marks.
#include <string>
#include <vector>

#include "facade/conversion_frame.h"
#include "facade/model.h"
#include "geometry/path_edit/whole_path_commands.h"
#include "geometry/path_ops/selection_effects.h"

namespace fenwa {

using Nids = std::vector<std::uint64_t>;
using OptNids = std::optional<Nids>;

namespace {

// The mark of one node as a one-element answer; empty when it is gone or unmarked.
std::vector<std::string> own_mark(const svgscene::Scene& scene, std::uint64_t nid) {
  const svgscene::Node* n = nid ? scene.find(nid) : nullptr;
  if (n == nullptr) return {};
  std::string mark = n->attr("data-fnwa-nid");
  if (mark.empty()) return {};
  return {std::move(mark)};
}

template <typename Run>
auto with_nids(FNWASkiaModel& model, const std::vector<std::string>& marks, bool mutates,
               decltype(std::declval<Run>()(std::declval<svgscene::Scene&>(), Nids{})) none,
               Run run) {
  if (model.master() == nullptr) return none;
  try {
    if (mutates) model.closePreview();
    svgscene::Scene& scene = *model.master();
    const Nids nids = fnwa_nids_from_strings(scene.root(), marks);
    if (nids.empty()) return none;
    return run(scene, nids);
  } catch (...) {
    return none;
  }
}

}  // namespace

std::vector<std::string> FNWASkiaModel::masterJoinPaths(const std::vector<std::string>& marks) {
  return with_nids(*this, marks, true, std::vector<std::string>{},
                   [](svgscene::Scene& s, const Nids& nids) {
                     return own_mark(s, svgscene::join_paths_command(s, nids));
                   });
}

std::vector<std::string> FNWASkiaModel::masterJoinCloseOpenPath(
    const std::vector<std::string>& marks) {
  return with_nids(*this, marks, true, std::vector<std::string>{},
                   [](svgscene::Scene& s, const Nids& nids) {
                     return own_mark(s, svgscene::close_path_command(s, nids));
                   });
}

std::int64_t FNWASkiaModel::masterJoinMode(const std::vector<std::string>& marks) {
  return with_nids(*this, marks, false, std::int64_t{0}, [](svgscene::Scene& s, const Nids& nids) {
    return std::int64_t{svgscene::join_mode(s, nids)};
  });
}

bool FNWASkiaModel::masterSmoothPaths(const std::vector<std::string>& marks) {
  return with_nids(*this, marks, true, false, [](svgscene::Scene& s, const Nids& nids) {
    return svgscene::smooth_paths_command(s, nids);
  });
}

bool FNWASkiaModel::masterAddAnchorPoints(const std::vector<std::string>& marks) {
  return with_nids(*this, marks, true, false, [](svgscene::Scene& s, const Nids& nids) {
    return svgscene::add_anchor_points_command(s, nids);
  });
}

std::vector<std::string> FNWASkiaModel::masterSubdividePaths(
    const std::vector<std::string>& marks) {
  return fnwa_conversion_frame(
      *this, marks,
      [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        svgscene::SubdivideResult r = svgscene::subdivide_selection(s, nids, next_id);
        if (!r.ok) return std::nullopt;
        return std::move(r.ids);
      });
}

std::vector<std::string> FNWASkiaModel::masterRoundCorners(const std::vector<std::string>& marks,
                                                           double radius) {
  // Not above 0 (NaN included): nothing to round.
  if (!(radius > 0)) return {};
  return fnwa_conversion_frame(
      *this, marks,
      [radius](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        svgscene::SelectionEditResult r = svgscene::round_corners(s, nids, radius, next_id);
        if (!r.ok) return std::nullopt;
        return std::move(r.ids);
      });
}

}  // namespace fenwa
