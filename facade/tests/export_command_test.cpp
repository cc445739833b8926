#include "facade/export_command.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fenwa {
namespace {

// Pixels of row `y` among the first `count` of a PNG file that `keep` accepts (ARGB words);
// -1 when the file does not read as a PNG `width` pixels wide.
template <class Keep>
int count_pixels(const std::string& path, int width, int y, int count, Keep keep) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  int kept = -1;
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_width(png) == width) {
    cairo_surface_flush(png);
    const unsigned char* row =
        cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
    kept = 0;
    for (int x = 0; x < count; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, row + 4 * x, 4);
      if (keep(pixel)) ++kept;
    }
  }
  cairo_surface_destroy(png);
  return kept;
}

namespace fs = std::filesystem;

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fenwa_export_cmd_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    input_ = (dir_ / "doc.svg").string();
    std::ofstream(input_) << "<svg xmlns='http://www.w3.org/2000/svg' width='72' height='36'>"
                             "<rect width='10' height='10'/></svg>";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string input_;
};

TEST_F(ExportCommand, WritesEachFormat) {
  for (const char* name : {"out.png", "out.TIFF", "out.pdf"}) {
    FileExportRequest req;
    req.input = input_;
    req.output = (dir_ / name).string();
    std::string error;
    ASSERT_TRUE(parse_file_export_options({"--dpi", "144", "--bleed", "3", "--marks"}, req, error))
        << error;
    std::string message;
    ASSERT_TRUE(run_file_export(req, message)) << message;
    EXPECT_NE(message.find(req.output), std::string::npos);
    EXPECT_GT(fs::file_size(req.output), 0u);
  }
  FileExportRequest req;
  req.input = input_;
  req.output = (dir_ / "x.png").string();
  req.dpi = 144;
  std::string message;
  ASSERT_TRUE(run_file_export(req, message));
  EXPECT_NE(message.find("144 × 72 px"), std::string::npos) << message;
}

