// The union walk behind the facade's boxes: a node's own box, or, for a node that asks for it,
// the union of its element children's boxes, bottom-up with an explicit stack so that any depth
// of nesting is safe.
#pragma once

#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"

namespace fenwa {

struct OwnBox {
  svgscene::Rect box;
  bool descend = false;  // measure the children instead; `box` is then ignored
};

// `own(node)` gives an OwnBox; `finish(node, union)` turns a descended node's union of its
// children into its box.
template <class Own, class Finish>
svgscene::Rect fnwa_union_box(const svgscene::Node& node, Own own, Finish finish) {
  struct Frame {
    const svgscene::Node* node;
    std::size_t next = 0;
    svgscene::Rect acc;
  };
  const OwnBox top = own(node);
  if (!top.descend) return top.box;
  std::vector<Frame> stack{{&node, 0, {}}};
  svgscene::Rect result;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->children.size()) {
      const svgscene::Rect done = finish(*f.node, f.acc);
      stack.pop_back();
      if (stack.empty()) {
        result = done;
      } else {
        stack.back().acc.unite(done);
      }
      continue;
    }
    const svgscene::Node& c = f.node->children[f.next++];
    if (!c.is_element()) continue;
    const OwnBox b = own(c);
    if (b.descend) {
      stack.push_back({&c, 0, {}});
    } else {
      f.acc.unite(b.box);
    }
  }
  return result;
}

}  // namespace fenwa
