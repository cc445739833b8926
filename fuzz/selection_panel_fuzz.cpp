// Random documents and random selections (elements, text and other nodes, missing and repeated
// ids) through the selection panel JSON, with and without path editing, and with the scene
// indexed or not: never a crash or hang; the text always parses as one JSON object that begins
// with "has_selection" and holds no white space outside its strings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "document/appearance/selection_panel.h"
#include "scene/reader.h"
#include "scene/scene.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) std::abort();
}

bool no_space_outside_strings(std::string_view text) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 64 * 1024) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t picks = std::min<std::size_t>(data[1] % 24, size - 2);
  const std::uint8_t* pick = data + 2;
  const std::string svg(reinterpret_cast<const char*>(data + 2 + picks), size - 2 - picks);

  Scene scene(parse(svg));
  if (flags & 2) register_indexed_scene(&scene);

  std::vector<std::uint64_t> all;
  std::vector<const Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    all.push_back(n->nid);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  std::vector<std::uint64_t> nids;
  for (std::size_t i = 0; i < picks; ++i) {
    const std::size_t k = pick[i] % (all.size() + 2);
    nids.push_back(k < all.size() ? all[k] : k == all.size() ? 0 : scene.next_nid() + pick[i]);
  }

  const std::string text = selected_panel_json(scene.root(), nids, (flags & 1) != 0);
  check(text.starts_with("{\"has_selection\":"));
  check(no_space_outside_strings(text));
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  check(!j.is_discarded() && j.is_object());
  check(j.begin().key() == "has_selection" && j["has_selection"].is_boolean());
  if (!j["has_selection"].get<bool>())
    check(text == R"({"has_selection":false,"multiselected":0})");
  if (flags & 2) unregister_indexed_scene(&scene);
  return 0;
}
