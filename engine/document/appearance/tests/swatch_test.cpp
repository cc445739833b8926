#include <gtest/gtest.h>

#include <set>

#include "appearance_test_util.h"
#include "document/appearance/paint_colors.h"
#include "document/appearance/swatch_library.h"
#include "scene/base64.h"

namespace svgscene {
namespace {

using testing::Doc;
using testing::last_label;
using testing::undo_steps;

std::string stored(const std::string& json) { return base64_encode(json); }

// Ids "S1", "S2", ... in order.
SwatchIdMaker counter() {
  auto n = std::make_shared<int>(0);
  return [n] { return "S" + std::to_string(++*n); };
}

TEST(SwatchLibraryTest, ReadsStoredTexts) {
  Doc plain(R"(<svg swatches='[{"id":"a"}]'/>)");
  EXPECT_EQ(swatch_get_library(*plain.scene), R"([{"id":"a"}])");
  Doc blank(R"(<svg swatches=' [{"id":"a"}]'/>)");  // taken for Base64
  EXPECT_NE(swatch_get_library(*blank.scene), R"( [{"id":"a"}])");
  Doc none("<svg/>");
  EXPECT_EQ(swatch_get_library(*none.scene), "[]");
  EXPECT_EQ(swatch_get_tombs(*none.scene), "[]");
  Doc empty("<!-- no element -->");
  EXPECT_EQ(swatch_get_library(*empty.scene), "[]");
  EXPECT_FALSE(swatch_set_library(*empty.scene, "[]", true));
}

TEST(SwatchLibraryTest, StoresBase64WithOrWithoutUndo) {
  Doc d("<svg/>");
  EXPECT_TRUE(swatch_set_library(*d.scene, "[]", false));
  EXPECT_EQ(d.attr("svg", "swatches"), "<no element>");  // the root has no id: read directly
  EXPECT_EQ(d.scene->root().children[0].attr("swatches"), "W10=");
  EXPECT_EQ(swatch_get_library(*d.scene), "[]");
  EXPECT_EQ(undo_steps(*d.scene), 0u);
  EXPECT_NE(testing::text_of(*d.scene).find("xmlns:se="), std::string::npos);
  EXPECT_FALSE(swatch_set_library(*d.scene, "[]", true));
  EXPECT_TRUE(swatch_set_tombs(*d.scene, R"(["#abcdef"])"));
  EXPECT_EQ(last_label(*d.scene), "Set Swatch Tombs");
  EXPECT_EQ(read_swatch_tombs(*d.scene), (std::set<std::string>{"#ABCDEF"}));
}

TEST(SwatchLibraryTest, EntriesKeepTheirSourceText) {
  const std::string json =
      R"( [ {"id":"one","name":"id","hex":"#FF0000","extra":{"id":"inner","gradient":1}},)"
      R"( {"id":"q\"uo\\te\n","gradient":null, "name" : "G"}, junk {"hex":"#00ff00"} ] )";
  Doc d("<svg se:swatches='" + stored(json) + "'/>");
  const std::vector<SwatchEntry> entries = read_swatch_entries(*d.scene);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].id, "one");
  EXPECT_EQ(entries[0].name, "id");
  EXPECT_FALSE(entries[0].gradient);  // nested keys are not the entry's
  EXPECT_EQ(entries[0].source,
            R"({"id":"one","name":"id","hex":"#FF0000","extra":{"id":"inner","gradient":1}})");
  EXPECT_EQ(entries[1].id, "q\"uo\\ten");
  EXPECT_TRUE(entries[1].gradient);
  EXPECT_EQ(entries[1].name, "G");
  EXPECT_EQ(entries[2].hex, "#00ff00");

  std::vector<SwatchEntry> out = entries;
  out.push_back({"n\"1", "#ABCDEF", "#ABCDEF", false, ""});
  EXPECT_EQ(base64_decode_lenient(write_swatch_entries(out)),
            "[" + entries[0].source + "," + entries[1].source + "," + entries[2].source +
                R"(,{"id":"n\"1","name":"#ABCDEF","hex":"#ABCDEF"}])");
}

TEST(SwatchLibraryTest, CanonicalSwatchHex) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" #abc ", "#AABBCC"},
      {"#a0F", "#AA00FF"},
      {"#12ab9F", "#12AB9F"},
      {"RGB( 255 , 0 , 300 )", "#FF00FF"},
      {"rgb(1,2,3)", "#010203"},
      {"rgb(10,20,30)", "#0A141E"},
      {"rgb(1,2)", ""},
      {"rgb(1,2,3,4)", ""},
      {"rgb(10%,0,0)", ""},
      {"rgb(-1,0,0)", ""},
      {"rgba(1,2,3,1)", ""},
      {"red", ""},
      {"#abcd", ""},
      {"none", ""},
      {"url(#a)", ""},
      {"", ""},
      {"rgb( , 0, 0)xx)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(canonical_swatch_hex(c.in), c.out) << c.in;
}

