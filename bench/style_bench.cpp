// The per-node style work of a render: resolving the computed style of typical elements (plain,
// with presentation attributes, with an inline "style", with text settings) and the colour and
// length readers on their own. Times are ns per element or per call.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "render/computed_style.h"
#include "render/style_values.h"

namespace {

using svgscene::ComputedStyle;
using svgscene::Node;

Node element(const char* tag, std::vector<std::pair<std::string, std::string>> attrs) {
  Node n;
  n.type = svgscene::NodeType::Element;
  n.tag = tag;
  n.kind = svgscene::classify(tag);
  for (auto& [name, value] : attrs) {
    svgscene::Attr a;
    a.name = name;
    a.has_value = true;
    a.value = value;
    n.attrs.push_back(std::move(a));
  }
  return n;
}

void resolve(benchmark::State& state, const Node& node) {
  const ComputedStyle parent = svgscene::resolve_style(
      ComputedStyle{}, element("g", {{"fill", "#336699"}, {"stroke", "black"}}));
  for (auto _ : state) {
    ComputedStyle s = svgscene::resolve_style(parent, node);
    benchmark::DoNotOptimize(s);
  }
}

void BM_ResolveGeometryOnly(benchmark::State& state) {
  resolve(
      state,
      element("rect", {{"id", "r1"}, {"x", "10"}, {"y", "20"}, {"width", "30"}, {"height", "40"}}));
}
BENCHMARK(BM_ResolveGeometryOnly);

void BM_ResolvePresentationAttributes(benchmark::State& state) {
  resolve(state, element("path", {{"id", "p1"},
                                  {"d", "M0 0L10 10"},
                                  {"fill", "url(#grad) red"},
                                  {"fill-opacity", "0.5"},
                                  {"stroke", "#ff8800"},
                                  {"stroke-width", "2.5px"},
                                  {"stroke-dasharray", "4 2 1"},
                                  {"stroke-linecap", "round"}}));
}
BENCHMARK(BM_ResolvePresentationAttributes);

void BM_ResolveInlineStyle(benchmark::State& state) {
  resolve(state, element("path", {{"d", "M0 0L10 10"},
                                  {"style",
                                   "fill:#ff0000;fill-opacity:0.8;stroke:rgb(0, 128, 255);"
                                   "stroke-width:3;stroke-linejoin:round;opacity:0.9"}}));
}
BENCHMARK(BM_ResolveInlineStyle);

void BM_ResolveText(benchmark::State& state) {
  resolve(state, element("text", {{"x", "10"},
                                  {"y", "20"},
                                  {"font-family", "'Noto Sans', sans-serif"},
                                  {"font-size", "18px"},
                                  {"font-weight", "bold"},
                                  {"font-feature-settings", "'liga' 0, 'ss01'"},
                                  {"letter-spacing", "0.05em"},
                                  {"text-anchor", "middle"}}));
}
BENCHMARK(BM_ResolveText);

void BM_ParseColor(benchmark::State& state) {
  const char* texts[] = {"#336699", "rgb(12, 34, 56)", "cornflowerblue", "#abc", "nonsense"};
  std::uint32_t out = 0;
  for (auto _ : state) {
    for (const char* t : texts) benchmark::DoNotOptimize(svgscene::parse_css_color(t, out));
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_ParseColor);

void BM_ParseLength(benchmark::State& state) {
  const char* texts[] = {"12", "2.5px", "1.5em", "10mm", "50%"};
  for (auto _ : state) {
    for (const char* t : texts) benchmark::DoNotOptimize(svgscene::parse_length(t, 16, 0));
  }
  state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_ParseLength);

}  // namespace

BENCHMARK_MAIN();
