#include "generators/draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace svgscene::gen {
namespace {

TEST(GeneratorNumbers, FormatNumberTable) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {3, "3"},
      {1.5, "1.5"},
      {2.05, "2.05"},
      {0.125, "0.13"},
      {-12.25, "-12.25"},
      {0.001, "0"},
      {0.004, "0"},
      {-0.004, "0"},
      {0.005, "0.01"},
      {-0.5, "-0.5"},
      {100, "100"},
      {2.10, "2.1"},
      {std::nan(""), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      // Beyond the 64-bit range of hundredths: whole numbers written in full, sign kept.
      {1e17, "100000000000000000"},
      {-1e19, "-10000000000000000000"},
      {9.3e16, "93000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.v), c.text) << c.v;
}

TEST(GeneratorSink, CircleWritesOffsetGeometryAndCounts) {
  Sink s;
  s.ox = 10;
  s.oy = 20;
  s.circle(5, 5, 2.5, fill_attrs("#ff0000"));
  EXPECT_EQ(s.svg, "<circle cx=\"15\" cy=\"25\" r=\"2.5\" fill=\"#ff0000\" stroke=\"none\"/>");
  EXPECT_EQ(s.elements, 1);
  EXPECT_EQ(s.points, 1);
  s.circle(1, 1, 0, "");
  s.circle(1, 1, -1, "");
  s.circle(1, 1, std::nan(""), "");
  EXPECT_EQ(s.elements, 1);
}

TEST(GeneratorSink, PolylineClosedAndDegenerate) {
  Sink s;
  s.polyline({{0, 0}, {10, 0}, {10, 5}}, true, stroke_attrs("#000000", true, 1.2));
  EXPECT_EQ(s.svg,
            "<path d=\"M0 0L10 0 10 5Z\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.2\" "
            "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>");
  EXPECT_EQ(s.elements, 1);
  EXPECT_EQ(s.points, 3);
  Sink one;
  one.polyline({{1, 1}}, false, "");
  EXPECT_TRUE(one.svg.empty());
  EXPECT_EQ(one.elements, 0);
  EXPECT_EQ(one.points, 0);
}

TEST(GeneratorSink, LimitsStopWholeElements) {
  Sink s;
  for (int i = 0; i < 8000; ++i) s.circle(1, 1, 1, "");
  EXPECT_FALSE(s.truncated);
  const std::size_t size = s.svg.size();
  s.circle(1, 1, 1, "");
  EXPECT_TRUE(s.truncated);
  s.polyline({{0, 0}, {1, 1}}, false, "");
  EXPECT_EQ(s.svg.size(), size);
  EXPECT_EQ(s.elements, 8000);

  // The element that crosses the point limit is written whole; the next one is not.
  Sink p;
  std::vector<GenPoint> many(400001, GenPoint{0, 0});
  p.polyline(many, false, "");
  p.polyline(many, false, "");
  EXPECT_FALSE(p.truncated);
  EXPECT_EQ(p.points, 800002);
  p.polyline(many, false, "");
  EXPECT_TRUE(p.truncated);
  EXPECT_EQ(p.elements, 2);
}

TEST(GeneratorRandom, SplitMixOutputs) {
  // A seed equal to the mixing constant starts the state at 0: the reference sequence of
  // SplitMix64 from state 0.
  Rng r(0x9E3779B97F4A7C15ull);
  EXPECT_EQ(r.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(r.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(r.next(), 0x06C45D188009454Full);
  Rng u(1);
  for (int i = 0; i < 1000; ++i) {
    const double v = u.uniform();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
  Rng a(42), b(42);
  a.next();
  a.next();
  a.next();
  b.skip(3);
  EXPECT_EQ(a.next(), b.next());
}

TEST(GeneratorNoise, FieldsAndRange) {
  const NoiseField f1(7, kNoiseSalt), f2(7, kNoiseSalt), f3(7, 0x4E9AFF92C4BF8F2ull);
  EXPECT_EQ(f1.p, f2.p);
  EXPECT_NE(f1.p, f3.p);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(f1.p[i], f1.p[i + 256]);
  EXPECT_EQ(simplex2(f1, 0, 0), 0.0);
  EXPECT_EQ(simplex2(f3, 0, 0), 0.0);
  Rng r(3);
  double lo = 1, hi = -1;
  for (int i = 0; i < 20000; ++i) {
    const double v = simplex2(f1, (r.uniform() - 0.5) * 1000, (r.uniform() - 0.5) * 1000);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_GE(lo, -1.0);
  EXPECT_LE(hi, 1.0);
  EXPECT_LT(lo, -0.5);
  EXPECT_GT(hi, 0.5);
  // Absurd coordinates stay finite and in range.
  const double far = simplex2(f1, 1e300, -1e300);
  EXPECT_TRUE(far >= -1 && far <= 1);
}

TEST(GeneratorColours, ParseNormaliseMix) {
  Rgb c;
  ASSERT_TRUE(parse_hex_color("#0aF", c));
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 170);
  EXPECT_EQ(c.b, 255);
  EXPECT_FALSE(parse_hex_color("0aF", c));
  EXPECT_FALSE(parse_hex_color("#0aF0", c));
  EXPECT_FALSE(parse_hex_color(" #000", c));
  EXPECT_FALSE(parse_hex_color("#00g", c));
  EXPECT_EQ(normalize_color("#0aF"), "#00aaff");
  EXPECT_EQ(normalize_color("#ABCDEF"), "#abcdef");
  EXPECT_EQ(normalize_color("none"), "none");
  EXPECT_EQ(normalize_color("NONE"), "");
  EXPECT_EQ(normalize_color("red"), "");
  EXPECT_EQ(hex_color(300, -4, 16), "#ff0010");
  EXPECT_EQ(mix_color("#000000", "#ffffff", 0.5), "#808080");
  EXPECT_EQ(mix_color("#000000", "#ffffff", 0.55), "#8c8c8c");
  EXPECT_EQ(mix_color("red", "#ffffff", 0.5), "red");
  EXPECT_EQ(mix_color("#000000", "#ffffff", 5), "#ffffff");
  EXPECT_EQ(mix_color("#000000", "#ffffff", -1e300), "#000000");
}

}  // namespace
}  // namespace svgscene::gen
