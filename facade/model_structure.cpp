// Stacking order, layer moves and distribution, and the structure commands: compound paths,
// blends, crop marks, groups, clipping groups and symbols, with the probes that enable them. The
// engine's structure services do the work and run their own transactions.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "artwork_ops/crop_marks.h"
#include "blends/blends.h"
#include "document/align.h"
#include "document/clipping_groups.h"
#include "document/compound_paths.h"
#include "document/groups.h"
#include "document/layers.h"
#include "document/object_state.h"
#include "document/stacking.h"
#include "document/symbols.h"
#include "facade/conversion_frame.h"
#include "facade/model.h"
#include "facade/scene_passes.h"
#include "scene/svg_content.h"

namespace fenwa {

using Nids = std::vector<std::uint64_t>;
using OptNids = std::optional<Nids>;
using svgscene::Node;

namespace {

// The widened nids of the marks; empty without a master or when nothing resolves.
Nids widened(FNWASkiaModel& model, const std::vector<std::string>& marks) {
  const Nids nids = fnwa_nids_from_strings(model.master()->root(), marks);
  return nids.empty() ? nids : fnwa_with_area_text_partners(model.master()->root(), nids);
}

// A step count as the engine takes it; the stack is never deeper than an int counts.
int step_count(std::int64_t steps) {
  return static_cast<int>(std::min<std::int64_t>(steps, 1 << 30));
}

// The blend engine counts steps in 32 bits; the wider argument is narrowed as such a count
// would be, with 0 kept (smooth) and the engine clamping the rest.
int blend_steps_arg(std::int64_t steps) {
  if (steps == 0) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(steps, -1000, 1000));
}

}  // namespace

