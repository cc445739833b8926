// Test fonts for the text tests: built once per test binary with fontTools into a temporary
// folder and registered with fontconfig, so the engine finds them by family name.
#pragma once

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "text/text_engine.h"

namespace svgscene::testing_support {

// The folder holding FenwaColor.ttf, FenwaVar.ttf and FenwaBadColor.ttf; empty when they could
// not be built (tests that need them skip).
inline const std::string& test_font_dir() {
  static const std::string dir = [] {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("fenwa_text_fonts_" + std::to_string(::getpid()));
    const std::string cmd = "/usr/bin/python3 '" + std::string(FENWA_TEST_DATA) +
                            "/make_test_fonts.py' '" + out.string() + "' >/dev/null 2>&1";
    // Removed at exit with everything in it.
    static const struct Remover {
      std::filesystem::path path;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remover{out};
    if (std::system(cmd.c_str()) != 0) return std::string();
    FcInit();
    for (const char* name : {"FenwaColor.ttf", "FenwaVar.ttf", "FenwaBadColor.ttf"}) {
      const std::string file = (out / name).string();
      FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(file.c_str()));
    }
    return out.string();
  }();
  return dir;
}

inline std::string test_font(const char* name) { return test_font_dir() + "/" + name; }

#define REQUIRE_TEST_FONTS()                                                       \
  do {                                                                             \
    if (::svgscene::testing_support::test_font_dir().empty())                      \
      GTEST_SKIP() << "test fonts could not be built (python3-fonttools missing)"; \
  } while (0)

}  // namespace svgscene::testing_support
