#include "document/paint/gradient_stops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../appearance/tests/appearance_test_util.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

using testing::Doc;

// g: three stops; h: two; l and r share an id (the linear one is edited); ref takes its stops
// through href.
constexpr const char* kDoc =
    R"~(<svg><defs><linearGradient id="g"><stop id="g0" offset="0" stop-color="#FF0000"/>)~"
    R"~(<stop id="g1" offset="50%" stop-color="#00f" stop-opacity="0.5"/>)~"
    R"~(<stop id="g2" offset="1" style="stop-color: #0000FF"/><desc id="gd"/></linearGradient>)~"
    R"~(<linearGradient id="h"><stop id="h0" offset="0" stop-color="red"/><stop id="h1" )~"
    R"~(offset="1" stop-color="#0000FF"/></linearGradient>)~"
    R"~(<radialGradient id="s"><stop id="r0" offset="0"/><stop offset="1"/><stop offset="1"/>)~"
    R"~(</radialGradient><linearGradient id="s"><stop id="l0" offset="0"/><stop offset="1"/>)~"
    R"~(</linearGradient><linearGradient id="ref" href="#g"/></defs>)~"
    R"~(<rect id="a" fill="url(#g)"/><rect id="b" fill="url(#g)"/><rect id="c" fill="url(#h)"/>)~"
    R"~(<g id="grp"><rect id="in" fill="url(#h)"/></g><line id="ln" fill="url(#g)" )~"
    R"~(stroke="url(#h)"/><rect id="sh" fill="url(#s)"/><rect id="rf" fill="url(#ref)"/>)~"
    R"~(<rect id="blank" fill=" url(#g)"/></svg>)~";

TEST(GradientStopsTest, HelpersReadStops) {
  Doc doc(kDoc);
  std::array<int, 3> rgb{};
  EXPECT_TRUE(parse_hex_rgb(" #f 0 8", rgb));
  EXPECT_EQ(rgb, (std::array<int, 3>{255, 0, 136}));
  for (const char* bad : {"red", "#ff00", "#ff00zz", "rgb(1,2,3)", ""})
    EXPECT_FALSE(parse_hex_rgb(bad, rgb)) << bad;
  EXPECT_EQ(stop_property(doc.node("g2"), "stop-color"), "#0000FF");
  EXPECT_EQ(stop_property(doc.node("g2"), "stop-opacity"), "");
  const auto stops = gradient_stop_children(doc.node("g"));
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_EQ(stops[2].first, 2u);
  EXPECT_EQ(
      referenced_gradients(
          *doc.scene, {doc.nid("a"), doc.nid("c"), doc.nid("b"), doc.nid("sh"), doc.nid("blank")},
          "fill"),
      (std::vector<std::uint64_t>{doc.nid("g"), doc.nid("h"),
                                  doc.scene->parent_of(doc.nid("l0"))->nid}));
}

TEST(GradientStopsTest, SetColourEditsEachGradientOnce) {
  Doc doc(kDoc);
  ASSERT_TRUE(set_gradient_stop_color(*doc.scene, {doc.nid("a"), doc.nid("b"), doc.nid("c")},
                                      PaintTarget::fill, 7, "00ff00"));
  EXPECT_EQ(doc.attr("g2", "stop-color"), "#00ff00");
  EXPECT_EQ(doc.attr("g2", "style"), "stop-color: #0000FF");  // not touched
  EXPECT_EQ(doc.attr("h1", "stop-color"), "#00ff00");
  EXPECT_EQ(testing::undo_steps(*doc.scene), 1u);
  EXPECT_EQ(testing::last_label(*doc.scene), "Fill Color");
  EXPECT_EQ(doc.scene->selection,
            (std::vector<std::uint64_t>{doc.nid("a"), doc.nid("b"), doc.nid("c")}));
  // Only bare hex digits get a "#".
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"red", "red"},    {"fff", "#fff"},   {"#abc", "#abc"}, {"rgb(1,2,3)", "rgb(1,2,3)"},
               {"beef", "#beef"}, {"fffff", "fffff"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(set_gradient_stop_color(*doc.scene, {doc.nid("grp")}, PaintTarget::fill, -4, c.in));
    EXPECT_EQ(doc.attr("h0", "stop-color"), c.out);
  }
  EXPECT_FALSE(set_gradient_stop_color(*doc.scene, {doc.nid("a")}, PaintTarget::fill, 0, ""));
}

TEST(GradientStopsTest, NothingToEditLeavesNoStep) {
  Doc doc(kDoc);
  const std::string before = testing::text_of(*doc.scene);
  const auto& d = doc;
  EXPECT_FALSE(set_gradient_stop_color(*d.scene, {d.nid("ln")}, PaintTarget::fill, 0, "#000"));
  EXPECT_FALSE(set_gradient_stop_color(*d.scene, {d.nid("blank")}, PaintTarget::fill, 0, "#000"));
  EXPECT_FALSE(set_gradient_stop_color(*d.scene, {d.nid("rf")}, PaintTarget::fill, 0, "#000"));
  EXPECT_FALSE(set_gradient_stop_offset(*d.scene, {d.nid("rf")}, PaintTarget::fill, 0, 0.5));
  EXPECT_FALSE(insert_gradient_stop(*d.scene, {d.nid("rf")}, PaintTarget::fill, 0.5, nullptr));
  EXPECT_FALSE(remove_gradient_stop(*d.scene, {d.nid("rf")}, PaintTarget::fill, 0));
  EXPECT_FALSE(remove_gradient_stop(*d.scene, {d.nid("c")}, PaintTarget::fill, 0));
  EXPECT_FALSE(set_gradient_stop_offset(*d.scene, {d.nid("a")}, PaintTarget::fill, 0, NAN));
  EXPECT_FALSE(insert_gradient_stop(*d.scene, {}, PaintTarget::fill, 0.5, nullptr));
  EXPECT_EQ(testing::text_of(*d.scene), before);
  EXPECT_EQ(testing::undo_steps(*d.scene), 0u);
  // The line's stroke is edited.
  EXPECT_TRUE(set_gradient_stop_color(*d.scene, {d.nid("ln")}, PaintTarget::stroke, 0, "#111"));
  EXPECT_EQ(d.attr("h0", "stop-color"), "#111");
  EXPECT_EQ(testing::last_label(*d.scene), "Stroke Color");
  // A shared id: the linear gradient is the one edited.
  EXPECT_TRUE(set_gradient_stop_color(*d.scene, {d.nid("sh")}, PaintTarget::fill, 0, "#222"));
  EXPECT_EQ(d.attr("l0", "stop-color"), "#222");
  EXPECT_EQ(d.attr("r0", "stop-color"), "<absent>");
}

TEST(GradientStopsTest, OffsetsStayBetweenNeighbours) {
  struct Case {
    int index;
    double offset;
    bool changed;
    const char* stop;
    const char* text;
  } cases[] = {{1, 0.8, true, "g1", "0.8"},
               {1, 1.2, true, "g1", "1"},
               {1, -5, true, "g1", "0"},
               {0, 0.7, true, "g0", "0.5"},
               {1, 0.5, true, "g1", "0.5"}};
  for (const Case& c : cases) {
    Doc doc(kDoc);
    EXPECT_EQ(
        set_gradient_stop_offset(*doc.scene, {doc.nid("a")}, PaintTarget::fill, c.index, c.offset),
        c.changed);
    EXPECT_EQ(doc.attr(c.stop, "offset"), c.text) << c.index << " " << c.offset;
  }
  Doc doc(kDoc);
  ASSERT_TRUE(set_gradient_stop_offset(*doc.scene, {doc.nid("a")}, PaintTarget::fill, 1, 0.5));
  // Repeating the written text changes nothing and leaves no step.
  EXPECT_FALSE(set_gradient_stop_offset(*doc.scene, {doc.nid("a")}, PaintTarget::fill, 1, 0.5));
  EXPECT_EQ(testing::undo_steps(*doc.scene), 1u);
}

TEST(GradientStopsTest, InsertBlendsNeighbours) {
  struct Case {
    const char* shape;
    double offset;
    int index;
    const char* color;
    const char* opacity;
  } cases[] = {
      {"a", 0.25, 1, "#800080", "0.75"},  // between #FF0000 and #00f (opacity 0.5)
      {"c", 0.5, 1, "red", "<absent>"},   // a colour name: the nearer neighbour
      {"c", 0.75, 1, "#0000FF", "<absent>"},
      {"a", -3, 1, "#FF0000", "<absent>"},  // at offset 0: after the stop at 0
      {"a", 2, 3, "#0000FF", "<absent>"},   // above the last: copies it, from its style
      {"a", 0.75, 2, "#0000FF", "0.75"},
  };
  for (const Case& c : cases) {
    Doc doc(kDoc);
    std::int32_t index = -1;
    ASSERT_TRUE(
        insert_gradient_stop(*doc.scene, {doc.nid(c.shape)}, PaintTarget::fill, c.offset, &index));
    EXPECT_EQ(index, c.index) << c.shape << c.offset;
    const std::string g = std::string(c.shape) == "a" ? "g" : "h";
    const Node& stop = doc.node(g).children[static_cast<std::size_t>(c.index)];
    EXPECT_EQ(stop.attr("stop-color"), c.color) << c.shape << c.offset;
    EXPECT_EQ(stop.attr_opt("stop-opacity").value_or("<absent>"), c.opacity);
    EXPECT_TRUE(stop.self_closing);
  }
  Doc doc(kDoc);
  ASSERT_TRUE(insert_gradient_stop(*doc.scene, {doc.nid("a")}, PaintTarget::fill, 2, nullptr));
  // The desc that followed the stops still follows them.
  EXPECT_EQ(doc.node("g").children.back().attr("id"), "gd");
  EXPECT_EQ(doc.node("g").children[3].attr("offset"), "1");
}

TEST(GradientStopsTest, InsertHalfWayBetweenHexColours) {
  Doc doc(R"~(<svg><linearGradient id="q"><stop offset="0" stop-color="#f00"/><stop offset="1" )~"
          R"~(stop-color="#00f"/></linearGradient><rect id="x" fill="url(#q)"/></svg>)~");
  std::int32_t index = -1;
  ASSERT_TRUE(insert_gradient_stop(*doc.scene, {doc.nid("x")}, PaintTarget::fill, 0.5, &index));
  EXPECT_EQ(serialize(doc.node("q").children[1]), R"~(<stop offset="0.5" stop-color="#800080"/>)~");
}

TEST(GradientStopsTest, RemoveKeepsTwoStops) {
  Doc doc(kDoc);
  ASSERT_TRUE(remove_gradient_stop(*doc.scene, {doc.nid("a"), doc.nid("c")}, PaintTarget::fill, 9));
  EXPECT_EQ(gradient_stop_children(doc.node("g")).size(), 2u);
  EXPECT_EQ(gradient_stop_children(doc.node("h")).size(), 2u);
  EXPECT_FALSE(remove_gradient_stop(*doc.scene, {doc.nid("a")}, PaintTarget::fill, 0));
  doc.scene->undo();
  EXPECT_EQ(gradient_stop_children(doc.node("g")).size(), 3u);
}

}  // namespace
}  // namespace svgscene
