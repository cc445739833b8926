// Compound paths: one even-odd `path` made from the outlines of several elements, released
// again into one path per subpath; and which structure commands a selection allows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {

struct CompoundMakeResult {
  bool ok = false;
  std::uint64_t nid = 0;
  std::string error;
};

struct CompoundReleaseResult {
  bool ok = false;
  std::vector<std::uint64_t> nids;
  std::string error;
};

struct StructureCaps {
  bool ungroup = false;
  bool ungroupClippedOnly = false;
  bool compoundRelease = false;
};

// The XML id for the next new path; "" means no id.
using IdGenerator = std::function<std::string()>;

// A `path` whose `d` holds two or more move-to letters.
bool is_compound_path(const Node& node);

// Joins the outlines of the selected elements (the shapes inside selected groups included) into
// one even-odd path in the place of the backmost, every outline mapped to where it is drawn.
// Errors: "need >=2 selected elements", "bottom gone", "no path data", "bottom has no parent",
// "artwork without an outline" (text, instances and the like would be lost) and "cannot map
// geometry" (an outline under a transform that cannot be undone).
CompoundMakeResult compound_make(Scene& scene, const std::vector<std::uint64_t>& nids,
                                 const std::string& id);

CompoundReleaseResult compound_release(Scene& scene, const std::vector<std::uint64_t>& nids,
                                       const IdGenerator& ids);
CompoundReleaseResult compound_release(Scene& scene, std::uint64_t nid,
                                       const std::vector<std::string>& ids);

// Replaces one compound path by its pieces inside the caller's transaction.
bool release_compound_path(Scene& scene, Transaction& tx, std::uint64_t nid, const IdGenerator& ids,
                           std::vector<std::uint64_t>& out);

// The subpaths of a `d` text; relative subpath starts are made absolute when the text reads.
std::vector<std::string> split_subpaths(std::string_view d);

// Appends the compound paths at or below `node` (inside groups, links and switches).
void collect_compound_paths(const Node& node, std::vector<std::uint64_t>& out);

StructureCaps structure_caps(const Scene& scene, const std::vector<std::uint64_t>& nids);

}  // namespace svgscene
