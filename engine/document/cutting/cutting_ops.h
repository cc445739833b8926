// The cutting tools as document edits: the eraser, the path eraser, the knife and the shape
// builder, each one undo step on a scene (none when nothing changed). Track points are in
// document coordinates; points that are not finite are skipped. Hidden and locked elements (the
// hit tests of scene/hit_visibility.h) are never collected, except by the knife's explicit
// targets.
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

struct CutOpResult {
  bool changed = false;                  // a step was committed
  std::vector<std::uint64_t> created;    // inserted elements, in insertion order
  std::vector<std::uint64_t> selection;  // the selection committed with the step
};

// The drawable shapes below `from` (not itself), in document order: groups opened; hidden,
// locked, area-text frame and other kinds left out.
std::vector<std::uint64_t> collect_erasable(const Node& root, std::uint64_t from);

// "Erase": filled shapes lose the area under the brush, unfilled ones the outline under it.
// A width that is not above 0 means 20. The selection ends empty.
CutOpResult erase_stroke(Scene& scene, const std::vector<Point>& track, double width);
// "Path Eraser": the targets' outlines are cut, whatever their fill; the targets stay selected.
CutOpResult path_erase_stroke(Scene& scene, const std::vector<Point>& track, double width,
                              const std::vector<std::uint64_t>& targets);
// "Knife": every shape the stroke crosses is split; without targets every visible, unlocked
// shape is a candidate. Each shape is cut once even when reached twice. The selection ends empty.
CutOpResult knife_cut_stroke(Scene& scene, const std::vector<Point>& stroke,
                             const std::vector<std::uint64_t>& targets);

// The paint of new shapes: fill, stroke and the stroke-width text.
struct ShapePaint {
  std::string fill = "#fff";
  std::string stroke = "#000";
  std::string width = "1.5";
};

// The fill, stroke, stroke-width and (for a stroke that is paint, when `round` is set) round
// joins and caps of a new shape, in that order; no stroke when it is no paint.
std::vector<std::pair<std::string, std::string>> new_shape_style_attrs(const ShapePaint& paint,
                                                                       bool round);

// The shape builder: in merge mode a new path with the region (document coordinates) above the
// topmost closed operand, and the region cut out of every operand it overlaps; in remove mode
// only the cut. `paint_from` (0 for none) gives the merged shape its paint. One step under
// `label`.
CutOpResult shape_builder_apply(Scene& scene, std::string_view region,
                                const std::vector<std::uint64_t>& sources, bool remove,
                                std::uint64_t paint_from, const ShapePaint& paint,
                                const std::string& label);

}  // namespace svgscene
