// Brush expansion: a brushed or pressure-width shape replaced by plain SVG, a group holding a
// stroke-less copy of the shape (when it fills) and one path per drawn piece. As an undoable
// edit of the selection, and in place over a detached copy for the deliverable writer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry/brushes/art.h"
#include "geometry/brushes/library.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene::brushlib {

using IdGenerator = std::function<std::string()>;

// The ids of the inserted groups; empty when the document was left unchanged. Targets that have
// nothing to draw stay as they are.
std::vector<std::uint64_t> expand_brushes(Scene& scene, const std::vector<std::uint64_t>& ids,
                                          const IdGenerator& next_id);
// Expands every brushed shape below a detached root; the number of shapes replaced or removed.
std::size_t brush_expand_document(Node& root);

// The group that replaces `shape`: transform, opacity, clip-path, mask and filter move to it so
// that the pieces stay under them too.
Node expansion_group(const Node& shape, const Inh& inh, const std::vector<Piece>& pieces,
                     const StrokeInfo& info, const std::string& id);
void set_node_property(Node& node, const std::string& name,
                       const std::optional<std::string>& value);

}  // namespace svgscene::brushlib
