// Export speed: PNG at 300 DPI and PDF of three generated documents (1,000 paths with gradients;
// 2,000 glyphs of text; a 20-megapixel embedded image), against rsvg-convert on the same files
// in the same run (its whole process, file reading and writing included; ours in-process from
// the text to the file bytes). Then the CMYK conversion and the page-box update on PDFs of about
// 1 MB and 100 MB, whose time per megabyte should stay flat (linear growth).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "canvas/cairo_owner.h"
#include "export/export_cmyk.h"
#include "export/export_page_boxes.h"
#include "export/export_pdf.h"
#include "export/export_raster.h"
#include "export/png_writer.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, double> g_seconds;  // mean seconds per iteration, by benchmark label
const fs::path g_dir = fs::temp_directory_path() / "fenwa_export_bench";

std::string base64(const std::vector<std::uint8_t>& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned n = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out += k[(n >> 18) & 63];
    out += k[(n >> 12) & 63];
    out += k[(n >> 6) & 63];
    out += k[n & 63];
  }
  if (i < in.size()) {
    const unsigned n = (in[i] << 16) | ((i + 1 < in.size() ? in[i + 1] : 0) << 8);
    out += k[(n >> 18) & 63];
    out += k[(n >> 12) & 63];
    out += i + 1 < in.size() ? k[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string gradients_doc() {
  std::string s = "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='600'><defs>";
  for (int i = 0; i < 20; ++i)
    s += "<linearGradient id='g" + std::to_string(i) +
         "' x1='0' y1='0' x2='1' y2='1'><stop offset='0' stop-color='#" +
         std::to_string(100000 + i * 37111).substr(0, 6) +
         "'/><stop offset='1' stop-color='#336699'/></linearGradient>";
  s += "</defs>";
  unsigned seed = 7;
  auto rnd = [&](int m) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(m));
  };
  for (int i = 0; i < 1000; ++i) {
    const int x = rnd(760), y = rnd(560);
    s += "<path d='M" + std::to_string(x) + " " + std::to_string(y) + " c 20 -30 40 30 " +
         std::to_string(10 + rnd(40)) + " " + std::to_string(rnd(40)) +
         " s -30 40 -40 10 z' fill='url(#g" + std::to_string(i % 20) +
         ")' stroke='#222' stroke-width='0.5'/>";
  }
  return s + "</svg>";
}

std::string text_doc() {
  std::string s =
      "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='600' font-family='sans-serif' "
      "font-size='11'>";
  const std::string line =
      "The quick brown fox jumps over the lazy dog 0123";  // 48 glyphs with spaces
  for (int i = 0; i < 42; ++i)
    s += "<text x='20' y='" + std::to_string(20 + i * 13) + "'>" + line + "</text>";
  return s + "</svg>";  // 2,016 characters
}

std::string image_doc() {
  const int w = 5477, h = 3652;  // 20.0 megapixels
  svgscene::CairoSurface img = svgscene::make_image_surface(w, h);
  unsigned char* data = cairo_image_surface_get_data(img.get());
  const int stride = cairo_image_surface_get_stride(img.get());
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < w; ++x)
      row[x] = 0xFF000000u | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | ((x ^ y) & 0xFF);
  }
  cairo_surface_mark_dirty(img.get());
  std::vector<std::uint8_t> png;
  svgscene::encode_png(img.get(), png, 8, 6);
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
         "width='800' height='533'><image width='800' height='533' "
         "xlink:href='data:image/png;base64," +
         base64(png) + "'/></svg>";
}

struct Doc {
  const char* name;
  std::string text;
  std::string path;
};
std::vector<Doc>& docs() {
  static std::vector<Doc> all;
  return all;
}

void make_docs() {
  fs::create_directories(g_dir);
  docs().push_back({"gradients", gradients_doc(), {}});
  docs().push_back({"text", text_doc(), {}});
  docs().push_back({"image", image_doc(), {}});
  for (Doc& d : docs()) {
    d.path = (g_dir / (std::string(d.name) + ".svg")).string();
    std::ofstream(d.path, std::ios::binary) << d.text;
  }
}

void record(benchmark::State& state, const std::string& label, double seconds, int runs) {
  g_seconds[label] = seconds / std::max(runs, 1);
  (void)state;
}

void BM_ours(benchmark::State& state, std::size_t doc, bool pdf) {
  const Doc& d = docs()[doc];
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string out, error;
    bool ok;
    if (pdf) {
      ok = svgexport::render_pdf(d.text, ".", false, false, out, nullptr, nullptr, nullptr, nullptr,
                                 &error);
    } else {
      svgexport::RasterParams p;
      p.dpi = 300;
      p.png_density = true;
      ok = svgexport::render_png(d.text, ".", p, out, nullptr, nullptr, nullptr, &error);
    }
    if (!ok) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  record(state, std::string("ours ") + (pdf ? "pdf " : "png ") + d.name, total, runs);
}

