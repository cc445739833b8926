#include "geometry/freehand/path_cleanup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "geometry/freehand/curve_fit.h"
#include "scene/path_data.h"

namespace svgscene {
namespace {

TEST(CleanPathD, ForeignSyntaxComesBackUnchanged) {
  const char* cases[] = {
      "",
      "m0,0 l10,0 l20,0",      // relative commands
      "M0,0 H10 V10",          // other absolute commands
      "M0,0 S1,1 2,2",         //
      "M0,0 A5,5 0 0 1 10,0",  //
      "M0,0 L10,0 L20,0",      // a command joined to its number
      "M 0 0 L 10 0z",         //
      "M 0 0 L 10",            // too few numbers
      "M 0 0 L 10 0 5",        //
      "L 1 2",                 // no subpath
      "Z",                     //
      "5 5",                   // a number without a command
      "M 0 0 L 10 0 Z 5 5",    // numbers after a close
      "M 0 0 L 1e999 0",       // not finite
      "M 0 0 L x 0",           //
      "M 0 0 L 1.5px 0",       // trailing text in a number
      "   ",                   // no subpath
  };
  for (const char* d : cases) EXPECT_EQ(clean_path_d(d, 0.1), d) << d;
}

TEST(CleanPathD, TidiesLinesAndClosedSubpaths) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"M 0 0 L 10 0 L 20 0 L 30 0", "M0,0 L30,0"},
      {"M 0 0 L 10 0 L 10 0 L 20 5", "M0,0 L10,0 L20,5"},
      {"M 0 0 L 10 0 L 10 10 L 0 10 Z", "M0,0 L10,0 L10,10 L0,10 Z"},
      {"M 0 0 L 10 0 L 10 10 L 0 10 L 0 0 Z", "M0,0 L10,0 L10,10 L0,10 Z"},
      {"M 5 0 L 10 0 L 10 10 L 0 10 L 0 0 Z", "M10,0 L10,10 L0,10 L0,0 Z"},
      {"M 1 1 L 1 1", "M1,1 L1,1"},
      {"M 1 1 L 1 1 Z", "M1,1 L1,1 Z"},
      {"M 5 5", "M5,5"},
      {"M 5 5 Z", "M5,5 Z"},
      {"M 0 0 L 1 0 M 5 5 L 6 6", "M0,0 L1,0 M5,5 L6,6"},
      {"\tM 0 0\nL 10 0 20 0    20 10", "M0,0 L20,0 L20,10"},  // repeated pairs are lines
      {"M 0 0 10 0 20 0", "M0,0 L20,0"},
      {"M 0 0 L 10 0.05 L 20 0", "M0,0 L20,0"},         // within the tolerance
      {"M 0 0 L 10 0.5 L 20 0", "M0,0 L10,0.5 L20,0"},  // not within it, and a corner
      {"M 0.00049 1.2345 L 3.0005 -0.0005", "M0,1.235 L3.001,0"},
      {"M 0 0 L 10 0.0004 L 10.0004 0", "M0,0 L10,0"},   // within 0.001: dropped
      {"M 0 0 C 0 0 10 0 10 0", "M0,0 C0,0 10,0 10,0"},  // lines that are curves stay curves
      {"M 0 0 C 0 5 0 5 0 0 L 10 0", "M0,0 C0,5 0,5 0,0 L10,0"},  // a loop curve has no length
                                                                  // but a bulge: it stays
  };
  for (const auto& c : cases) EXPECT_EQ(clean_path_d(c.in, 0.1), c.out) << c.in;
}

TEST(CleanPathD, QuadraticsBecomeCubics) {
  EXPECT_EQ(clean_path_d("M 0 0 Q 3 3 6 0", 0.1), "M0,0 C2,2 4,2 6,0");
}

TEST(CleanPathD, SegmentsAfterCloseStartAtTheClosedStart) {
  // SVG draws these from the closed subpath's start, not as part of the closed outline.
  EXPECT_EQ(clean_path_d("M 0 0 L 10 0 L 10 10 Z L -5 -5", 0.1), "M0,0 L10,0 L10,10 Z M0,0 L-5,-5");
}

std::string arc_of_cubics(int n, double r) {
  // n consecutive cubics on a quarter circle, each with the exact handle length.
  std::string d = "M " + r3str(r) + " 0";
  const double step = std::numbers::pi / 2 / n;
  const double k = 4.0 / 3 * std::tan(step / 4) * r;
  for (int i = 0; i < n; ++i) {
    const double a0 = i * step, a1 = (i + 1) * step;
    const double x0 = r * std::cos(a0), y0 = r * std::sin(a0);
    const double x1 = r * std::cos(a1), y1 = r * std::sin(a1);
    d += " C " + r3str(x0 - k * std::sin(a0)) + " " + r3str(y0 + k * std::cos(a0)) + " " +
         r3str(x1 + k * std::sin(a1)) + " " + r3str(y1 - k * std::cos(a1)) + " " + r3str(x1) + " " +
         r3str(y1);
  }
  return d;
}

int count_char(const std::string& s, char c) {
  int n = 0;
  for (char x : s) n += x == c;
  return n;
}

TEST(CleanPathD, SmoothRunsAreRefittedWithinTheTolerance) {
  const std::string d = arc_of_cubics(12, 50);
  const std::string cleaned = clean_path_d(d, 0.1);
  EXPECT_LT(count_char(cleaned, 'C'), 12);
  EXPECT_GT(count_char(cleaned, 'C'), 0);
  EXPECT_EQ(cleaned.rfind(" 0,50"), cleaned.size() - 5);  // ends exactly where the run ends
  // Every point of the result stays on the circle within the tolerance.
  for (const auto& poly : parse_path_d(cleaned).flatten(0.01)) {
    for (const Point& p : poly) EXPECT_NEAR(std::hypot(p.x, p.y), 50, 0.1 + 0.01);
  }
  // No fit with fewer segments stays within a tolerance this small: the run is kept.
  EXPECT_EQ(count_char(clean_path_d(d, 1e-7), 'C'), 12);
}

TEST(CleanPathD, SmoothClosedLoopKeepsItsStart) {
  // A circle of eight cubics: every joint is smooth, so it stays one run from its start.
  std::string d = "M 100 0";
  const double k = 4.0 / 3 * std::tan(std::numbers::pi / 16) * 100;
  for (int i = 0; i < 8; ++i) {
    const double a0 = i * std::numbers::pi / 4, a1 = (i + 1) * std::numbers::pi / 4;
    d += " C " + r3str(100 * std::cos(a0) - k * std::sin(a0)) + " " +
         r3str(100 * std::sin(a0) + k * std::cos(a0)) + " " +
         r3str(100 * std::cos(a1) + k * std::sin(a1)) + " " +
         r3str(100 * std::sin(a1) - k * std::cos(a1)) + " " + r3str(100 * std::cos(a1)) + " " +
         r3str(100 * std::sin(a1));
  }
  d += " Z";
  const std::string cleaned = clean_path_d(d, 0.1);
  EXPECT_EQ(cleaned.rfind("M100,0 C", 0), 0u) << cleaned;
  EXPECT_EQ(cleaned.substr(cleaned.size() - 8), " 100,0 Z") << cleaned;
  EXPECT_LE(count_char(cleaned, 'C'), 8);
}

}  // namespace
}  // namespace svgscene
