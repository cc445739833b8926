#include "trace/driver.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>
#include <utility>

#include "trace/layer_trace.h"
#include "trace/quantize.h"

namespace svgtrace {
namespace {

struct TraceLayer {
  std::uint64_t rank;
  std::uint64_t label;
};

struct Done {
  std::size_t index;
  LayerResult result;
};

}  // namespace

FitParams fit_params_for(const TraceParams& params) {
  double p = std::max(params.paths / 100, 0.0);
  double k = std::max(params.corners / 100, 0.0);
  double q = p <= 1 ? 1 - p : 0;
  FitParams fit;
  fit.simplify_tolerance = 0.55 + 0.75 * q;
  fit.fit_tolerance = 0.2 + 1.6 * q;
  fit.corner_angle = k <= 1 ? 150 - 115 * k : 35;
  fit.snap_lines = params.snap_lines;
  return fit;
}

std::uint32_t processors_online() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  if (n <= 0) return 1;
  return static_cast<std::uint32_t>(std::min<long>(n, 4096));
}

std::uint32_t worker_count(std::uint32_t processors, std::size_t layers, std::uint64_t pixels,
                           std::uint64_t memory_budget) {
  std::uint64_t w = std::min<std::uint64_t>(std::max<std::uint32_t>(processors, 1), layers);
  const std::uint64_t per_pixel = layer_trace_bytes_per_pixel(pixels);
  const std::uint64_t per_worker = pixels > std::numeric_limits<std::uint64_t>::max() / per_pixel
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : pixels * per_pixel;
  const std::uint64_t affordable =
      per_worker == 0 ? w : std::max<std::uint64_t>(1, memory_budget / per_worker);
  return static_cast<std::uint32_t>(std::min(w, affordable));
}

void trace_bitmap(TraceResult& result, const std::uint8_t* rgba, std::uint64_t byte_length,
                  std::uint32_t width, std::uint32_t height, const TraceParams& params,
                  std::uint64_t anchor_budget, const DriverLimits& limits) {
  result = TraceResult{};
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (width == 0 || height == 0 || pixels > std::numeric_limits<std::uint64_t>::max() / 4 ||
      byte_length != pixels * 4 || pixels > std::numeric_limits<std::size_t>::max())
    return;
  const std::size_t w = width, h = height;

  QuantizedImage image = params.mode == 0   ? quantize_black_white(rgba, w, h, params.threshold)
                         : params.mode == 1 ? quantize_gray(rgba, w, h, params.colors)
                                            : quantize_color(rgba, w, h, params.colors);
  if (params.noise > 1) merge_speckles(image, w, h, params.noise);

  std::vector<std::uint64_t> counts(image.palette.size(), 0);
  for (std::uint16_t l : image.labels)
    if (l < counts.size()) ++counts[l];
  std::vector<std::uint64_t> order;
  for (std::uint64_t l = 0; l < counts.size(); ++l)
    if (counts[l]) order.push_back(l);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint64_t a, std::uint64_t b) { return counts[a] > counts[b]; });

  TraceContext context;
  context.ranks.assign(image.palette.size(), -1);
  for (std::size_t i = 0; i < order.size(); ++i)
    context.ranks[order[i]] = static_cast<std::int64_t>(i);
  std::vector<TraceLayer> layers;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Rgb& c = image.palette[order[i]];
    if (params.ignore_white && c.r >= 245 && c.g >= 245 && c.b >= 245) continue;
    layers.push_back({i, order[i]});
  }
  if (layers.empty()) return;

  context.width = width;
  context.height = height;
  context.anchor_limit = anchor_budget;
  context.image = &image;
  context.params = &params;
  context.fit = fit_params_for(params);

  const std::uint32_t processors = limits.workers ? limits.workers : processors_online();
  const std::uint32_t workers =
      worker_count(processors, layers.size(), pixels, limits.memory_budget);

  std::vector<LayerResult> results(layers.size());
  if (workers < 2) {
    for (std::size_t i = 0; i < layers.size(); ++i)
      trace_layer(results[i], context, layers[i].rank, layers[i].label);
  } else {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> out_of_memory{false};
    std::vector<std::vector<Done>> lists(workers);
    auto work = [&](std::vector<Done>& done) {
      try {
        for (std::size_t i = next.fetch_add(1); i < layers.size(); i = next.fetch_add(1)) {
          done.push_back(Done{i, {}});
          trace_layer(done.back().result, context, layers[i].rank, layers[i].label);
        }
      } catch (...) {
        // Only allocation can fail in here; the caller reports it once the workers are joined.
        out_of_memory = true;
        next = layers.size();
      }
    };
    {
      std::vector<std::jthread> threads;
      threads.reserve(workers);
      bool started_all = true;
      for (std::uint32_t t = 0; t < workers; ++t) {
        try {
          if (t >= limits.startable_threads)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
          threads.emplace_back(work, std::ref(lists[t]));
        } catch (const std::system_error&) {
          started_all = false;
          break;
        }
      }
      // A worker that could not start leaves its share to the calling thread, which takes
      // layers from the same counter; the order is restored below either way.
      if (!started_all) work(lists[threads.size()]);
    }
    if (out_of_memory) throw std::bad_alloc();
    for (auto& list : lists)
      for (Done& d : list) results[d.index] = std::move(d.result);
  }

  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (!results[i].ok) {
      result = TraceResult{};
      result.ok = false;
      result.error.budget = anchor_budget;
      return;
    }
    for (TracedShape& s : results[i].shapes) result.shapes.push_back(std::move(s));
    results[i].shapes = {};
    const Rgb& c = image.palette[layers[i].label];
    if (std::find(result.colors.begin(), result.colors.end(), c) == result.colors.end())
      result.colors.push_back(c);
  }
}

}  // namespace svgtrace
