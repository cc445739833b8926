#include "geometry/freehand/text_pencil.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

// One advance per byte of an ASCII text, each `w` wide.
struct Measured {
  std::string text;
  std::vector<double> advances;
  std::vector<std::size_t> bounds;
  Measured(std::string t, double w) : text(std::move(t)) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      advances.push_back(w);
      bounds.push_back(i);
    }
    bounds.push_back(text.size());
  }
  TextPencilSlice slice(double length, std::size_t start = 0,
                        const TextPencilSliceOptions& o = {}) const {
    return text_pencil_slice(text, advances, bounds, start, o, length);
  }
};

TEST(TextPencilColours, ParseAndMix) {
  std::array<int, 3> rgb{};
  ASSERT_TRUE(parse_hex_rgb(" #fA0\t", rgb));
  EXPECT_EQ(rgb, (std::array<int, 3>{255, 170, 0}));
  ASSERT_TRUE(parse_hex_rgb("11223380", rgb));
  EXPECT_EQ(rgb, (std::array<int, 3>{17, 34, 51}));
  for (const char* bad : {"", "#12", "#12345", "red", "#ggg"})
    EXPECT_FALSE(parse_hex_rgb(bad, rgb));
  EXPECT_EQ(mix_hex_colors("#000", "#ffffff", 0.5), "#808080");
  EXPECT_EQ(mix_hex_colors("red", "#fff", 0.5), "");
  EXPECT_EQ(mix_hex_colors("#000", "#fff", 7), "#ffffff");
  EXPECT_EQ(mix_hex_colors("#000", "#fff", std::nan("")), "#000000");
}

TEST(TextPencilSpeed, ScaleAndMix) {
  TextPencilSpeedProfile p;
  p.speed_ref = 10;
  p.min_scale = 0.5;
  p.max_scale = 2;
  p.ratio_base = 2;
  struct Case {
    double speed, scale, mix;
  } cases[] = {{0, 0.5, 0}, {-1, 0.5, 0}, {5, 0.5, 0}, {10, 1, 0.5}, {20, 2, 1}, {1000, 2, 1}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(text_pencil_speed_scale(p, c.speed), c.scale) << c.speed;
    EXPECT_DOUBLE_EQ(text_pencil_speed_mix(p, c.speed), c.mix) << c.speed;
  }
}

TEST(TextPencilSliceTest, FitsWordsAndSpaces) {
  const Measured m("  hello big world", 10);
  EXPECT_EQ(m.slice(5).count, 0u);  // shorter than one character
  TextPencilSlice s = m.slice(75);
  EXPECT_EQ(s.first, 2u);  // leading blanks skipped
  EXPECT_EQ(s.text, "hello b");
  EXPECT_EQ(s.next, 9u);
  EXPECT_EQ(s.runs.size(), 1u);
  EXPECT_EQ(s.natural_length, 70);

  TextPencilSliceOptions words;
  words.per_word = 1;
  s = m.slice(75, 0, words);
  EXPECT_EQ(s.text, "hello");
  EXPECT_EQ(s.next, 8u);
  s = m.slice(60, s.next, words);  // the next slice starts after the blank
  EXPECT_EQ(s.first, 8u);
  EXPECT_EQ(s.text, "big");
  // No blank after the first character: cut inside the word.
  EXPECT_EQ(Measured("abcdef", 10).slice(35, 0, words).text, "abc");
  // A slice never ends with white space; a start beyond the text falls back.
  EXPECT_EQ(m.slice(60).text, "hello");
  EXPECT_EQ(m.slice(60).next, 8u);
  EXPECT_EQ(m.slice(60, 99).text, "hello");

  TextPencilSliceOptions natural;
  natural.natural_spacing = 1;
  s = Measured("abc", 10).slice(50, 0, natural);
  EXPECT_EQ(s.letter_spacing, 10);
  EXPECT_EQ(Measured("a", 10).slice(50, 0, natural).letter_spacing, 0);
}

TEST(TextPencilSliceTest, MeasurementsThatDoNotMatchGiveNothing) {
  const std::string text = "abc";
  const std::vector<double> adv{1, 1, 1};
  const std::vector<std::vector<std::size_t>> bad{
      {0, 1, 2},      // too few
      {0, 2, 1, 3},   // falling back
      {0, 1, 2, 9},   // past the text
      {0, 1, 99, 3},  // past it in the middle
  };
  for (const auto& b : bad) {
    EXPECT_EQ(text_pencil_slice(text, adv, b, 0, {}, 100).count, 0u);
  }
  EXPECT_EQ(text_pencil_slice(text, adv, {0, 1, 2, 3}, 0, {}, 100).text, "abc");
  EXPECT_EQ(text_pencil_slice("", {}, {0}, 0, {}, 100).count, 0u);
  EXPECT_EQ(text_pencil_slice(text, {1, std::nan(""), 1}, {0, 1, 2, 3}, 0, {}, 100).text, "a");
}

