// The tolerant SVG reader: one forward pass that never fails and keeps the source form of
// everything it reads, so the writer gives the text back byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/node.h"

namespace svgscene {

struct ParseStats {
  std::int32_t elements = 0;
  std::int32_t known = 0;
  std::int32_t passthrough = 0;
  std::int32_t text_nodes = 0;
  std::int32_t comments = 0;
  std::int32_t cdata = 0;
  std::int32_t instructions = 0;
  std::int32_t declarations = 0;
  std::int32_t stray_end_tags = 0;
  std::int32_t unclosed = 0;
  // Start tags the writer cannot give back byte for byte: stray characters inside the tag or a
  // repeated attribute, both dropped by design.
  std::int32_t lossy_tags = 0;
  std::vector<std::string> passthrough_names;  // distinct local names of "unknown" elements
  std::vector<std::int32_t> passthrough_counts;

  void notePassthrough(std::string_view local_name);
};

struct Document {
  Node root;  // NodeType::Root, nid 1
  ParseStats stats;
};

// Bytes are not decoded: UTF-8 passes through untouched.
Document parse(std::string_view text);

}  // namespace svgscene
