// The model's distortions (direct, edited, previewed and read back), Expand Appearance, Create
// Outlines and hatch fills. The work is the engine's; these methods turn marks into nids, call
// it, and answer the marks of what it made.
#include <algorithm>
#include <array>
#include <cmath>

#include "artwork_ops/expand_appearance.h"
#include "facade/conversion_frame.h"
#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "facade/scene_passes.h"
#include "geometry/brushes/expand.h"
#include "geometry/brushes/operations.h"
#include "geometry/distort/distort.h"
#include "geometry/distort/expand_appearance.h"
#include "geometry/distort/hatch.h"
#include "geometry/distort/text_outlines.h"
#include "geometry/path_ops/selection_effects.h"
#include "render/text_outline_pieces.h"
#include "scene/id_allocator.h"

namespace fenwa {

namespace {

using svgscene::Node;

svgscene::DistortSpec spec_from_json(const nlohmann::json& dict) {
  svgscene::DistortSpec spec;
  if (!dict.is_object()) return spec;
  for (auto it = dict.begin(); it != dict.end(); ++it) {
    if (it.key() == "kind") {
      if (it->is_string()) spec.kind = it->get<std::string>();
    } else if (it->is_number()) {
      spec.params[it.key()] = it->get<double>();
    } else if (it->is_boolean()) {
      // Flags (zig zag's "smooth", tweak's "anchors", "in" and "out") travel as booleans too.
      spec.params[it.key()] = it->get<bool>() ? 1.0 : 0.0;
    }
  }
  return spec;
}

}  // namespace

namespace {

template <typename Run>
std::vector<std::string> run_distort(FNWASkiaModel& model, const std::vector<std::string>& marks,
                                     Run run) {
  if (model.master() == nullptr) return {};
  try {
    model.closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(model.master()->root(), marks);
    if (nids.empty()) return {};
    const svgscene::DistortResult r = run(*model.master(), nids);
    if (!r.ok) return {};
    return fnwa_nid_strings_for_nodes(*model.master(), r.nids);
  } catch (...) {
    return {};
  }
}

}  // namespace

std::vector<std::string> FNWASkiaModel::masterPunkBloat(const std::vector<std::string>& marks,
                                                        double amount) {
  return run_distort(*this, marks, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::punk_bloat(s, nids, amount);
  });
}

std::vector<std::string> FNWASkiaModel::masterTwirl(const std::vector<std::string>& marks,
                                                    double angle) {
  return run_distort(*this, marks, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::twirl(s, nids, angle);
  });
}

std::vector<std::string> FNWASkiaModel::masterZigZag(const std::vector<std::string>& marks,
                                                     double size, std::int64_t ridges,
                                                     bool smooth) {
  // Clamped before narrowing; the engine caps ridges at 100 anyway.
  const int r = static_cast<int>(std::clamp<std::int64_t>(ridges, -1, 1000));
  return run_distort(*this, marks, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::zig_zag(s, nids, r, smooth, size);
  });
}

std::vector<std::string> FNWASkiaModel::masterTweak(const std::vector<std::string>& marks, double h,
                                                    double v, bool anchors, bool inCtrl,
                                                    bool outCtrl, std::int64_t seed) {
  const auto s32 = static_cast<std::uint32_t>(std::clamp<std::int64_t>(seed, 0, 4294967295LL));
  return run_distort(*this, marks, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::tweak(s, nids, anchors, inCtrl, outCtrl, h, v, s32);
  });
}

std::vector<std::string> FNWASkiaModel::masterFreeDistort(const std::vector<std::string>& marks,
                                                          double dx0, double dy0, double dx1,
                                                          double dy1, double dx2, double dy2,
                                                          double dx3, double dy3) {
  const std::array<double, 8> o{dx0, dy0, dx1, dy1, dx2, dy2, dx3, dy3};
  return run_distort(*this, marks, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::free_distort(s, nids, o);
  });
}

std::vector<std::string> FNWASkiaModel::masterDistortEdit(const std::vector<std::string>& marks,
                                                          const nlohmann::json& spec) {
  const svgscene::DistortSpec parsed = spec_from_json(spec);
  return run_distort(*this, marks, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::apply_distort_edit(s, nids, parsed, true);
  });
}

