// The frame most geometry commands of the model share: marks to nids, an id source over a fresh
// allocator, one engine service (which runs its own transaction), and the marks of what it made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "facade/model.h"
#include "facade/scene_passes.h"
#include "facade/styling_helpers.h"
#include "scene/id_allocator.h"

namespace fenwa {


// An open preview is rolled back first: the service opens its own transaction. `run` takes the
// scene, the resolved nids and an id source and answers the nids to mark, or nothing when the
// service refused. No master, no resolved mark, a refusal or an exception: empty.
template <typename Run>
std::vector<std::string> fnwa_conversion_frame(FNWASkiaModel& model,
                                               const std::vector<std::string>& marks, Run run) {
  if (model.master() == nullptr) return {};
  try {
    model.closePreview();
    svgscene::Scene& scene = *model.master();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(scene.root(), marks);
    if (nids.empty()) return {};
    svgscene::IdAllocator allocator(scene.root());
    const svgscene::IdSource next_id = [&allocator] { return allocator.next(); };
    const std::optional<std::vector<std::uint64_t>> made = run(scene, nids, next_id);
    if (!made) return {};
    return fnwa_nid_strings_for_nodes(*model.master(), *made);
  } catch (...) {
    return {};
  }
}

// The resolved nids of a probe; false from `test` when there is no master, nothing resolves, or
// it throws.
template <typename Test>
bool fnwa_probe(FNWASkiaModel& model, const std::vector<std::string>& marks, Test test) {
  if (model.master() == nullptr) return false;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(model.master()->root(), marks);
    if (nids.empty()) return false;
    return test(*model.master(), nids);
  } catch (...) {
    return false;
  }
}

}  // namespace fenwa

