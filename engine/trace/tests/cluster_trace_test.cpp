#include "trace/cluster_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "scene/reader.h"
#include "test_bitmaps.h"
#include "trace/trace_api.h"

namespace svgtrace {
namespace {

using tracetest::Bitmap;

constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Generator: Fenwa cluster tracer 1.0 -->\n";

ClusterTraceOptions engine_defaults() {
  return ClusterTraceOptions{0, 0, 0, 4, 6, 16, 60, 4.0, 10, 45, 8};
}

std::string trace(const Bitmap& b, const ClusterTraceOptions& o) {
  char* text = trace_to_svg_text(b.data(), b.width, b.height, &o);
  std::string out = text ? text : "<null>";
  trace_string_free(text);
  return out;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ClusterTrace, SettingsAreClamped) {
  ClusterTraceOptions o = engine_defaults();
  struct Case {
    void (*set)(ClusterTraceOptions&);
    void (*check)(const ClusterSettings&);
  } cases[] = {
      {[](ClusterTraceOptions& o) { o.filter_speckle = 20; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.filter_speckle, 16u); }},
      {[](ClusterTraceOptions& o) { o.filter_speckle = -5; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.filter_speckle, 0u); }},
      {[](ClusterTraceOptions& o) { o.color_precision = 0; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.precision_loss, 7u); }},
      {[](ClusterTraceOptions& o) { o.color_precision = 9; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.precision_loss, 0u); }},
      {[](ClusterTraceOptions& o) { o.color_precision = 8; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.precision_loss, 0u); }},
      {[](ClusterTraceOptions& o) { o.layer_difference = 300; },
       [](const ClusterSettings& s) {
         EXPECT_EQ(s.layer_difference, 255u);
         EXPECT_FALSE(s.diagonal);
       }},
      {[](ClusterTraceOptions& o) { o.layer_difference = -2; },
       [](const ClusterSettings& s) {
         EXPECT_EQ(s.layer_difference, 0u);
         EXPECT_TRUE(s.diagonal);
       }},
      {[](ClusterTraceOptions& o) { o.length_threshold = INFINITY; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.length_threshold, 4.0); }},
      {[](ClusterTraceOptions& o) { o.length_threshold = NAN; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.length_threshold, 4.0); }},
      {[](ClusterTraceOptions& o) { o.length_threshold = 2.0; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.length_threshold, 3.5); }},
      {[](ClusterTraceOptions& o) { o.length_threshold = 12.0; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.length_threshold, 10.0); }},
      {[](ClusterTraceOptions& o) { o.corner_threshold = 200; },
       [](const ClusterSettings& s) { EXPECT_DOUBLE_EQ(s.corner_threshold, std::numbers::pi); }},
      {[](ClusterTraceOptions& o) { o.corner_threshold = -1; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.corner_threshold, 0.0); }},
      {[](ClusterTraceOptions& o) { o.splice_threshold = 90; },
       [](const ClusterSettings& s) {
         EXPECT_DOUBLE_EQ(s.splice_threshold, std::numbers::pi / 2);
       }},
      {[](ClusterTraceOptions& o) { o.max_iterations = 0; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.max_iterations, 1u); }},
      {[](ClusterTraceOptions& o) { o.max_iterations = 1000; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.max_iterations, 100u); }},
      {[](ClusterTraceOptions& o) { o.path_precision = 12; },
       [](const ClusterSettings& s) { EXPECT_EQ(s.path_precision, 8u); }},
      {[](ClusterTraceOptions& o) {
         o.curve_mode = 2;
         o.hierarchy = 1;
         o.black_white = 1;
       },
       [](const ClusterSettings& s) {
         EXPECT_TRUE(s.curve == ClusterCurve::Pixel && s.cutout && s.black_white);
       }},
      {[](ClusterTraceOptions& o) {
         o.curve_mode = 3;
         o.hierarchy = 2;
         o.black_white = 2;
       },
       [](const ClusterSettings& s) {
         EXPECT_TRUE(s.curve == ClusterCurve::Spline && !s.cutout && !s.black_white);
       }},
  };
  for (const Case& c : cases) {
    ClusterTraceOptions changed = o;
    c.set(changed);
    c.check(cluster_settings_from(changed));
  }
}

