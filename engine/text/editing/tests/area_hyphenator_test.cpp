#include "text/editing/area_hyphenator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace svgscene {
namespace {

const std::string kDictionary = std::string(kHyphenDictionaryDir) + "/hyph_en_US.dic";

using Offsets = std::vector<unsigned long>;

TEST(AreaHyphenator, ByteOffsetsDescending) {
  if (!std::filesystem::exists(kDictionary)) GTEST_SKIP() << "no " << kDictionary;
  const AreaHyphenator h = make_dictionary_hyphenator(kDictionary);
  ASSERT_TRUE(h);
  EXPECT_EQ(h("hyphenation"), (Offsets{6, 2}));  // hy-phen-ation
  EXPECT_EQ(h("HyPhenation"), (Offsets{6, 2}));  // ASCII letters are lower-cased first
  // The dictionary counts code points: the break after the two-byte "é" is byte 3, not 2.
  EXPECT_EQ(h("r\xC3\xA9sum\xC3\xA9"), (Offsets{3}));
  EXPECT_EQ(h(""), Offsets{});
  EXPECT_EQ(h("r\xA9sum"), Offsets{});  // not UTF-8
  EXPECT_EQ(h(std::string(5000, 'a')), Offsets{});
  EXPECT_FALSE(make_dictionary_hyphenator("/nonexistent/hyph_xx.dic"));
}

TEST(AreaHyphenator, LocaleNames) {
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {{"de_DE.UTF-8", "de_DE"},
               {"fr_FR@euro", "fr_FR"},
               {"en_GB", "en_GB"},
               {"C", ""},
               {"POSIX", ""},
               {"", ""},
               {"C.UTF-8", ""}};
  for (const Case& c : cases) EXPECT_EQ(locale_dictionary_name(c.locale), c.name) << c.locale;
}

TEST(AreaHyphenator, InstallPicksTheLocaleThenEnglish) {
  if (!std::filesystem::exists(kDictionary)) GTEST_SKIP() << "no " << kDictionary;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("fenwa-hyph-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const char* saved = std::getenv("LC_ALL");
  const std::string saved_value = saved ? saved : "";

  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  set_area_hyphenator({});
  EXPECT_EQ(install_area_hyphenator(dir.string()), "");  // no dictionary at all
  EXPECT_FALSE(area_hyphenator_installed());
  fs::copy_file(kDictionary, dir / "hyph_en_US.dic");
  EXPECT_EQ(install_area_hyphenator(dir.string()), "en_US");
  EXPECT_TRUE(area_hyphenator_installed());
  fs::copy_file(kDictionary, dir / "hyph_de_DE.dic");
  EXPECT_EQ(install_area_hyphenator(dir.string()), "de_DE");

  set_area_hyphenator({});
  if (saved) {
    ::setenv("LC_ALL", saved_value.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace svgscene