TEST_F(ExportCommand, RefusesWithASentence) {
  FileExportRequest req;
  std::string error;
  EXPECT_FALSE(parse_file_export_options({"--dpi", "nan"}, req, error));
  EXPECT_FALSE(parse_file_export_options({"--dpi", "0"}, req, error));
  EXPECT_FALSE(parse_file_export_options({"--bleed"}, req, error));
  EXPECT_FALSE(parse_file_export_options({"--format", "gif"}, req, error));
  EXPECT_FALSE(parse_file_export_options({"--wat"}, req, error));
  EXPECT_TRUE(is_file_export_format("a/b.PDF"));
  EXPECT_FALSE(is_file_export_format("a.svg"));
  req.input = input_;
  req.output = (dir_ / "out.gif").string();
  std::string message;
  EXPECT_FALSE(run_file_export(req, message));
  req.output = (dir_ / "big.png").string();
  req.dpi = 100000;
  EXPECT_FALSE(run_file_export(req, message));
  EXPECT_NE(message.find("32767"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(req.output));
  req.input = (dir_ / "missing.svg").string();
  req.dpi = 72;
  EXPECT_FALSE(run_file_export(req, message));
  EXPECT_NE(message.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace fenwa

namespace fenwa {
namespace {

TEST_F(ExportCommand, WholeCommand) {
  const std::string out = (dir_ / "sample.pdf").string();
  EXPECT_TRUE(is_file_export_command({input_, out, "--cmyk"}));
  EXPECT_TRUE(is_file_export_command({input_, "x.svg", "--format", "png"}));
  EXPECT_FALSE(is_file_export_command({input_, "x.svg", "--minify"}));
  std::ostringstream o, e;
  EXPECT_EQ(run_file_export_command({input_, "--bleed", "3", out, "--marks"}, o, e), 0) << e.str();
  EXPECT_EQ(o.str().rfind("wrote " + out, 0), 0u) << o.str();
  EXPECT_EQ(run_file_export_command({input_}, o, e), 2);
  EXPECT_EQ(run_file_export_command({input_, out, "--dpi", "-1"}, o, e), 2);
  EXPECT_EQ(run_file_export_command({(dir_ / "none.svg").string(), out}, o, e), 1);
}

}  // namespace
}  // namespace fenwa

namespace fenwa {
namespace {

// Documents drawn in millimetres or percentages export at the size they state.
TEST_F(ExportCommand, PhysicalAndPercentageLengthsExportAtTheirSize) {
  const std::string a4 = (dir_ / "a4.svg").string();
  std::ofstream(a4) << "<svg xmlns='http://www.w3.org/2000/svg' width='210mm' height='297mm' "
                       "viewBox='0 0 210 297'><rect width='10' height='10'/></svg>";
  struct Case {
    const char* output;
    const char* detail;
  } cases[] = {
      {"a4.pdf", "a 595.275591 × 841.889764 pt page"},
      {"a4.png", "794 × 1123 px at 96 DPI"},
      {"a4.tiff", "794 × 1123 px at 96 DPI"},
  };
  for (const Case& c : cases) {
    FileExportRequest req;
    req.input = a4;
    req.output = (dir_ / c.output).string();
    std::string message;
    ASSERT_TRUE(run_file_export(req, message)) << message;
    EXPECT_NE(message.find(c.detail), std::string::npos) << message;
  }

  const std::string half = (dir_ / "half.svg").string();
  std::ofstream(half) << "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='300' "
                         "viewBox='0 0 400 300'><rect width='50%' height='100%'/></svg>";
  FileExportRequest req;
  req.input = half;
  req.output = (dir_ / "half.png").string();
  req.dpi = 72;
  std::string message;
  ASSERT_TRUE(run_file_export(req, message)) << message;
  EXPECT_EQ(count_pixels(req.output, 400, 150, 400,
                         [](std::uint32_t pixel) { return (pixel >> 24) > 128; }),
            200);
}

}  // namespace
}  // namespace fenwa

namespace fenwa {
namespace {

// A saved file holds inside stroke alignment baked as a doubled, clipped stroke; the export loads
// it as the editor does, so the stroke is drawn once, 4 units wide inside the edge.
TEST_F(ExportCommand, StrokeAlignmentBakeExportsAsTheEditorShowsIt) {
  const std::string baked = (dir_ / "baked.svg").string();
  std::ofstream(baked)
      << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' "
         "viewBox='0 0 100 100'><defs><clipPath id='fnwa-stroke-align-r' "
         "clipPathUnits='userSpaceOnUse'><rect x='10' y='10' width='80' height='80'/></clipPath>"
         "</defs><rect id='r' x='10' y='10' width='80' height='80' fill='#fff' stroke='#000' "
         "stroke-width='8' clip-path='url(#fnwa-stroke-align-r)' "
         "data-fnwa-stroke-align='inside' data-fnwa-stroke-align-bake='inside'/></svg>";
  FileExportRequest req;
  req.input = baked;
  req.output = (dir_ / "baked.png").string();
  req.dpi = 72;
  std::string message;
  ASSERT_TRUE(run_file_export(req, message)) << message;
  EXPECT_EQ(count_pixels(req.output, 100, 50, 50,
                         [](std::uint32_t p) { return (p >> 24) > 128 && (p & 0xff) < 128; }),
            4);
}

}  // namespace
}  // namespace fenwa

namespace fenwa {
namespace {

TEST(ExportArtboard, PicksTheArtboardAndRefusesOnesThatDoNotExist) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("fenwa_export_ab_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string input = (dir / "boards.svg").string();
  std::ofstream(input)
      << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:fnwa='http://fenwa.com/ns/editor' "
         "width='300' height='100'><metadata><fnwa:artboards current='0'>"
         "<fnwa:artboard id='ab1' name='A' x='0' y='0' width='100' height='100'/>"
         "<fnwa:artboard id='ab2' name='B' x='200' y='0' width='50' height='40'/>"
         "</fnwa:artboards></metadata><g><title>L</title><rect x='200' y='0' width='50' "
         "height='40' fill='#f00'/></g></svg>";
  const std::string output = (dir / "b.png").string();
  std::ostringstream out, err;
  EXPECT_EQ(run_file_export_command({input, output, "--artboard", "1", "--dpi", "72"}, out, err), 0)
      << err.str();
  // 50 user units at 72 DPI, the red rect filling the board.
  EXPECT_EQ(count_pixels(output, 50, 20, 50, [](std::uint32_t p) { return p == 0xffff0000u; }), 50);
  EXPECT_EQ(run_file_export_command({input, output, "--artboard", "2"}, out, err), 1);
  EXPECT_NE(err.str().find("there is no artboard 2"), std::string::npos);
  EXPECT_EQ(run_file_export_command({input, output, "--artboard", "-1"}, out, err), 2);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace fenwa

namespace fenwa {
namespace {

// A document that runs into a render budget is drawn as far as it goes and says so on the error
// stream; a file that is no document gives one sentence and a failing status.
TEST_F(ExportCommand, ReportsExhaustedBudgetsAndRefusesUnreadableDocuments) {
  const std::string looped = (dir_ / "looped.svg").string();
  std::ofstream(looped) << "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                           "<g id='a'><rect width='5' height='5'/><use href='#a' x='5'/></g></svg>";
  for (const char* name : {"looped.png", "looped.pdf"}) {
    std::ostringstream o, e;
    EXPECT_EQ(run_file_export_command({looped, (dir_ / name).string()}, o, e), 0) << e.str();
    EXPECT_NE(o.str().find("wrote"), std::string::npos);
    EXPECT_EQ(e.str(),
              "fenwa: warning: the document was drawn without 1 reference that loops back on "
              "itself.\n");
    EXPECT_GT(fs::file_size(dir_ / name), 0u);
  }
  std::ostringstream o, e;
  EXPECT_EQ(run_file_export_command({input_, (dir_ / "plain.png").string()}, o, e), 0);
  EXPECT_EQ(e.str(), "");

  const std::string binary = (dir_ / "binary.svg").string();
  std::ofstream(binary, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0<rect/>", 17);
  for (const char* name : {"bad.png", "bad.pdf", "bad.tiff"}) {
    std::ostringstream o2, e2;
    EXPECT_EQ(run_file_export_command({binary, (dir_ / name).string()}, o2, e2), 1);
    EXPECT_EQ(e2.str(), "fenwa: cannot export " + binary +
                            ": it is not an SVG document (no <svg> element).\n");
    EXPECT_FALSE(fs::exists(dir_ / name));
  }
}

TEST(RenderBudgetNote, NamesWhatWasLeftOut) {
  svgscene::RenderStats stats;
  EXPECT_EQ(render_budget_note(stats), "");
  stats.use_budget_exceeded = 2;
  EXPECT_EQ(render_budget_note(stats),
            "the document was drawn without 2 uses, patterns, markers or masks over the render's "
            "instance budget.");
  stats.use_cycles = 1;
  stats.depth_exceeded = 3;
  EXPECT_EQ(render_budget_note(stats),
            "the document was drawn without 2 uses, patterns, markers or masks over the render's "
            "instance budget, 1 reference that loops back on itself and 3 elements nested deeper "
            "than the renderer goes.");
}

}  // namespace
}  // namespace fenwa
