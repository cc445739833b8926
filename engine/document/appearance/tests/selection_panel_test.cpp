#include "document/appearance/selection_panel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "appearance_test_util.h"
#include "document/appearance/element_frame.h"
#include "geometry/corners/live_corner_edits.h"

namespace svgscene::testing {
namespace {

std::string panel(const Doc& doc, const std::vector<std::string>& ids, bool path_edit = false) {
  std::vector<std::uint64_t> nids;
  for (const auto& id : ids) nids.push_back(doc.nid(id));
  const std::string text = selected_panel_json(doc.scene->root(), nids, path_edit);
  EXPECT_TRUE(nlohmann::json::accept(text)) << text;
  return text;
}

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

constexpr const char* kNothing = R"({"has_selection":false,"multiselected":0})";

TEST(SelectionPanel, NothingSelected) {
  Doc doc(R"(<svg><rect id="r"/>text</svg>)");
  const Node& root = doc.scene->root();
  EXPECT_EQ(selected_panel_json(root, {}, false), kNothing);
  EXPECT_EQ(selected_panel_json(root, {987654, 0}, true), kNothing);
  // A text node's nid names no element.
  const Node& text_node = root.children.front().children.back();
  ASSERT_EQ(text_node.type, NodeType::Text);
  EXPECT_EQ(selected_panel_json(root, {text_node.nid}, false), kNothing);
}

TEST(SelectionPanel, ExactTexts) {
  Doc doc(R"svg(<svg><defs><filter id="b"><feGaussianBlur stdDeviation="2"/></filter>
    <filter id="b3"><feGaussianBlur stdDeviation="3"/></filter></defs>
    <g fill="red"><rect id="r" x="10" y="20" width="30" height="40" style="opacity:0.5"
      transform="rotate(90)" stroke="#00f" stroke-width="4" stroke-miterlimit="8"
      stroke-linejoin="round" data-fnwa-stroke-align="inside" vector-effect="non-scaling-stroke"
      filter="url(#b)" data-fnwa-blend="Multiply" data-fnwa-knockout="1"/></g>
    <rect id="a" width="10" height="10" opacity="0.4" stroke-linecap="square"
      stroke-dasharray="4 2" stroke-width="2"/>
    <rect id="c" x="20" width="10" height="10" opacity="0.5" stroke-width="2"/>
    <text id="t" x="5" y="6" text-anchor="middle">Hi <tspan>"there"</tspan></text></svg>)svg");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"r"},
       R"({"has_selection":true,"multiselected":0,"tagName":"rect","opacity":50,)"
       R"("opacity_mixed":false,"angle":90,"blur":2,"blend":"multiply","knockout":true,)"
       R"("knockoutGroup":false,"strokeStyle":"none","strokeLinecap":"butt",)"
       R"("strokeLinejoin":"round","strokeMiterlimit":8,"strokeMiterlimit_mixed":false,)"
       R"("strokeAlign":"inside","strokeAlignClosed":true,"nonScalingStroke":true,)"
       R"("markerEligible":false,"pathEdit":false,"liveCorners":true,"cornerRadius":0,)"
       R"("fill_mixed":false,"stroke_mixed":false,"fill_painted":"red","stroke_painted":"#00f",)"
       R"("svg_element":{"tag":"rect","attributes":{"id":"r","stroke":"#00f",)"
       R"j("transform":"rotate(90)","style":"opacity:0.5","stroke-width":"4",)j"
       R"("boundingBox":{"x":10,"y":20,"width":30,"height":40}}},)"
       R"("svgElementFrame":{"x":-60,"y":10,"width":40,"height":30},"path_x":-60,"path_y":10})"},
      {{"a", "c"},
       R"({"has_selection":true,"multiselected":2,"blur":0,"svgMultiElements":[)"
       R"({"tag":"rect","attributes":{"id":"a","stroke-width":"2",)"
       R"("boundingBox":{"x":0,"y":0,"width":10,"height":10}}},)"
       R"({"tag":"rect","attributes":{"id":"c","stroke-width":"2",)"
       R"("boundingBox":{"x":20,"y":0,"width":10,"height":10}}}],)"
       R"("svgMultiElementsFrame":{"x":0,"y":0,"width":30,"height":10},)"
       R"("fill_mixed":false,"stroke_mixed":false,"fill_painted":"#000000",)"
       R"("stroke_painted":"none","opacity_mixed":true,"blend":"normal",)"
       R"("knockoutGroup":false,"knockout":false,"strokeWidth":2,"strokeWidth_mixed":false,)"
       R"("strokeLinecap":"mixed","strokeLinejoin":"miter","strokeMiterlimit":4,)"
       R"("strokeMiterlimit_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,)"
       R"("nonScalingStroke":false,"markerEligible":false})"},
      {{"t"},
       R"({"has_selection":true,"multiselected":0,"tagName":"edit_path","opacity":100,)"
       R"("opacity_mixed":false,"angle":0,"blur":0,"blend":"normal","knockout":false,)"
       R"("knockoutGroup":false,"strokeStyle":"none","strokeLinecap":"butt",)"
       R"("strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,)"
       R"("strokeAlign":"center","strokeAlignClosed":false,"nonScalingStroke":false,)"
       R"("markerEligible":false,"pathEdit":true,"liveCorners":false,"fill_mixed":false,)"
       R"("stroke_mixed":false,"fill_painted":"#000000","stroke_painted":"none",)"
       R"("svg_element":{"tag":"text","attributes":{"id":"t","text_anchor":"middle"}},)"
       R"("textContent":"Hi \"there\""})"},
  };
  for (const auto& [ids, expected] : cases) EXPECT_EQ(panel(doc, ids, ids[0] == "t"), expected);
}

