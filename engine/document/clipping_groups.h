// Clipping groups: a group whose clip-path (or mask) names a definition in defs. Making one
// turns the frontmost selected element into the clip; releasing brings the clip's or mask's
// content back as artwork in front of the group and dissolves the group.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

struct ClipMakeResult {
  bool ok = false;
  std::uint64_t group = 0;
  std::uint64_t clip = 0;
  std::string error;
};

struct ClipReleaseResult {
  bool ok = false;
  std::vector<std::uint64_t> nids;
  std::string error;
};

struct ClipCaps {
  bool make = false;
  bool release = false;
};

// "need >=2 selected elements" or "no parent" on failure. A single plain group with two or more
// element children (titles aside) stands for its children.
ClipMakeResult clip_make(Scene& scene, const std::vector<std::uint64_t>& nids,
                         const std::string& group_id, const std::string& clip_id);

// Copies taken from a shared definition get their `id` from `ids` ("" or no generator: none).
ClipReleaseResult clip_release(Scene& scene, const std::vector<std::uint64_t>& nids,
                               const std::function<std::string()>& ids);
ClipReleaseResult clip_release(Scene& scene, std::uint64_t nid);

ClipCaps clip_caps(const Scene& scene, const std::vector<std::uint64_t>& nids);

// Appends the clipping groups at or below `node` (inside plain groups and links).
void collect_clip_groups(const Node& node, std::vector<std::uint64_t>& out);

// The first descendant element (not `node` itself) with that local name and `id`.
const Node* find_descendant_by_tag_id(const Node& node, std::string_view local_name,
                                      const std::string& id);

// Adds the references to `id` in the subtree ("#id" values and url(#id) references).
void count_id_refs(const Node& node, const std::string& id, std::size_t& count);

}  // namespace svgscene
