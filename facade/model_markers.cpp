// The model's arrowheads: put a marker of a named type at the start, middle vertices or end of
// paths and lines, take it off, scale, align and swap them. The engine writes the markers.
#include <cmath>

#include "document/appearance/arrowheads.h"
#include "facade/model.h"
#include "facade/scene_passes.h"

namespace fenwa {

namespace {

template <typename Run>
bool run_marker_edit(FNWASkiaModel& model, const std::vector<std::string>& marks, Run run) {
  if (model.master() == nullptr) return false;
  try {
    model.closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(model.master()->root(), marks);
    if (nids.empty()) return false;
    return run(*model.master(), nids).ok;
  } catch (...) {
    return false;
  }
}

std::optional<svgscene::MarkerPosition> exact_position(std::string_view pos) {
  if (pos == "start") return svgscene::MarkerPosition::start;
  if (pos == "mid") return svgscene::MarkerPosition::mid;
  if (pos == "end") return svgscene::MarkerPosition::end;
  return std::nullopt;
}

}  // namespace

bool FNWASkiaModel::masterSetMarker(const std::vector<std::string>& marks,
                                    std::optional<std::string_view> pos,
                                    std::optional<std::string_view> type, double scale) {
  if (!pos || !type) return false;
  const svgscene::MarkerPosition position =
      exact_position(*pos).value_or(svgscene::MarkerPosition::end);
  std::optional<svgscene::MarkerSpec> spec;
  if (*type != "none") {
    const std::optional<svgscene::MarkerType> t = svgscene::markerTypeFromName(*type);
    if (!t) return false;
    spec.emplace();
    spec->type = *t;
    // Not a number keeps the current scale rather than writing "NaN".
    spec->scale = std::isnan(scale) ? -1 : scale;
  }
  return run_marker_edit(*this, marks, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::set_marker(s, nids, position, spec);
  });
}

bool FNWASkiaModel::masterSetMarkerScale(const std::vector<std::string>& marks, double percent,
                                         std::optional<std::string_view> pos) {
  if (std::isnan(percent)) return false;
  const std::optional<svgscene::MarkerPosition> position =
      pos ? exact_position(*pos) : std::nullopt;
  return run_marker_edit(*this, marks, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::set_marker_scale(s, nids, percent, position);
  });
}

bool FNWASkiaModel::masterSetMarkerAlign(const std::vector<std::string>& marks,
                                         std::optional<std::string_view> mode) {
  if (!mode) return false;
  const svgscene::MarkerAlign align =
      *mode == "extend" ? svgscene::MarkerAlign::extend : svgscene::MarkerAlign::inside;
  return run_marker_edit(*this, marks, [&](svgscene::Scene& s, const auto& nids) {
    return svgscene::set_marker_align(s, nids, align);
  });
}

bool FNWASkiaModel::masterSwapMarkers(const std::vector<std::string>& marks) {
  return run_marker_edit(*this, marks, [](svgscene::Scene& s, const auto& nids) {
    return svgscene::swap_markers(s, nids);
  });
}

}  // namespace fenwa
