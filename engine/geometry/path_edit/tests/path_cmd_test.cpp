#include "geometry/path_edit/path_cmd.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

namespace svgscene {
namespace {

struct DCase {
  const char* in;
  const char* out;
};

TEST(PathCmd, EditingNotationTable) {
  const DCase cases[] = {
      {"m10 10 h 5 v5 z", "M10,10L15,10L15,15z"},
      {"M 10 10 20 20 30 30", "M10,10L20,20L30,30"},
      {"m 1 1 2 2", "M1,1L3,3"},
      {"M0 0 L 10", "M0,0"},
      {"M0 0 L 10 M 5 5", "M0,0"},
      {"M0 0 a5 5 0 1150 50", "M0,0A5,5 0 1 1 50,50"},
      {"M10 10 l5 0 z l0 5", "M10,10L15,10zL10,15"},
      {"L5 5 Z l1 1", "L5,5zL6,6"},
      {"M1.000004 1.0000051 L0.000015 -0.000001", "M1,1.00001L0.00002,0"},
      {"M0 0 A5 5 33.3333333 0 1 10 10", "M0,0A5,5 33.3333333 0 1 10,10"},
      {"M0 0 C1 2 3 4 5 6 S 7 8 9 10 Q1 1 2 2 T 3 3", "M0,0C1,2 3,4 5,6S7,8 9,10Q1,1 2,2T3,3"},
      {"M0,0 s1 1 2 2 t1 1", "M0,0S1,1 2,2T3,3"},
      {"10 20 M1 1", "M1,1"},
      {"M1 1 z 5 5 L2 2", "M1,1zL2,2"},
      {"M1 1 X 5 5 L2 2", "M1,1L2,2"},
      {"M0.5.5L-.5-.5", "M0.5,0.5L-0.5,-0.5"},
      {"M1e2 1E-1", "M100,0.1"},
      {"M0 0\vL1 1", "M0,0"},
      {"M0,0,,,L,1,,1", "M0,0L1,1"},
  };
  for (const DCase& c : cases) {
    EXPECT_EQ(node_edit_d(c.in), c.out) << c.in;
  }
}

TEST(PathCmd, NothingCompleteGivesEmptyText) {
  for (const char* d : {"", " , , ", "10 20", "M10", "Lx", "M inf 0", "M nan 1", "M0x10 5",
                        "M1e999 0", "M-1e400 1"}) {
    EXPECT_EQ(node_edit_d(d), "") << d;
    EXPECT_EQ(save_d(d), "") << d;
  }
  // A close with nothing before it is still a complete command.
  EXPECT_EQ(node_edit_d("z"), "z");
}

TEST(PathCmd, UnreadableNumbersEndTokenising) {
  // The non-finite and hexadecimal spellings stop the scan like any unreadable number, so no
  // anchor jumps to 0.
  EXPECT_EQ(node_edit_d("M1 1 L -inf 5 L3 3"), "M1,1");
  EXPECT_EQ(node_edit_d("M1 1 L 5 NaN L3 3"), "M1,1");
  EXPECT_EQ(node_edit_d("M1 1 A 1 1 0 0 1 2 +Infinity"), "M1,1");
  // A word where a command letter may stand is a stray letter: it only clears the command.
  EXPECT_EQ(node_edit_d("M1 1 L inf 5 L3 3"), "M1,1L3,3");
  EXPECT_EQ(node_edit_d("M1 1 L 0x1p3 5"), "M1,1");  // "0" then "x" ends the scan
  EXPECT_EQ(node_edit_d("M1 1 L 2 1e309"), "M1,1");
  EXPECT_EQ(tokenize_path_d("M1 1 L2 2 3").size(), 2u);
}

TEST(PathCmd, WrittenFormKeepsLettersAndNumbers) {
  const std::vector<PathCmd> t = tokenize_path_d("m1 2 3 4 H5 v6 z 7 8 a1 1 0 0 1 2 2");
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].cmd, 'm');
  EXPECT_EQ(t[1].cmd, 'l');
  EXPECT_EQ(t[1].args, (std::vector<double>{3, 4}));
  EXPECT_EQ(t[2].cmd, 'H');
  EXPECT_EQ(t[3].cmd, 'v');
  EXPECT_EQ(t[4].cmd, 'z');
  EXPECT_EQ(t[5].cmd, 'a');
  EXPECT_EQ(t[5].args.size(), 7u);
}

