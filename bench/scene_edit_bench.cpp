// Cost of one attribute edit round trip (set_attr, commit, undo, redo) on documents of different
// sizes. The time per edit must stay flat as the document grows: lookups go through the node
// index, and attribute-only steps neither rebuild it nor walk the tree.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"

namespace {

std::string make_document(int elements) {
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\">\n";
  // Groups of ten shapes, so the tree has some depth as real artwork does.
  for (int i = 1; i < elements;) {
    s += "<g>";
    ++i;
    for (int k = 0; k < 9 && i < elements; ++k, ++i) {
      s += "<rect x=\"" + std::to_string(i % 1000) + "\" y=\"5\" width=\"10\" height=\"10\"/>";
    }
    s += "</g>\n";
  }
  s += "</svg>\n";
  return s;
}

void BM_SetAttrCommitUndoRedo(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  svgscene::Scene scene(svgscene::parse(make_document(elements)));
  std::vector<std::uint64_t> rects;
  std::vector<const svgscene::Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const svgscene::Node* n = stack.back();
    stack.pop_back();
    if (n->kind == svgscene::ElementKind::rect) rects.push_back(n->nid);
    for (const svgscene::Node& c : n->children) stack.push_back(&c);
  }
  for (int i = 0; i < 5; ++i) scene.find(rects.front());  // the index is built on first use

  std::size_t at = 0;
  std::uint64_t value = 0;
  for (auto _ : state) {
    svgscene::Transaction tx = scene.begin("Move");
    tx.set_attr(rects[at], "x", std::to_string(++value));
    scene.commit(tx);
    scene.undo();
    scene.redo();
    if (++at == rects.size()) at = 0;
    // Keep the history from growing with the iteration count; amortised over many edits.
    if ((value & 1023) == 0) scene.reset();
  }
  state.counters["elements"] = static_cast<double>(scene.doc.stats.elements);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SetAttrCommitUndoRedo)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
