// The own engine's driver: quantise, fold specks, order the colours into layers, trace the
// layers (on worker threads when there are several) and join their shapes in drawing order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "trace/records.h"

namespace svgtrace {

struct DriverLimits {
  // Workers are capped so that their per-pixel working data stays within this many bytes.
  std::uint64_t memory_budget = std::uint64_t{2} << 30;
  // 0: the processors online.
  std::uint32_t workers = 0;
  // Threads past this many fail to start as if the system refused them (for tests).
  std::uint32_t startable_threads = std::numeric_limits<std::uint32_t>::max();
};

// May throw std::bad_alloc; the C entry turns it into its memory error.
void trace_bitmap(TraceResult& result, const std::uint8_t* rgba, std::uint64_t byte_length,
                  std::uint32_t width, std::uint32_t height, const TraceParams& params,
                  std::uint64_t anchor_budget, const DriverLimits& limits = {});

FitParams fit_params_for(const TraceParams& params);
std::uint32_t processors_online();
// How many workers trace the layers: processors, layers and memory budget allowing.
std::uint32_t worker_count(std::uint32_t processors, std::size_t layers, std::uint64_t pixels,
                           std::uint64_t memory_budget);

}  // namespace svgtrace
