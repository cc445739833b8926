// Small helpers shared by the text editing tests.
#pragma once

#include <cstdint>
#include <string>

#include "scene/node.h"
#include "scene/scene.h"
#include "scene/tests/scene_test_util.h"
#include "scene/writer.h"
#include "text/editing/area_text.h"
#include "text/editing/code_points.h"

namespace svgscene::testing {

// The markup of the children of the element `nid`.
inline std::string inner_markup(const Scene& scene, std::uint64_t nid) {
  std::string out;
  if (const Node* n = scene.find(nid)) {
    for (const Node& c : n->children) out += serialize(c);
  }
  return out;
}

// A measurer for area text in which every code point is the font size wide.
inline double code_point_measure(const std::string& s, const AreaFont& f) {
  double w = 0;
  for (std::size_t p = 0; p < s.size(); p += code_point_length(s, p, Utf8Rule::cut_at_break)) {
    w += f.size;
  }
  return w;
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
