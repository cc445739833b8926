// Brush edits of the selection and of the document's library, each one undo step: applying and
// removing brushes, adding, changing, deleting and duplicating library brushes with their users
// kept consistent, and the pieces a brushed or pressure-width shape draws with its paint.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/brushes/art.h"
#include "geometry/brushes/brush.h"
#include "geometry/brushes/library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene::brushlib {

bool apply_brush(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& name,
                 const std::string& stroke_colour);
bool remove_brush(Scene& scene, const std::vector<std::uint64_t>& ids);
bool add_brush(Scene& scene, Brush brush, std::string* final_name = nullptr);
bool replace_brush(Scene& scene, const std::string& current, Brush brush,
                   std::string* final_name = nullptr);
bool delete_brush(Scene& scene, const std::string& name);
bool duplicate_brush(Scene& scene, const std::string& name, std::string* copy_name = nullptr);
std::vector<Piece> node_pieces(const Node& root, const Node& node,
                               const std::vector<Brush>& library);
bool any_brushed(const Node& root, const std::vector<std::uint64_t>& ids);

// `base` when neither a brush nor the legacy table holds it, else `base` and the first free
// number: a legacy name stored as a brush would vanish on the next read.
std::string free_brush_name(const std::vector<Brush>& library, const std::string& base);
bool style_declares(const Node& node, std::string_view property);
// The style text without the property; nothing when no declaration is left.
std::optional<std::string> style_without(std::string_view style, std::string_view property);
void set_paint_attribute(Transaction& tx, const Node& node, const std::string& property,
                         const std::string& value);
bool commit_library(Scene& scene, const std::string& label, const std::vector<Brush>& library,
                    const std::string& previous, const std::optional<std::string>& next);
void collect_brush_users(const Node& node, const std::string& name,
                         std::vector<std::uint64_t>& out);
std::vector<Piece> pieces_for_node(const Node& node, const Inh& inh,
                                   const std::vector<Brush>& library, StrokeInfo* info);

}  // namespace svgscene::brushlib
