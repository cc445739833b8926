#include "geometry/brushes/art.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "geometry/brushes/brush.h"

namespace svgscene::brushlib {
namespace {

void expect_rgb(const RGB& c, double r, double g, double b) {
  EXPECT_NEAR(c.r, r, 1e-12);
  EXPECT_NEAR(c.g, g, 1e-12);
  EXPECT_NEAR(c.b, b, 1e-12);
}

TEST(BrushColour, ParseAcceptedForms) {
  struct Case {
    const char* text;
    double r, g, b;
  };
  const Case cases[] = {
      {"#ABC", 170 / 255.0, 187 / 255.0, 204 / 255.0},
      {"#00ff80", 0, 1, 128 / 255.0},
      {"rgb(255, 0, 0)", 1, 0, 0},
      {" RGBA( 100% , 0% , 0%, 0.5 )", 1, 0, 0},
      {"rgb(300,-5,128)", 1, 0, 128 / 255.0},
      {"  orange ", 1, 165 / 255.0, 0},
      {"Navy", 0, 0, 128 / 255.0},
  };
  for (const Case& c : cases) {
    RGB out;
    ASSERT_TRUE(parse_color(c.text, out)) << c.text;
    expect_rgb(out, c.r, c.g, c.b);
  }
}

TEST(BrushColour, ParseRefusalsLeaveTheOutputAlone) {
  for (const char* bad : {"#abcd", "#12345g", "", "   ", "rgb(10 20 30)", "rgb(1,2)", "rgb(1,2,3",
                          "Navy Blue", "rgb(nan,0,0)", "\xC3\x89red", "red\xA0"}) {
    RGB out{0.5, 0.5, 0.5};
    EXPECT_FALSE(parse_color(bad, out)) << bad;
    expect_rgb(out, 0.5, 0.5, 0.5);
  }
  // Bytes past ASCII are neither white space nor letters, whatever the locale.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr) {
    RGB out;
    EXPECT_FALSE(parse_color("\xA0red", out));
    std::setlocale(LC_CTYPE, saved.c_str());
  }
}

TEST(BrushColour, HexGrayAndRgb8) {
  EXPECT_EQ(to_hex(RGB{0.5, 0.5, 0.5}), "#808080");
  EXPECT_EQ(to_hex(RGB{-1, 2, 0.2}), "#00ff33");
  EXPECT_EQ(to_hex(RGB{NAN, 0, 0}), "#ff0000");
  expect_rgb(gray(0.25), 0.75, 0.75, 0.75);
  expect_rgb(rgb8(255, 0, 51), 1, 0, 0.2);
}

TEST(BrushColour, Colorize) {
  const RGB red{1, 0, 0};
  expect_rgb(colorize_color(RGB{0, 0, 0}, Colorization{1, {}}, red), 1, 0, 0);
  expect_rgb(colorize_color(RGB{1, 1, 1}, Colorization{1, {}}, red), 1, 1, 1);
  // A grey of luminance exactly 0.5 under tints and shades.
  expect_rgb(colorize_color(RGB{0.5, 0.5, 0.5}, Colorization{2, {}}, red), 1, 0, 0);
  expect_rgb(colorize_color(RGB{0, 0, 1}, Colorization{3, {0, 0, 1}}, red), 1, 0, 0);
  expect_rgb(colorize_color(RGB{0.3, 0.3, 0.3}, Colorization{3, {0, 0, 1}}, red), 0.3, 0.3, 0.3);
  // Green shifted by the hue from blue (240) to red (0): 120 - 240 = -120, so blue.
  expect_rgb(colorize_color(RGB{0, 1, 0}, Colorization{3, {0, 0, 1}}, red), 0, 0, 1);
  expect_rgb(colorize_color(RGB{0.2, 0.4, 0.6}, Colorization{7, {}}, red), 0.2, 0.4, 0.6);
}

TEST(BrushArt, CubicPathNormalForm) {
  const PathData q = cubic_path(parse_path_d("M0 0 Q10 0 10 10"));
  ASSERT_EQ(q.segs.size(), 2u);
  EXPECT_EQ(q.segs[1].kind, SegKind::CubicTo);
  EXPECT_NEAR(q.segs[1].pts[0].x, 20.0 / 3, 1e-12);
  EXPECT_NEAR(q.segs[1].pts[1].y, 10.0 / 3, 1e-12);
  EXPECT_EQ(piece_path_d(cubic_path(parse_path_d("L5 5")), true), "M0 0 L5 5");
  EXPECT_EQ(piece_path_d(cubic_path(parse_path_d("M1 1 L2 2 Z L3 3")), true),
            "M1 1 L2 2 Z M1 1 L3 3");
  EXPECT_TRUE(cubic_path(parse_path_d("Z")).segs.empty());
  for (const PathSeg& s : cubic_path(parse_path_d("M0 0 A5 5 0 0 1 10 0")).segs)
    EXPECT_TRUE(s.kind == SegKind::MoveTo || s.kind == SegKind::CubicTo);
}

TEST(BrushArt, PiecePathText) {
  const PathData p = parse_path_d("M10 20 C30.5 0 40 -1.25 50 20 Z");
  EXPECT_EQ(piece_path_d(p, false), "M10 20 C30.5 0 40 -1.25 50 20 Z");
  EXPECT_EQ(piece_path_d(parse_path_d("M0 0 A5 5 0 0 1 10 0"), false), "M0 0 L10 0");
  EXPECT_EQ(piece_path_d(parse_path_d("M0.0005 -0.0005 L1.23449 0.1"), false),
            "M0.001 -0.001 L1.234 0.1");
  EXPECT_EQ(piece_path_d(parse_path_d("M0.0005 1.23449"), true), "M0.0005 1.23449");
}

TEST(BrushArt, BoundsAndTransform) {
  EXPECT_TRUE(art_bounds(art_group(std::vector<ArtNode>{})).empty());
  std::vector<ArtNode> kids{ArtNode{}, art_path(parse_path_d("M0 0 L2 3"), true, RGB{})};
  const Rect r = art_bounds(art_group(kids));
  EXPECT_TRUE(kids.empty());
  EXPECT_EQ(r.x0, 0);
  EXPECT_EQ(r.y1, 3);

  ArtNode leaf = art_path(parse_path_d("M1 1 L2 2"), false, RGB{});
  leaf.stroked = true;
  leaf.stroke_width = 1;
  ArtNode scaled = leaf;
  art_transform(scaled, Mat3{2, 0, 0, 3, 0, 0}, true);
  EXPECT_NEAR(scaled.stroke_width, std::sqrt(6.0), 1e-12);
  EXPECT_EQ(scaled.path.segs[1].pts[0].y, 6);
  art_transform(leaf, Mat3{2, 0, 0, 3, 0, 0}, false);
  EXPECT_EQ(leaf.stroke_width, 1);
}

TEST(BrushArt, FitScale) {
  Brush ink = make_brush("i", Kind::ink);
  ink.ink.smoothing = 50;
  EXPECT_DOUBLE_EQ(fit_scale(ink), 4);
  ink.ink.smoothing = 250;
  EXPECT_DOUBLE_EQ(fit_scale(ink), 9);
  ink.ink.smoothing = NAN;
  EXPECT_DOUBLE_EQ(fit_scale(ink), 1);
  EXPECT_DOUBLE_EQ(fit_scale(make_brush("c", Kind::calligraphic)), 1);
}

}  // namespace
}  // namespace svgscene::brushlib
