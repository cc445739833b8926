// Loading a document the way the editor does: style sheets applied, the text read into a scene,
// and lengths in physical units or percentages turned into user units.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene.h"

namespace svgscene {

struct LoadedDocument {
  std::unique_ptr<Scene> scene;
  std::vector<std::string> warnings;  // from applying the style sheets
  int length_edits = 0;               // lengths rewritten in user units or points
};

// Style sheets become presentation attributes (the sheets and any DOCTYPE stay), the text is
// read into a scene, and the length pass runs in a transaction "length-normalize" that is
// committed when it changed something and rolled back otherwise. Never fails: the reader is
// tolerant.
LoadedDocument load_document(std::string_view text);

// The loaded document's markup, for the export entry points that take text.
std::string loaded_document_text(std::string_view text);

}  // namespace svgscene
