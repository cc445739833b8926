#include "scene/id_allocator.h"

#include <vector>

#include "scene/svg_content.h"

namespace svgscene {

IdAllocator::IdAllocator(const Node& root) : prefix_("svg_") {
  if (const Node* svg = svg_content(root)) {
    std::string nonce = svg->attr("nonce");
    if (!nonce.empty()) {
      prefix_ += nonce;
      prefix_ += '_';
    }
  }
  // Explicit stack: documents can nest far deeper than the call stack allows.
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::Element) {
      if (const Attr* id = n->find("id"); id && !id->value.empty()) used_.insert(id->value);
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

std::string IdAllocator::next() {
  std::string candidate;
  do {
    ++counter_;
    candidate = prefix_ + std::to_string(counter_);
  } while (used_.count(candidate) != 0);
  used_.insert(candidate);
  return candidate;
}

std::string next_svg_id(const Node& root) { return IdAllocator(root).next(); }

}  // namespace svgscene