TEST(SelectionPanel, SeveralElements) {
  Doc doc(R"svg(<svg><defs><filter id="b2"><feGaussianBlur stdDeviation="2"/></filter>
    <filter id="b3"><feGaussianBlur stdDeviation="3"/></filter></defs>
    <rect id="r2" filter="url(#b2)" opacity="0.5"/><rect id="r3" filter="url(#b3)" opacity="0.5"/>
    <ellipse id="e" filter="url(#b2)"/>
    <g id="g1" data-fnwa-knockout="on"/><g id="g2"/></svg>)svg");
  const std::string twice = panel(doc, {"r2", "r2"});
  EXPECT_TRUE(has(twice, R"("multiselected":2,"blur":2,)"));
  EXPECT_TRUE(has(twice, R"("opacity":50,"opacity_mixed":false,)"));
  EXPECT_TRUE(has(panel(doc, {"r3", "r2"}), R"("multiselected":2,"blur":3,)"));
  EXPECT_TRUE(has(panel(doc, {"r2", "e"}), R"("multiselected":2,"blur":0,)"));
  const std::string groups = panel(doc, {"g1", "g2"});
  EXPECT_TRUE(has(groups, R"("knockoutGroup":true,"strokeWidth")")) << groups;
  EXPECT_FALSE(has(panel(doc, {"g1", "g2"}), R"("knockout":)"));
  EXPECT_TRUE(has(panel(doc, {"g1", "r2"}), R"("knockoutGroup":false,"strokeWidth")"));
}

TEST(SelectionPanel, MarkerKeys) {
  Doc doc(R"svg(<svg>
    <path id="p" d="M0 0L9 9" marker-end="url(#fnwa_marker_arrow_end_p)"
      data-fnwa-marker-scale="150" data-fnwa-marker-align="extend"/>
    <line id="l" x2="9" marker-end="url(#fnwa_marker_dot_end_l)" data-fnwa-marker-scale-end="50"/>
    <rect id="r"/></svg>)svg");
  EXPECT_TRUE(has(panel(doc, {"p"}),
                  R"("markerEligible":true,"markerStart":"none","markerEnd":"arrow",)"
                  R"("markerScaleStart":150,"markerScaleStart_mixed":false,"markerScaleEnd":150,)"
                  R"("markerScaleEnd_mixed":false,"markerScale":150,"markerScale_mixed":false,)"
                  R"("markerAlign":"extend","pathEdit")"));
  EXPECT_TRUE(has(panel(doc, {"r", "p", "l"}),
                  R"("markerEligible":true,"markerStart":"none","markerEnd":"mixed",)"
                  R"("markerScaleStart_mixed":true,"markerScaleEnd_mixed":true,)"
                  R"("markerScale_mixed":true,"markerAlign":"mixed"})"));
  EXPECT_TRUE(has(panel(doc, {"l"}), R"("markerScaleEnd":50,"markerScaleEnd_mixed":false,)"
                                     R"("markerScale_mixed":true,"markerAlign":"inside")"));
  EXPECT_TRUE(has(panel(doc, {"r"}), R"("markerEligible":false,"pathEdit")"));
}

TEST(SelectionPanel, CornerRadius) {
  Doc doc(R"svg(<svg><rect id="plain" width="20" height="20"/>
    <rect id="round" width="20" height="20" rx="3"/><rect id="flat" width="0" height="5"/>
    <path id="mixed" d="M0 0L20 0L20 20L0 20Z"/></svg>)svg");
  CornerEdit edit;
  edit.set_radius = true;
  edit.values = {{0, 5, CornerType::round},
                 {1, 5, CornerType::round},
                 {2, 5, CornerType::round},
                 {3, 8, CornerType::round}};
  ASSERT_TRUE(set_live_corners(*doc.scene, {doc.nid("mixed")}, edit, "").committed);
  EXPECT_TRUE(has(panel(doc, {"plain"}), R"("liveCorners":true,"cornerRadius":0,)"));
  EXPECT_TRUE(has(panel(doc, {"round"}), R"("liveCorners":true,"cornerRadius":3,)"));
  EXPECT_TRUE(has(panel(doc, {"flat"}), R"("liveCorners":false,"fill_mixed")"));
  EXPECT_TRUE(has(panel(doc, {"mixed"}), R"("liveCorners":true,"cornerRadius":-1,)"));
}

