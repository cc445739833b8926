// Small helpers shared by the text editing tests.
#pragma once

#include <cstdint>
#include <string>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/tests/scene_test_util.h"
#include "scene/writer.h"

namespace svgscene::testing {

// The markup of the children of the element `nid`.
inline std::string inner_markup(const Scene& scene, std::uint64_t nid) {
  std::string out;
  if (const Node* n = scene.find(nid)) {
    for (const Node& c : n->children) out += serialize(c);
  }
  return out;
}

// A document whose svg root holds `content`.
inline Document svg_doc(const std::string& content) {
  return parse("<svg xmlns=\"http://www.w3.org/2000/svg\">" + content + "</svg>");
}

// A scene holding one <text id="t"> with the attributes `attrs` and the markup `content`.
struct TextFixture {
  TextFixture(const std::string& attrs, const std::string& content)
      : scene(svg_doc("<text id=\"t\" " + attrs + ">" + content + "</text>")),
        nid(nid_of(scene.root(), "t")) {}
  std::string attr(const char* name) const { return scene.find(nid)->attr(name); }
  bool has(const char* name) const { return scene.find(nid)->find(name) != nullptr; }

  Scene scene;
  std::uint64_t nid;
};

}  // namespace svgscene::testing
