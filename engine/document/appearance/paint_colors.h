// Solid fill and stroke colours over a selection, and the harvest that keeps the swatch
// library in step with the colours in use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "scene/scene.h"

namespace svgscene {

struct PaintResult {
  bool ok = false;
  bool changed = false;
  std::int32_t created = 0;  // swatches the harvest added
  std::int32_t linked = 0;   // link attributes the harvest wrote
  std::string error;         // "empty selection" or "invalid color" when ok is false
};

// Makes a new swatch id; an empty one stands for make_swatch_id.
using SwatchIdMaker = std::function<std::string()>;
// Called inside the transaction once the colour is written.
using PaintHook = std::function<void(Transaction&)>;

// The text written into the paint attribute: "none" for "none" and "one", a "#..." text and any
// colour parse_paint reads (and currentColor) unchanged, bare hex with "#" put in front. Nothing
// for every other text: such a value is refused rather than written as "#red" or "#".
std::optional<std::string> paint_text_for(std::string_view value);

// The nodes that receive a paint: groups are replaced by their elements; lines and polylines
// selected directly get no fill.
std::vector<std::uint64_t> collect_paint_targets(const Scene& scene,
                                                 const std::vector<std::uint64_t>& nids,
                                                 PaintTarget target);

// Calls `fn` with the nid of every non-group element reached through nested groups, or with the
// node's own nid when it is no group.
void for_each_paint_leaf(const Node& node, const std::function<void(std::uint64_t)>& fn);

// Links every solid colour of the document to the library swatch of that colour, creating a
// swatch for colours the library lacks (unless a tomb holds it). Does nothing when the stored
// library reads as no array.
void tx_autolink_swatches(Scene& scene, Transaction& tx, const SwatchIdMaker& make_id,
                          std::int32_t& created, std::int32_t& linked);

// Writes the paint on the targets inside the caller's transaction (groups reached through, lines
// and polylines selected directly skipped for the fill), gives a visible stroke its width, runs
// the hook and drops the swatch link. `paint` is written as given: normalise it first.
void tx_apply_color(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& nids,
                    PaintTarget target, const std::string& paint, const PaintHook& hook,
                    const std::string& stroke_width);

PaintResult set_color(Scene& scene, const std::vector<std::uint64_t>& nids, PaintTarget target,
                      std::string_view value, const SwatchIdMaker& make_id, const PaintHook& hook,
                      const std::string& stroke_width);

// Black stroke and white fill, "Default Fill and Stroke".
PaintResult set_default_paints(Scene& scene, const std::vector<std::uint64_t>& nids,
                               const SwatchIdMaker& make_id, const PaintHook& hook,
                               const std::string& stroke_width);

// The harvest alone, "Add Unused Colors".
PaintResult swatch_autocreate(Scene& scene, const SwatchIdMaker& make_id, bool undoable);

}  // namespace svgscene
