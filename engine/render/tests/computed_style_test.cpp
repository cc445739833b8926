#include "render/computed_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace svgscene {
namespace {

Node element(std::vector<std::pair<std::string, std::string>> attrs, const char* tag = "g") {
  Node n;
  n.type = NodeType::Element;
  n.tag = tag;
  n.kind = classify(tag);
  for (auto& [name, value] : attrs) {
    Attr a;
    a.name = name;
    a.has_value = true;
    a.value = value;
    n.attrs.push_back(std::move(a));
  }
  return n;
}

ComputedStyle resolve(std::vector<std::pair<std::string, std::string>> attrs,
                      const ComputedStyle& parent = ComputedStyle{}) {
  return resolve_style(parent, element(std::move(attrs)));
}

// Field-by-field equality, for the "nothing changed" cases.
void expect_same(const ComputedStyle& a, const ComputedStyle& b) {
  EXPECT_EQ(a.fillNone, b.fillNone);
  EXPECT_EQ(a.fillColor, b.fillColor);
  EXPECT_EQ(a.fillServer, b.fillServer);
  EXPECT_EQ(a.fillOpacity, b.fillOpacity);
  EXPECT_EQ(a.fillEvenOdd, b.fillEvenOdd);
  EXPECT_EQ(a.strokeNone, b.strokeNone);
  EXPECT_EQ(a.strokeColor, b.strokeColor);
  EXPECT_EQ(a.strokeServer, b.strokeServer);
  EXPECT_EQ(a.strokeOpacity, b.strokeOpacity);
  EXPECT_EQ(a.strokeWidth, b.strokeWidth);
  EXPECT_EQ(a.lineCap, b.lineCap);
  EXPECT_EQ(a.lineJoin, b.lineJoin);
  EXPECT_EQ(a.miterLimit, b.miterLimit);
  EXPECT_EQ(a.dashArray, b.dashArray);
  EXPECT_EQ(a.dashOffset, b.dashOffset);
  EXPECT_EQ(a.markerStart, b.markerStart);
  EXPECT_EQ(a.markerMid, b.markerMid);
  EXPECT_EQ(a.markerEnd, b.markerEnd);
  EXPECT_EQ(a.fontFamily, b.fontFamily);
  EXPECT_EQ(a.fontSize, b.fontSize);
  EXPECT_EQ(a.fontWeight, b.fontWeight);
  EXPECT_EQ(a.fontSlant, b.fontSlant);
  EXPECT_EQ(a.fontWidth, b.fontWidth);
  EXPECT_EQ(a.fontStretchPct, b.fontStretchPct);
  EXPECT_EQ(a.fontAxes, b.fontAxes);
  EXPECT_EQ(a.fontFeatures, b.fontFeatures);
  EXPECT_EQ(a.textAnchor, b.textAnchor);
  EXPECT_EQ(a.preserveSpace, b.preserveSpace);
  EXPECT_EQ(a.decoration, b.decoration);
  EXPECT_EQ(a.textTransform, b.textTransform);
  EXPECT_EQ(a.smallCaps, b.smallCaps);
  EXPECT_EQ(a.baselineShiftKind, b.baselineShiftKind);
  EXPECT_EQ(a.baselineShift, b.baselineShift);
  EXPECT_EQ(a.letterSpacing, b.letterSpacing);
  EXPECT_EQ(a.wordSpacing, b.wordSpacing);
  EXPECT_EQ(a.kerning, b.kerning);
  EXPECT_EQ(a.hScale, b.hScale);
  EXPECT_EQ(a.vScale, b.vScale);
  EXPECT_EQ(a.color, b.color);
  EXPECT_EQ(a.visible, b.visible);
}

// A parent with every field away from its initial value.
ComputedStyle busy_parent() {
  return resolve({{"color", "#010203"},
                  {"fill", "url(#g) #00ff00"},
                  {"fill-opacity", "0.5"},
                  {"fill-rule", "evenodd"},
                  {"stroke", "blue"},
                  {"stroke-opacity", "0.25"},
                  {"stroke-width", "3"},
                  {"stroke-linecap", "round"},
                  {"stroke-linejoin", "bevel"},
                  {"stroke-miterlimit", "9"},
                  {"stroke-dasharray", "4 2"},
                  {"stroke-dashoffset", "1"},
                  {"marker", "url(#m)"},
                  {"font-family", "Serif"},
                  {"font-size", "20"},
                  {"font-weight", "bold"},
                  {"font-style", "italic"},
                  {"font-stretch", "condensed"},
                  {"font-variation-settings", "'wght' 600"},
                  {"font-feature-settings", "'liga' 0"},
                  {"text-anchor", "middle"},
                  {"xml:space", "preserve"},
                  {"text-decoration", "underline"},
                  {"text-transform", "uppercase"},
                  {"font-variant", "small-caps"},
                  {"letter-spacing", "2"},
                  {"word-spacing", "3"},
                  {"font-kerning", "none"},
                  {"data-fnwa-hscale", "150"},
                  {"data-fnwa-vscale", "50"},
                  {"visibility", "hidden"},
                  {"baseline-shift", "super"}});
}

TEST(ResolveStyle, InitialValues) {
  const ComputedStyle s;
  EXPECT_FALSE(s.fillNone);
  EXPECT_EQ(s.fillColor, 0xFF000000u);
  EXPECT_TRUE(s.strokeNone);
  EXPECT_EQ(s.strokeWidth, 1.0);
  EXPECT_EQ(s.miterLimit, 4.0);
  EXPECT_EQ(s.fontFamily, "Sans");
  EXPECT_EQ(s.fontSize, 24.0);
  EXPECT_EQ(s.fontWeight, 400);
  EXPECT_EQ(s.fontWidth, 5);
  EXPECT_TRUE(s.kerning);
  EXPECT_TRUE(s.visible);
}

TEST(ResolveStyle, PlainElementCopiesItsParentButNotTheBaselineShift) {
  const ComputedStyle parent = busy_parent();
  ASSERT_EQ(parent.baselineShiftKind, 1);
  ComputedStyle expected = parent;
  expected.baselineShiftKind = 0;
  expected.baselineShift = 0;
  expect_same(resolve({}, parent), expected);
  // Attributes that are not properties change nothing either.
  expect_same(resolve({{"id", "a"}, {"transform", "scale(2)"}, {"opacity", "0.1"}}, parent),
              expected);
}

TEST(ResolveStyle, InheritKeepsTheParentsPaint) {
  ComputedStyle parent = resolve({{"fill", "none"}, {"stroke", "url(#s) red"}});
  ASSERT_TRUE(parent.fillNone);
  ComputedStyle child = resolve({{"fill", "inherit"}, {"stroke", " INHERIT "}}, parent);
  EXPECT_TRUE(child.fillNone);  // the parent says none: the child paints nothing
  EXPECT_FALSE(child.strokeNone);
  EXPECT_EQ(child.strokeServer, "s");
  EXPECT_EQ(child.strokeColor, 0xFFFF0000u);

  parent = resolve({{"fill", "url(#g) #00ff00"}});
  child = resolve({{"style", "fill: inherit"}, {"fill", "red"}}, parent);
  EXPECT_EQ(child.fillServer, "g");
  EXPECT_EQ(child.fillColor, 0xFF00FF00u);
}

TEST(ResolveStyle, PaintValues) {
  const ComputedStyle parent = resolve({{"fill", "#123456"}, {"stroke", "url(#s)"}});
  ComputedStyle s = resolve({{"fill", "url(#g) red"}}, parent);
  EXPECT_EQ(s.fillServer, "g");
  EXPECT_EQ(s.fillColor, 0xFFFF0000u);
  EXPECT_FALSE(s.fillNone);

  s = resolve({{"fill", "url(#g)"}}, parent);  // no fallback: the inherited colour stays
  EXPECT_EQ(s.fillServer, "g");
  EXPECT_EQ(s.fillColor, 0xFF123456u);

  s = resolve({{"fill", "url(#g) none"}}, parent);
  EXPECT_TRUE(s.fillNone);
  EXPECT_EQ(s.fillServer, "");

  s = resolve({{"fill", "bogus"}, {"stroke", "green"}}, resolve({{"fill", "none"}}, parent));
  EXPECT_FALSE(s.fillNone);  // an unknown form clears none and the server, keeps the colour
  EXPECT_EQ(s.fillColor, 0xFF123456u);
  EXPECT_EQ(s.strokeServer, "");  // a plain colour replaces the inherited server
  EXPECT_EQ(s.strokeColor, 0xFF008000u);
  EXPECT_FALSE(s.strokeNone);
}

TEST(ResolveStyle, CurrentColorIsTheElementsOwnColour) {
  const ComputedStyle parent = resolve({{"color", "red"}});
  const ComputedStyle s = resolve({{"fill", "currentColor"}, {"color", "blue"}}, parent);
  EXPECT_EQ(s.fillColor, 0xFF0000FFu);
  EXPECT_EQ(s.color, 0xFF0000FFu);
  const ComputedStyle child = resolve({{"color", "lime"}}, s);
  EXPECT_EQ(child.fillColor, 0xFF0000FFu);  // the resolved colour is inherited, not the keyword
  EXPECT_EQ(resolve({{"color", "nonsense"}}, s).color, 0xFF0000FFu);
}

TEST(ResolveStyle, OpacitiesRuleAndWidth) {
  struct Case {
    const char* value;
    double expect;
  };
  for (const Case& c : {Case{"1.5", 1}, Case{"-0.2", 0}, Case{"50%", 0.5}, Case{"x", 0.7}}) {
    ComputedStyle parent;
    parent.fillOpacity = 0.7;
    parent.strokeOpacity = 0.7;
    const ComputedStyle s =
        resolve({{"fill-opacity", c.value}, {"stroke-opacity", c.value}}, parent);
    EXPECT_EQ(s.fillOpacity, c.expect) << c.value;
    EXPECT_EQ(s.strokeOpacity, c.expect) << c.value;
  }
  ComputedStyle parent = resolve({{"fill-rule", "evenodd"}, {"stroke-width", "5"}});
  EXPECT_TRUE(parent.fillEvenOdd);
  EXPECT_FALSE(resolve({{"fill-rule", "nonzero"}}, parent).fillEvenOdd);
  EXPECT_TRUE(resolve({{"fill-rule", " EvenOdd "}}, parent).fillEvenOdd);
  EXPECT_EQ(resolve({{"stroke-width", "10%"}}, parent).strokeWidth, 5);
  // The em of stroke-width is the inherited font size, even when the element sets its own.
  EXPECT_EQ(resolve({{"stroke-width", "0.5em"}, {"font-size", "10"}}, parent).strokeWidth, 12);
  EXPECT_EQ(resolve({{"stroke-width", "1in"}}, parent).strokeWidth, 96);
}

TEST(ResolveStyle, DeclarationsBeatAttributes) {
  const ComputedStyle s = resolve({{"fill", "green"},
                                   {"style", "Fill : red ; fill: blue; stroke-width: 4"},
                                   {"stroke-width", "2"},
                                   {"stroke", "black"}});
  EXPECT_EQ(s.fillColor, 0xFF0000FFu);
  EXPECT_EQ(s.strokeWidth, 4);
  EXPECT_FALSE(s.strokeNone);
  EXPECT_EQ(resolve({{"style", "fill red"}, {"fill", "green"}}).fillColor, 0xFF008000u);
  // xml:space comes from the attribute only.
  EXPECT_FALSE(resolve({{"style", "space: preserve"}}).preserveSpace);
  EXPECT_TRUE(resolve({{"xml:space", "preserve"}}).preserveSpace);
  // Only the first attribute of a name counts; a bare attribute counts as absent.
  Node n = element({{"fill", "red"}, {"fill", "blue"}});
  EXPECT_EQ(resolve_style(ComputedStyle{}, n).fillColor, 0xFFFF0000u);
  n.attrs[0].has_value = false;
  EXPECT_EQ(resolve_style(ComputedStyle{}, n).fillColor, 0xFF000000u);
}

TEST(ResolveStyle, StrokeGeometry) {
  ComputedStyle parent = resolve({{"stroke-linecap", "round"},
                                  {"stroke-linejoin", "round"},
                                  {"stroke-miterlimit", "7"},
                                  {"stroke-dashoffset", "3"}});
  ComputedStyle s = resolve({{"stroke-linecap", "inherit"},
                             {"stroke-linejoin", "SQUARE"},
                             {"stroke-miterlimit", "x"},
                             {"stroke-dashoffset", "2px"}},
                            parent);
  EXPECT_EQ(s.lineCap, 0);
  EXPECT_EQ(s.lineJoin, 0);
  EXPECT_EQ(s.miterLimit, 7);
  EXPECT_EQ(s.dashOffset, 2);
  EXPECT_EQ(resolve({{"stroke-linecap", "Square"}, {"stroke-linejoin", "bevel"}}).lineCap, 2);
  EXPECT_EQ(resolve({{"stroke-linejoin", "bevel"}}).lineJoin, 2);

  struct Case {
    const char* value;
    std::vector<float> dashes;
  };
  const Case cases[] = {{"5 -1 3", {}},
                        {"0 0", {}},
                        {"none", {}},
                        {"", {}},
                        {"5 3 2", {5, 3, 2, 5, 3, 2}},
                        {"5,3", {5, 3}},
                        {"5px, 3px", {5, 3}},
                        {"0 4", {0, 4}},
                        {"1e39 1", {3.4028234663852886e38f, 1}},
                        {"1e-300 1e-300", {}}};
  parent = resolve({{"stroke-dasharray", "9 9"}});
  for (const Case& c : cases) {
    EXPECT_EQ(resolve({{"stroke-dasharray", c.value}}, parent).dashArray, c.dashes) << c.value;
  }
}

TEST(ResolveStyle, VisibilityAndMarkers) {
  const ComputedStyle hidden = resolve({{"visibility", "hidden"}});
  EXPECT_FALSE(hidden.visible);
  EXPECT_FALSE(resolve({{"visibility", "inherit"}}, hidden).visible);
  EXPECT_FALSE(resolve({{"visibility", "collapse"}}).visible);
  EXPECT_TRUE(resolve({{"visibility", "Visible"}}, hidden).visible);

  // "marker" is a CSS shorthand: it counts in a style declaration, not as an attribute.
  EXPECT_EQ(resolve({{"marker", "url(#a)"}}).markerStart, "");
  ComputedStyle s = resolve({{"style", "marker: url(#a)"}, {"marker-end", "url(#b)"}});
  EXPECT_EQ(s.markerStart, "a");
  EXPECT_EQ(s.markerMid, "a");
  EXPECT_EQ(s.markerEnd, "b");
  s = resolve({{"marker-mid", "none"}, {"marker-start", "red"}}, s);
  EXPECT_EQ(s.markerStart, "");
  EXPECT_EQ(s.markerMid, "");
  EXPECT_EQ(s.markerEnd, "b");
}

TEST(ResolveStyle, StrokeLengthsWithUnitsAndPercentages) {
  ComputedStyle viewport;
  viewport.viewportDiagonal = viewport_diagonal(300, 400);  // sqrt(125000)
  const double d = std::sqrt(125000.0);
  EXPECT_NEAR(resolve({{"stroke-width", "10%"}}, viewport).strokeWidth, d / 10, 1e-9);
  EXPECT_NEAR(resolve({{"stroke-width", "1in"}}, viewport).strokeWidth, 96, 1e-9);
  // Without a known viewport a percentage keeps the inherited width.
  EXPECT_EQ(resolve({{"stroke-width", "10%"}}).strokeWidth, 1.0);
  const ComputedStyle dashed =
      resolve({{"stroke-dasharray", "1%, 2mm 0.5em"}, {"stroke-dashoffset", "1pt"}}, viewport);
  ASSERT_EQ(dashed.dashArray.size(), 6u);
  EXPECT_NEAR(dashed.dashArray[0], d / 100, 1e-4);
  EXPECT_NEAR(dashed.dashArray[1], 2 * 96 / 25.4, 1e-4);
  EXPECT_NEAR(dashed.dashArray[2], 12, 1e-4);  // half the 24 px default font size
  EXPECT_NEAR(dashed.dashOffset, 96.0 / 72, 1e-9);
  EXPECT_TRUE(resolve({{"stroke-dasharray", "5 x"}}).dashArray.empty());  // invalid: solid
}

TEST(ResolveStyle, FontShorthand) {
  const struct {
    const char* font;
    int slant, weight;
    bool small_caps;
    double size;
    const char* family;
  } cases[] = {
      {"bold 30px DejaVu Serif", 0, 700, false, 30, "DejaVu Serif"},
      {"italic small-caps 600 12pt/2 'A B', serif", 1, 600, true, 16, "'A B', serif"},
      {"large sans-serif", 0, 400, false, 18, "sans-serif"},
      {"150% x", 0, 400, false, 36, "x"},
  };
  for (const auto& c : cases) {
    const ComputedStyle s = resolve({{"style", std::string("font: ") + c.font}});
    EXPECT_EQ(s.fontSlant, c.slant) << c.font;
    EXPECT_EQ(s.fontWeight, c.weight) << c.font;
    EXPECT_EQ(s.smallCaps, c.small_caps) << c.font;
    EXPECT_DOUBLE_EQ(s.fontSize, c.size) << c.font;
    EXPECT_EQ(s.fontFamily, c.family) << c.font;
  }
  // Not a shorthand (no size or no family): nothing changes; a longhand beside it wins.
  EXPECT_EQ(resolve({{"style", "font: bold"}}).fontWeight, 400);
  EXPECT_EQ(resolve({{"style", "font: bold 10px"}}).fontSize, 24);
  EXPECT_EQ(resolve({{"style", "font: 10px a; font-size: 20px"}}).fontSize, 20);
}

TEST(ResolveStyle, FontProperties) {
  ComputedStyle parent;  // font size 24
  EXPECT_EQ(resolve({{"font-size", "50%"}}, parent).fontSize, 12);
  EXPECT_EQ(resolve({{"font-size", "x%"}}, parent).fontSize, 24);
  EXPECT_EQ(resolve({{"font-size", "2em"}}, parent).fontSize, 48);
  EXPECT_EQ(resolve({{"font-size", "12pt"}}, parent).fontSize, 16);
  EXPECT_EQ(resolve({{"font-size", "large"}}, parent).fontSize, 24);
  EXPECT_EQ(resolve({{"font-family", "  'Noto Sans', serif "}}).fontFamily, "'Noto Sans', serif");
  EXPECT_EQ(resolve({{"font-family", "   "}}).fontFamily, "Sans");

  struct Weight {
    int inherited;
    const char* value;
    int expect;
  };
  const Weight weights[] = {{700, "bolder", 900},  {500, "bolder", 800}, {400, "lighter", 100},
                            {700, "lighter", 400}, {500, "0", 500},      {500, "1200", 1000},
                            {500, "bold", 700},    {700, "normal", 400}, {500, "649.5", 650},
                            {500, "heavy", 500},   {500, "0.4", 500},    {500, "1e300", 1000}};
  for (const Weight& w : weights) {
    ComputedStyle p;
    p.fontWeight = w.inherited;
    EXPECT_EQ(resolve({{"font-weight", w.value}}, p).fontWeight, w.expect)
        << w.inherited << " " << w.value;
  }

  ComputedStyle s = resolve({{"font-style", "oblique"}, {"font-stretch", "expanded"}});
  EXPECT_EQ(s.fontSlant, 2);
  EXPECT_EQ(s.fontWidth, 7);
  EXPECT_EQ(s.fontStretchPct, 125);
  s = resolve({{"font-style", "inherit"}, {"font-stretch", "wide"}}, s);
  EXPECT_EQ(s.fontSlant, 0);
  EXPECT_EQ(s.fontWidth, 7);  // an unreadable stretch keeps the inherited width
  EXPECT_EQ(s.fontStretchPct, 125);

  s = resolve({{"font-variation-settings", "'wght' 650"}, {"font-feature-settings", "'smcp'"}});
  ASSERT_EQ(s.fontAxes.size(), 1u);
  EXPECT_EQ(s.fontAxes[0].value, 650.f);
  ASSERT_EQ(s.fontFeatures.size(), 1u);
  EXPECT_EQ(s.fontFeatures[0].value, 1u);
  s = resolve({{"font-variation-settings", "normal"}}, s);
  EXPECT_TRUE(s.fontAxes.empty());
  EXPECT_EQ(s.fontFeatures.size(), 1u);
}

TEST(ResolveStyle, TextProperties) {
  ComputedStyle s = resolve({{"text-anchor", "end"},
                             {"text-decoration", "Underline Line-Through"},
                             {"text-transform", "lowercase"},
                             {"font-variant", "all-small-caps"}});
  EXPECT_EQ(s.textAnchor, 2);
  EXPECT_EQ(s.decoration, 5);
  EXPECT_EQ(s.textTransform, 2);
  EXPECT_TRUE(s.smallCaps);
  s = resolve({{"text-anchor", "inherit"},
               {"text-decoration", "underline none"},
               {"font-variant", "normal"}},
              s);
  EXPECT_EQ(s.textAnchor, 0);
  EXPECT_EQ(s.decoration, 0);
  EXPECT_FALSE(s.smallCaps);
  EXPECT_EQ(resolve({{"text-decoration", "overline"}}).decoration, 2);

  // Spacing is measured in the element's own font size.
  s = resolve({{"letter-spacing", "0.1em"}, {"font-size", "20"}, {"word-spacing", "1ex"}});
  EXPECT_DOUBLE_EQ(s.letterSpacing, 2);
  EXPECT_DOUBLE_EQ(s.wordSpacing, 10);
  s = resolve({{"letter-spacing", "normal"}, {"word-spacing", ""}}, s);
  EXPECT_EQ(s.letterSpacing, 0);
  EXPECT_EQ(s.wordSpacing, 0);
}

TEST(ResolveStyle, KerningAndScales) {
  EXPECT_FALSE(resolve({{"font-kerning", "none"}}).kerning);
  ComputedStyle off;
  off.kerning = false;
  EXPECT_TRUE(resolve({{"font-kerning", "auto"}}, off).kerning);
  EXPECT_FALSE(resolve({{"font-kerning", "bogus"}}, off).kerning);
  // The editor's switch is read last and wins.
  EXPECT_FALSE(resolve({{"font-kerning", "normal"}, {"data-fnwa-kerning", "off"}}).kerning);
  EXPECT_TRUE(resolve({{"font-kerning", "none"}, {"data-fnwa-kerning", "Auto"}}).kerning);
  EXPECT_FALSE(resolve({{"data-fnwa-kerning", "0"}}).kerning);

  ComputedStyle parent;
  parent.hScale = 0.8;
  EXPECT_EQ(resolve({{"data-fnwa-hscale", "150"}}, parent).hScale, 1.5);
  EXPECT_EQ(resolve({{"data-fnwa-hscale", "0"}}, parent).hScale, 0.8);
  EXPECT_EQ(resolve({{"data-fnwa-hscale", "abc"}}, parent).hScale, 0.8);
  EXPECT_EQ(resolve({{"data-fnwa-hscale", "inf"}}, parent).hScale, 0.8);
  EXPECT_EQ(resolve({{"data-fnwa-vscale", " 25% "}}).vScale, 0.25);
}

TEST(ResolveStyle, BaselineShift) {
  ComputedStyle parent;
  parent.fontSize = 20;
  struct Case {
    const char* value;
    int kind;
    double shift;
  };
  const Case cases[] = {{"super", 1, 0}, {"SUB", 2, 0},    {"baseline", 0, 0}, {"0", 0, 0},
                        {"0px", 0, 0},   {"0%", 0, 0},     {"", 0, 0},         {"-30%", 3, -6},
                        {"4", 3, 4},     {"0.5em", 3, 10}, {"x", 0, 0},        {"initial", 0, 0}};
  for (const Case& c : cases) {
    const ComputedStyle s = resolve({{"baseline-shift", c.value}}, parent);
    EXPECT_EQ(s.baselineShiftKind, c.kind) << c.value;
    EXPECT_DOUBLE_EQ(s.baselineShift, c.shift) << c.value;
  }
  // The shift uses the element's own font size.
  EXPECT_DOUBLE_EQ(resolve({{"baseline-shift", "50%"}, {"font-size", "10"}}).baselineShift, 5);
}

}  // namespace
}  // namespace svgscene
