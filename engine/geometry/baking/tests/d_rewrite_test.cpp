#include "geometry/baking/d_rewrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/path_data.h"

namespace svgscene {
namespace {

std::string rewrite(const char* d) {
  std::vector<DSeg> segs;
  if (!parse_d_segments(d, segs)) return "<fail>";
  return write_d_segments(segs);
}

TEST(DRewrite, ReadsAndWritesCommandsAsWritten) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"M10 20L30 40Z", "M10,20 L30,40 z"},
      {"M0 0L10 10Z M20 20L30 30Z", "M0,0 L10,10 zM20,20 L30,30 z"},
      {"M0,0 h10 v10", "M0,0 h10 v10 "},
      {"M0,0 10,10 20,0", "M0,0 L10,10 L20,0 "},
      {"m0 0 10 10", "m0,0 l10,10 "},
      {"M0 0 A5 5 0 1 0 10 0", "M0,0 A5,5 0 1 0 10,0 "},
      {"M0 0 A5 5 0 1010 0", "M0,0 A5,5 0 1 0 10,0 "},
      {"M0 0 A5 5 0 2 1 10 0", "M0,0 A5,5 0 1 1 10,0 "},
      {"M1.5.5 10-5", "M1.5,0.5 L10,-5 "},
      {"M0 0 C1 2 3 4 5 6 s1 1 2 2 Q0 0 1 1 t2 2", "M0,0 C1,2 3,4 5,6 s1,1 2,2 Q0,0 1,1 t2,2 "},
      {"M0 0 X5", "<fail>"},
      {"10 20", "<fail>"},
      {"M0 0 L10", "<fail>"},
      {"M0 0 Z 5 5", "<fail>"},
      {"", "<fail>"},
      {" ,, ", "<fail>"},
      {"M0 0 L1e999 0", "<fail>"},  // not finite: nothing a writer could spell
      {"M0 0 Linf 0", "<fail>"},
  };
  for (const auto& c : cases) EXPECT_EQ(rewrite(c.in), c.out) << c.in;
}

// Relative numbers a move leaves alone are copied from the source only when the source already
// spells them as the writer would.
TEST(DRewrite, UntouchedNumbersAreWrittenAsTheWriterSpellsThem) {
  const char* paths[] = {
      "M1 1 l1.50 0.0000001 l-0 +2 l.5 1e2 l100 -0.000001 l012 1.5.5 2",
      "m0 0 l123456789012345 1234567890123456 l0.1 -0.30000000000000004",
      "m0 0 c1 2 3 4 5 6 a1 1 0 1 0 2 2 q1 1 2 2 l1e-7 10000000000000000000000",
  };
  for (const char* d : paths) {
    std::vector<DSeg> segs;
    ASSERT_TRUE(parse_d_segments(d, segs)) << d;
    EXPECT_EQ(translate_d_string(d, 0, 0), write_d_segments(segs)) << d;
  }
  EXPECT_EQ(translate_d_string("m0 0 l1.50 -0", 1, 1), "m1,1 l1.5,0 ");
}

TEST(DRewrite, TranslateAndTransform) {
  EXPECT_EQ(translate_d_string("m1 1 l2 2", 5, 5), "m6,6 l2,2 ");
  EXPECT_EQ(translate_d_string("M1 1 L2 2", 5, 5), "M6,6 L7,7 ");
  EXPECT_EQ(translate_d_string("M0 0 H4 V3 A1 1 0 0 1 5 5 z", 1, 2), "M1,2 H5 V5 A1,1 0 0 1 6,7 z");
  EXPECT_EQ(translate_d_string("M0 0 X", 1, 1), "");
  EXPECT_EQ(transform_d_string("M1 1 h3 v2 z", Mat3{2, 0, 0, 1, 0, 0}), "M2,1 h6 v2 z");
  EXPECT_EQ(transform_d_string("M1 1 L2 2", Mat3{2, 0, 0, 3, 10, 20}), "M12,23 L14,26 ");
  EXPECT_EQ(transform_d_string("M0 0 A5 5 30 0 1 10 0", Mat3{2, 0, 0, 2, 0, 0}),
            "M0,0 A10,10 30 0 1 20,0 ");
  EXPECT_EQ(transform_d_string("M0 0 L1", Mat3{2, 0, 0, 2, 0, 0}), "");
  // Not axis-aligned: the rewriter keeps H and V and cannot express it.
  EXPECT_EQ(transform_d_string("M0 0 L1 1", Mat3{1, 1, 0, 1, 0, 0}), "");
  EXPECT_EQ(transform_d_string("M0 0 L1 1", Mat3{1e308, 0, 0, 1e308, 0, 0}),
            "M0,0 L1e+308,1e+308 ");
  EXPECT_EQ(transform_d_string("M1 1 L2 2", Mat3{1e308, 0, 0, 1, 1e308, 0}), "");
}

// The rewritten arc draws the image of the written one: the outlines are compared on points of
// the mapped original (its arcs turned into cubics by the engine's own mapping).
TEST(DRewrite, ArcsUnderMirrorsAndUnequalFactorsAreMappedExactly) {
  const char* paths[] = {
      "M10 10 A20 10 0 0 1 40 30",
      "M10 10 a20 10 30 1 0 30 20",
      "M0 0 A15 5 45 0 1 20 0 z",
      "M10 10 A-20 10 60 0 1 40 30",
  };
  const Mat3 mats[] = {{-1, 0, 0, 1, 100, 0},
                       {1, 0, 0, -2, 0, 50},
                       {2, 0, 0, 0.5, 3, 4},
                       {-3, 0, 0, -1, 0, 0},
                       {3, 0, 0, 3, 0, 0}};
  for (const char* d : paths) {
    for (const Mat3& m : mats) {
      PathData expected = parse_path_d(d);
      expected.applyTransform(m);
      const std::string out = transform_d_string(d, m);
      ASSERT_FALSE(out.empty()) << d;
      const PathData got = parse_path_d(out);
      ASSERT_TRUE(got.ok) << out;
      for (const Polyline& line : expected.flatten(0.01)) {
        for (const Point& p : line) {
          EXPECT_LT(got.distanceToOutline(p), 0.2) << d << " -> " << out << " m.a=" << m.a;
        }
      }
    }
  }
}

TEST(DRewrite, EffectParameters) {
  const EffectParams p = parse_effect_params("a=1;=2;b;c=x;d=inf;a=3");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p.at("a"), 3);
  EXPECT_EQ(serialize_effect_params(parse_effect_params(" k= 2.5xyz;j=nan")), " k=2.5");

  EffectParams q = parse_effect_params("fx=0;fy=0;fw=10;fh=5;size=4;h=2;v=3");
  transform_effect_params(q, Mat3{2, 0, 0, -1, 0, 0});
  EXPECT_EQ(serialize_effect_params(q), "fh=5;fw=20;fx=0;fy=-5;h=4;size=5.656854249;v=3");

  EffectParams t = parse_effect_params("fx=1;fy=2;fw=3;fh=4;size=2;other=7");
  transform_effect_params(t, Mat3{1, 0, 0, 1, 10, 20});
  EXPECT_EQ(serialize_effect_params(t), "fh=4;fw=3;fx=11;fy=22;other=7;size=2");
  EXPECT_EQ(serialize_effect_params({}), "");
}

}  // namespace
}  // namespace svgscene
