// Blends and the appearance-to-artwork commands: blend_make of 2 sources x 256 steps with
// 400-point contours; one source edit committed through the blend refresh hook in a document of
// 100 blends of 8 steps (goal under 16 ms); expand_appearance of 250, 500 and 1,000 drop shadows
// in a 100,000-element document (the time per shadow shows whether it stays near-linear); and
// flatten_transparency of 10,000 shapes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "artwork_ops/expand_appearance.h"
#include "artwork_ops/flatten_transparency.h"
#include "blends/blends.h"
#include "scene/commit_hooks.h"
#include "scene/id_allocator.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"

namespace {

using namespace svgscene;

std::unique_ptr<Scene> load(const std::string& body) {
  return std::make_unique<Scene>(
      parse("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"));
}

// A closed wavy ring of n points.
std::string ring(int n, double cx, double radius) {
  std::string d;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = radius + 3 * std::sin(7 * a);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%c%.3f %.3f", i ? 'L' : 'M', cx + r * std::cos(a),
                  100 + r * std::sin(a));
    d += buf;
  }
  return d + "Z";
}

void BM_BlendMake256Steps(benchmark::State& state) {
  // 400 and 397 points: the segment lists differ, so every step is resampled at 400 points.
  const std::string body = "<path id='a' fill='#FF0000' d='" + ring(400, 100, 50) +
                           "'/><path id='b' fill='#0000FF' d='" + ring(397, 600, 80) + "'/>";
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = load(body);
    IdAllocator ids(scene->root());
    const std::vector<std::uint64_t> nids{find_element_by_id(scene->root(), "a")->nid,
                                          find_element_by_id(scene->root(), "b")->nid};
    state.ResumeTiming();
    const BlendResult r = blend_make(
        *scene, nids, [&ids] { return ids.next(); }, 256);
    if (r.created != 256) state.SkipWithError("blend_make made too few steps");
  }
}
BENCHMARK(BM_BlendMake256Steps)->Unit(benchmark::kMillisecond);

void BM_BlendRefreshOneEdit(benchmark::State& state) {
  std::string body;
  for (int b = 0; b < 100; ++b) {
    const double y = b * 30;
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "<g data-fnwa-blendobj='1' data-fnwa-blendobj-steps='8'>"
                  "<rect id='a%d' x='0' y='%g' width='20' height='20' fill='#FF0000'/>"
                  "<circle id='b%d' cx='300' cy='%g' r='10' fill='#0000FF'/></g>",
                  b, y, b, y + 10);
    body += buf;
  }
  auto scene = load(body);
  install_blend_refresh_hook();
  // The first commit fills every group's steps.
  {
    IdAllocator ids(scene->root());
    Transaction tx = scene->begin("Fill");
    for (Node& g : scene->root().children.front().children) {
      blend_refresh(*scene, tx, g.nid, [&ids] { return ids.next(); });
    }
    scene->commit(tx);
  }
  const std::uint64_t source = find_element_by_id(scene->root(), "a50")->nid;
  int i = 0;
  for (auto _ : state) {
    Transaction tx = scene->begin("Move");
    tx.set_attr(source, "x", std::to_string(++i % 50));
    scene->commit(tx);
  }
  set_blend_refresh_hook({});
}
BENCHMARK(BM_BlendRefreshOneEdit)->Unit(benchmark::kMillisecond);

// 100 layers of 1,000 shapes; every (100,000 / shadows)-th shape has a drop shadow of its own.
std::string shadow_document(int shadows) {
  std::string body = "<defs>";
  for (int s = 0; s < shadows; ++s) {
    body += "<filter id='ds" + std::to_string(s) +
            "'><feDropShadow dx='2' dy='3' stdDeviation='2' flood-opacity='0.5'/></filter>";
  }
  body += "</defs>";
  const int every = 100000 / shadows;
  int shadow = 0;
  for (int l = 0; l < 100; ++l) {
    body += "<g>";
    for (int i = 0; i < 1000; ++i) {
      const int n = l * 1000 + i;
      body += "<rect id='r" + std::to_string(n) + "' width='5' height='5' fill='#336699'";
      if (n % every == 0 && shadow < shadows) {
        body += " filter='url(#ds" + std::to_string(shadow++) + ")'";
      }
      body += "/>";
    }
    body += "</g>";
  }
  return body;
}

void BM_ExpandAppearance(benchmark::State& state) {
  const int shadows = static_cast<int>(state.range(0));
  const std::string body = shadow_document(shadows);
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = load(body);
    std::vector<std::uint64_t> nids;
    std::vector<const Node*> stack{&scene->root()};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element() && n->find("filter")) nids.push_back(n->nid);
      for (const Node& c : n->children) stack.push_back(&c);
    }
    IdAllocator ids(scene->root());
    state.ResumeTiming();
    const ExpandAppearanceResult r = expand_appearance(*scene, nids, [&ids] { return ids.next(); });
    if (r.count != shadows) state.SkipWithError("not every shadow was expanded");
  }
  state.counters["per_shadow_us"] = benchmark::Counter(
      static_cast<double>(shadows) * 1e-6,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExpandAppearance)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FlattenTransparency(benchmark::State& state) {
  std::string body = "<g>";
  for (int i = 0; i < 10000; ++i) {
    body += "<rect x='" + std::to_string(i % 100) + "' width='5' height='5' fill='#FF0000' " +
            (i % 2 ? "fill-opacity='0.5'" : "style='opacity:0.3;stroke:#00FF00'") + "/>";
  }
  body += "</g>";
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = load(body);
    std::vector<std::uint64_t> nids;
    for (const Node& c : scene->root().children.front().children.front().children) {
      nids.push_back(c.nid);
    }
    state.ResumeTiming();
    const FlattenResult r = flatten_transparency(*scene, nids, "#FFFFFF");
    if (r.flattened != 10000) state.SkipWithError("not every shape was flattened");
  }
}
BENCHMARK(BM_FlattenTransparency)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
