// The review merge with arbitrary operation arrays on a document holding comments and replies:
// no crash, no attribute name that is not an XML name, no changed comment id, and no remote id
// held twice. Undo and redo afterwards must not disturb the merged comments either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "facade/model.h"
#include "scene/node.h"
#include "scene/xml_text.h"

namespace {

const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:fnwa=\"http://fenwa.com/ns/editor\">"
    "<metadata><fnwa:document review-id=\"R\" review-ignored=\"gone\">"
    "<fnwa:comment id=\"c1\" x=\"1\" y=\"2\" author=\"a\" created=\"t\" resolved=\"false\" "
    "remote=\"r1\" source=\"web\"><fnwa:body>one</fnwa:body>"
    "<fnwa:reply id=\"c1-r1\" author=\"b\" created=\"t\" remote=\"r2\"><fnwa:body>re</fnwa:body>"
    "</fnwa:reply></fnwa:comment>"
    "<fnwa:comment id=\"c2\" x=\"5\" y=\"5\" author=\"c\" created=\"t\" resolved=\"true\">"
    "</fnwa:comment></fnwa:document></metadata><g><title>L</title><rect width=\"5\" "
    "height=\"5\"/></g></svg>";

void check(const svgscene::Node& root) {
  std::vector<std::string> ids;
  std::set<std::string> remotes;
  std::vector<const svgscene::Node*> stack{&root};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      for (const svgscene::Attr& a : n->attrs) {
        if (!svgscene::is_xml_name(a.name)) std::abort();
      }
      const std::string_view local = svgscene::localName(n->tag);
      if (local == "comment") ids.push_back(n->attr("id"));
      if (local == "comment" || local == "reply") {
        const std::string remote = n->attr("remote");
        if (!remote.empty() && !remotes.insert(remote).second) std::abort();
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  if (ids.size() < 2 || ids[0] != "c1" || ids[1] != "c2") std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  nlohmann::json ops = nlohmann::json::parse(data, data + size, nullptr, false);
  if (ops.is_discarded()) return 0;
  if (!ops.is_array()) ops = nlohmann::json::array({ops});
  static fenwa::FNWASkiaModel* model = new fenwa::FNWASkiaModel;
  if (!model->loadMasterSVG(kDocument)) std::abort();
  // A step of the user's own before the merge, undone and redone across it.
  model->masterReplyToComment("c2", "u", "t", "mine");
  model->masterSyncComments(ops);
  check(model->master()->root());
  model->undo();
  check(model->master()->root());
  model->redo();
  check(model->master()->root());
  return 0;
}
