// Arbitrary text through the import of an SVG file, and loaded as a document through select-all
// and every criterion of the Select menu: never a crash, a hang or an exception; every answered
// mark names exactly one element; a failed import leaves no undo step.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "facade/model.h"
#include "scene/node.h"

namespace {

// How many elements carry the mark.
int holders(const svgscene::Node& root, const std::string& mark) {
  int count = 0;
  std::vector<const svgscene::Node*> stack{&root};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      for (const svgscene::Attr& a : n->attrs) {
        if (a.name == "data-fnwa-nid") {
          if (a.value == mark) ++count;
          break;
        }
      }
    }
    for (const svgscene::Node& c : n->children) stack.push_back(&c);
  }
  return count;
}

void check_marks(fenwa::FNWASkiaModel& model, const std::vector<std::string>& marks) {
  for (const std::string& m : marks) {
    if (m.empty() || holders(model.master()->root(), m) != 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  fenwa::FNWASkiaModel importer;
  if (!importer.loadMasterSVG("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                              "<g><title>L</title><rect id='r' width='5' height='5'/></g></svg>")) {
    __builtin_trap();
  }
  const std::int64_t cursor = importer.undoCursor();
  const std::vector<std::string> placed =
      importer.masterImportSVGFile(text, "fuzz.svg", std::make_pair(50.0, 50.0));
  if (placed.empty() && importer.undoCursor() != cursor) __builtin_trap();
  if (!placed.empty() && importer.undoCursor() != cursor + 1) __builtin_trap();
  check_marks(importer, placed);

  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(text)) __builtin_trap();
  const std::vector<std::string> all = model.masterSelectAllNids(std::nullopt);
  check_marks(model, all);
  const std::vector<std::string> current(all.begin(),
                                         all.begin() + std::min<std::size_t>(2, all.size()));
  for (const char* criterion :
       {"artboard",    "samelayers",     "above",      "below",           "inverse",   "text",
        "pointtext",   "areatext",       "brush",      "masks",           "stray",     "fill",
        "stroke",      "weight",         "style",      "fillstroke",      "paint",     "blend",
        "opacity",     "font_family",    "font_style", "font_style_size", "font_size", "text_fill",
        "text_stroke", "text_fillstroke"}) {
    if (const auto picked = model.masterSelectAdvanced(criterion, current))
      check_marks(model, *picked);
  }
  model.masterShowAll();
  model.masterUnlockAll();
  return 0;
}
