#include "geometry/brushes/pressure.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace svgscene::pressure {
namespace {

using V = std::vector<double>;

TEST(PressureText, ParseReadsClampsAndRefusesWholeText) {
  V v;
  EXPECT_TRUE(parse("0.5, 1.2  -3\n0.25", v));
  EXPECT_EQ(v, (V{0.5, 1, 0, 0.25}));
  // strtod's grammar: a sign, an exponent, a hexadecimal number, numbers that touch.
  EXPECT_TRUE(parse("+0.5 5e-1 0x1p-2 0.5-0.25", v));
  EXPECT_EQ(v, (V{0.5, 0.5, 0.25, 0.5, 0}));
  EXPECT_TRUE(parse("1e-400", v));  // underflow is a tiny finite number
  EXPECT_EQ(v, (V{0}));
  for (const char* bad : {"0.5 abc", "0.5x", "nan", "0.5 inf", "1e999", "+-1", "", " , \t"}) {
    v = {9};
    EXPECT_FALSE(parse(bad, v)) << bad;
    EXPECT_TRUE(v.empty()) << bad;
  }
}

TEST(PressureText, ParseIgnoresTheProcessLocaleAndLongListsStayLinear) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    V v;
    EXPECT_TRUE(parse("0.5", v));
    EXPECT_EQ(v, (V{0.5}));
    std::setlocale(LC_NUMERIC, saved.c_str());
  }
  std::string many;
  for (int i = 0; i < 200000; ++i) many += "0.5-";
  many += "1";
  V v;
  EXPECT_TRUE(parse(many, v));
  EXPECT_EQ(v.size(), 200001u);
}

TEST(PressureText, FormatWritesTwoDecimalsAndReadsBack) {
  EXPECT_EQ(format({0.333, 1.7, -1}), "0.33 1.00 0.00");
  EXPECT_EQ(format({}), "");
  EXPECT_EQ(format({-0.0, std::nan("")}), "0.00 1.00");
  V v;
  EXPECT_TRUE(parse(format({0.25, 0.8, 1}), v));
  EXPECT_EQ(format(v), "0.25 0.80 1.00");
}

