// The artboard commands: each reads the list, changes a copy and hands the whole list to the
// list writer with its undo label. All return true when a change was committed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/artboard_writer.h"
#include "document/artboards.h"
#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace svgscene {

enum class ArtboardLayout : std::int32_t {
  gridByRow = 0,
  gridByColumn = 1,
  arrangeByRow = 2,
  arrangeByColumn = 3,
};

bool artboard_add(Scene& scene, double row_limit);
bool artboard_add_rect(Scene& scene, double x, double y, double width, double height);
bool artboard_add_sized(Scene& scene, double width, double height, double row_limit,
                        const std::string& name,
                        const std::vector<std::pair<std::string, std::string>>& extra_attrs,
                        const std::string& label, const ArtboardCallback& callback);
bool artboard_duplicate(Scene& scene, std::size_t index);
bool artboard_duplicate_at(Scene& scene, std::size_t index, double x, double y);
bool artboard_duplicate_many(Scene& scene, const std::vector<std::size_t>& indices, double dx,
                             double dy);
bool artboard_delete(Scene& scene, std::size_t index);
bool artboard_rename(Scene& scene, std::size_t index, const std::string& name);
bool artboard_set_rect(Scene& scene, std::size_t index, double x, double y, double width,
                       double height);
bool artboard_apply_options(Scene& scene, std::size_t index, const std::string& name, double x,
                            double y, double width, double height, const std::string& label);
bool artboard_set_origin(Scene& scene, std::size_t index, double x, double y);
bool artboard_move_many(Scene& scene, const std::vector<std::size_t>& indices, double dx,
                        double dy);
bool artboard_set_current(Scene& scene, std::size_t index);
bool artboard_move(Scene& scene, std::size_t index, int delta);
bool artboard_rearrange(Scene& scene, ArtboardLayout layout, bool right_to_left, std::size_t count,
                        double spacing, bool move_artwork);

// Index of the first board in the document whose first extra attribute `name` equals `value`;
// -1 when none (or when either is empty).
std::int64_t artboard_find_by_attr(const Node& root, const std::string& name,
                                   const std::string& value);
// One rectangle per board, in list order, for the given arrangement; changes nothing.
std::vector<Rect> artboard_rearranged_rects(const std::vector<Artboard>& boards,
                                            ArtboardLayout layout, bool right_to_left,
                                            std::size_t count, double spacing);

}  // namespace svgscene
