// The pathfinder face: resolves the node-id strings, runs the engine's operation and reports
// whether an empty result removed the operands.
#include "facade/model.h"
#include "facade/scene_passes.h"
#include "facade/styling_helpers.h"
#include "geometry/path_ops/pathfinder.h"

namespace fenwa {

namespace {

using Operation = svgscene::PathfinderResult (*)(svgscene::Scene&,
                                                 const std::vector<std::uint64_t>&,
                                                 std::string_view);

nlohmann::json run_pathfinder(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids,
                              std::string_view op, Operation operation, bool& emptied) {
  const svgscene::PathfinderResult r = operation(scene, ids, op);
  emptied = r.emptied;
  if (!r.ok || r.nids.empty()) return nlohmann::json::array();
  nlohmann::json marks = nidStringsForNodes(scene, r.nids);
  if (marks.empty() || marks.front().get<std::string>().empty()) return nlohmann::json::array();
  return marks;
}

}  // namespace

nlohmann::json FNWASkiaModel::masterPathfinder(const nlohmann::json& nids,
                                               std::optional<std::string_view> op) {
  lastPathfinderEmptied_ = false;
  if (!master_ || !op) return nlohmann::json::array();
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    return run_pathfinder(*master_, ids, *op, &svgscene::pathfinder_combine,
                          lastPathfinderEmptied_);
  } catch (...) {
    return nlohmann::json::array();
  }
}

nlohmann::json FNWASkiaModel::masterPathfinderEx(const nlohmann::json& nids,
                                                 std::optional<std::string_view> op) {
  lastPathfinderEmptied_ = false;
  if (!master_ || !op) return nlohmann::json::array();
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    return run_pathfinder(*master_, ids, *op, &svgscene::pathfinder_split, lastPathfinderEmptied_);
  } catch (...) {
    return nlohmann::json::array();
  }
}

nlohmann::json FNWASkiaModel::masterPathfinderOperands() const {
  nlohmann::json out{{"total", 0}, {"boolable", 0}, {"expanded", 0}};
  if (!master_) return out;
  try {
    const svgscene::PathfinderOperandCount c = svgscene::pathfinder_operand_count(*master_);
    out["total"] = c.total;
    out["boolable"] = c.boolable;
    out["expanded"] = c.expanded ? 1 : 0;
  } catch (...) {
  }
  return out;
}

}  // namespace fenwa