TEST(SelectionPanel, IllFormedUtf8StaysParsable) {
  Doc doc("<svg><text id=\"t\" font-family=\"Caf\xe9\">na\xefve \xff</text></svg>");
  const std::string text = panel(doc, {"t"});
  EXPECT_TRUE(has(text, "\"font-family\":\"Caf\xef\xbf\xbd\"")) << text;
  EXPECT_TRUE(has(text, "\"textContent\":\"na\xef\xbf\xbdve \xef\xbf\xbd\"")) << text;
}

Rect frame(const Doc& doc, const std::string& id) {
  return element_frame(doc.scene->root(), doc.node(id));
}

std::string rect_text(const Rect& r) {
  std::string out;
  write_rect_json(out, r);
  return out;
}

TEST(ElementFrame, Frames) {
  Doc doc(R"svg(<svg><defs><clipPath id="clip"><rect width="15" height="15"/></clipPath></defs>
    <rect id="moved" x="10" y="20" width="30" height="40" transform="translate(100 0)"
      stroke="red" stroke-width="4"/>
    <g id="g" transform="scale(2)"><rect width="10" height="10"/>
      <g><rect x="20" y="20" width="5" height="5"/><linearGradient><stop/></linearGradient></g></g>
    <g id="clipped" clip-path="url(#clip)"><rect width="40" height="40"/></g>
    <use id="u" width="50" height="50" href="#moved" transform="translate(5 5)"/>
    <use id="u0" href="#nothing"/>
    <text id="area" x="3" y="4" data-fnwa-area="200,0">words</text>
    <g id="empty"/></svg>)svg");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"moved", R"({"x":108,"y":18,"width":34,"height":44})"},
      {"g", R"({"x":0,"y":0,"width":50,"height":50})"},
      {"clipped", R"({"x":0,"y":0,"width":15,"height":15})"},
      {"u", R"({"x":5,"y":5,"width":50,"height":50})"},
      {"u0", R"({"x":1,"y":1,"width":0,"height":0})"},
      {"area", R"({"x":3,"y":4,"width":200,"height":1})"},
      {"empty", R"({"x":1,"y":1,"width":0,"height":0})"},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(rect_text(frame(doc, id)), expected) << id;
}

TEST(ElementFrame, ElementObjects) {
  Doc doc(R"svg(<svg><rect id="r1" x="10" y="20" width="30" height="40" fill="red"/>
    <g id="g" fill=""/><g/></svg>)svg");
  std::string out;
  write_element_json(out, doc.node("r1"));
  EXPECT_EQ(out, R"({"tag":"rect","attributes":{"id":"r1","fill":"red",)"
                 R"("boundingBox":{"x":10,"y":20,"width":30,"height":40}}})");
  out.clear();
  write_element_json(out, doc.node("g"));
  EXPECT_EQ(out, R"({"tag":"g","attributes":{"id":"g","fill":""}})");
  out.clear();
  write_element_json(out, doc.scene->root().children.front().children.back());
  EXPECT_EQ(out, R"({"tag":"g","attributes":{}})");
}

std::string nested(const std::string& open, const std::string& inner, const std::string& close) {
  constexpr int kDepth = 100000;
  std::string s;
  s.reserve((open.size() + close.size()) * kDepth + inner.size());
  for (int i = 0; i < kDepth; ++i) s += open;
  s += inner;
  for (int i = 0; i < kDepth; ++i) s += close;
  return s;
}

TEST(SelectionPanel, DeepGroups) {
  Doc doc("<svg><g id=\"outer\" stroke=\"blue\">" +
          nested("<g transform=\"translate(1 0)\">", "<rect id=\"r\" width=\"2\" height=\"2\"/>",
                 "</g>") +
          "</g></svg>");
  const std::string outer = panel(doc, {"outer"});
  EXPECT_TRUE(has(outer, R"("stroke_painted":"blue")"));
  EXPECT_TRUE(has(outer, R"("svgElementFrame":{"x":100000,"y":0,"width":2,"height":2})"));
}

TEST(SelectionPanel, DeepTextAndFilter) {
  Doc doc("<svg><filter id=\"f\">" +
          nested("<g>", "<feGaussianBlur stdDeviation=\"1.5\"/>", "</g>") +
          "</filter><text id=\"t\" filter=\"url(#f)\">" + nested("<tspan>", "deep", "</tspan>") +
          "</text></svg>");
  const std::string text = panel(doc, {"t"});
  EXPECT_TRUE(has(text, R"("blur":1.5,)"));
  EXPECT_TRUE(has(text, R"("textContent":"deep")"));
}

}  // namespace
}  // namespace svgscene::testing
