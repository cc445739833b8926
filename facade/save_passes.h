// The passes a save runs over a copy of the master document. They write editor features in plain
// SVG terms and leave "-bake" attributes from which the next load (load_passes.h) restores them.
// All walk with explicit stacks.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "scene/node.h"

namespace fenwa {

using IdSet = std::unordered_set<std::string>;

// Every save pass in its order, then the page set to the union of the artboards: the tree a save
// writes.
void fnwa_save_passes(svgscene::Node& root);

void fnwa_strip_nid_attrs(svgscene::Node& node);
// Every non-empty "d" in its saved form; kept when that cannot be written.
void fnwa_save_path_data(svgscene::Node& node);
// Text on a path: x and y dropped, both href forms written, one common tspan font size moved up
// to the text.
void fnwa_text_on_path_save_pass(svgscene::Node& root);
// Declares "xlink" and "se" on the svg element when their prefixes are in use.
void fnwa_declare_namespaces(svgscene::Node& root);
// display="none" on the first guides layer group.
void fnwa_hide_guides_layer(svgscene::Node& root);
// Inside stroke alignment as a doubled stroke clipped to the shape, outside alignment as a
// doubled stroke painted under the fill, knockout groups as isolated groups.
void fnwa_bake_stroke_align_pass(svgscene::Node& root);
// Drops unreferenced gradients, patterns, filters and markers from defs until none is left.
void fnwa_gc_unused_defs_pass(svgscene::Node& root);
// Parks the editor's own markers of unstroked elements in "-bake" attributes.
void fnwa_bake_unstroked_markers(svgscene::Node& root);

// Adds the id of every "url(#id)" in `text`.
void fnwa_collect_url_refs(std::string_view text, IdSet& ids);
// Every id referenced by url() or by an "#id" href in the tree, and by url() in style sheets.
void fnwa_collect_refs(const svgscene::Node& node, IdSet& ids);

}  // namespace fenwa
