// Artboard thumbnails and asset pictures: a 256-pixel thumbnail of one artboard of a
// 10,000-element document (recorded, then rasterised), against rsvg-convert -w 256 on that
// artboard's export text in the same run (its whole process, file reading included); the
// staleness check after a one-node move with 1,000 tracked keys (goal: under 1 ms); and 100
// symbol previews recorded as asset pictures, each rendered at 64 pixels.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "facade/asset_picture.h"
#include "facade/model.h"
#include "scene/tree_helpers.h"

namespace {

// 10,000 elements over a 2,000 x 1,000 page holding two artboards of 1,000 x 1,000.
std::string document() {
  std::string out =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2000 1000'>"
      "<defs><linearGradient id='lg'><stop offset='0' stop-color='#f80'/>"
      "<stop offset='1' stop-color='#08f'/></linearGradient></defs><g><title>Layer 1</title>";
  for (int i = 0; i < 5000; ++i) {
    const std::string x = std::to_string((i * 37) % 1980);
    const std::string y = std::to_string((i * 53) % 980);
    out += "<rect id='r" + std::to_string(i) + "' x='" + x + "' y='" + y +
           "' width='18' height='12' fill='url(#lg)' stroke='#222'/><path d='M" + x + " " + y +
           " l10 15 l-20 0 z' fill='#3a6' opacity='0.8'/>";
  }
  return out + "</g></svg>";
}

struct Fixture {
  Fixture() {
    model.loadMasterSVG(document());
    model.masterAddArtboardRectX(0, 0, 1000, 1000);
    model.masterAddArtboardRectX(1000, 0, 1000, 1000);
  }
  fenwa::FNWASkiaModel model;
};

Fixture& fixture() {
  static Fixture* f = new Fixture();
  return *f;
}

double g_ours_ms = 0;

void BM_ArtboardThumb256(benchmark::State& state) {
  Fixture& f = fixture();
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto rec = f.model.masterRecordArtboardThumbnailForKey("A", 0, 0, 1000, 1000, 256, 256, "");
    fenwa::PreviewImagePtr img = rec ? rec->renderImage() : nullptr;
    if (!img) state.SkipWithError("no thumbnail");
    benchmark::DoNotOptimize(img);
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  if (runs > 0) g_ours_ms = total / runs;
}
BENCHMARK(BM_ArtboardThumb256)->Unit(benchmark::kMillisecond);

void BM_RsvgThumb256(benchmark::State& state) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("rsvg-convert not installed");
    for (auto _ : state) {
    }
    return;
  }
  Fixture& f = fixture();
  const auto text = f.model.masterArtboardExportSVG(0);
  if (!text) {
    state.SkipWithError("no export text");
    for (auto _ : state) {
    }
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string in = (dir / "fenwa_thumb_bench.svg").string();
  const std::string out = (dir / "fenwa_thumb_bench.png").string();
  std::ofstream(in) << *text;
  const std::string cmd = "rsvg-convert -w 256 '" + in + "' -o '" + out + "' 2>/dev/null";
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("rsvg-convert failed");
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  if (runs > 0 && g_ours_ms > 0) state.counters["rsvg_over_ours"] = (total / runs) / g_ours_ms;
}
BENCHMARK(BM_RsvgThumb256)->Unit(benchmark::kMillisecond);

void BM_StalenessAfterOneMove(benchmark::State& state) {
  fenwa::FNWASkiaModel model;
  model.loadMasterSVG(document());
  for (int k = 0; k < 1000; ++k)
    model.masterRecordArtboardThumbnailForKey("k" + std::to_string(k), (k % 20) * 100, 0, 100, 100,
                                              8, 8, "");
  model.masterArtboardThumbnailsTouched();
  svgscene::Scene& scene = *model.master();
  const std::uint64_t nid = svgscene::find_element_by_id(scene.root(), "r77")->nid;
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    svgscene::Transaction tx = scene.begin("Move");
    tx.set_attr(nid, "x", std::to_string(100 + (++step % 2)));
    scene.commit(tx);
    state.ResumeTiming();
    benchmark::DoNotOptimize(model.masterArtboardThumbnailsTouched());
  }
}
BENCHMARK(BM_StalenessAfterOneMove)->Unit(benchmark::kMicrosecond);

std::string symbol_preview(int i) {
  std::string out = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>";
  for (int j = 0; j < 8; ++j)
    out += "<circle cx='" + std::to_string(3 + (i + j) % 18) + "' cy='" +
           std::to_string(4 + j * 2) + "' r='3' fill='#" + std::to_string(100 + (i * 7 + j) % 899) +
           "'/>";
  return out + "<path d='M2 2 C 8 20 16 4 22 22' stroke='#000' fill='none'/></svg>";
}

void BM_AssetPictures100At64(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < 100; ++i) texts.push_back(symbol_preview(i));
  for (auto _ : state) {
    for (const std::string& t : texts) {
      auto p = fenwa::FNWAAssetPicture::pictureWithSVG(t, std::nullopt);
      if (!p) {
        state.SkipWithError("no picture");
        break;
      }
      benchmark::DoNotOptimize(p->renderImage(64, 64, 64.0 / 24, 0, 0));
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_AssetPictures100At64)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