TEST(TextPencilSliceTest, SizeAndColourBySpeed) {
  const Measured m("abcdefghij", 10);
  TextPencilSliceOptions o;
  TextPencilSpeedProfile& p = o.profile;
  p.size_by_speed = true;
  p.color_by_speed = true;
  p.positions = {0, 50, 100};
  p.speeds = {0, 13, 100};
  p.speed_ref = 10;
  p.min_scale = 0.5;
  p.max_scale = 2;
  p.ratio_base = 3;
  p.slow_color = "#000";
  p.fast_color = "#ffffff";
  const TextPencilSlice s = m.slice(1000, 0, o);
  ASSERT_GT(s.count, 2u);
  EXPECT_EQ(s.scales[0], 0.5);  // speed 0: the smallest scale and the slow colour
  EXPECT_EQ(s.fills[0], "#000000");
  for (double v : s.scales) {
    EXPECT_GE(v, 0.5);
    EXPECT_LE(v, 2);
    EXPECT_NEAR(std::round(v / 0.05) * 0.05, v, 1e-9);
  }
  std::string joined;
  for (const TextPencilRun& r : s.runs) joined += r.text;
  EXPECT_EQ(joined, s.text);
  EXPECT_GT(s.runs.size(), 1u);
}

class TextPencilScene : public ::testing::Test {
 protected:
  TextPencilScene() : scene(parse("<svg><g id=\"layer\"/></svg>")) {
    layer = scene.root().children[0].children[0].nid;
  }
  Scene scene;
  std::uint64_t layer = 0;
  int calls = 0;
  std::function<std::string()> make_id = [this] { return "t" + std::to_string(++calls); };
};

TEST_F(TextPencilScene, PlainAndStyledText) {
  TextPencilStyle style;
  style.font_size = 12;
  style.stroke = "#f00";
  TextPencilResult r =
      text_pencil_stroke_text(scene, layer, 0, "M0 0L100 0", "a<b>&\"c'", style, make_id, true);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "Text Pencil");
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{r.text_nid});
  EXPECT_EQ(serialize(*scene.find(r.path_nid)),
            "<path id=\"t1\" d=\"M0 0L100 0\" fill=\"none\" stroke=\"none\" "
            "style=\"pointer-events:inherit\"/>");
  EXPECT_EQ(serialize(*scene.find(r.text_nid)),
            "<text id=\"t2\" fill=\"#000000\" stroke=\"#f00\" stroke-width=\"0\" font-size=\"12\" "
            "font-family=\"Helvetica\" xml:space=\"preserve\"><textPath xlink:href=\"#t1\">"
            "a&lt;b&gt;&amp;\"c'</textPath></text>");

  style = {};
  style.font_size = 0;
  style.letter_spacing = 1.5;
  r = text_pencil_stroke(scene, layer, 9, "M0 0", {{"ab", 1.5, ""}, {"c", 1, ""}, {"d", 1, "#123"}},
                         style, make_id, false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(serialize(*scene.find(r.text_nid)),
            "<text id=\"t4\" fill=\"#000000\" font-size=\"24\" font-family=\"Helvetica\" "
            "letter-spacing=\"1.5\" xml:space=\"preserve\"><textPath xlink:href=\"#t3\">"
            "<tspan font-size=\"36\">ab</tspan>c<tspan fill=\"#123\">d</tspan></textPath></text>");
  EXPECT_EQ(scene.history.steps.size(), 2u);
  EXPECT_EQ(serialize(scene.root()).rfind("<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\">", 0),
            0u);
  scene.undo();
  scene.undo();
  EXPECT_EQ(serialize(scene.root()), "<svg><g id=\"layer\"/></svg>");
}

TEST_F(TextPencilScene, RefusalsChangeNothing) {
  const TextPencilStyle style;
  EXPECT_FALSE(text_pencil_stroke_text(scene, layer, 0, "", "a", style, make_id, true).ok);
  EXPECT_FALSE(text_pencil_stroke_text(scene, layer, 0, "M0 0", "", style, make_id, true).ok);
  EXPECT_FALSE(text_pencil_stroke_text(scene, 0, 0, "M0 0", "a", style, make_id, true).ok);
  EXPECT_FALSE(text_pencil_stroke_text(scene, layer, 0, "M0 0", "a", style, nullptr, true).ok);
  EXPECT_EQ(calls, 0);
  const TextPencilResult empty_id = text_pencil_stroke_text(
      scene, layer, 0, "M0 0", "a", style, [n = 0]() mutable { return ++n == 1 ? "p" : ""; }, true);
  EXPECT_FALSE(empty_id.ok);
  EXPECT_EQ(empty_id.path_id, "");
  const TextPencilResult gone =
      text_pencil_stroke_text(scene, 31337, 0, "M0 0", "a", style, make_id, true);
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.path_nid, 0u);
  EXPECT_TRUE(scene.history.steps.empty());
  EXPECT_EQ(serialize(scene.root()), "<svg><g id=\"layer\"/></svg>");
}

}  // namespace
}  // namespace svgscene