bool FNWASkiaModel::masterDistortPreview(const std::vector<std::string>& marks,
                                         const nlohmann::json& spec, bool edit) {
  if (!master_) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    const svgscene::DistortSpec parsed = spec_from_json(spec);
    svgscene::Transaction* tx = openPreview("distort-preview");
    if (tx == nullptr) return false;
    bool ok = false;
    if (parsed.kind == "roughen") {
      // Roughen is a path effect of the path operations, previewed in the same transaction.
      const auto param = [&](const char* key) {
        const auto it = parsed.params.find(key);
        return it == parsed.params.end() || !std::isfinite(it->second) ? 0.0 : it->second;
      };
      const double seg = param("segLength"), deviation = param("deviation");
      const auto seed = static_cast<unsigned>(std::clamp(param("seed"), 0.0, 4294967295.0));
      ok = seg > 0 && deviation > 0 &&
           svgscene::roughen_selection_in_tx(*master_, *tx, nids, seg, deviation, seed, false).ok;
    } else {
      ok = svgscene::distort_preview(*master_, *tx, nids, parsed, edit).ok;
    }
    if (!ok) closePreview();
    return ok;
  } catch (...) {
    closePreview();
    return false;
  }
}

std::optional<nlohmann::json> FNWASkiaModel::masterLiveDistort(
    const std::vector<std::string>& marks) {
  if (!master_) return std::nullopt;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return std::nullopt;
    svgscene::DistortSpec spec;
    if (!svgscene::live_distort(*master_, nids, spec)) return std::nullopt;
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : spec.params) out[key] = value;
    out["kind"] = spec.kind;
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

bool FNWASkiaModel::masterCanExpandAppearance(const std::vector<std::string>& marks) {
  if (!master_) return false;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    return svgscene::can_expand_drop_shadows(*master_, nids) ||
           svgscene::can_expand_appearance(*master_, nids) ||
           svgscene::brushlib::any_brushed(master_->root(), nids);
  } catch (...) {
    return false;
  }
}

std::vector<std::string> FNWASkiaModel::masterExpandAppearance(
    const std::vector<std::string>& marks) {
  if (!master_) return {};
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return {};
    svgscene::IdAllocator allocator(master_->root());
    const auto next_id = [&allocator] { return allocator.next(); };
    // Brush strokes first; when they made artwork the chain stops there.
    if (svgscene::brushlib::any_brushed(master_->root(), nids)) {
      std::vector<std::uint64_t> made = svgscene::brushlib::expand_brushes(*master_, nids, next_id);
      if (!made.empty()) {
        for (const std::uint64_t n : nids)
          if (master_->find(n) != nullptr) made.push_back(n);
        return fnwa_nid_strings_for_nodes(*master_, made);
      }
    }
    const svgscene::LiveEffectBakeResult baked = svgscene::bake_live_effects(*master_, nids);
    if (svgscene::can_expand_drop_shadows(*master_, nids)) {
      const svgscene::ExpandAppearanceResult shadows =
          svgscene::expand_appearance(*master_, nids, next_id);
      if (shadows.committed) return fnwa_nid_strings_for_nodes(*master_, shadows.selection);
    }
    return baked.ok ? fnwa_nid_strings_for_nodes(*master_, baked.nodes) : std::vector<std::string>{};
  } catch (...) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterCreateOutlines(
    const std::vector<std::string>& marks) {
  if (!master_) return {};
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return {};
    svgscene::IdAllocator allocator(master_->root());
    const svgscene::IdSource ids = [&allocator] { return allocator.next(); };
    const svgscene::TextOutlineResult r =
        svgscene::create_outlines(*master_, nids, ids, svgscene::text_outline_pieces);
    return r.ok ? fnwa_nid_strings_for_nodes(*master_, r.groups) : std::vector<std::string>{};
  } catch (...) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterApplyHatchToSelection(
    const std::vector<std::string>& marks, std::string_view hatchJSON) {
  if (!master_) return {};
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return {};
    return fnwa_nid_strings_for_nodes(*master_, svgscene::apply_hatch_json(*master_, nids, hatchJSON));
  } catch (...) {
    return {};
  }
}

std::optional<std::string> FNWASkiaModel::masterHatchDefForSelection(
    const std::vector<std::string>& marks) {
  if (!master_) return std::nullopt;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    // A mark that names nothing makes the selection mixed.
    if (nids.size() != marks.size()) return std::nullopt;
    return svgscene::hatch_def_for_selection(*master_, nids);
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> FNWASkiaModel::masterRemoveHatchFromSelection(
    const std::vector<std::string>& marks) {
  if (!master_) return {};
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    const std::vector<std::uint64_t> groups = svgscene::hatch_groups_in(*master_, nids);
    if (groups.empty()) return {};
    const svgscene::HatchRemoveResult r =
        svgscene::remove_hatch_from_selection(*master_, groups, std::string());
    return r.ok ? fnwa_nid_strings_for_nodes(*master_, r.selection) : std::vector<std::string>{};
  } catch (...) {
    return {};
  }
}

}  // namespace fenwa
