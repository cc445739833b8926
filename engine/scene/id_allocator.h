// Fresh XML id values for elements the editor creates. These are markup ids, unrelated to the
// node ids (nid) that a scene hands out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/node.h"

namespace svgscene {

// Hands out ids of the form "svg_" [nonce "_"] counter that no element of the tree carried when
// the allocator was built and that it has not handed out before. It sees the tree only as it was
// at construction: draw every id an operation needs from one allocator.
class IdAllocator {
 public:
  // Reads the nonce of the svg element below `root` and every id in the subtree, once.
  explicit IdAllocator(const Node& root);

  std::string next();

  const std::string& prefix() const { return prefix_; }

 private:
  std::string prefix_;
  // Every id handed out is the prefix and a counter in canonical decimal, so only ids of that
  // form can collide: their counters, sorted, are all that is kept. (Trying each candidate
  // against a set of every id cost a whole pass over the ids per call in documents whose ids run
  // svg_1, svg_2, ...)
  std::vector<std::uint64_t> taken_;
  std::size_t next_taken_ = 0;
  std::uint64_t counter_ = 0;
};

// A source of fresh ids for one operation, usually bound to one IdAllocator; an empty one answers
// nothing, and operations that need ids refuse it.
using IdSource = std::function<std::string()>;

// One id from a fresh allocator over `root`.
std::string next_svg_id(const Node& root);

}  // namespace svgscene
