#include "document/appearance/panel_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "appearance_test_util.h"
#include "document/appearance/markers.h"

namespace svgscene::testing {
namespace {

std::string json(std::string_view text) {
  std::string out;
  write_json_string(out, text);
  return out;
}

TEST(PanelText, JsonStrings) {
  EXPECT_EQ(json("a\"b\tc\x01"
                 "d\\"),
            "\"a\\\"b\\tc\\u0001d\\\\\"");
  EXPECT_EQ(json("\n\r\x1f\x7f"), "\"\\n\\r\\u001f\x7f\"");
  EXPECT_EQ(json("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
  // Latin-1 bytes and a cut sequence would make the whole panel text unparsable.
  EXPECT_EQ(json("caf\xe9!"), "\"caf\xef\xbf\xbd!\"");
  EXPECT_EQ(json("\xe2\x82"), "\"\xef\xbf\xbd\"");
}

TEST(PanelText, FixedNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::pair<double, std::string>> cases = {
      {2.5, "2.5"},
      {12, "12"},
      {100, "100"},
      {0.5, "0.5"},
      {33.33333333, "33.333333"},
      {1e-7, "0"},
      {0.0000004, "0"},
      {-0.0000004, "-0"},
      {-0.0, "-0"},
      {-12.25, "-12.25"},
      {1e20, "100000000000000000000"},
      {std::nan(""), "0"},
      {inf, "0"},
      {-inf, "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(fixed_number_text(value), text) << value;
  EXPECT_EQ(fixed_number_text(-1.7976931348623157e308).size(), 310u);
}

TEST(PanelText, StylePropertyTrimsBlanksAndTabsOnly) {
  Doc doc(R"(<svg><rect id="a" style="fill:red; opacity : 0.4 ;opacity:0.9"/>)"
          "<rect id=\"b\" style=\"\tx:\t1\t;y:\n2\"/><rect id=\"c\" "
          "style=\"nocolon;Opacity:1\"/></svg>");
  EXPECT_EQ(panel_style_property(doc.node("a"), "opacity"), "0.4");
  EXPECT_EQ(panel_style_property(doc.node("b"), "x"), "1");
  EXPECT_EQ(panel_style_property(doc.node("b"), "y"), "\n2");
  EXPECT_EQ(panel_style_property(doc.node("c"), "opacity"), "");
}

TEST(PanelText, OpacityPercent) {
  const std::vector<std::pair<std::string, double>> cases = {
      {R"(style="fill:red; opacity : 0.4 ;opacity:0.9")", 40},
      {R"(style="Opacity:0.4" opacity="0.7")", 70},
      {R"(style="opacity:half" opacity="0.2")", 20},
      {R"(style="opacity:50%")", 5000},
      {R"(opacity="")", 100},
      {R"(opacity="1.5")", 150},
      {"", 100},
  };
  for (const auto& [attrs, percent] : cases) {
    Doc doc("<svg><rect id=\"r\" " + attrs + "/></svg>");
    EXPECT_DOUBLE_EQ(opacity_percent(doc.node("r")), percent) << attrs;
  }
}

TEST(PanelText, BlurDeviation) {
  Doc doc(R"svg(<svg><defs>
    <filter id="b1"><feOffset/><feGaussianBlur stdDeviation="3"/></filter>
    <filter id="neg"><feGaussianBlur stdDeviation="-2"/><feGaussianBlur stdDeviation="4"/></filter>
    <filter id="none"><feOffset/></filter></defs>
    <rect id="a" filter="url(#b1)"/><rect id="q" filter="url( '#b1' )"/>
    <rect id="s" style="filter:url(#b1)"/><rect id="n" filter="url(#neg)"/>
    <rect id="z" filter="url(#none)"/><rect id="m" filter="url(#missing)"/>
    <rect id="o" filter="url(#b1"/></svg>)svg");
  const std::vector<std::pair<std::string, double>> cases = {{"a", 3}, {"q", 3}, {"s", 0}, {"n", 4},
                                                             {"z", 0}, {"m", 0}, {"o", 0}};
  for (const auto& [id, blur] : cases)
    EXPECT_DOUBLE_EQ(blur_std_deviation(doc.scene->root(), doc.node(id)), blur) << id;
}

TEST(PanelText, BlendAndStrokeReaders) {
  Doc doc(R"svg(<svg>
    <rect id="a" data-fnwa-blend="  Multiply "/>
    <rect id="b" style="mix-blend-mode: Screen" mix-blend-mode="overlay"/>
    <rect id="c" mix-blend-mode=" Overlay"/>
    <rect id="d" stroke-dasharray="4 2" stroke-linecap="square" stroke-linejoin=" round"/>
    <rect id="e" stroke-dasharray="" stroke-linecap=""/></svg>)svg");
  EXPECT_EQ(panel_blend_mode(doc.node("a")), "multiply");
  EXPECT_EQ(panel_blend_mode(doc.node("b")), "Screen");
  EXPECT_EQ(panel_blend_mode(doc.node("c")), "overlay");
  EXPECT_EQ(panel_blend_mode(doc.node("d")), "normal");
  EXPECT_EQ(stroke_dash_style(doc.node("d")), "4 2");
  EXPECT_EQ(stroke_linecap_of(doc.node("d")), "square");
  EXPECT_EQ(stroke_linejoin_of(doc.node("d")), " round");
  EXPECT_EQ(stroke_dash_style(doc.node("e")), "none");
  EXPECT_EQ(stroke_linecap_of(doc.node("e")), "butt");
  EXPECT_EQ(stroke_linejoin_of(doc.node("e")), "miter");
}

TEST(PanelText, SelectionStrokeAlign) {
  Doc doc(R"svg(<svg>
    <g id="g1"><rect width="1" height="1"/><path d="M0 0L5 5"/></g>
    <g id="g2"><path d="M0 0L5 5Z" data-fnwa-stroke-align="inside"/>
      <g><path d="M0 0L5 5ZM1 1L2 2Z" data-fnwa-stroke-align="outside"/></g></g>
    <path id="p1" d="M0 0L5 5Z" data-fnwa-stroke-align="inside"/>
    <path id="p2" d="M0 0L5 5ZM9 9L1 1" data-fnwa-stroke-align="inside"/>
    <text id="t">x</text></svg>)svg");
  auto summary = [&](std::vector<std::string> ids) {
    std::vector<const Node*> list;
    for (const auto& id : ids) list.push_back(&doc.node(id));
    const StrokeAlignSummary s = selection_stroke_align(list);
    return s.align + (s.closed ? " closed" : " open");
  };
  EXPECT_EQ(summary({}), "center open");
  EXPECT_EQ(summary({"g1"}), "center open");
  EXPECT_EQ(summary({"g2"}), "mixed closed");
  EXPECT_EQ(summary({"p1"}), "inside closed");
  EXPECT_EQ(summary({"p1", "p2"}), "inside open");
  EXPECT_EQ(summary({"p1", "t"}), "mixed open");
}

TEST(Markers, Vocabulary) {
  EXPECT_STREQ(markerTypeName(MarkerType::arrow), "arrow");
  EXPECT_STREQ(markerTypeName(static_cast<MarkerType>(14)), "arrow");
  EXPECT_STREQ(markerTypeName(MarkerType::tail), "tail");
  EXPECT_FALSE(markerTypeFromName("Arrow"));
  EXPECT_EQ(markerTypeFromName("arrow"), MarkerType::arrow);
  EXPECT_EQ(markerTypeFromName("tail"), MarkerType::tail);
  EXPECT_EQ(markerScaleAttrFor(MarkerPosition::mid), "data-fnwa-marker-scale-mid");
  EXPECT_EQ(format_marker_number(4.5), "4.5");
  EXPECT_EQ(format_marker_number(100), "100");
  EXPECT_EQ(format_marker_number(2.8 * 1.5), "4.2");
  EXPECT_EQ(format_marker_number(-0.0004), "0");

  MarkerType t;
  MarkerPosition p;
  EXPECT_TRUE(parse_arrowhead_marker_id("fnwa_marker_arrow_end_", &t, &p));
  EXPECT_EQ(p, MarkerPosition::end);
  EXPECT_TRUE(parse_arrowhead_marker_id("fnwa_marker_opencircle_start_a_b", &t, nullptr));
  EXPECT_EQ(t, MarkerType::opencircle);
  EXPECT_FALSE(parse_arrowhead_marker_id("fnwa_marker_arrow_end", nullptr, nullptr));
  EXPECT_FALSE(parse_arrowhead_marker_id("fnwa_marker_arrow_top_x", nullptr, nullptr));
  EXPECT_FALSE(parse_arrowhead_marker_id("fnwa_marker_", nullptr, nullptr));

  EXPECT_EQ(marker_ref_id("url(#fnwa_marker_dot_end_p1)"), "fnwa_marker_dot_end_p1");
  EXPECT_EQ(marker_ref_id("none"), "");
  EXPECT_EQ(marker_ref_id("#m"), "");
  EXPECT_EQ(marker_ref_id("url(m)"), "");
}

TEST(Markers, Readers) {
  Doc doc(R"svg(<svg><defs>
    <marker id="fnwa_marker_dot_end_p"><path/></marker><marker id="own"><circle/></marker>
    <path id="fnwa_marker_bar_end_q"/></defs>
    <path id="p" data-fnwa-marker-scale-end="5" data-fnwa-marker-scale="300"
      data-fnwa-marker-align="Extend" marker-start="NONE" marker-mid="url(#own)"
      marker-end="url(#fnwa_marker_concave_mid_x)"/>
    <path id="q" data-fnwa-marker-scale-start="0" data-fnwa-marker-scale="150%"
      data-fnwa-marker-scale-end="5000" data-fnwa-marker-align="extend"
      marker-end="url(#fnwa_marker_bar_end_q)" marker-start="url(#fnwa_marker_dot_end_p)"/>
    <path id="r" data-fnwa-marker-scale-start="-20" data-fnwa-marker-scale-end="abc"/>
    <rect id="s"/></svg>)svg");
  const Node& p = doc.node("p");
  const Node& q = doc.node("q");
  const Node& r = doc.node("r");
  EXPECT_EQ(marker_scale_of(p, MarkerPosition::end), 10);
  EXPECT_EQ(marker_scale_of(p, MarkerPosition::start), 300);
  EXPECT_EQ(marker_scale_of(q, MarkerPosition::start), 150);
  EXPECT_EQ(marker_scale_of(q, MarkerPosition::end), 1000);
  EXPECT_EQ(marker_scale_of(r, MarkerPosition::start), 100);
  EXPECT_EQ(marker_scale_of(r, MarkerPosition::end), 100);
  EXPECT_EQ(marker_align_of(p), MarkerAlign::inside);
  EXPECT_EQ(marker_align_of(q), MarkerAlign::extend);
  EXPECT_EQ(marker_type_name_at(p, MarkerPosition::start), "none");
  EXPECT_EQ(marker_type_name_at(p, MarkerPosition::mid), "custom");
  EXPECT_EQ(marker_type_name_at(p, MarkerPosition::end), "concave");
  EXPECT_EQ(marker_type_name_at(r, MarkerPosition::end), "none");

  const Scene& scene = *doc.scene;
  EXPECT_EQ(arrowhead_marker_at(scene, q, MarkerPosition::start),
            &doc.node("fnwa_marker_dot_end_p"));
  EXPECT_EQ(arrowhead_marker_at(scene, q, MarkerPosition::end), nullptr);  // a path
  EXPECT_EQ(arrowhead_marker_at(scene, p, MarkerPosition::end), nullptr);  // no such id
  EXPECT_EQ(marker_type_of(doc.node("fnwa_marker_dot_end_p")), MarkerType::dot);
  EXPECT_EQ(marker_type_of(doc.node("own")), MarkerType::circle);
  EXPECT_EQ(marker_eligible_nids(scene, {doc.nid("s"), doc.nid("p"), 999999, doc.nid("p")}),
            (std::vector<std::uint64_t>{doc.nid("p"), doc.nid("p")}));
}

}  // namespace
}  // namespace svgscene::testing
