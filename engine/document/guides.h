// Guides: horizontal and vertical ruler lines kept in the document as "line" elements marked
// with "data-fnwa-guide" ("v": constant x in "x1"/"x2"; anything else horizontal, constant y in
// "y1"/"y2"), inside one hidden, locked guides layer at the end of the svg element. Every edit is
// one transaction with its undo label; a failed one leaves the document as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// Called once per line made; its text becomes the line's "id" (empty without a maker).
using GuideIdMaker = std::function<std::string()>;

struct GuideCandidate {
  std::string orientation;  // "v" or "h"
  double position = 0;      // document coordinates
};

// The first g child of the svg element with id "fnwa_guides_layer" or a non-empty
// "data-fnwa-guides-layer"; null when there is none (deeper groups never count).
const Node* find_guides_layer(const Node& root);
// The guides layer as it is made: locked, hidden, titled "Guides".
Node make_guides_layer();
// A guide line reaching 100000 units beyond the page at both ends.
Node make_guide_line(std::string_view orientation, double position, double page_width,
                     double page_height, const std::string& id);

// "Create Guide": a guide ("v" or "h") at the unrounded position, the layer made when missing.
// The new line's nid; 0 when nothing was made.
std::uint64_t create_guide(Scene& scene, std::string_view orientation, double position,
                           double page_width, double page_height,
                           const GuideIdMaker& id_maker = {});
// "Move Guide": the position rounded to a whole number (halves away from zero). False when the
// node is no guide or already stands there.
bool guide_move(Scene& scene, std::uint64_t nid, double position);
// "Delete Guide".
bool guide_delete(Scene& scene, std::uint64_t nid);

// The guides one element gives: a straight segment its axis (or four when slanted), a rect its
// four edges untransformed, anything else with geometry the edges of its world box widened by
// its stroke.
void guide_candidates(const Node& root, const Node& element, std::vector<GuideCandidate>& out);
bool can_make_guides(const Scene& scene, const std::vector<std::uint64_t>& nids);
// "Make Guides": the selected shapes that give guides are replaced by them; their count.
int make_guides_from_selection(Scene& scene, const std::vector<std::uint64_t>& nids,
                               double page_width, double page_height,
                               const GuideIdMaker& id_maker = {});

// "Clear Guides": every guide anywhere is removed; the layer stays.
bool guide_clear(Scene& scene);
// "Release Guides": every "v" and "h" guide becomes a plain line across the page at the end of
// the target, which must be a g or svg element outside the guides layer; the new lines become
// the selection. Empty when nothing was released.
std::vector<std::uint64_t> guide_release(Scene& scene, std::uint64_t layer_nid, double page_width,
                                         double page_height, const GuideIdMaker& id_maker = {});

// The orientation text and position ("x1" for "v", else "y1") of a guide; false for anything
// that is not one.
bool guide_coord(const Scene& scene, std::uint64_t nid, std::string& orientation, double& position);

}  // namespace svgscene
