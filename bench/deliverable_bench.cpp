// Deliverable export of a generated editor document of about 10 MB, at 2 decimals with
// minification and editor data stripped: throughput (bytes of input per second) and the size of
// the deliverable against the input. One run covers the whole face (read, prepare, write,
// serialise); the other only the writer on an already read copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "scene/reader.h"
#include "scene/writer.h"
#include "svg/deliverable.h"

namespace {

// Layers with titles and editor attributes, paths with long decimal coordinates, style
// attributes, transforms, text, a gradient in defs and use elements: what an editor document
// holds before export.
std::string document() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(0, 1000);
  std::uniform_real_distribution<double> unit(0, 1);
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "xmlns:se=\"http://fenwa.example/se\" width=\"1000\" height=\"1000\" "
      "viewBox=\"0 0 1000 1000\">\n"
      "  <defs>\n    <linearGradient id=\"grad\" x1=\"0.123456\" y1=\"0\" x2=\"1\" y2=\"1\">"
      "<stop offset=\"0\" stop-color=\"#fff\"/><stop offset=\"1\" stop-color=\"#000\"/>"
      "</linearGradient>\n"
      "    <path id=\"mark\" d=\"M0 0L1.234567 2.345678L3.456789 0.123456Z\"/>\n  </defs>\n";
  char buf[600];
  int id = 0, layer = 0;
  while (out.size() < 10u * 1024u * 1024u) {
    std::snprintf(buf, sizeof buf,
                  "  <g data-fnwa-color=\"#3080ff\">\n    <se:title>Layer %d</se:title>\n",
                  ++layer);
    out += buf;
    for (int i = 0; i < 50; ++i, ++id) {
      switch (i % 5) {
        case 0:
        case 1:
          std::snprintf(buf, sizeof buf,
                        "    <path id=\"path%d\" style=\"fill:#%06x;stroke:#000000;"
                        "stroke-width:1.500000;stroke-linecap:butt;opacity:1\" "
                        "d=\"M %.6f %.6f C %.6f %.6f %.6f %.6f %.6f %.6f c %.6f %.6f %.6f %.6f "
                        "%.6f %.6f L %.6f %.6f Z\" data-fnwa-nid=\"%d\"/>\n",
                        id, id * 2654435761u & 0xffffffu, coord(rng), coord(rng), coord(rng),
                        coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), unit(rng),
                        unit(rng), unit(rng), unit(rng), unit(rng), unit(rng), coord(rng),
                        coord(rng), id);
          break;
        case 2:
          std::snprintf(buf, sizeof buf,
                        "    <rect id=\"rect%d\" x=\"%.6f\" y=\"%.6f\" width=\"%.6f\" "
                        "height=\"%.6f\" fill=\"url(#grad)\" fill-opacity=\"0.876543\" "
                        "transform=\"rotate(%.6f %.6f %.6f)\"/>\n",
                        id, coord(rng), coord(rng), coord(rng), coord(rng), coord(rng) / 3,
                        coord(rng), coord(rng));
          break;
        case 3:
          std::snprintf(buf, sizeof buf,
                        "    <text x=\"%.6f\" y=\"%.6f\" style=\"font-family:Helvetica Neue;"
                        "font-size:12.000000px;fill:black\"><tspan>Label %d</tspan> "
                        "<tspan dx=\"2.500000\">more</tspan></text>\n",
                        coord(rng), coord(rng), id);
          break;
        default:
          std::snprintf(buf, sizeof buf,
                        "    <!-- instance -->\n    <use xlink:href=\"#mark\" "
                        "transform=\"matrix(%.6f 0 0 %.6f %.6f %.6f)\"/>\n",
                        1 + unit(rng), 1 + unit(rng), coord(rng), coord(rng));
      }
      out += buf;
    }
    out += "  </g>\n";
  }
  out += "</svg>\n";
  return out;
}

const std::string& input() {
  static const std::string doc = document();
  return doc;
}

svgnorm::DeliverableOptions options() {
  svgnorm::DeliverableOptions o;
  o.decimals = 2;
  o.minify = true;
  o.styling = svgnorm::DeliverableStyling::presentation_attributes;
  o.strip_editor_data = true;
  return o;
}

void BM_DeliverableText(benchmark::State& state) {
  const std::string& in = input();
  std::size_t out_size = 0;
  for (auto _ : state) {
    std::string out = svgnorm::deliverable_svg_text(in, options());
    out_size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
  state.counters["input_MB"] = static_cast<double>(in.size()) / 1e6;
  state.counters["output_MB"] = static_cast<double>(out_size) / 1e6;
  state.counters["output_ratio"] = static_cast<double>(out_size) / static_cast<double>(in.size());
  static bool printed = false;
  if (!printed) {
    printed = true;
    std::printf("deliverable: input %zu bytes, output %zu bytes (%.1f%% of the input)\n",
                in.size(), out_size, 100.0 * static_cast<double>(out_size) / in.size());
  }
}
BENCHMARK(BM_DeliverableText)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The writer alone: the read and prepared copy is made outside the timed region.
void BM_WriteDeliverable(benchmark::State& state) {
  const std::string& in = input();
  svgscene::Document master = svgscene::parse(in);
  svgnorm::DeliverableOptions o = options();
  o.layer_nids = svgnorm::prepare_deliverable_copy(master.root, true);
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Node copy = master.root;
    state.ResumeTiming();
    svgnorm::write_deliverable_svg(copy, o);
    benchmark::DoNotOptimize(copy.children.data());
    state.PauseTiming();
    { svgscene::Node gone = std::move(copy); }
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_WriteDeliverable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
