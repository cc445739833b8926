// Tracing of one colour layer of a quantised image into shapes with outer boundaries and
// holes, inside the anchor budget shared by every layer of the run.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "trace/records.h"

namespace svgtrace {

struct LayerResult {
  bool ok = true;  // false: the shared anchor budget was exceeded
  std::vector<TracedShape> shapes;
};

void trace_layer(LayerResult& result, TraceContext& context, std::uint64_t rank,
                 std::uint64_t label);

// Bytes one layer trace holds per pixel of the image (mask, region ids, edge map), so the
// driver can cap its workers to a memory budget.
std::uint64_t layer_trace_bytes_per_pixel(std::uint64_t pixels);

}  // namespace svgtrace
