// The two halves of an area text: a text flowing in a frame shape, linked both ways by
// "data-fnwa-area-shape" on the text and "data-fnwa-area-text" on the shape ("#" and an id). The
// selection edits move, copy and delete the halves together.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "scene/node.h"

namespace svgscene {

// The element a link names: `value` must be "#" and an id; the named element must be a frame
// kind (rect, circle, ellipse, polygon, polyline, path) when `want_frame`, else a text; and when
// it links back, its link (with or without "#") must name `from`'s non-empty id. Null otherwise.
const Node* fnwa_area_ref_target(const Node& root, const Node& from, std::string_view value,
                                 bool want_frame);

// The frame of an area text, or the text of a frame; null for anything else.
const Node* fnwa_area_text_partner(const Node& root, const Node& node);

// Appends the partner of each entry the list held on entry (after all of them), skipping nids
// already present and nids that name no element.
void fnwa_append_area_text_partners(const Node& root, std::vector<std::uint64_t>& nids);

// Each nid with its partner beside it: a text's frame before the text, a frame's text after the
// frame; repeats dropped, the first occurrence kept. Nids that name no element are dropped.
std::vector<std::uint64_t> fnwa_with_area_text_partners(const Node& root,
                                                        const std::vector<std::uint64_t>& nids);

}  // namespace svgscene
