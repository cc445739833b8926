// Generators inside existing objects: which objects can be filled and how, the shapes of an
// object written as a user-space clip path, the masked preview, and the fill and refill edits.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "generators/generator.h"
#include "scene/geometry.h"
#include "scene/node.h"

namespace svgscene {
class Scene;
class Transaction;
}  // namespace svgscene

namespace svgscene::gen {

enum class GeneratorTargetKind : std::int32_t {
  None = 0,
  Shape = 1,     // a closed shape
  Compound = 2,  // a path with two or more closepaths
  Group = 3,     // a group (or "a") holding closed shapes or texts
  Instance = 4,  // a use whose content holds closed shapes
  Text = 5,      // a text with visible characters
};

struct GeneratorTarget {
  GeneratorTargetKind kind = GeneratorTargetKind::None;
  std::int32_t count = 0;
  std::int32_t text_count = 0;
};

struct MaskItem {
  std::uint64_t nid = 0;  // 0: the item carries its own copy in `node`
  Node node;
  std::string transform;  // into the target's parent's coordinates
  std::string fill_rule;  // "nonzero" or "evenodd"
  bool writes_clip_rule = false;
};

struct GeneratorMask {
  std::int32_t kind = 0;
  std::int32_t count = 0;
  std::string markup;
};

// Replaces texts by groups of their outline paths inside the transaction; answers the groups.
using TextOutliner =
    std::function<std::vector<std::uint64_t>(Transaction&, const std::vector<std::uint64_t>&)>;
// A fresh XML id per call; empty when it has none.
using IdSource = std::function<std::string()>;

inline constexpr std::size_t kMaxMaskItems = 4000;
inline constexpr unsigned kMaxMaskDepth = 15;

std::string generator_target_kind_name(std::int32_t kind);
GeneratorTarget generator_object_target(const Node& root, const Node& node);
// The clip markup of a target, shifted so that (x0, y0) lands on the origin. Texts are outlined
// (when an outliner is given) inside a preview transaction that is always rolled back.
GeneratorMask generator_object_mask(Scene& scene, std::uint64_t nid, const TextOutliner& outliner,
                                    double x0, double y0);

// The walk over a parent's children that counts closed shapes and texts and collects shapes.
void collect_mask_shapes(const Node& root, const Node& parent, const std::string& transform,
                         const std::string& fill_rule, unsigned depth, bool in_instance,
                         const std::vector<std::uint64_t>& members, bool member,
                         std::vector<MaskItem>* items, std::vector<std::uint64_t>* texts,
                         std::int32_t& counter);
std::int32_t generator_mask_items(const Scene& scene, std::uint64_t nid,
                                  const GeneratorTarget& target,
                                  const std::vector<std::uint64_t>& members,
                                  std::vector<MaskItem>& items);
std::string mask_item_markup(const Node& node, const MaskItem& item, std::string_view prefix);
void append_mask_markup(const Scene& scene, GeneratorMask& mask, std::int32_t kind,
                        const std::vector<MaskItem>& items, std::string_view prefix);

// Node readers of the walk.
bool is_closed_shape(const Node& node);
bool has_clip_or_mask(const Node& node);
bool is_group_like(const Node& node);
bool is_display_none(const Node& node);
// Visible characters anywhere below; walks without recursion.
bool text_has_content(const Node& node);
std::string effective_property(const Node& node, std::string_view name);
std::string effective_fill_rule(const Node& node, const std::string& inherited);
std::string inherited_fill_rule(const Scene& scene, std::uint64_t nid);
std::string join_transforms(const std::string& outer, const std::string& inner);

struct GeneratorFillResult {
  bool ok = false;
  bool masked = false;
  std::uint64_t group = 0;
  std::uint64_t clip_path = 0;
  std::int32_t kind = 0;
  std::int32_t count = 0;
};

struct GeneratorRefillResult {
  bool ok = false;
  bool masked = false;
  std::uint64_t group = 0;
};

// Fills the object with the definition (its x, y, w, h the object's box) as one undo step.
GeneratorFillResult generator_fill_object(Scene& scene, std::uint64_t nid, const GeneratorDef& def,
                                          std::string_view label, const IdSource& ids,
                                          const TextOutliner& outliner);
// Regenerates a generator group's content from a new definition as one undo step.
GeneratorRefillResult generator_refill(Scene& scene, std::uint64_t nid, const GeneratorDef& def,
                                       std::string_view label);

bool parse_first_element(std::string_view markup, Node& out);
std::uint64_t find_document_defs(const Scene& scene);

}  // namespace svgscene::gen

namespace svgscene::gen {

// The box of a node in its parent's coordinates (its own transform applied); false when empty.
bool generator_object_box(const Node& root, const Node& node, Rect& out);

// What the palette shows for the one selected object.
struct GeneratorTargetInfo {
  std::uint64_t nid = 0;
  double x = 0, y = 0, w = 0, h = 0;
  bool shape = false;  // a kind other than None
  std::string mask;    // the kind's name
  std::int32_t count = 0;
  std::int32_t text_count = 0;
};
// Answers false unless exactly one element is selected that is no generator group, svg, defs or
// clipPath, and whose box is at least 1 × 1.
bool generator_target_for_selection(const Scene& scene, const std::vector<std::uint64_t>& selection,
                                    GeneratorTargetInfo& out);
// The clip markup of a node for the masked preview: a generator group in object mode from its
// clip region (or stored position), any other element from its box; the outliner is used only
// when the object holds texts.
GeneratorMask generator_mask_for_node(Scene& scene, std::uint64_t nid,
                                      const TextOutliner& outliner);
// The fill and refill from a palette definition text, the rectangle taken from the object's box
// or the group's clip region.
GeneratorFillResult generator_fill_object_text(Scene& scene, std::uint64_t nid,
                                               std::string_view def_text, std::string_view label,
                                               const IdSource& ids, const TextOutliner& outliner);
GeneratorRefillResult generator_refill_text(Scene& scene, std::uint64_t nid,
                                            std::string_view def_text, std::string_view label);

}  // namespace svgscene::gen
