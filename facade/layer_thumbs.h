// Pieces of the layers palette's thumbnails: self-contained SVG texts of an object or a layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scene/node.h"

namespace fenwa {

// Adds the node's estimated markup size (stored texts, attributes as read) to `total`, walking
// into its children; true as soon as the total passes `max_bytes`.
bool fnwa_thumb_size_exceeds(const svgscene::Node& node, std::int64_t& total,
                             std::int64_t max_bytes);
// The page's viewBox text: the union of the artboards when there are some, else the root's
// "viewBox", else "0 0 width height"; "0 0 100 100" without a root svg element.
std::string fnwa_document_viewbox(const svgscene::Node& root);
// The element's visual bounds rounded to hundredths, padded by 8 % of the larger side; the
// document viewBox when they are empty or flat.
std::string fnwa_thumb_viewbox(const svgscene::Node& root, const svgscene::Node& element);
// A copy of the element without its own "display" and "visibility", so a hidden object shows.
svgscene::Node fnwa_unhidden_copy(const svgscene::Node& element);
// Every style sheet in the root svg element's defs, serialised in document order.
std::string fnwa_defs_style_sheets(const svgscene::Node& svg);
// Every "data:" URI holding "base64," replaced by "data:,", so thumbnails stay small. A URI runs
// to the next quote or "<" (or the end).
std::string fnwa_empty_base64_images(std::string text);
// The start tag of a thumbnail or result SVG: the three namespaces, then `attrs`.
std::string fnwa_thumb_start_tag(std::string_view attrs);

}  // namespace fenwa
