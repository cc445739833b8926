#include "document/paint/gradient_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../appearance/tests/appearance_test_util.h"

namespace svgscene {
namespace {

using testing::Doc;

GradientInfo read(const std::string& defs, const std::string& fill,
                  PaintTarget target = PaintTarget::fill) {
  Doc doc("<svg><defs>" + defs + R"~(</defs><rect id="r" fill=")~" + fill + R"~("/></svg>)~");
  return read_gradient(*doc.scene, doc.nid("r"), target);
}

TEST(GradientReadTest, NumbersFollowTheAttributeGrammar) {
  struct Case {
    const char* text;
    double out;
  } cases[] = {{"", 7},    {"0.5px", 0.5}, {"50%", 0.5},   {" 50 %", 0.5},
               {"x", 7},   {",5", 7},      {"1e999", 7},   {"inf", 7},
               {"nan", 7}, {"0x10", 0},    {"-.25", -0.25}};
  for (const Case& c : cases) EXPECT_EQ(parse_gradient_number(c.text, 7), c.out) << c.text;
  EXPECT_EQ(gradient_number_list("0.5, 0.5 ,0 1"), (std::vector<double>{0.5, 0.5, 0, 1}));
  EXPECT_EQ(gradient_number_list("1 2 x 3"), (std::vector<double>{1, 2}));
  EXPECT_EQ(gradient_number_list("1 nan 3"), (std::vector<double>{1}));
}

TEST(GradientReadTest, PaintsThatNameNoGradient) {
  const std::string g = R"~(<linearGradient id="g"/>)~";
  for (const char* fill : {"red", "none", " url(#g)", "URL(#g)", "url(#missing)", "url()"}) {
    const GradientInfo info = read(g, fill);
    EXPECT_FALSE(info.found) << fill;
    EXPECT_EQ(info.spread, "pad");
    EXPECT_EQ(info.r, 0.5);
  }
  EXPECT_TRUE(read(g, "url('#g')").found);
  EXPECT_TRUE(read(g, "url(&quot;#g&quot;)").found);
  EXPECT_FALSE(read(g, "url(#g)", PaintTarget::stroke).found);
}

TEST(GradientReadTest, LinearAngles) {
  struct Case {
    const char* attrs;
    double angle;
  } cases[] = {{"", 0},
               {R"~(x1="0" y1="1" x2="0" y2="0")~", 90},
               {R"~(x1="0" y1="0" x2="0" y2="1")~", -90},
               {R"~(x1="1" x2="0")~", -180},
               {R"~(x2="50%" y2="50%")~", -45}};
  for (const Case& c : cases) {
    const GradientInfo info =
        read(std::string(R"~(<linearGradient id="g" )~") + c.attrs + "/>", "url(#g)");
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.kind, kGradientLinear);
    EXPECT_EQ(info.angle, c.angle) << c.attrs;
  }
}

TEST(GradientReadTest, RadialConicalAndSweep) {
  GradientInfo info =
      read(R"~(<radialGradient id="g" cx="0.2" spreadMethod="reflect"/>)~", "url(#g)");
  EXPECT_EQ(info.kind, kGradientRadial);
  EXPECT_EQ(info.fx, 0.2);
  EXPECT_EQ(info.spread, "reflect");

  info = read(R"~(<radialGradient id="g" data-fnwa-gradient-type="conical" )~"
              R"~(data-fnwa-conical="0.3,0.5,0,0.5,0.5,0.5"/>)~",
              "url(#g)");
  EXPECT_EQ(info.kind, kGradientConical);
  EXPECT_EQ(info.startRadius, 0);
  EXPECT_EQ(info.endRadius, 0.5);
  EXPECT_EQ(info.focusOffset, 0.2);
  EXPECT_EQ(info.angle, -180);
  EXPECT_EQ(info.cx, 0.5);
  EXPECT_EQ(info.fx, 0.3);

  struct Sweep {
    const char* list;
    double angle;
    double sweep;
  } sweeps[] = {{"0.5,0.5,-45,315", 45, 360},
                {"0.5,0.5,30", -30, 360},
                {"0.5,0.5,10,10", -10, 360},
                {"0.2,0.3,0,90", 0, 90}};
  for (const Sweep& s : sweeps) {
    info = read(std::string(R"~(<linearGradient id="g" data-fnwa-gradient-type="sweep" )~") +
                    R"~(data-fnwa-sweep=")~" + s.list + R"~("/>)~",
                "url(#g)");
    EXPECT_EQ(info.kind, kGradientSweep);
    EXPECT_EQ(info.angle, s.angle) << s.list;
    EXPECT_EQ(info.sweep, s.sweep) << s.list;
  }
  EXPECT_EQ(info.cx, 0.2);
  // Markers count only on their own element.
  EXPECT_EQ(read(R"~(<radialGradient id="g" data-fnwa-gradient-type="sweep"/>)~", "url(#g)").kind,
            kGradientRadial);
  EXPECT_EQ(read(R"~(<linearGradient id="g" data-fnwa-gradient-type="conical"/>)~", "url(#g)").kind,
            kGradientLinear);
}

TEST(GradientReadTest, Stops) {
  const GradientInfo info =
      read(R"~(<linearGradient id="g"><stop offset="50%" stop-opacity=""/><stop offset="x" )~"
           R"~(stop-color="red" stop-opacity="0.25"/><desc/><stop offset="2"/></linearGradient>)~",
           "url(#g)");
  ASSERT_EQ(info.stops.size(), 3u);
  EXPECT_EQ(info.stops[0].offset, 0.5);
  EXPECT_EQ(info.stops[0].color, "#000000");
  EXPECT_EQ(info.stops[0].opacity, 1);
  EXPECT_EQ(info.stops[1].offset, 0);
  EXPECT_EQ(info.stops[1].color, "red");
  EXPECT_EQ(info.stops[1].opacity, 0.25);
  EXPECT_EQ(info.stops[2].offset, 2);  // not clamped
}

TEST(GradientReadTest, StopsComeThroughTheHrefChain) {
  // Own stops win; without them the nearest linked gradient with stops gives them; a cycle ends.
  const std::string base =
      R"~(<linearGradient id="base"><stop stop-color="#123456"/></linearGradient>)~"
      R"~(<radialGradient id="mid" href="#base"/>)~"
      R"~(<linearGradient id="top" xlink:href="#mid" x2="0" y2="1"/>)~"
      R"~(<linearGradient id="own" href="#base"><stop stop-color="red"/>)~"
      R"~(</linearGradient><linearGradient id="c1" href="#c2"/>)~"
      R"~(<linearGradient id="c2" href="#c1"/>)~";
  GradientInfo info = read(base, "url(#top)");
  ASSERT_EQ(info.stops.size(), 1u);
  EXPECT_EQ(info.stops[0].color, "#123456");
  EXPECT_EQ(info.angle, -90);  // the referencing element's own attributes
  info = read(base, "url(#own)");
  ASSERT_EQ(info.stops.size(), 1u);
  EXPECT_EQ(info.stops[0].color, "red");
  info = read(base, "url(#c1)");
  EXPECT_TRUE(info.found);
  EXPECT_TRUE(info.stops.empty());
}

TEST(GradientReadTest, LinearWinsASharedIdAndValuesStayFinite) {
  GradientInfo info =
      read(R"~(<radialGradient id="g"/><linearGradient id="g" x2="0" y2="1"/>)~", "url(#g)");
  EXPECT_EQ(info.kind, kGradientLinear);
  info = read(R"~(<radialGradient id="g" data-fnwa-gradient-type="conical" )~"
              R"~(data-fnwa-conical="1e308,-1e308,0,-1e308,1e308,1e308"/>)~",
              "url(#g)");
  for (double v : {info.angle, info.cx, info.cy, info.r, info.fx, info.fy, info.sweep,
                   info.startRadius, info.endRadius, info.focusOffset})
    EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace svgscene
