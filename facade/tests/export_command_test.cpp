#include "facade/export_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fenwa {
namespace {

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