TEST(ClusterTrace, Numbers) {
  struct Case {
    double value;
    std::uint32_t precision;
    const char* text;
  } fixed[] = {
      {12.5, 2, "12.5"}, {3.0, 2, "3"},           {2.0, 0, "2"},  {1.23456789, 8, "1.23456789"},
      {0.1, 8, "0.1"},   {-0.000000001, 8, "-0"}, {100, 3, "100"}};
  for (const Case& c : fixed) {
    std::string out;
    write_fixed_number(out, c.value, c.precision);
    EXPECT_EQ(out, c.text) << c.value;
  }
  for (auto [value, text] : {std::pair{12.0, "12"},
                             {12.5, "12.5"},
                             {-3.0, "-3"},
                             {1e21, "1000000000000000000000"},
                             {-0.0, "0"}}) {
    std::string out;
    write_plain_number(out, value);
    EXPECT_EQ(out, text);
  }
}

TEST(ClusterTrace, ExactTextOfPixelOutlines) {
  std::vector<ClusterShape> shapes(2);
  shapes[0].color = {10, 11, 12};
  shapes[0].paths.push_back({false, {{2, 3}, {5, 3}, {5, 4}, {2, 4}}, {}});
  shapes[0].paths.push_back({false, {{3, 3}, {4, 3}}, {}});
  TracePath curve;
  for (Point p : {Point{1.5, 2}, Point{4, 2}}) curve.nodes.push_back({p, p, p, 0});
  curve.nodes[0].out = {2.126, 1};
  shapes[1].color = {255, 0, 171};
  shapes[1].paths.push_back({true, {}, curve});
  EXPECT_EQ(
      cluster_svg_text(shapes, 8, 6, 2),
      std::string(kHead) +
          "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"6\">\n"
          "<path d=\"M0,0 L3,0 L3,1 L0,1 Z M1,0 L2,0 Z \" fill=\"#0A0B0C\" "
          "transform=\"translate(2,3)\"/>\n"
          "<path d=\"M0 0 C0.63 -1 2.5 0 2.5 0 C2.5 0 0 0 0 0 Z \" fill=\"#FF00AB\" "
          "transform=\"translate(1.5,2)\"/>\n"
          "</svg>\n");
  EXPECT_EQ(
      cluster_svg_text({ClusterShape{}}, 1, 1, 8),
      std::string(kHead) +
          "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\">\n"
          "<path d=\"\" fill=\"#000000\" transform=\"translate(0,0)\"/>\n</svg>\n");
}

TEST(ClusterTrace, NoShapesStillWritesTheFourLines) {
  ClusterTraceOptions o = engine_defaults();
  EXPECT_EQ(trace(Bitmap(3, 2, 0x00000000), o),
            std::string(kHead) +
                "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"3\" "
                "height=\"2\">\n</svg>\n");
}

TEST(ClusterTrace, BlackAndWhiteLooksAtRedAndKeysOutTransparency) {
  ClusterTraceOptions o = engine_defaults();
  o.black_white = 1;
  o.filter_speckle = 1;
  o.curve_mode = 2;
  Bitmap b(7, 3);
  b.set(1, 1, 0x0000FFFF);  // pure blue: R 0, black
  b.set(3, 1, 0xFF0000FF);  // pure red: not traced
  b.set(5, 1, 0x00000000);  // fully transparent with R 0: keyed out, not black
  const std::string svg = trace(b, o);
  EXPECT_EQ(count(svg, "<path "), 1);
  EXPECT_NE(
      svg.find(
          "<path d=\"M0,0 L1,0 L1,1 L0,1 Z \" fill=\"#000000\" transform=\"translate(1,1)\"/>"),
      std::string::npos)
      << svg;
  // A transparent background, as transparent pictures decode, gives no shape at all.
  EXPECT_EQ(count(trace(Bitmap(9, 9, 0x00000000), o), "<path "), 0);
}

TEST(ClusterTrace, SpeckleFilterIsClamped) {
  ClusterTraceOptions o = engine_defaults();
  o.black_white = 1;
  o.curve_mode = 1;
  Bitmap b(40, 20);
  b.rect(1, 1, 16, 16, 0x000000FF);   // 225 pixels
  b.rect(20, 1, 36, 17, 0x000000FF);  // 256 pixels
  b.set(38, 18, 0x000000FF);          // 1 pixel
  struct Case {
    int speckle;
    int shapes;
  } cases[] = {{20, 1}, {16, 1}, {15, 2}, {-5, 3}, {0, 3}};
  for (const Case& c : cases) {
    o.filter_speckle = c.speckle;
    EXPECT_EQ(count(trace(b, o), "<path "), c.shapes) << c.speckle;
  }
}

