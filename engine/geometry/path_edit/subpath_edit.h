// Opening, closing and re-starting subpaths of path data (node indices as in path_cmd.h). Every
// text result is the whole path in the editing notation, or the empty text when nothing changed
// or an argument is out of range.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/path_edit/path_cmd.h"

namespace svgscene {

// The closed subpath that holds a node.
struct ClosedRing {
  std::int32_t start = 0;     // its M
  std::int32_t close = 0;     // its Z
  std::int32_t end = 0;       // close + 1
  std::int32_t segments = 0;  // drawing commands between start and close
  std::int32_t anchors = 0;   // distinct anchors around the ring
  bool wraps = false;         // the last drawing command ends on the start point
};

bool closed_ring_of(const std::vector<PathCmd>& cmds, std::int32_t node, ClosedRing& ring);

// Closes the open subpath holding `node` with a line back to its start, or opens the closed one
// (at its M only the close goes; at any other node the M goes too and the first drawing command
// becomes the M). `select` receives the node to select afterwards, or -1.
std::string openclose_subpath(std::string_view d, std::int32_t node, std::int32_t* select);

// The node that reorient_subpath should start the ring at, or -1 (selection spread over several
// subpaths, or no node that can start it).
std::int32_t reorient_target(std::string_view d, const std::vector<std::int32_t>& selected);

// Rotates the closed subpath holding `node` so that node's anchor becomes its start.
std::string reorient_subpath(std::string_view d, std::int32_t node, std::int32_t* select);

// Open subpaths with at least one drawing command.
std::int32_t closable_open_subpaths(std::string_view d);
std::string close_open_subpaths(std::string_view d);
std::string close_subpath_at(std::string_view d, std::int32_t node);

}  // namespace svgscene
