#include "geometry/brushes/brush_json.h"

#include <gtest/gtest.h>

namespace svgscene::brushlib {
namespace {

const Brush& builtin(const char* name) {
  const Brush* b = find(defaults(), name);
  EXPECT_NE(b, nullptr) << name;
  return *b;
}

TEST(BrushJson, BuiltInBrushesWriteTheirExactText) {
  const struct {
    const char* name;
    const char* json;
  } cases[] = {
      {"Marker",
       R"({"name":"Marker","type":"calligraphic","angle":0,"roundness":100,"size":5,"variation":[0,0,0]})"},
      {"Fan",
       R"({"name":"Fan","type":"bristle","shape":"flatFan","size":10,"length":100,"density":70,"thickness":30,"opacity":60,"stiffness":50})"},
      {"Brush Pen",
       R"({"name":"Brush Pen","type":"ink","tip":"round","size":4,"roundness":100,"angle":0,"taper_in":0,"taper_out":0,"tip_taper":3,"smoothing":20,"ribbons":1,"dynamics":{"size":{"method":"pressure","min":0.8,"max":4}}})"},
      {"Taper",
       R"({"name":"Taper","type":"art","art":{"k":"p","d":"M0 0 C30 -2.7 70 -2.7 100 0 C70 2.7 30 2.7 0 0 Z","fill":"#000000"},"direction":"leftToRight","scale":{"mode":"stretch"},"width":100,"flip_along":false,"flip_across":false,"colorization":{"method":"tints"}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(brush_to_json(builtin(c.name)), c.json);
}

TEST(BrushJson, EveryDefaultRoundTrips) {
  const std::string text = library_to_json(defaults());
  const std::vector<Brush> back = library_from_json(text);
  ASSERT_EQ(back.size(), defaults().size());
  EXPECT_EQ(library_to_json(back), text);
  EXPECT_EQ(library_to_json({}), "[\n]");
  EXPECT_EQ(
      library_to_json({builtin("Marker"), builtin("Fan")}),
      "[\n" + brush_to_json(builtin("Marker")) + ",\n" + brush_to_json(builtin("Fan")) + "\n]");
}

TEST(BrushJson, NamesAreQuotedByteForByte) {
  Brush b = make_brush("a\"b\\c\td\x01\xC3\xA9/", Kind::calligraphic);
  const std::string json = brush_to_json(b);
  EXPECT_EQ(json.substr(0, 30), "{\"name\":\"a\\\"b\\\\c\\td\\u0001\xC3\xA9/\",");
  Brush back;
  ASSERT_TRUE(brush_from_json(json, back));
  EXPECT_EQ(back.name, b.name);
}

Brush read(const std::string& json) {
  Brush b;
  EXPECT_TRUE(brush_from_json(json, b)) << json;
  return b;
}

TEST(BrushJson, CalligraphicDynamicsFollowTheirMethod) {
  const std::string head = R"({"name":"c","type":"calligraphic","angle":30,"variation":[5,0,0],)";
  EXPECT_EQ(read(head + R"("dynamics":{"angle":{"method":"fixed"}}})").calligraphic.variation[0],
            0);
  EXPECT_EQ(read(head + R"("dynamics":{"angle":{"method":"random"}}})").calligraphic.variation[0],
            5);
  const Brush p = read(head + R"("dynamics":{"angle":{"method":"pressure"}}})");
  EXPECT_EQ(p.calligraphic.angle_dynamics.method, Method::pressure);
  EXPECT_EQ(p.calligraphic.angle_dynamics.min, 30);
  EXPECT_EQ(p.calligraphic.angle_dynamics.max, 30);
  Brush r = make_brush("r", Kind::calligraphic);
  r.calligraphic.angle_dynamics.method = Method::random;
  EXPECT_EQ(brush_to_json(r).find("dynamics"), std::string::npos);
}

TEST(BrushJson, ScatterWritesOnlyNonRandomMethods) {
  Brush s = make_brush("s", Kind::scatter);
  EXPECT_EQ(brush_to_json(s).find("dynamics"), std::string::npos);
  s.scatter.size_method = Method::fixed;
  EXPECT_NE(brush_to_json(s).find(R"("dynamics":{"size":{"method":"fixed"}})"), std::string::npos);
}

TEST(BrushJson, LenientValues) {
  const std::string ink = R"({"name":"i","type":"ink","ribbons":)";
  const struct {
    const char* value;
    int ribbons;
  } ribbons[] = {{"2.5", 3}, {"-2.5", 1}, {"7", 5}, {"true", 1}, {"\"2\"", 1}, {"1e999", 1}};
  for (const auto& c : ribbons) EXPECT_EQ(read(ink + c.value + "}").ink.ribbons, c.ribbons);
  EXPECT_EQ(read(R"({"name":"i","type":"ink","size":1e999})").ink.size, 4);
  const Brush inf = read(
      R"({"name":"a","type":"art","art":{"k":"p","stroke":"red","strokeWidth":1e999,"opacity":-1e999}})");
  EXPECT_EQ(inf.art.art.stroke_width, 1);
  EXPECT_EQ(inf.art.art.opacity, 1);
  EXPECT_EQ(read(R"({"name":"i","type":"ink","tip":"Flat"})").ink.tip, InkTip::round);
  EXPECT_EQ(read(R"({"name":"p","type":"pattern","fit":"AddSpace"})").pattern.fit,
            PatternFit::stretch);
  EXPECT_EQ(read(R"({"name":"a","type":"art","direction":"RightToLeft"})").art.direction,
            ArtDirection::leftToRight);
  EXPECT_EQ(read(R"({"name":"b","type":"bristle","shape":"round"})").bristle.shape,
            BristleShape::roundPoint);
  const Brush a = read(R"({"name":"a","type":"art","scale":{"mode":"betweenGuides"}})");
  EXPECT_EQ(a.art.scale_mode, ArtScale::betweenGuides);
  EXPECT_EQ(a.art.guide_end, 1);
  EXPECT_EQ(read(R"({"name":"a","type":"art","scale":{"mode":"x"}})").art.scale_mode,
            ArtScale::stretch);
  EXPECT_EQ(read(R"({"name":"a","type":"art","scale":"proportional"})").art.scale_mode,
            ArtScale::stretch);
}

TEST(BrushJson, ArtNodes) {
  const Brush a = read(R"({"name":"a","type":"art","art":{"k":"g","opacity":2,"children":[)"
                       R"({"k":"p","d":"M0 0L1 1","fill":"none","stroke":"red"},{"d":"M0 0"},)"
                       R"({"k":"p","d":"M0 0","strokeWidth":3,"opacity":-1}]}})");
  ASSERT_EQ(a.art.art.kind, 1);
  EXPECT_EQ(a.art.art.opacity, 1);
  ASSERT_EQ(a.art.art.children.size(), 2u);
  EXPECT_FALSE(a.art.art.children[0].filled);
  EXPECT_TRUE(a.art.art.children[0].stroked);
  EXPECT_EQ(a.art.art.children[0].stroke_width, 1);
  EXPECT_FALSE(a.art.art.children[1].stroked);
  EXPECT_EQ(a.art.art.children[1].stroke_width, 3);
  EXPECT_EQ(a.art.art.children[1].opacity, 0);

  // Nested groups: the 66th level is dropped with what it holds.
  std::string deep;
  for (int i = 0; i < 66; ++i) deep += R"({"k":"g","children":[)";
  for (int i = 0; i < 66; ++i) deep += "]}";
  const Brush d = read(R"({"name":"a","type":"art","art":)" + deep + "}");
  const ArtNode* n = &d.art.art;
  int levels = 1;
  while (!n->children.empty()) {
    n = &n->children[0];
    ++levels;
  }
  EXPECT_EQ(levels, 65);
}

TEST(BrushJson, InvalidBrushesAndLibraries) {
  Brush out = make_brush("keep", Kind::ink);
  for (const char* text : {"[]", R"({"type":"ink"})", R"({"name":"x","type":"Ink"})",
                           R"({"name":"","type":"ink"})", R"({"name":"x","type":"ink"} x)"}) {
    EXPECT_FALSE(brush_from_json(text, out)) << text;
    EXPECT_EQ(out.name, "keep");
  }
  EXPECT_TRUE(library_from_json(R"({"name":"x","type":"ink"})").empty());
  const auto lib =
      library_from_json(R"([{"name":"Marker","type":"ink"},{"name":"Marker","type":"art"},)"
                        R"({"name":"Dry Brush","type":"ink"},{"name":"Charcoal","type":"ink"},1])");
  ASSERT_EQ(lib.size(), 2u);
  EXPECT_EQ(lib[0].kind, Kind::ink);
}

TEST(BrushJson, ReadingNormalises) {
  Brush b;
  ASSERT_TRUE(
      brush_from_json(R"({"x":1,"type":"calligraphic","name":"n","size":7,"art":{"k":"p"}})", b));
  EXPECT_EQ(
      brush_to_json(b),
      R"({"name":"n","type":"calligraphic","angle":0,"roundness":100,"size":7,"variation":[0,0,0]})");
}

}  // namespace
}  // namespace svgscene::brushlib