TEST(ClusterTrace, ColourWithTransparentBackgroundTracesOnlyOpaqueParts) {
  Bitmap b(20, 16, 0x00000000);
  b.rect(3, 3, 9, 9, 0xC81E1EFF);
  b.rect(12, 4, 18, 12, 0x1E1EC8FF);
  for (int hierarchy : {0, 1}) {
    for (int mode : {0, 1, 2}) {
      ClusterTraceOptions o = engine_defaults();
      o.hierarchy = hierarchy;
      o.curve_mode = mode;
      const std::string svg = trace(b, o);
      EXPECT_EQ(count(svg, "<path "), 2) << svg;
      EXPECT_EQ(count(svg, "fill=\"#C81E1E\""), 1);
      EXPECT_EQ(count(svg, "fill=\"#1E1EC8\""), 1);
      if (mode == 2) {
        EXPECT_NE(svg.find("<path d=\"M0,0 L6,0 L6,6 L0,6 Z \" fill=\"#C81E1E\" "
                           "transform=\"translate(3,3)\"/>"),
                  std::string::npos);
      }
      svgscene::Document doc = svgscene::parse(svg);
      EXPECT_EQ(doc.stats.unclosed, 0);
      EXPECT_EQ(doc.stats.elements, 3);
    }
  }
}

TEST(ClusterTrace, StackedShapesCoverTheLaterOnesAndCutOutsKeepHoles) {
  // A blue square inside a red field.
  Bitmap b(16, 16, 0xFF0000FF);
  b.rect(5, 5, 11, 11, 0x0000FFFF);
  ClusterTraceOptions o = engine_defaults();
  o.curve_mode = 2;
  const std::string stacked = trace(b, o);
  EXPECT_NE(stacked.find("<path d=\"M0,0 L16,0 L16,16 L0,16 Z \" fill=\"#FF0000\""),
            std::string::npos)
      << stacked;
  EXPECT_LT(stacked.find("#FF0000"), stacked.find("#0000FF"));
  o.hierarchy = 1;
  const std::string cutout = trace(b, o);
  EXPECT_NE(
      cutout.find(
          "<path d=\"M0,0 L16,0 L16,16 L0,16 Z M5,11 L11,11 L11,5 L5,5 Z \" fill=\"#FF0000\""),
      std::string::npos)
      << cutout;
}

TEST(ClusterTrace, NearColoursJoinWithinTheLayerDifference) {
  Bitmap b(12, 6, 0x808080FF);
  b.rect(6, 0, 12, 6, 0x8C8C8CFF);  // 12 apart
  ClusterTraceOptions o = engine_defaults();
  o.curve_mode = 2;
  EXPECT_EQ(count(trace(b, o), "<path "), 1);
  o.layer_difference = 8;
  EXPECT_EQ(count(trace(b, o), "<path "), 2);
}

TEST(ClusterTrace, SplinesReadBackAndBadArgumentsGiveNull) {
  Bitmap b(30, 30, 0xFFFFFFFF);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if ((x - 15) * (x - 15) + (y - 15) * (y - 15) < 90) b.set(x, y, 0x103050FF);
  ClusterTraceOptions o = engine_defaults();
  const std::string svg = trace(b, o);
  EXPECT_EQ(count(svg, "<path "), 2);
  EXPECT_GT(count(svg, "C"), 2);
  svgscene::Document doc = svgscene::parse(svg);
  EXPECT_EQ(doc.stats.unclosed, 0);
  EXPECT_EQ(trace_to_svg_text(nullptr, 2, 2, &o), nullptr);
  EXPECT_EQ(trace_to_svg_text(b.data(), 0, 2, &o), nullptr);
  EXPECT_EQ(trace_to_svg_text(b.data(), 2, -2, &o), nullptr);
  EXPECT_EQ(trace_to_svg_text(b.data(), 2, 2, nullptr), nullptr);
  EXPECT_EQ(trace_to_svg_text(b.data(), 2147483647, 2147483647, &o), nullptr);
}

}  // namespace
}  // namespace svgtrace
