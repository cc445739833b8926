// Painting a selection's fill or stroke with a pattern built from cell content (or a generated
// tile), reusing an equal pattern already in the document, or with a plain paint value; one undo
// step each.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "document/paint/gradient_authoring.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// One child element of a pattern tile.
struct PatternChild {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attrs;  // written in order, values as given
  bool self_closing = false;  // an empty-element tag when `text` is empty too
  std::string text;           // character content, escaped when written
};

// A pattern in userSpaceOnUse units.
struct PatternSpec {
  double width = 0;                    // > 0
  double height = 0;                   // > 0
  double x = 0;                        // not written when 0
  double y = 0;                        // not written when 0
  std::string transform;               // patternTransform; not written when empty
  std::vector<PatternChild> children;  // not empty
};

// The pattern element (nid 0, no id yet).
Node build_pattern_element(const PatternSpec& spec);

// The concatenated markup of the node's element children.
std::string children_markup(const Node& node);

// "" when every child may go into the document, else "pattern child not valid": a tag or
// attribute name that is no XML name, an attribute named twice, a script element, an event
// handler, a script link, or a prefix bound neither by the child nor by the root element nor known
// to the editor.
std::string check_pattern_children(const Node& root_element,
                                   const std::vector<PatternChild>& children);

// Paints the expanded targets (groups give their non-group elements; a line or polyline selected
// directly gets no fill) and removes `clear_names` from the selected nodes. Errors, all before any
// change: "empty selection", "pattern needs width/height > 0", "pattern needs content",
// "pattern child not valid"; "insertDef failed" rolls back.
SetGradientResult set_pattern_fill(Scene& scene, const std::vector<std::uint64_t>& nids,
                                   PaintTarget target, const PatternSpec& spec,
                                   const std::string& new_id,
                                   const std::vector<std::string>& clear_names);

// Sets the paint text on each listed element itself (no expansion); false when none exists.
bool set_solid_fill(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                    const std::string& paint);

}  // namespace svgscene
