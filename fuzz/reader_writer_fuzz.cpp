// Reads arbitrary bytes and writes them back: never a crash or a hang, and the exact input
// returns whenever no element repeats an attribute name and no stray character was skipped.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/writer.h"

namespace {

bool has_lossy_tag(const svgscene::Node& root) {
  // Duplicate attributes are dropped by design, and so are stray characters inside a tag;
  // both show as a start tag longer than what its parts give back.
  std::vector<const svgscene::Node*> stack{&root};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->type == svgscene::NodeType::Element) {
      std::size_t rebuilt = 1 + n->tag.size() + n->start_tail.size();
      for (const auto& a : n->attrs) rebuilt += a.raw.size();
      if (rebuilt != n->raw_start.size()) return true;
    }
    for (const auto& c : n->children) stack.push_back(&c);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  svgscene::Document doc = svgscene::parse(text);
  std::string written = svgscene::serialize(doc);
  if (!has_lossy_tag(doc.root) && written != text) __builtin_trap();
  return 0;
}
