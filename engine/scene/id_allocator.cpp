#include "scene/id_allocator.h"

#include <algorithm>
#include <charconv>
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
      if (const Attr* id = n->find("id"); id && id->value.size() > prefix_.size() &&
                                          id->value.compare(0, prefix_.size(), prefix_) == 0) {
        const std::string_view digits = std::string_view(id->value).substr(prefix_.size());
        std::uint64_t v = 0;
        const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        // Only the canonical form can equal a handed-out id: no sign, no leading zero.
        if (ec == std::errc() && p == digits.data() + digits.size() && digits.front() != '0') {
          taken_.push_back(v);
        }
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  std::sort(taken_.begin(), taken_.end());
  taken_.erase(std::unique(taken_.begin(), taken_.end()), taken_.end());
}

std::string IdAllocator::next() {
  for (;;) {
    ++counter_;
    while (next_taken_ < taken_.size() && taken_[next_taken_] < counter_) ++next_taken_;
    if (next_taken_ < taken_.size() && taken_[next_taken_] == counter_) continue;
    return prefix_ + std::to_string(counter_);
  }
}

std::string next_svg_id(const Node& root) { return IdAllocator(root).next(); }

}  // namespace svgscene
