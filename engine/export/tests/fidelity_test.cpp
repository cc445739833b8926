// Documents from other programs: what SVG and CSS say must show, beyond the golden documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas/tests/render_test_util.h"
#include "export/export_raster.h"
#include "render/conditional_processing.h"

namespace svgscene {
namespace {

using testing_util::channel;
using testing_util::pixel;

// The document drawn at one pixel per user unit, as export draws it.
CairoSurface draw(const std::string& svg) {
  svgexport::RasterParams p{};
  p.scale = 1;
  p.normalize = true;
  return svgexport::render_surface(svg, "", p, svgexport::SurfaceFactory{}, nullptr, nullptr,
                                   nullptr, nullptr);
}

std::string doc(const std::string& body, const std::string& size = "width='100' height='100'") {
  return "<svg xmlns='http://www.w3.org/2000/svg' " + size + ">" + body + "</svg>";
}

TEST(Fidelity, SystemLanguageMatchesTagsAndPrefixes) {
  const struct {
    const char* list;
    const char* user;
    bool match;
  } cases[] = {
      {"en", "en", true},       {"en-US", "en", true},  {"en", "en-gb", true},
      {"fr, en", "en", true},   {"fr,de", "en", false}, {"", "en", false},
      {"EN-us", "en-US", true}, {"eng", "en", false},   {"e", "en", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(system_language_matches(c.list, c.user), c.match) << c.list << " / " << c.user;
}

TEST(Fidelity, RootPreserveAspectRatioPlacesThePage) {
  const std::string body = "<rect width='100' height='100' fill='#0000ff'/>";
  const struct {
    const char* par;
    int blue_x;   // a column the square covers
    int clear_x;  // one it leaves clear
  } cases[] = {{"xMinYMin meet", 50, 150}, {"xMidYMid meet", 100, 20}, {"xMaxYMax meet", 150, 50}};
  for (const auto& c : cases) {
    const CairoSurface s = draw(doc(body, std::string("width='200' height='100' viewBox='0 0 100 "
                                                      "100' preserveAspectRatio='") +
                                              c.par + "'"));
    ASSERT_TRUE(s) << c.par;
    EXPECT_EQ(pixel(s.get(), c.blue_x, 50), 0xFF0000FFu) << c.par;
    EXPECT_EQ(pixel(s.get(), c.clear_x, 50), 0u) << c.par;
  }
  // "none" stretches: a circle becomes an ellipse twice as wide.
  const CairoSurface s = draw(doc("<circle cx='50' cy='50' r='40' fill='#0000ff'/>",
                                  "width='200' height='100' viewBox='0 0 100 100' "
                                  "preserveAspectRatio='none'"));
  EXPECT_EQ(pixel(s.get(), 25, 50), 0xFF0000FFu);
  EXPECT_EQ(pixel(s.get(), 100, 5), 0u);
}

TEST(Fidelity, CssFilterFunctionsRunInSrgb) {
  const struct {
    const char* filter;
    int r, g, b, a;
  } cases[] = {
      {"grayscale(1)", 54, 54, 54, 255}, {"invert(1)", 0, 255, 255, 255},
      {"opacity(0.5)", 255, 0, 0, 128},  {"brightness(0.5)", 128, 0, 0, 255},
      {"sepia(1)", 100, 89, 69, 255},    {"hue-rotate(180deg)", 0, 109, 109, 255},
      {"saturate(0)", 54, 54, 54, 255},
  };
  for (const auto& c : cases) {
    const CairoSurface s =
        draw(doc(std::string("<rect width='100' height='100' fill='red' style='filter:") +
                 c.filter + "'/>"));
    const std::uint32_t p = pixel(s.get(), 50, 50);
    const int a = channel(p, 0);
    ASSERT_GT(a, 0) << c.filter;
    // Unpremultiply for the comparison.
    EXPECT_NEAR(a, c.a, 2) << c.filter;
    EXPECT_NEAR(channel(p, 1) * 255 / a, c.r, 3) << c.filter;
    EXPECT_NEAR(channel(p, 2) * 255 / a, c.g, 3) << c.filter;
    EXPECT_NEAR(channel(p, 3) * 255 / a, c.b, 3) << c.filter;
  }
  // A blur spreads past the shape; a function in error leaves the node unfiltered.
  const CairoSurface blurred =
      draw(doc("<rect x='30' y='30' width='40' height='40' fill='red' filter='blur(4px)'/>"));
  EXPECT_GT(channel(pixel(blurred.get(), 27, 50), 0), 0);
  const CairoSurface bad =
      draw(doc("<rect width='100' height='100' fill='red' filter='blur(-1px)'/>"));
  EXPECT_EQ(pixel(bad.get(), 50, 50), 0xFFFF0000u);
}

TEST(Fidelity, FiltersInErrorHideTheElementMissingOnesDoNot) {
  const struct {
    const char* defs;
    bool drawn;
  } cases[] = {
      {"<filter id='f'/>", false},
      {"<filter id='f'><feConvolveMatrix order='3' kernelMatrix='1 2'/></filter>", false},
      {"<filter id='f'><feTurbulence baseFrequency='-1'/></filter>", false},
      {"<filter id='f'><feImage href='#nothing'/></filter>", false},
      {"<filter id='f'><feOffset dx='0'/></filter>", true},
      {"<filter id='g'/>", true},  // the reference names nothing: drawn unfiltered
  };
  for (const auto& c : cases) {
    const CairoSurface s = draw(doc(std::string("<defs>") + c.defs +
                                    "</defs><rect width='100' height='100' fill='red' "
                                    "filter='url(#f)'/>"));
    EXPECT_EQ(pixel(s.get(), 50, 50) != 0, c.drawn) << c.defs;
  }
}

TEST(Fidelity, StyleSheetsReachTheDrawingThroughExport) {
  // Export normalises: sheets with attribute selectors, !important and transforms apply.
  const CairoSurface s =
      draw(doc("<style>[data-k='a']{fill:#00ff00} .i{fill:#0000ff !important} "
               ".t{transform:translate(50px,50px)}</style>"
               "<rect data-k='a' width='50' height='50'/>"
               "<rect class='i' style='fill:red' x='50' width='50' height='50'/>"
               "<rect class='t' width='50' height='50' fill='#000000'/>"));
  EXPECT_EQ(pixel(s.get(), 25, 25), 0xFF00FF00u);
  EXPECT_EQ(pixel(s.get(), 75, 25), 0xFF0000FFu);
  EXPECT_EQ(pixel(s.get(), 75, 75), 0xFF000000u);
  EXPECT_EQ(pixel(s.get(), 25, 75), 0u);
}

TEST(Fidelity, AnchorsLeaveTheSpacingAfterTheLastCharacterOut) {
  // Middle and end anchors place the ink, not the spacing after the last character: the middle
  // anchor centres the ink on x whatever the letter spacing; the end anchor ends it the same
  // way with and without spacing.
  auto ink_columns = [](const std::string& body, int& left, int& right) {
    const CairoSurface s = draw(doc(body, "width='300' height='40'"));
    left = 300;
    right = -1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 300; ++x)
        if (channel(pixel(s.get(), x, y), 0) > 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
  };
  const std::string text = "<text x='150' y='30' font-family='DejaVu Sans' font-size='20' ";
  int l0 = 0, r0 = 0, l1 = 0, r1 = 0;
  ink_columns(text + "text-anchor='middle'>MMM</text>", l0, r0);
  ink_columns(text + "text-anchor='middle' letter-spacing='10'>MMM</text>", l1, r1);
  EXPECT_NEAR((l0 + r0) / 2.0, (l1 + r1) / 2.0, 1.0);
  ink_columns(text + "text-anchor='end'>MMM</text>", l0, r0);
  ink_columns(text + "text-anchor='end' letter-spacing='10'>MMM</text>", l1, r1);
  EXPECT_NEAR(r0, r1, 1.0);
}

}  // namespace
}  // namespace svgscene
