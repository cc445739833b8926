// The path filters of the distort menu: roughen, trim path, hatch fill and pattern along path.
// Each is one engine service in its own transaction; these methods pass the arguments through
// the conversion frame.
#include <string>
#include <vector>

#include "facade/conversion_frame.h"
#include "facade/model.h"
#include "geometry/path_effects.h"
#include "geometry/path_ops/selection_effects.h"

namespace fenwa {

using Nids = std::vector<std::uint64_t>;
using OptNids = std::optional<Nids>;

namespace {

OptNids ids_of(svgscene::SelectionEditResult&& r) {
  if (!r.ok) return std::nullopt;
  return std::move(r.ids);
}

}  // namespace

std::vector<std::string> FNWASkiaModel::masterRoughen(const std::vector<std::string>& marks,
                                                      double segLength, double deviation,
                                                      std::uint32_t seed) {
  return fnwa_conversion_frame(
      *this, marks, [&](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) {
        return ids_of(svgscene::roughen_selection(s, nids, segLength, deviation, seed, next_id));
      });
}

std::vector<std::string> FNWASkiaModel::masterTrimPath(const std::vector<std::string>& marks,
                                                       double start, double stop, bool complement) {
  return fnwa_conversion_frame(
      *this, marks, [&](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) {
        return ids_of(svgscene::trim_selection(s, nids, start, stop, complement, next_id));
      });
}

std::vector<std::string> FNWASkiaModel::masterHatchFill(const std::vector<std::string>& marks,
                                                        double angle, double spacing,
                                                        double lineWidth,
                                                        std::optional<std::string_view> color) {
  const std::string ink = color ? std::string(*color) : std::string();
  return fnwa_conversion_frame(
      *this, marks, [&](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) {
        return ids_of(svgscene::hatch_selection(s, nids, angle, spacing, lineWidth, ink, next_id));
      });
}

std::vector<std::string> FNWASkiaModel::masterPatternAlongPath(
    const std::vector<std::string>& marks, std::int64_t stamp, double size, double spacing,
    double phase, std::int64_t style) {
  const auto stampKind = static_cast<svgscene::PatternStamp>(stamp >= 1 && stamp <= 3 ? stamp : 0);
  const auto styleKind = static_cast<svgscene::StampStyle>(style == 1 || style == 2 ? style : 0);
  return fnwa_conversion_frame(
      *this, marks, [&](svgscene::Scene& s, const Nids& nids, const svgscene::IdSource& next_id) {
        return ids_of(svgscene::pattern_along_selection(s, nids, stampKind, size, spacing, phase,
                                                        styleKind, next_id));
      });
}

}  // namespace fenwa
