// The operands of the shape builder, the knife and the scribble: the drawable shapes a list of
// selected node ids stands for, groups opened, untouchable shapes left out, each either closed
// (bounds a region) or open (a cut line), in document order. Reads the tree, changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"
#include "scene/path_data.h"

namespace svgscene {

enum class OperandClass : std::int32_t { none = 0, closed = 1, open = 2 };

// Closed and open operands; when `open_flags` is given it is replaced by one flag per operand.
std::vector<std::uint64_t> shape_builder_operands(const Node& root,
                                                  const std::vector<std::uint64_t>& ids,
                                                  std::vector<bool>* open_flags = nullptr);
// Closed operands only.
std::vector<std::uint64_t> closed_operands(const Node& root, const std::vector<std::uint64_t>& ids);
// With `open_flags` one flag is appended per operand and open operands are listed; without it
// open operands are left out.
std::vector<std::uint64_t> operand_census(const Node& root, const std::vector<std::uint64_t>& ids,
                                          std::vector<bool>* open_flags);

OperandClass operand_class(const Node& node);
bool is_open_operand(const Node& node);
// At least one subpath, and every subpath ends on a close or back on its start (within 1e-6).
bool all_subpaths_closed(const PathData& path);
// A filled open path or polyline whose enclosed area is negligible: treated as a line.
bool is_hairline_fill(const Node& node);
// Appends the operands one node stands for (groups and unclassified elements opened).
void collect_operands(const Node& node, std::vector<std::uint64_t>& out,
                      std::vector<bool>* open_flags);
// The non-empty attribute, else the property's declaration in "style"; empty when absent.
std::string attr_or_style(const Node& node, std::string_view name);

}  // namespace svgscene