void BM_rsvg(benchmark::State& state, std::size_t doc, bool pdf) {
  const Doc& d = docs()[doc];
  const std::string out =
      (g_dir / (std::string(d.name) + (pdf ? ".rsvg.pdf" : ".rsvg.png"))).string();
  const std::string cmd = std::string("rsvg-convert ") +
                          (pdf ? "-f pdf" : "-f png -d 300 -p 300 -z 4.1667") + " '" + d.path +
                          "' -o '" + out + "' 2>/dev/null";
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("rsvg-convert failed");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++runs;
  }
  record(state, std::string("rsvg ") + (pdf ? "pdf " : "png ") + d.name, total, runs);
}

// A PDF of about `megabytes` MB: pages whose content streams set a swatch colour many times.
std::string big_pdf(std::size_t megabytes) {
  const std::string unit = "0.5 0.2 0.1 rg 10 10 100 100 re f 0.2 0.4 0.6 RG 1 w 0 0 m 50 50 l S\n";
  std::string content;
  while (content.size() < 10000) content += unit;
  const std::size_t pages = std::max<std::size_t>(1, megabytes * 1000000 / (content.size() + 200));
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  auto obj = [&](const std::string& body) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  obj("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  obj("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (std::size_t i = 0; i < pages; ++i) {
    obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
        std::to_string(4 + 2 * i) + " 0 R /Resources << >> >>");
    obj("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (std::size_t off : offsets) {
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

const std::string kSwatchSvg =
    "<svg se:swatches=\"[{&quot;name&quot;:&quot;Rust&quot;,&quot;hex&quot;:&quot;#80331A&quot;,"
    "&quot;id&quot;:&quot;s1&quot;,&quot;c&quot;:0,&quot;m&quot;:60,&quot;y&quot;:80,&quot;k&quot;:"
    "50}]\"/>";

// CPU seconds of the calling thread: the post-processing passes run on one thread, and this
// stays meaningful on a loaded machine.
double thread_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_post(benchmark::State& state, bool cmyk) {
  const std::size_t mb = static_cast<std::size_t>(state.range(0));
  const std::string pdf = big_pdf(mb);
  double total = 0;
  int runs = 0;
  for (auto _ : state) {
    // The copy the page-box update appends to is made outside the timing, with room for the
    // update, so both sizes time the pass alone.
    std::string copy;
    if (!cmyk) {
      copy.reserve(pdf.size() + pdf.size() / 8 + 4096);
      copy = pdf;
    }
    const double t0 = thread_seconds();
    if (cmyk) {
      int count = 0;
      std::string out = svgexport::apply_cmyk(pdf, kSwatchSvg, &count);
      if (count == 0) state.SkipWithError("nothing converted");
      benchmark::DoNotOptimize(out);
    } else {
      const double trim[4] = {25, 25, 587, 767};
      if (!svgexport::add_page_boxes(copy, trim, trim, true)) state.SkipWithError("no boxes");
      benchmark::DoNotOptimize(copy);
    }
    total += thread_seconds() - t0;
    ++runs;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(pdf.size()) * state.iterations());
  g_seconds[std::string(cmyk ? "cmyk " : "boxes ") + std::to_string(mb)] =
      total / std::max(runs, 1) / (static_cast<double>(pdf.size()) / 1e6);
}

void summary() {
  std::printf("\nexport times (rsvg-convert as a whole process; ratio = rsvg / ours, goal > 1)\n");
  for (const Doc& d : docs()) {
    for (const char* kind : {"png", "pdf"}) {
      const auto ours = g_seconds.find(std::string("ours ") + kind + " " + d.name);
      const auto rsvg = g_seconds.find(std::string("rsvg ") + kind + " " + d.name);
      if (ours == g_seconds.end() || rsvg == g_seconds.end() || ours->second <= 0) continue;
      std::printf("  %-9s %s: ours %8.3f s, rsvg %8.3f s, ratio %5.2f\n", d.name, kind,
                  ours->second, rsvg->second, rsvg->second / ours->second);
    }
  }
  std::printf("\npost-processing CPU seconds per MB (linear growth: the two sizes about equal)\n");
  for (const char* kind : {"cmyk", "boxes"}) {
    const auto small = g_seconds.find(std::string(kind) + " 1");
    const auto large = g_seconds.find(std::string(kind) + " 100");
    if (small == g_seconds.end() || large == g_seconds.end()) continue;
    std::printf("  %-5s 1 MB %.5f s/MB, 100 MB %.5f s/MB, growth factor %.2f\n", kind,
                small->second, large->second, large->second / small->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  make_docs();
  for (std::size_t i = 0; i < docs().size(); ++i) {
    for (bool pdf : {false, true}) {
      const std::string kind = pdf ? "pdf/" : "png300/";
      benchmark::RegisterBenchmark(("ours/" + kind + docs()[i].name).c_str(), BM_ours, i, pdf)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
      benchmark::RegisterBenchmark(("rsvg/" + kind + docs()[i].name).c_str(), BM_rsvg, i, pdf)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
    }
  }
  for (bool cmyk : {true, false})
    benchmark::RegisterBenchmark(cmyk ? "apply_cmyk" : "page_boxes", BM_post, cmyk)
        ->Arg(1)
        ->Arg(100)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  summary();
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return 0;
}
