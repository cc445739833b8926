// Style normalisation and sanitising throughput on a generated document of about 10 MB: once
// with a style sheet of 200 rules (class, type, id and combinator selectors), once without any
// sheet, where the pass costs one markup scan and one copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "svg/normalize.h"
#include "svg/sanitize.h"

namespace {

constexpr int kRules = 200;

std::string style_sheet() {
  std::string css = "<style type=\"text/css\"><![CDATA[\n";
  char line[160];
  for (int r = 0; r < kRules; ++r) {
    const unsigned color = 0x101010u * static_cast<unsigned>(r % 15) + static_cast<unsigned>(r);
    switch (r % 5) {
      case 0:
      case 1:
      case 2:
        std::snprintf(line, sizeof line, "  .st%d{fill:#%06X;stroke:#102030;stroke-width:%d}\n", r,
                      color & 0xFFFFFFu, 1 + r % 3);
        break;
      case 3:
        std::snprintf(line, sizeof line, "  g.layer%d > path.st%d{opacity:0.%d}\n", r % 7, r - 1,
                      1 + r % 9);
        break;
      default:
        std::snprintf(line, sizeof line, "  #p%d, svg g path.st%d{stroke-linecap:round}\n", r * 37,
                      r - 2);
    }
    css += line;
  }
  css += "]]></style>\n";
  return css;
}

// About 10 MB of groups of paths in the style of a design tool's export: class attributes on
// every path, a "style" attribute on every group, ordinary presentation attributes beside them.
std::string document(bool with_sheet) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> coord(0, 1000);
  std::string out =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" "
      "height=\"1000\">\n";
  if (with_sheet) out += style_sheet();
  char buf[400];
  int id = 0;
  while (out.size() < 10u * 1024u * 1024u) {
    std::snprintf(buf, sizeof buf,
                  "  <g class=\"layer%d\" style=\"stroke-miterlimit:4\" "
                  "transform=\"translate(%.2f %.2f)\">\n",
                  id % 7, coord(rng), coord(rng));
    out += buf;
    for (int i = 0; i < 40; ++i, ++id) {
      std::snprintf(buf, sizeof buf,
                    "    <path id=\"p%d\" class=\"st%d\" d=\"M%.3f %.3f C%.3f %.3f %.3f %.3f "
                    "%.3f %.3f Z\" fill-rule=\"evenodd\"/>\n",
                    id, id % kRules, coord(rng), coord(rng), coord(rng), coord(rng), coord(rng),
                    coord(rng), coord(rng), coord(rng));
      out += buf;
    }
    out += "  </g>\n";
  }
  out += "</svg>\n";
  return out;
}

const std::string& doc_with_sheet() {
  static const std::string doc = document(true);
  return doc;
}

const std::string& doc_without_sheet() {
  static const std::string doc = document(false);
  return doc;
}

void run_normalize(benchmark::State& state, const std::string& doc, bool keep) {
  svgnorm::Options options;
  options.keep_style_sheets = keep;
  for (auto _ : state) {
    svgnorm::NormalizeResult r = svgnorm::normalize(doc, options);
    benchmark::DoNotOptimize(r.text.data());
    state.counters["attributes_written"] = r.attributes_written;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}

void BM_NormalizeWith200Rules(benchmark::State& state) {
  run_normalize(state, doc_with_sheet(), false);
}
BENCHMARK(BM_NormalizeWith200Rules)->Unit(benchmark::kMillisecond);

void BM_NormalizeWith200RulesKeepingSheets(benchmark::State& state) {
  run_normalize(state, doc_with_sheet(), true);
}
BENCHMARK(BM_NormalizeWith200RulesKeepingSheets)->Unit(benchmark::kMillisecond);

void BM_NormalizeWithoutSheet(benchmark::State& state) {
  run_normalize(state, doc_without_sheet(), false);
}
BENCHMARK(BM_NormalizeWithoutSheet)->Unit(benchmark::kMillisecond);

void BM_Sanitize(benchmark::State& state) {
  const std::string& doc = doc_with_sheet();
  for (auto _ : state) {
    svgnorm::SanitizeResult r = svgnorm::sanitize(doc);
    benchmark::DoNotOptimize(r.text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Sanitize)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
