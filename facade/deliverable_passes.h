// One artboard of a document as SVG: the whole document framed on the artboard, or the clean
// deliverable holding only the artwork on it, moved to the origin. Both work on a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/reader.h"

namespace fenwa {

using IdRefSet = std::set<std::string, std::less<>>;
using NidSet = std::set<std::uint64_t>;

bool fnwa_is_guides_layer(const svgscene::Node& node);
// Every id the subtree references (url(#id), "#id" hrefs, url() in style sheets), leaving out
// the subtrees of the listed nids.
void fnwa_collect_id_refs(const svgscene::Node& node, const NidSet& skip, IdRefSet& out);
bool fnwa_subtree_defines_id(const svgscene::Node& node, const IdRefSet& ids);
using ElementPredicate = std::function<bool(const svgscene::Node&)>;
// Removes the direct element children the predicate accepts, with the blank text before each.
void fnwa_remove_matching_children(svgscene::Node& node, const ElementPredicate& pred);
// The same at every level, top down.
void fnwa_remove_matching_deep(svgscene::Node& node, const ElementPredicate& pred);
bool fnwa_is_editor_attr_name(std::string_view name);
void fnwa_strip_editor_attrs(svgscene::Node& node);
std::string fnwa_lower_local_name(const svgscene::Node& element);
bool fnwa_is_description_element(const svgscene::Node& element);
bool fnwa_is_definition_element(const svgscene::Node& element);
// Bounds for the artboard crop test; `unmeasured` is set when some part cannot be measured.
svgscene::Rect fnwa_deliverable_bounds(const svgscene::Node& root, const svgscene::Node& node,
                                       bool* unmeasured);

struct ArtboardDeliverableOptions {
  bool include_editor_data = false;
  std::int64_t decimals = -1;
  bool minify = false;
  std::int64_t styling = 0;
};

// The master document `doc` (its nids intact) framed on artboard `index`; nullopt for a bad
// index or no svg element.
std::optional<std::string> fnwa_artboard_export_svg(const svgscene::Document& doc,
                                                    std::int64_t index);
std::optional<std::string> fnwa_artboard_deliverable_svg(const svgscene::Document& doc,
                                                         std::int64_t index,
                                                         const ArtboardDeliverableOptions& options);

}  // namespace fenwa