TEST(SwatchLibraryTest, IdsAreVersion4Uuids) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = make_swatch_id();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << id;
    for (int dash : {8, 13, 18, 23}) EXPECT_EQ(id[dash], '-');
    EXPECT_TRUE(seen.insert(id).second);
  }
}

TEST(SwatchLibraryTest, HiddenArtwork) {
  Doc d(R"(<svg><g id="fnwa_guides_layer"><rect id="a"/></g><g id="np" data-fnwa-nonprint="">
<g><rect id="b"/></g></g><rect id="c" x:data-fnwa-guide="1"/><rect id="d"/></svg>)");
  std::set<std::uint64_t> hidden;
  collect_hidden_nids(d.scene->root().children[0], false, hidden);
  for (const char* id : {"fnwa_guides_layer", "a", "np", "b", "c"})
    EXPECT_TRUE(hidden.count(d.nid(id))) << id;
  EXPECT_FALSE(hidden.count(d.nid("d")));
}

TEST(PaintTextTest, WritesColoursAndRefusesTheRest) {
  struct Case {
    const char* value;
    std::optional<std::string> text;
  } cases[] = {
      {"none", "none"},
      {"one", "none"},
      {"#ff0000", "#ff0000"},
      {"ff0000", "#ff0000"},
      {"AbC", "#AbC"},
      {"red", "red"},
      {"rgb(1,2,3)", "rgb(1,2,3)"},
      {"currentColor", "currentColor"},
      {"", std::nullopt},
      {"redd", std::nullopt},
      {"url(#g)", std::nullopt},
      {"ff00", std::nullopt},
      {"inherit", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(paint_text_for(c.value), c.text) << c.value;
}

TEST(SetColorTest, HarvestCreatesAndLinksSwatches) {
  Doc d(R"(<svg><rect id="a"/><rect id="b"/></svg>)");
  const SwatchIdMaker ids = counter();
  PaintResult r = set_color(*d.scene, {d.nid("a")}, PaintTarget::fill, "#ff0000", ids, {}, "1");
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.created, 1);
  EXPECT_EQ(r.linked, 1);
  EXPECT_EQ(d.attr("a", "fill"), "#ff0000");
  EXPECT_EQ(d.attr("a", "fill-swatch"), "S1");
  EXPECT_EQ(swatch_get_library(*d.scene), R"([{"id":"S1","name":"#FF0000","hex":"#FF0000"}])");
  EXPECT_EQ(last_label(*d.scene), "Fill Color");
  EXPECT_EQ(d.scene->selection, std::vector<std::uint64_t>{d.nid("a")});

  r = set_color(*d.scene, {d.nid("b")}, PaintTarget::fill, "F00", ids, {}, "1");
  EXPECT_EQ(r.created, 0);
  EXPECT_EQ(d.attr("b", "fill-swatch"), "S1");

  // A stroke colour gives a stroke width to what had none; "none" drops the link.
  r = set_color(*d.scene, {d.nid("b")}, PaintTarget::stroke, "#00ff00", ids, {}, "2");
  EXPECT_EQ(d.attr("b", "stroke-width"), "2");
  EXPECT_EQ(d.attr("b", "stroke-swatch"), "S2");
  set_color(*d.scene, {d.nid("b")}, PaintTarget::stroke, "none", ids, {}, "2");
  EXPECT_EQ(d.attr("b", "stroke"), "none");
  EXPECT_EQ(d.attr("b", "stroke-swatch"), "<absent>");
  d.scene->undo();
  EXPECT_EQ(d.attr("b", "stroke-swatch"), "S2");
}

TEST(SetColorTest, RefusedValuesAndEmptySelections) {
  Doc d(R"(<svg><rect id="a" fill="blue"/></svg>)");
  PaintResult r = set_color(*d.scene, {d.nid("a")}, PaintTarget::fill, "red-ish", {}, {}, "1");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "invalid color");
  r = set_color(*d.scene, {d.nid("a")}, PaintTarget::fill, "", {}, {}, "1");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(d.attr("a", "fill"), "blue");
  r = set_color(*d.scene, {4242}, PaintTarget::fill, "red", {}, {}, "1");
  EXPECT_EQ(r.error, "empty selection");
  EXPECT_EQ(undo_steps(*d.scene), 0u);
}

TEST(SetColorTest, TargetsTombsHiddenAndTextSpans) {
  Doc d(R"(<svg se:swatch-tombs='["#0000ff"]'><line id="l"/><g id="g"><line id="gl"/></g>
<text id="t" fill="#123456"><tspan id="s" fill="#654321">x</tspan></text>
<g data-fnwa-nonprint="1"><rect id="h" fill="#abcdef"/></g>
<linearGradient><stop id="st" stop-color="#111111" fill="#111111"/></linearGradient>
<title fill="#222222"/></svg>)");
  PaintResult r = set_color(*d.scene, {d.nid("l"), d.nid("g")}, PaintTarget::fill, "#0000FF",
                            counter(), {}, "");
  EXPECT_EQ(d.attr("l", "fill"), "<absent>");
  EXPECT_EQ(d.attr("gl", "fill"), "#0000FF");
  EXPECT_EQ(d.attr("gl", "fill-swatch"), "<absent>");  // its colour is in the tombs
  // The text's colour gets a swatch and a link; the span's colour a swatch only.
  EXPECT_EQ(r.created, 2);
  EXPECT_EQ(r.linked, 1);
  EXPECT_EQ(d.attr("t", "fill-swatch"), "S1");
  EXPECT_EQ(d.attr("s", "fill-swatch"), "<absent>");
  EXPECT_EQ(d.attr("h", "fill-swatch"), "<absent>");
  EXPECT_EQ(d.attr("st", "fill-swatch"), "<absent>");
}

TEST(SetColorTest, LiveLinksStayAndStaleOnesAreReplaced) {
  const std::string lib =
      R"([{"id":"A","hex":"#FF0000"},{"id":"B","hex":"#ff0000"},{"id":"G","hex":"#00FF00","gradient":{}}])";
  Doc d("<svg se:swatches='" + stored(lib) +
        R"('><rect id="live" fill="#00ff00" se:fill-swatch="A"/>
<rect id="stale" fill="#ff0000" se:fill-swatch="gone"/><rect id="new" fill="#00ff00"/></svg>)");
  PaintResult r = swatch_autocreate(*d.scene, counter(), true);
  EXPECT_EQ(d.attr("live", "fill-swatch"), "A");
  EXPECT_EQ(d.attr("stale", "fill-swatch"), "B");  // the later of two entries of one colour
  EXPECT_EQ(d.attr("new", "fill-swatch"), "S1");   // gradient swatches never match
  EXPECT_EQ(r.created, 1);
  EXPECT_EQ(r.linked, 2);
  EXPECT_EQ(last_label(*d.scene), "Add Unused Colors");
  EXPECT_EQ(read_swatch_entries(*d.scene).size(), 4u);
  EXPECT_EQ(read_swatch_entries(*d.scene)[2].source, R"({"id":"G","hex":"#00FF00","gradient":{}})");
}

TEST(SetColorTest, SilentHarvestAddsNoUndoStep) {
  Doc d(R"(<svg><rect id="a" fill="#102030"/></svg>)");
  PaintResult r = swatch_autocreate(*d.scene, {}, false);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(undo_steps(*d.scene), 0u);
  EXPECT_EQ(d.attr("a", "fill-swatch").size(), 36u);
}

// A stored library that does not read as a JSON array (here: JSON with a leading blank, taken
// for Base64) must survive a harvest untouched.
TEST(SetColorTest, UnreadableLibraryIsNeverOverwritten) {
  Doc d(R"(<svg se:swatches=' [{"id":"keep","hex":"#FF0000"}]'><rect id="a"/></svg>)");
  PaintResult r =
      set_color(*d.scene, {d.nid("a")}, PaintTarget::fill, "#00ff00", counter(), {}, "1");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.created, 0);
  EXPECT_EQ(r.linked, 0);
  EXPECT_EQ(d.attr("a", "fill"), "#00ff00");
  EXPECT_EQ(d.scene->root().children[0].attr("swatches"), R"( [{"id":"keep","hex":"#FF0000"}])");
}

// Ids the library already holds are drawn again; a maker that only repeats them creates nothing.
TEST(SetColorTest, TakenIdsAreDrawnAgain) {
  Doc d("<svg se:swatches='" + stored(R"([{"id":"S1","hex":"#FF0000"}])") +
        R"('><rect id="a" fill="#00ff00"/></svg>)");
  PaintResult r = swatch_autocreate(*d.scene, counter(), true);
  EXPECT_EQ(d.attr("a", "fill-swatch"), "S2");
  Doc stuck("<svg se:swatches='" + stored(R"([{"id":"X","hex":"#FF0000"}])") +
            R"('><rect id="a" fill="#00ff00"/></svg>)");
  r = swatch_autocreate(
      *stuck.scene, [] { return std::string("X"); }, true);
  EXPECT_EQ(r.created, 0);
  EXPECT_EQ(stuck.attr("a", "fill-swatch"), "<absent>");
}

TEST(SetColorTest, DefaultPaints) {
  Doc d(R"(<svg><rect id="a"/></svg>)");
  bool hooked = false;
  PaintResult r = set_default_paints(
      *d.scene, {d.nid("a")}, counter(), [&](Transaction&) { hooked = true; }, "1");
  EXPECT_TRUE(hooked);
  EXPECT_EQ(d.attr("a", "stroke"), "#000000");
  EXPECT_EQ(d.attr("a", "fill"), "#ffffff");
  EXPECT_EQ(d.attr("a", "stroke-width"), "1");
  EXPECT_EQ(r.created, 2);
  EXPECT_EQ(r.linked, 2);
  EXPECT_EQ(last_label(*d.scene), "Default Fill and Stroke");
}

}  // namespace
}  // namespace svgscene