bool FNWASkiaModel::masterZOrder(const std::vector<std::string>& marks,
                                 std::optional<std::string_view> op) {
  if (!master_ || !op) return false;
  try {
    closePreview();
    Nids nids = widened(*this, marks);
    if (nids.empty()) return false;
    if (*op == "top") {
      std::reverse(nids.begin(), nids.end());
      return svgscene::z_move_top(*master_, nids);
    }
    if (*op == "bottom") return svgscene::z_move_bottom(*master_, nids);
    if (*op == "up") return svgscene::z_move_up(*master_, nids);
    if (*op == "down") return svgscene::z_move_down(*master_, nids);
    return false;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterReorder(const std::vector<std::string>& marks, bool up,
                                  std::int64_t steps) {
  if (!master_ || steps <= 0) return false;
  try {
    closePreview();
    const Nids nids = widened(*this, marks);
    if (nids.empty()) return false;
    return svgscene::z_reorder(*master_, nids, up, step_count(steps));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterReorderElementId(std::string_view elementId, bool up,
                                           std::int64_t steps) {
  if (!master_ || steps <= 0 || elementId.empty()) return false;
  try {
    closePreview();
    const Node& root = master_->root();
    const std::uint64_t nid = svgscene::fnwa_selectable_nid_for_id(root, elementId);
    if (nid == 0) return false;
    return svgscene::z_reorder(*master_, fnwa_with_area_text_partners(root, {nid}), up,
                               step_count(steps));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterMoveElementIds(const std::vector<std::string>& ids,
                                         std::optional<std::string_view> layer) {
  if (!master_ || ids.empty() || !layer || layer->empty()) return false;
  try {
    closePreview();
    const Node& root = master_->root();
    const std::uint64_t layerNid = fnwa_layer_nid_by_name(root, *layer);
    if (layerNid == 0) return false;
    for (const svgscene::LayerInfo& info : svgscene::list_layers(root))
      if (info.nid == layerNid && info.locked) return false;
    const Node* layerNode = svgscene::find_node_indexed(root, layerNid);
    if (layerNode == nullptr) return false;
    Nids listed;
    for (const std::string& id : ids) {
      if (id.empty()) continue;
      const std::uint64_t nid = svgscene::fnwa_selectable_nid_for_id(root, id);
      if (nid == 0) continue;
      const Node* parent = svgscene::find_parent_indexed(root, nid);
      if (parent != nullptr && parent->nid == layerNid) continue;
      listed.push_back(nid);
    }
    if (listed.empty()) return false;
    return svgscene::move_selection_to_layer(*master_, fnwa_with_area_text_partners(root, listed),
                                             layerNid);
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterDistribute(const std::vector<std::string>& marks,
                                     std::optional<std::string_view> type) {
  if (!master_ || !type) return false;
  static constexpr std::string_view kWords[] = {"hl", "hc", "hr", "vt", "vm", "vb", "hg", "vg"};
  const auto word = std::find(std::begin(kWords), std::end(kWords), *type);
  if (word == std::end(kWords)) return false;
  try {
    closePreview();
    const Nids nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    return svgscene::distribute_units(
        *master_, fnwa_selection_units(master_->root(), nids),
        static_cast<svgscene::DistributeType>(word - std::begin(kWords)));
  } catch (...) {
    return false;
  }
}

// --- Structure commands

namespace {

// The conversion frame with a least number of resolved marks.
template <typename Run>
std::vector<std::string> at_least(FNWASkiaModel& model, const std::vector<std::string>& marks,
                                  std::size_t least, Run run) {
  return fnwa_conversion_frame(
      model, marks,
      [&](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        if (nids.size() < least) return std::nullopt;
        return run(s, nids, next_id);
      });
}

}  // namespace

std::vector<std::string> FNWASkiaModel::masterCompoundMake(const std::vector<std::string>& marks) {
  return at_least(
      *this, marks, 2,
      [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        const svgscene::CompoundMakeResult r = svgscene::compound_make(s, nids, next_id());
        if (!r.ok) return std::nullopt;
        return Nids{r.nid};
      });
}

std::vector<std::string> FNWASkiaModel::masterCompoundRelease(
    const std::vector<std::string>& marks) {
  const std::vector<std::string> made = at_least(
      *this, marks, 1,
      [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        svgscene::CompoundReleaseResult r = svgscene::compound_release(s, nids, next_id);
        if (!r.ok) return std::nullopt;
        return std::move(r.nids);
      });
  // The commit set the selection: that is the answer.
  return made.empty() ? made : masterSelectionNids();
}

std::vector<std::string> FNWASkiaModel::masterBlendMake(const std::vector<std::string>& marks,
                                                        std::int64_t steps) {
  const int n = blend_steps_arg(steps);
  return at_least(
      *this, marks, 2,
      [n](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        const svgscene::BlendResult r = svgscene::blend_make(s, nids, next_id, n);
        if (!r.ok) return std::nullopt;
        return Nids{r.group};
      });
}

std::vector<std::string> FNWASkiaModel::masterBlendSetSteps(const std::vector<std::string>& marks,
                                                            std::int64_t steps) {
  const int n = blend_steps_arg(steps);
  return at_least(
      *this, marks, 1,
      [n](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        const svgscene::BlendResult r = svgscene::blend_set_steps(s, nids, next_id, n);
        if (!r.ok) return std::nullopt;
        return Nids{r.group};
      });
}

std::vector<std::string> FNWASkiaModel::masterBlendRelease(const std::vector<std::string>& marks) {
  return at_least(*this, marks, 1,
                  [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource&) -> OptNids {
                    svgscene::BlendResult r = svgscene::blend_release(s, nids);
                    if (!r.ok) return std::nullopt;
                    return std::move(r.ids);
                  });
}

nlohmann::json FNWASkiaModel::masterBlendCaps(const std::vector<std::string>& marks) {
  nlohmann::json caps = {{"make", false}, {"release", false}, {"steps", -1}};
  if (!master_) return caps;
  try {
    const Nids nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return caps;
    caps["make"] = svgscene::blend_can_make(*master_, nids);
    const std::uint64_t group = svgscene::first_blend_group(*master_, nids);
    const Node* node = group ? master_->find(group) : nullptr;
    if (node != nullptr) {
      caps["release"] = true;
      caps["steps"] = svgscene::blend_group_steps(*node);
    }
  } catch (...) {
  }
  return caps;
}

namespace {

// The crop-mark targets and their bounds (visual, with stroke); empty bounds when none.
svgscene::Rect crop_marks_bounds(const svgscene::Scene& s, const Nids& nids, Nids& targets) {
  targets = svgscene::selection_without_crop_marks(s.root(), nids);
  svgscene::Rect bounds;
  for (std::uint64_t nid : targets) {
    const Node* n = s.find(nid);
    if (n != nullptr) bounds.unite(fnwa_visual_bounds(s.root(), *n));
  }
  return bounds;
}

}  // namespace

std::vector<std::string> FNWASkiaModel::masterCropMarksMake(const std::vector<std::string>& marks) {
  if (!master_) return {};
  try {
    closePreview();
    const Nids nids = fnwa_nids_from_strings(master_->root(), marks);
    Nids targets;
    const svgscene::Rect bounds = crop_marks_bounds(*master_, nids, targets);
    if (targets.empty() || bounds.empty()) return {};
    svgscene::IdAllocator allocator(master_->root());
    const svgscene::CropMarksResult r =
        svgscene::make_crop_marks(*master_, bounds, [&allocator] { return allocator.next(); });
    if (!r.made) return {};
    masterSeedUnmarkedNids();
    return marks;
  } catch (...) {
    return {};
  }
}

bool FNWASkiaModel::masterCropMarksRelease() {
  if (!master_) return false;
  try {
    closePreview();
    return svgscene::release_crop_marks(*master_);
  } catch (...) {
    return false;
  }
}

nlohmann::json FNWASkiaModel::masterCropMarksCaps(const std::vector<std::string>& marks) {
  nlohmann::json caps = {{"make", false}, {"release", false}};
  if (!master_) return caps;
  try {
    const Nids nids = fnwa_nids_from_strings(master_->root(), marks);
    Nids targets;
    const svgscene::Rect bounds = crop_marks_bounds(*master_, nids, targets);
    caps["make"] = !targets.empty() && !bounds.empty();
    caps["release"] = svgscene::crop_marks_group_nid(master_->root()) != 0;
  } catch (...) {
  }
  return caps;
}

std::vector<std::string> FNWASkiaModel::masterGroup(const std::vector<std::string>& marks,
                                                    std::optional<std::string_view> currentLayer) {
  const std::string layer = currentLayer ? std::string(*currentLayer) : std::string();
  const std::uint64_t isolation = isolationContext_;
  const std::string current = currentLayer_;
  return at_least(
      *this, marks, 1,
      [&](svgscene::Scene& s, const Nids& resolved, const svgscene::IdSource& next_id) -> OptNids {
        const Node& root = s.root();
        const Nids nids = fnwa_with_area_text_partners(root, resolved);
        std::uint64_t target = fnwa_target_layer_nid(root, layer, current);
        if (target == 0) {
          const Node* content = svgscene::svg_content(root);
          target = content ? content->nid : 0;
        }
        // Inside an entered group only when every listed node lies in it.
        if (isolation != 0 && s.find(isolation) != nullptr) {
          bool inside = true;
          for (std::uint64_t nid : nids) {
            bool found = false;
            for (const Node* p = svgscene::find_parent_indexed(root, nid); p != nullptr && !found;
                 p = svgscene::find_parent_indexed(root, p->nid))
              found = p->nid == isolation;
            if (!found) {
              inside = false;
              break;
            }
          }
          if (inside) target = isolation;
        }
        if (target == 0) return std::nullopt;
        const svgscene::GroupResult r = svgscene::group_selection(s, nids, target, next_id());
        if (!r.ok) return std::nullopt;
        return Nids{r.nid};
      });
}

std::vector<std::string> FNWASkiaModel::masterUngroup(const std::vector<std::string>& marks) {
  return at_least(*this, marks, 1,
                  [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource&) -> OptNids {
                    svgscene::UngroupResult r = svgscene::ungroup_selection(s, nids);
                    if (!r.ok) return std::nullopt;
                    return std::move(r.nids);
                  });
}

std::vector<std::string> FNWASkiaModel::masterClipMake(const std::vector<std::string>& marks) {
  return at_least(
      *this, marks, 2,
      [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        const std::string group = next_id();
        const std::string clip = next_id();
        const svgscene::ClipMakeResult r = svgscene::clip_make(s, nids, group, clip);
        if (!r.ok) return std::nullopt;
        return Nids{r.group};
      });
}

std::vector<std::string> FNWASkiaModel::masterClipRelease(const std::vector<std::string>& marks) {
  const std::vector<std::string> made = at_least(
      *this, marks, 1,
      [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        svgscene::ClipReleaseResult r = svgscene::clip_release(s, nids, next_id);
        if (!r.ok) return std::nullopt;
        return std::move(r.nids);
      });
  return made.empty() ? made : masterSelectionNids();
}

std::vector<std::string> FNWASkiaModel::masterSymbolCreate(const std::vector<std::string>& marks) {
  return at_least(
      *this, marks, 1,
      [](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) -> OptNids {
        const std::string symbol = next_id();
        const std::string instance = next_id();
        const svgscene::SymbolCreateResult r =
            svgscene::symbol_create(s, nids, symbol, instance, "Symbol");
        if (!r.ok) return std::nullopt;
        return Nids{r.instance};
      });
}

void FNWASkiaModel::masterClipCaps(const std::vector<std::string>& marks, bool* make,
                                   bool* release) {
  if (make) *make = false;
  if (release) *release = false;
  if (!master_) return;
  try {
    const svgscene::ClipCaps caps =
        svgscene::clip_caps(*master_, fnwa_nids_from_strings(master_->root(), marks));
    if (make) *make = caps.make;
    if (release) *release = caps.release;
  } catch (...) {
  }
}

void FNWASkiaModel::masterStructureCaps(const std::vector<std::string>& marks, bool* ungroup,
                                        bool* ungroupClippedOnly, bool* compoundRelease) {
  if (ungroup) *ungroup = false;
  if (ungroupClippedOnly) *ungroupClippedOnly = false;
  if (compoundRelease) *compoundRelease = false;
  if (!master_) return;
  try {
    const svgscene::StructureCaps caps =
        svgscene::structure_caps(*master_, fnwa_nids_from_strings(master_->root(), marks));
    if (ungroup) *ungroup = caps.ungroup;
    if (ungroupClippedOnly) *ungroupClippedOnly = caps.ungroupClippedOnly;
    if (compoundRelease) *compoundRelease = caps.compoundRelease;
  } catch (...) {
  }
}

}  // namespace fenwa
