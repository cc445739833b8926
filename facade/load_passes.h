// The passes a load runs over a freshly parsed tree, before the scene is built. Most of them undo
// what saving wrote into the file (save_passes.h): stroke alignment, knockout and parked markers
// come back to their editable form. All walk with explicit stacks.
#pragma once

#include <string>
#include <unordered_map>

#include "scene/node.h"
#include "scene/reader.h"

namespace fenwa {

// Area text id -> id of its frame.
using AreaTextMap = std::unordered_map<std::string, std::string>;

// Every import pass in its order, then loose artwork wrapped into layers: the tree a load builds
// its scene from.
void fnwa_import_passes(svgscene::Document& doc);

// Whether the document carries this editor's markup (a "data-fnwa-" attribute), or the "se"
// editor's ("xmlns:se" on the svg element, an "se:" attribute anywhere).
bool fnwa_has_editor_markup(const svgscene::Document& doc);
// Text on a path: with `fold`, the text's first x moves into the path's startOffset (documents
// from other programs place the text that way). Either way the text's x and y go.
void fnwa_text_on_path_offsets(svgscene::Node& root, bool fold);
// Halves a baked stroke width and drops the clip path or paint order the bake added; drops the
// isolation of a baked knockout group; removes the bake clip paths from defs.
void fnwa_unbake_stroke_align(svgscene::Node& root);
// Puts parked marker references back.
void fnwa_unbake_markers(svgscene::Node& root);
void fnwa_map_area_text_shapes(svgscene::Node& root, AreaTextMap& map);
// Strips the default stroke the frame of an area text got from another program.
void fnwa_unstroke_area_frames(svgscene::Node& root, const AreaTextMap& map);

}  // namespace fenwa
