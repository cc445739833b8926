#include "facade/fnwa_nids_from_strings.h"

#include "scene/scene.h"

namespace fenwa {

std::vector<std::uint64_t> fnwa_nids_from_strings(const std::vector<std::string>& marks,
                                                  const svgscene::Node& root) {
  std::vector<std::uint64_t> out;
  out.reserve(marks.size());
  for (const std::string& mark : marks) {
    if (mark.empty()) continue;
    const svgscene::Node* node = svgscene::find_by_nid_indexed(root, mark);
    if (node && node->nid != 0) out.push_back(node->nid);
  }
  return out;
}

}  // namespace fenwa
