#include "document/clipboard_fragment.h"

#include "document/clipboard.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace svgscene {

std::optional<std::string> clipboard_fragment(const Node& root,
                                              const std::vector<std::uint64_t>& nids,
                                              const FragmentPrepare& prepare) {
  std::vector<const Node*> nodes;
  std::string body;
  for (const std::uint64_t nid : nids) {
    const Node* n = find_node_indexed(root, nid);
    if (!n) continue;
    nodes.push_back(n);
    Node copy = *n;
    if (prepare) prepare(copy);
    body += serialize(copy);
  }
  if (body.empty()) return std::nullopt;
  return clipboard_start_tag() + copy_selection_svg(root, nodes, body) + body + "</svg>";
}

}  // namespace svgscene