TEST(PathCmd, ShortFloat) {
  const std::pair<double, const char*> cases[] = {
      {1.234567, "1.23457"},
      {2.0, "2"},
      {0.1, "0.1"},
      {-0.000001, "0"},
      {12.5, "12.5"},
      {-0.0, "0"},
      {NAN, "0"},
      {INFINITY, "0"},
      {-3.0000051, "-3.00001"},
      {1e21, "1e+21"},
      {123456789.123456, "123456789.12346"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(short_float(v), text) << v;
  EXPECT_EQ(short_float_pair(10, 20.5), "10,20.5");
}

TEST(PathCmd, SaveNotation) {
  const DCase cases[] = {
      {"M10 10 L20 10 L20 20 Z", "m10,10l10,0l0,10z"},
      {"M10,10H20V20Z", "m10,10h10v10z"},
      {"M0 0 C 10 0 20 10 20 20", "m0,0c10,0 20,10 20,20"},
      {"M5 5 Q 10 10 15 5 T 25 5 S 30 0 35 5", "m5,5q5,5 10,0t10,0s5,-5 10,0"},
      {"M0 0 A5 5 33.3333333 0 1 10 10", "m0,0a5,5 33.3333333 0 1 10,10"},
      {"M10 10 l5 0 z l0 5", "m10,10l5,0zl0,5"},
      {"L5 5", "l5,5"},
  };
  for (const DCase& c : cases) EXPECT_EQ(save_d(c.in), c.out) << c.in;
}

double max_point_error(const std::vector<PathCmd>& a, const std::vector<PathCmd>& b) {
  double worst = 0;
  EXPECT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    EXPECT_EQ(a[i].cmd, b[i].cmd);
    for (std::size_t k = 0; k < a[i].args.size() && k < b[i].args.size(); ++k) {
      worst = std::max(worst, std::fabs(a[i].args[k] - b[i].args[k]));
    }
  }
  return worst;
}

TEST(PathCmd, SavedOffsetsDoNotAccumulateRounding) {
  std::string d = "M0 0";
  for (int i = 0; i < 10000; ++i) d += " l0.123456 0.123456";
  const double err = max_point_error(parse_path_cmds(save_d(d)), parse_path_cmds(d));
  EXPECT_LE(err, 0.000005 + 1e-9);
  // The same in absolute commands, with curves.
  std::string e = "M0.333333 0.777777";
  for (int i = 1; i <= 2000; ++i) {
    const double x = i * 0.1234567;
    e += " C" + std::to_string(x) + " 0.0000049 " + std::to_string(x + 0.0333333) + " 1.4444449 " +
         std::to_string(x + 0.06666666) + " 2.2222229";
  }
  EXPECT_LE(max_point_error(parse_path_cmds(save_d(e)), parse_path_cmds(e)), 0.000005 + 1e-9);
}

TEST(PathCmd, EditingNotationIsStable) {
  for (const char* d : {"M0.1234567 1e-7 C1 2 3 4 5 6 z m1 1 a3 4 10.5 1 0 5 5",
                        "M123456789.123456 -0.000005 L1e22 3"}) {
    const std::string once = node_edit_d(d);
    EXPECT_EQ(node_edit_d(once), once);
  }
}

TEST(PathCmd, NumbersIgnoreTheProcessLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const std::string edit = node_edit_d("M1.5 2.25 L3.125,4");
  const std::string save = save_d("M1.5 2.25 L3.125,4");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(edit, "M1.5,2.25L3.125,4");
  EXPECT_EQ(save, "m1.5,2.25l1.625,1.75");
}

}  // namespace
}  // namespace svgscene
