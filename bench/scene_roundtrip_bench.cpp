// Reader + writer round trip against libxml2 (parse + dump) and pugixml (parse + save) on the
// same bytes: a generated document of about 100,000 elements (~10 MB) and the bundled sample.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <random>
#include <sstream>
#include <string>

#include "bench_documents.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace {

std::string sample_document() {
  std::ifstream in(std::string(FENWA_SOURCE_DIR) + "/samples/harbour.svg", std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

const std::string& input(int which) {
  static const std::string generated = fenwa::bench::generated_document();
  static const std::string sample = sample_document();
  return which == 0 ? generated : sample;
}

void record(benchmark::State& state, const std::string& name, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetLabel(std::to_string(bytes) + " bytes");
  (void)name;
}

void BM_Fenwa(benchmark::State& state) {
  const std::string& text = input(static_cast<int>(state.range(0)));
  bool same = true;
  for (auto _ : state) {
    svgscene::Document doc = svgscene::parse(text);
    std::string out = svgscene::serialize(doc);
    same = same && out == text;
    benchmark::DoNotOptimize(out.data());
  }
  if (!same) state.SkipWithError("round trip was not byte-exact");
  record(state, "fenwa", text.size());
}

void BM_Libxml2(benchmark::State& state) {
  const std::string& text = input(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "in.svg", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE);
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &out, &size);
    benchmark::DoNotOptimize(out);
    xmlFree(out);
    xmlFreeDoc(doc);
  }
  record(state, "libxml2", text.size());
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, std::size_t size) override {
    out.append(static_cast<const char*>(data), size);
  }
};

void BM_Pugixml(benchmark::State& state) {
  const std::string& text = input(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size(), pugi::parse_full);
    StringWriter writer;
    doc.save(writer, "", pugi::format_raw);
    benchmark::DoNotOptimize(writer.out.data());
  }
  record(state, "pugixml", text.size());
}

// Args: 0 = generated ~10 MB document, 1 = bundled sample.
BENCHMARK(BM_Fenwa)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Prints the ratios of the peers' times to ours after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* arg : {"0", "1"}) {
      double ours = times_[std::string("BM_Fenwa/") + arg];
      if (ours <= 0) continue;
      std::printf("%s: libxml2 / fenwa = %.2fx, pugixml / fenwa = %.2fx (goal: >1 and >0.33)\n",
                  arg[0] == '0' ? "generated 100k elements" : "sample document",
                  times_[std::string("BM_Libxml2/") + arg] / ours,
                  times_[std::string("BM_Pugixml/") + arg] / ours);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
