// File > Import of an SVG file: the file's elements named after their own labels, pasted on top
// of a layer in one transaction (one group named after the file when there are several), centred
// on a point. Outside markup is sanitised first; pasted ids are made unique in the document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

// The name the layers palette shows for an imported element: a "label" attribute (any prefix),
// "serif:id", the title child's text, or an id the editor did not generate (not "fnwa_...",
// "svg_..._N" or the element name followed by digits); trimmed; empty when none.
std::string fnwa_import_display_name(const Node& element);
// A length in points: a number (C locale), then, blanks removed, no unit, "pt", "px", "in", "mm",
// "cm" or "pc"; none for anything else.
std::optional<double> length_in_points(std::string_view text);
// Gives shapes, groups, texts, images and uses without a "data-name" their display name; the
// content of defs, clip paths, masks, patterns, symbols, markers, styles, metadata, titles and
// descriptions is left alone.
void fnwa_seed_import_names(Node& root);

// An svg element's viewBox mapped into the document: "scale(sx,sy)" from its width and height
// (lengths in points; within 0.02 of the viewBox size counts as equal) to its viewBox, then
// "translate(-vx,-vy)"; empty when neither is needed; none when the viewBox is missing, cannot
// be read or has no positive size.
std::optional<std::string> fnwa_viewbox_mapping(const Node& svg);

// Content drawn in an svg element's viewBox taken into the document's units: "scale(sx,sy)" from
// its width and height to the viewBox, then "translate(-vx,-vy)". When every content element is a
// group each takes the mapping in front of its transform (and, with `name_groups`, a "data-name"
// from its label or id when it has none); otherwise one group wraps the content and carries it.
// Nothing changes when the viewBox is missing or cannot be read.
void fnwa_map_viewbox_content(const Node& svg, std::vector<Node>& content, bool name_groups);

struct SvgImportPoint {
  double x = 0;
  double y = 0;
};

// "Import SVG": the top-level elements of the file go at the end of `parent` (a layer or the
// svg element), as one group named `name` (when not empty) when there are several, centred on
// `centre` when given, and become the selection. The nids of what was placed (the group alone
// when grouping happened); empty, with no undo step, when nothing could be placed.
std::vector<std::uint64_t> import_svg_file(Scene& scene, std::string_view text,
                                           std::string_view name, std::uint64_t parent,
                                           std::optional<SvgImportPoint> centre);

}  // namespace svgscene