TEST(PressureList, AllFullAndFit) {
  EXPECT_TRUE(all_full({1, 0.995}));
  EXPECT_FALSE(all_full({1, 0.994}));
  EXPECT_TRUE(all_full({}));
  EXPECT_TRUE(all_full({std::nan("")}));
  EXPECT_EQ(fit_to({0, 1}, 5), (V{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(fit_to({0.2}, 3), (V{0.2, 0.2, 0.2}));
  EXPECT_EQ(fit_to({}, 2), (V{1, 1}));
  EXPECT_EQ(fit_to({0, 1, 0}, 2), (V{0, 0}));
  EXPECT_TRUE(fit_to({0.3}, 0).empty());
  EXPECT_EQ(concat({0.1, 0.2}, 2, {0.3, 0.4}, 2, true), (V{0.1, 0.2, 0.4, 0.3}));
}

TEST(PressureList, AnchorsCountEverySegmentButCloses) {
  EXPECT_EQ(anchors(parse_path_d("M0 0 L1 0 L1 1 Z")).size(), 3u);
  const std::vector<Point> a = anchors(parse_path_d("M0 0 L5 0 L0 0 Z"));
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[2].x, 0);
  EXPECT_EQ(a[2].y, 0);
}

TEST(PressureList, FromSamplesWalksForwardOnly) {
  const std::vector<Point> s{{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  const V p{0.1, 0.2, 0.3, 0.4};
  EXPECT_EQ(from_samples(s, p, {{0, 0}, {2.9, 0}}), (V{0.1, 0.4}));
  EXPECT_EQ(from_samples(s, p, {{2, 0}, {0.4, 0}}), (V{0.3, 0.3}));
  EXPECT_EQ(from_samples(s, {0.1}, {{0, 0}}), (V{1}));
  EXPECT_EQ(from_samples({}, {}, {{0, 0}, {1, 1}}), (V{1, 1}));
  EXPECT_TRUE(from_samples(s, p, {}).empty());
  // Pressures outside 0..1 are clamped.
  EXPECT_EQ(from_samples({{0, 0}}, {7}, {{0, 0}}), (V{1}));
}

TEST(PressureList, ReconcileKeepsSurvivorsAndInterpolatesNewAnchors) {
  const PathData before = parse_path_d("M0 0 L10 0");
  const PathData after = parse_path_d("M0 0 L5 0 L10 0");
  const V r = reconcile(before, {0.2, 0.6}, after);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_DOUBLE_EQ(r[0], 0.2);
  EXPECT_DOUBLE_EQ(r[1], 0.4);
  EXPECT_DOUBLE_EQ(r[2], 0.6);
  // No survivor at all: the old list resampled.
  EXPECT_EQ(reconcile(before, {0, 1}, parse_path_d("M50 50 L60 50 L70 50")), (V{0, 0.5, 1}));

  std::string out = "unchanged";
  EXPECT_FALSE(reconciled_attr("0.20 0.60", "M0 0 L10 0", "M1 1 L9 9", out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(reconciled_attr("0.20 0.60", "M0 0 L10 0", "M0 0 L5 0 L10 0", out));
  EXPECT_EQ(out, "0.20 0.40 0.60");
  EXPECT_FALSE(reconciled_attr("junk", "M0 0 L10 0", "M0 0 L5 0 L10 0", out));
  EXPECT_FALSE(reconciled_attr("0.5", "M0 0 L10 0", "", out));
}

TEST(PressureList, ProjectReadsTheOldPathAtEachNewAnchor) {
  const PathData line = parse_path_d("M0 0 L10 0");
  const V half = project(line, {0, 1}, parse_path_d("M0 0 L5 0"));
  ASSERT_EQ(half.size(), 2u);
  EXPECT_NEAR(half[0], 0, 1e-12);
  EXPECT_NEAR(half[1], 0.5, 1e-12);
  const V other = project(line, {0, 1}, parse_path_d("M5 0 L10 0"));
  EXPECT_NEAR(other[0], 0.5, 1e-12);
  EXPECT_NEAR(other[1], 1, 1e-12);

  // A path that crosses itself at (5, 5): the crossing anchor follows the stretch that continues
  // from the anchor before it.
  const PathData cross = parse_path_d("M0 5 L10 5 L10 0 L5 0 L5 10");
  const V values{0, 0.25, 0.5, 0.75, 1};
  const V along = project(cross, values, parse_path_d("M5 0 L5 5"));
  ASSERT_EQ(along.size(), 2u);
  EXPECT_NEAR(along[0], 0.75, 1e-9);
  EXPECT_NEAR(along[1], 0.875, 1e-9);

  std::string out;
  EXPECT_TRUE(projected_attr("0 1", line, parse_path_d("M0 0 L5 0"), out));
  EXPECT_EQ(out, "0.00 0.50");
  EXPECT_FALSE(projected_attr("0 1", line, PathData{}, out));
}

TEST(PressureList, NearestOnPath) {
  PathHit hit;
  EXPECT_FALSE(nearest_on_path(PathData{}, Point{0, 0}, hit));
  ASSERT_TRUE(nearest_on_path(parse_path_d("M0 0 L10 0"), Point{4, 3}, hit));
  EXPECT_DOUBLE_EQ(hit.distance, 3);
  EXPECT_EQ(hit.anchor0, 0u);
  EXPECT_EQ(hit.anchor1, 1u);
  EXPECT_DOUBLE_EQ(hit.t, 0.4);
  // The closing stretch runs from the last anchor back to the first.
  ASSERT_TRUE(nearest_on_path(parse_path_d("M0 0 L10 0 L10 10 Z"), Point{4, 5}, hit));
  EXPECT_EQ(hit.anchor0, 2u);
  EXPECT_EQ(hit.anchor1, 0u);
}

}  // namespace
}  // namespace svgscene::pressure
