// Shared fixture helpers of the distortion module's tests.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "scene/node.h"
#include "scene/path_data.h"
#include "scene/reader.h"
#include "scene/scene.h"

namespace svgscene::testing_support {

inline std::uint64_t nid_of(const Scene& scene, const std::string& xml_id) {
  std::vector<const Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->attr("id") == xml_id) return n->nid;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return 0;
}

inline std::string svg_doc(const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

// Every number of every segment is finite.
inline bool all_finite(const PathData& p) {
  for (const PathSeg& s : p.segs)
    for (const Point& q : s.pts)
      if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
  return true;
}

}  // namespace svgscene::testing_support
