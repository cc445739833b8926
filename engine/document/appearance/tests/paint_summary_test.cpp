#include "document/appearance/paint_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appearance_test_util.h"
#include "document/appearance/paint_description.h"

namespace svgscene::testing {
namespace {

// "value" or "mixed" or "-" (nothing) for each fold, as "fill|stroke".
std::string summary(const Doc& doc, const std::vector<std::string>& ids) {
  std::vector<const Node*> list;
  for (const auto& id : ids) list.push_back(&doc.node(id));
  PaintFold fill;
  PaintFold stroke;
  selection_painted(doc.scene->root(), list, fill, stroke);
  auto text = [](const PaintFold& f) {
    return f.mixed ? std::string("mixed") : f.has_value ? f.value : std::string("-");
  };
  return text(fill) + "|" + text(stroke);
}

TEST(PaintSummary, Folds) {
  Doc doc(R"svg(<svg>
    <defs><path id="inDefs" fill="teal"/>
      <symbol id="sym"><path fill="green" d="M0 0"/></symbol></defs>
    <rect id="bare"/>
    <g fill="red" stroke="blue"><g><rect id="inner"/><rect id="inh" style="fill:inherit"/></g></g>
    <rect id="upper" fill=" #FF0000 "/><rect id="lower" fill="#ff0000"/><rect id="named" fill="red"/>
    <g id="two"><circle fill="red"/><circle fill="blue"/></g>
    <use id="u" href="#sym"/>
    <text id="spans">a<tspan fill="red">b</tspan></text>
    <text id="same" fill="navy">a<tspan fill="navy">b</tspan></text>
    <image id="img"/><image id="painted" fill="pink"/></svg>)svg");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"bare"}, "#000000|none"},
      {{"inner"}, "red|blue"},
      {{"inh"}, "red|blue"},
      {{"upper", "lower"}, "#FF0000|none"},  // the first as written; compared without case
      {{"lower", "named"}, "mixed|none"},
      {{"two"}, "mixed|none"},
      {{"u"}, "green|none"},
      {{"spans"}, "mixed|none"},
      {{"same"}, "navy|none"},
      {{"img"}, "-|-"},
      {{"painted"}, "pink|-"},
      {{"inDefs"}, "teal|none"},
      {{"inDefs", "bare"}, "#000000|none"},
      {{"two", "inner"}, "mixed|mixed"},
      {{"inh", "inner"}, "red|blue"},
  };
  for (const auto& [ids, expected] : cases) EXPECT_EQ(summary(doc, ids), expected) << ids[0];
  // u1's chain: u1 (0) -> u2 (1) -> u3 (2) -> u4 (3) -> u5 (4) -> u6 (5) adds nothing.
  Doc deep(R"svg(<svg><use id="u1" href="#u2"/><use id="u2" href="#u3"/><use id="u3" href="#u4"/>
    <use id="u4" href="#u5"/><use id="u5" href="#u6"/><use id="u6" href="#leaf"/>
    <rect id="leaf" fill="olive"/></svg>)svg");
  EXPECT_EQ(summary(deep, {"u1"}), "-|-");
  EXPECT_EQ(summary(deep, {"u2"}), "olive|none");
  EXPECT_TRUE(text_fill_mixed(doc.node("spans")));
  EXPECT_FALSE(text_fill_mixed(doc.node("same")));
}

TEST(PaintSummary, GroupAndChildCountOnce) {
  Doc doc(R"svg(<svg><g id="g" fill="red"><rect id="r" fill="blue"/></g>
    <rect id="x" fill="red"/></svg>)svg");
  EXPECT_EQ(summary(doc, {"g", "r"}), "blue|none");
  EXPECT_EQ(summary(doc, {"x", "r", "g"}), "mixed|none");
}

TEST(PaintSummary, UseFanOutIsCapped) {
  // Four levels of 100 uses each would visit 10^8 shapes on every selection change.
  std::string svg = R"(<svg><defs><rect id="l0" fill="red"/>)";
  for (int level = 1; level <= 4; ++level) {
    svg += "<g id=\"l" + std::to_string(level) + "\">";
    for (int i = 0; i < 100; ++i) svg += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
    svg += "</g>";
  }
  svg += R"(</defs><use id="top" href="#l4"/></svg>)";
  Doc doc(svg);
  EXPECT_EQ(summary(doc, {"top"}), "red|none");
}

TEST(PaintSummary, DeepNesting) {
  std::string svg = "<svg><g fill=\"red\">";
  for (int i = 0; i < 100000; ++i) svg += "<g>";
  svg += "<rect id=\"r\"/>";
  for (int i = 0; i < 100000; ++i) svg += "</g>";
  svg += "</g><rect id=\"b\" fill=\"blue\"/></svg>";
  Doc doc(svg);
  const Node& outer = doc.scene->root().children.front().children.front();
  PaintFold fill;
  PaintFold stroke;
  selection_painted(doc.scene->root(), {&outer}, fill, stroke);
  EXPECT_EQ(fill.value, "red");
  EXPECT_EQ(summary(doc, {"r", "b"}), "mixed|none");
}

std::string description(const Doc& doc, const std::string& id, std::string_view name = "fill") {
  IdLookup ids(doc.scene->root());
  std::string out;
  return paint_description_json(out, ids, doc.node(id), name) ? out : "-";
}

TEST(PaintDescription, Gradients) {
  Doc doc(R"svg(<svg><defs>
    <linearGradient id="plain"><stop offset="0" stop-color="red"/><stop offset="150%"/></linearGradient>
    <linearGradient id="down" x2="0" y2="1"/>
    <linearGradient id="diag" x2="1" y2="1"/>
    <linearGradient id="up" x1="0" y1="1" x2="0" y2="0"/>
    <linearGradient id="user" gradientUnits="userSpaceOnUse" x1="10" x2="110" href="#plain"/>
    <radialGradient id="rad" cx="50%" r="0.25" style="x:1"><stop style="offset:0.5;stop-color:blue;stop-opacity:0.5"/></radialGradient>
    <radialGradient id="con" data-fnwa-gradient-type="conical" data-fnwa-conical="0.5 0.2 0.1"/>
    <radialGradient id="flat" data-fnwa-gradient-type="conical" data-fnwa-conical="0.5,0.5"/>
    <linearGradient id="sw" data-fnwa-gradient-type="sweep" data-fnwa-sweep="0.25 0.75 30" href="#gone"/>
    <linearGradient id="l1" href="#l2"/><linearGradient id="l2" href="#l3"/>
    <linearGradient id="l3" href="#l4"/><linearGradient id="l4" href="#l5"/>
    <linearGradient id="l5" href="#l6"/><linearGradient id="l6"><stop/></linearGradient>
    <meshgradient id="mesh"/></defs>
    <rect id="a" width="10" height="10" fill="url(#plain)"/>
    <rect id="b" width="10" height="10" fill="url(#down)" stroke="url(#diag)"/>
    <rect id="c" width="10" height="10" style="fill:url(#up)"/>
    <rect id="d" x="10" width="100" height="10" fill="url('#user')"/>
    <line id="e" x1="10" x2="110" stroke="url(#user)"/>
    <rect id="f" width="10" height="10" fill="url(#rad)"/>
    <rect id="g" width="10" height="10" fill="url(#con)"/>
    <rect id="h" width="10" height="10" fill="url(#flat)"/>
    <rect id="i" width="10" height="10" fill="url(#sw)"/>
    <rect id="j" width="10" height="10" fill="url(#l1)"/><rect id="j2" fill="url(#l2)"/>
    <rect id="k" fill="url(#mesh)"/><rect id="l" fill=" url(#plain)"/>
    <rect id="m" fill="url(#missing)"/><rect id="n" fill="url()"/></svg>)svg");
  const std::string stops = R"(,"stops":[{"offset":0,"color":"red","opacity":1},)"
                            R"({"offset":1,"color":"#000000","opacity":1}]})";
  EXPECT_EQ(description(doc, "a"), R"({"type":"linear","id":"plain","units":"objectBoundingBox",)"
                                   R"("coords":{"x1":0,"y1":0,"x2":1,"y2":0},"angle":-0)" +
                                       stops);
  EXPECT_EQ(description(doc, "b"),
            R"({"type":"linear","id":"down","units":"objectBoundingBox",)"
            R"("coords":{"x1":0,"y1":0,"x2":0,"y2":1},"angle":-90,"stops":[]})");
  EXPECT_EQ(description(doc, "b", "stroke"),
            R"({"type":"linear","id":"diag","units":"objectBoundingBox",)"
            R"("coords":{"x1":0,"y1":0,"x2":1,"y2":1},"angle":-45,"stops":[]})");
  EXPECT_EQ(description(doc, "c"),
            R"({"type":"linear","id":"up","units":"objectBoundingBox",)"
            R"("coords":{"x1":0,"y1":1,"x2":0,"y2":0},"angle":90,"stops":[]})");
  EXPECT_EQ(description(doc, "d"), R"({"type":"linear","id":"user","units":"userSpaceOnUse",)"
                                   R"("coords":{"x1":0,"y1":0,"x2":1,"y2":0},"angle":-0)" +
                                       stops);
  EXPECT_EQ(description(doc, "e", "stroke"),
            R"({"type":"linear","id":"user","units":"userSpaceOnUse",)"
            R"("coords":{"x1":10,"y1":0,"x2":110,"y2":0},"angle":-0)" +
                stops);
  EXPECT_EQ(description(doc, "f"), R"({"type":"radial","id":"rad","units":"objectBoundingBox",)"
                                   R"("coords":{"cx":0.5,"cy":0.5,"r":0.25},)"
                                   R"("stops":[{"offset":0.5,"color":"blue","opacity":0.5}]})");
  EXPECT_EQ(description(doc, "g"),
            R"({"type":"conical","id":"con","units":"objectBoundingBox",)"
            R"("coords":{"cx":0.5,"cy":0.5,"r":0.5,"r0":0.1,"fx":0.5,"fy":0.2},)"
            R"("angle":90,"stops":[]})");
  EXPECT_EQ(description(doc, "h"),
            R"({"type":"conical","id":"flat","units":"objectBoundingBox",)"
            R"("coords":{"cx":0.5,"cy":0.5,"r":0.5,"r0":0,"fx":0.5,"fy":0.5},)"
            R"("angle":0,"stops":[]})");
  EXPECT_EQ(description(doc, "i"), R"({"type":"sweep","id":"sw","units":"objectBoundingBox",)"
                                   R"("coords":{"x1":0,"y1":0,"x2":1,"y2":0,"cx":0.25,"cy":0.75},)"
                                   R"("angle":-30,"stops":[]})");
  // Three links are followed; the fourth gradient is the holder, whatever it holds.
  EXPECT_EQ(description(doc, "j"),
            R"({"type":"linear","id":"l1","units":"objectBoundingBox",)"
            R"("coords":{"x1":0,"y1":0,"x2":1,"y2":0},"angle":-0,"stops":[]})");
  EXPECT_EQ(description(doc, "j2"), R"({"type":"linear","id":"l2","units":"objectBoundingBox",)"
                                    R"("coords":{"x1":0,"y1":0,"x2":1,"y2":0},"angle":-0,)"
                                    R"("stops":[{"offset":0,"color":"#000000","opacity":1}]})");
  for (const char* id : {"k", "l", "m", "n"}) EXPECT_EQ(description(doc, id), "-") << id;
}

TEST(PaintDescription, Patterns) {
  Doc doc(R"svg(<svg><defs>
    <pattern id="v" width="10"><rect width="4" height="10" fill="red"/></pattern>
    <pattern id="ck" width="8" height="8"><rect width="8" height="8" fill="white"/>
      <rect width="4" height="4" style="fill:black"/><rect x="4" y="4" width="4" height="4"/></pattern>
    <pattern id="pth"><path d="M0 0L4 4" stroke="none"/></pattern>
    <pattern id="grid"><path d="M0 0H4V4" stroke="gray"/></pattern>
    <pattern id="hatch"><path d="M0 0M1 1M2 2M3 3M4 4M5 5"/></pattern>
    <pattern id="dots" width="-3"><circle fill="blue"/></pattern>
    <pattern id="img"><image/></pattern>
    <pattern id="h"><rect width="12" height="2"/></pattern></defs>
    <rect id="a" fill="url(#v)"/><rect id="b" fill="url(#ck)"/><rect id="c" fill="url(#pth)"/>
    <rect id="d" fill="url(#grid)"/><rect id="e" fill="url(#hatch)"/><rect id="f" fill="url(#dots)"/>
    <rect id="g" fill="url(#img)"/><rect id="i" fill="url(#h)"/></svg>)svg");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a", R"("id":"v","tile":"stripes-v","tileSize":10,"color":"red","background":"none"})"},
      {"b", R"("id":"ck","tile":"checker","tileSize":8,"color":"black","background":"white"})"},
      {"c",
       R"("id":"pth","tile":"stripes-d","tileSize":12,"color":"#808080","background":"none"})"},
      {"d", R"("id":"grid","tile":"grid","tileSize":12,"color":"gray","background":"none"})"},
      {"e",
       R"("id":"hatch","tile":"crosshatch","tileSize":12,"color":"#808080","background":"none"})"},
      {"f", R"("id":"dots","tile":"dots","tileSize":12,"color":"blue","background":"none"})"},
      {"g", R"("id":"img","tile":"image","tileSize":12,"color":"#808080","background":"none"})"},
      {"i", R"("id":"h","tile":"stripes-h","tileSize":12,"color":"#808080","background":"none"})"},
  };
  for (const auto& [id, rest] : cases)
    EXPECT_EQ(description(doc, id), R"({"type":"pattern",)" + rest) << id;
}

}  // namespace
}  // namespace svgscene::testing
