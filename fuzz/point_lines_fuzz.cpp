// Feeds arbitrary SVG through the pass that brings imported multi-line point text into the
// editor's form. Never a crash or a hang; the result serialises and reads back to the same text;
// nothing but text elements (with their lines) and the blank character data between split parts
// changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "scene/reader.h"
#include "scene/writer.h"
#include "text/editing/point_lines.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) std::abort();
}

bool blank(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// Everything the pass must leave alone, in document order: text elements and blank character
// data stand as a mark or not at all.
std::string skeleton(const Node& root) {
  std::string out;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      if (localName(n->tag) == "text") continue;
      out += "<" + n->tag;
      for (const Attr& a : n->attrs) out += " " + a.name + "=" + a.value;
      out += ">";
    } else if (n->type == NodeType::Text) {
      if (blank(n->text)) continue;
      out += n->text;
    } else {
      out += n->text;
    }
    out += '\x1f';
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Document doc = parse(input);
  const std::string before = skeleton(doc.root);
  // Broken markup need not read back the same even untouched; judge the round trip only where
  // the untouched document does.
  const std::string plain = serialize(doc.root);
  const bool stable = serialize(parse(plain).root) == plain;
  normalize_imported_point_lines(doc.root);
  check(skeleton(doc.root) == before);
  const std::string out = serialize(doc.root);
  if (stable) check(serialize(parse(out).root) == out);
  return 0;
}
