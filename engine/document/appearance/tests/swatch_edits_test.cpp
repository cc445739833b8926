#include "document/appearance/swatch_edits.h"

#include <gtest/gtest.h>

#include <random>

#include "appearance_test_util.h"
#include "scene/base64.h"
#include "scene/node_builders.h"
#include "scene/tree_helpers.h"
#include "text/editing/char_styles.h"

namespace svgscene {
namespace {

using testing::Doc;
using testing::last_label;
using testing::undo_steps;

TEST(SwatchApplyTest, LinksWhatTookTheColour) {
  Doc d(R"~(<svg><rect id="r" fill="blue" style="fill:green"/><line id="l" se:fill-swatch="old"/>
<g id="g"><rect id="c" fill="red"/></g></svg>)~");
  EXPECT_TRUE(
      swatch_apply(*d.scene, {d.nid("r"), d.nid("l"), d.nid("g")}, PaintTarget::fill, "S", "#f00"));
  EXPECT_EQ(last_label(*d.scene), "Fill Color");
  EXPECT_EQ(d.attr("r", "fill"), "#f00");
  EXPECT_EQ(d.attr("r", "style"), "<absent>");
  EXPECT_EQ(d.attr("r", "fill-swatch"), "S");
  EXPECT_EQ(d.attr("c", "fill-swatch"), "S");
  EXPECT_EQ(d.attr("l", "fill"), "<absent>");  // a selected line takes no fill
  EXPECT_EQ(d.attr("l", "fill-swatch"), "<absent>");
  const std::size_t steps = undo_steps(*d.scene);
  EXPECT_FALSE(swatch_apply(*d.scene, {d.nid("r")}, PaintTarget::fill, "", "#f00"));
  EXPECT_FALSE(swatch_apply(*d.scene, {d.nid("r")}, PaintTarget::fill, "S", "bogus"));
  EXPECT_FALSE(swatch_apply(*d.scene, {777777}, PaintTarget::fill, "S", "#f00"));
  EXPECT_EQ(undo_steps(*d.scene), steps);
  EXPECT_TRUE(swatch_apply(*d.scene, {d.nid("r")}, PaintTarget::stroke, "N", "none"));
  EXPECT_EQ(d.attr("r", "stroke-swatch"), "N");
}

// A style declaration must not keep showing the old colour of a recoloured swatch.
TEST(SwatchUpdateTest, RecoloursLinksVisiblyAndCounts) {
  const std::string runs =
      encode_char_style_runs({CharStyleRun{0, 2, {{"fsw", "S"}, {"fill", "#111111"}}},
                              CharStyleRun{2, 4, {{"fill", "#222"}}}});
  Doc d(
      R"~(<svg><rect id="a" se:fill-swatch="S" se:stroke-swatch="S" fill="#ABCDEF" stroke="#ABCDEF"/>
<rect id="b" se:fill-swatch="S" fill="#ABCDEF" style="fill:#000;opacity:1"/>
<rect id="c" se:fill-swatch="SS" fill="red"/><text id="t" data-fnwa-charstyles=")~" +
      runs + R"~("/></svg>)~");
  EXPECT_EQ(swatch_update(*d.scene, "S", "#ABCDEF"), 3);
  EXPECT_EQ(d.attr("b", "style"), "opacity: 1;");
  const auto got = parse_char_style_runs(d.attr("t", "data-fnwa-charstyles"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].st.at("fill"), "#ABCDEF");
  EXPECT_EQ(got[1].st.at("fill"), "#222");
  EXPECT_EQ(d.attr("c", "fill"), "red");
  EXPECT_EQ(last_label(*d.scene), "Update Swatch");
  EXPECT_EQ(swatch_update(*d.scene, "", "#fff"), 0);
  std::string out;
  EXPECT_FALSE(char_style_runs_json("", "S", "#fff", out));
}

TEST(SwatchDeleteTest, RefsAndBatchLabels) {
  Doc d(R"~(<svg><rect id="a" fill="red" se:fill-swatch="S" se:stroke-swatch="T"/>
<rect id="b" fill="red" se:fill-swatch="SX"/></svg>)~");
  EXPECT_TRUE(swatch_delete_refs(*d.scene, "S"));
  EXPECT_EQ(d.attr("a", "fill-swatch"), "<absent>");
  EXPECT_EQ(d.attr("a", "fill"), "red");
  EXPECT_EQ(d.attr("b", "fill-swatch"), "SX");
  EXPECT_FALSE(swatch_delete_refs(*d.scene, ""));
  struct Case {
    std::vector<std::string> ids;
    const char* label;
  };
  for (const Case& c : {Case{{}, "Delete Swatch"}, Case{{"T", "T"}, "Delete Swatch"},
                        Case{{"T", "SX"}, "Delete Swatches"}}) {
    EXPECT_TRUE(swatch_delete_batch(*d.scene, "[]", R"(["#FF0000"])", c.ids));
    EXPECT_EQ(last_label(*d.scene), c.label);
  }
  EXPECT_EQ(d.attr("a", "stroke-swatch"), "<absent>");
  EXPECT_EQ(d.attr("b", "fill-swatch"), "<absent>");
  EXPECT_EQ(swatch_get_tombs(*d.scene), R"(["#FF0000"])");
}

TEST(SwatchUsageTest, CountsHiddenAndUrlPaints) {
  Doc d(
      R"~(<svg><rect id="a" se:fill-swatch="S" se:stroke-swatch="S"/><rect id="b" se:fill-swatch="S"/>
<rect id="u" fill="URL(#g)" se:fill-swatch="S"/><g id="np" data-fnwa-nonprint="1"><rect se:fill-swatch="S"/></g>
<rect data-fnwa-guide="1" se:fill-swatch="S"/><rect id="x" se:fill-swatch="X"/></svg>)~");
  SwatchUsageIndex index;
  EXPECT_TRUE(swatch_usage(index, *d.scene));
  EXPECT_EQ(index.last_mode(), 2);
  EXPECT_EQ(index.counts(), (std::map<std::string, std::int32_t>{{"S", 3}, {"X", 1}}));
  EXPECT_FALSE(swatch_usage(index, *d.scene));

  {  // Removing the only use of X drops the id.
    Transaction tx = d.scene->begin("rm");
    tx.remove(d.nid("x"));
    d.scene->commit(tx);
  }
  EXPECT_TRUE(swatch_usage(index, *d.scene));
  EXPECT_EQ(index.last_mode(), 1);
  EXPECT_EQ(index.counts().count("X"), 0u);
  EXPECT_FALSE(swatch_usage(index, *d.scene));
  {  // Moving a linked element into the non-printing group drops it.
    Transaction tx = d.scene->begin("mv");
    tx.reorder(d.nid("b"), d.nid("np"), 0);
    d.scene->commit(tx);
  }
  EXPECT_TRUE(swatch_usage(index, *d.scene));
  EXPECT_EQ(index.counts().at("S"), 2);
  d.scene->undo();
  swatch_usage(index, *d.scene);
  EXPECT_EQ(index.counts().at("S"), 3);
}

// The incremental refresh must always agree with a rebuild from scratch.
TEST(SwatchUsageTest, IncrementalMatchesRebuildUnderRandomEdits) {
  Doc d(R"~(<svg><g id="g0"><rect id="r0"/><rect id="r1"/></g><g id="g1"><rect id="r2"/></g>
<rect id="r3"/><rect id="r4"/></svg>)~");
  SwatchUsageIndex live;
  swatch_usage(live, *d.scene);
  std::mt19937 rng(7);
  const char* ids[] = {"A", "B", ""};
  for (int step = 0; step < 400; ++step) {
    std::vector<std::uint64_t> elements;
    collect_element_nids(*document_root_element(d.scene->root()), elements);
    const std::uint64_t pick = elements.empty() ? 0 : elements[rng() % elements.size()];
    const int op = static_cast<int>(rng() % 8);
    if (op == 6) {
      d.scene->undo();
    } else if (op == 7) {
      d.scene->redo();
    } else if (pick != 0) {
      Transaction tx = d.scene->begin("edit");
      const std::string id = ids[rng() % 3];
      switch (op) {
        case 0:
          tx.set_attr(pick, "se:fill-swatch", id.empty() ? std::nullopt : std::optional(id));
          break;
        case 1:
          tx.set_attr(pick, "stroke", rng() % 2 ? "url(#p)" : "red");
          tx.set_attr(pick, "se:stroke-swatch", id.empty() ? std::nullopt : std::optional(id));
          break;
        case 2:
          tx.set_attr(pick, "data-fnwa-nonprint",
                      rng() % 2 ? std::nullopt : std::optional<std::string>("1"));
          break;
        case 3:
          tx.insert(pick, 0, make_empty_element("rect", {{"se:fill-swatch", "A"}}));
          break;
        case 4:
          if (elements.size() > 3) tx.remove(pick);
          break;
        case 5:
          tx.reorder(pick, elements[rng() % elements.size()], 0);
          break;
      }
      d.scene->commit(tx);
    }
    swatch_usage(live, *d.scene);
    SwatchUsageIndex fresh;
    swatch_usage(fresh, *d.scene);
    ASSERT_EQ(live.counts(), fresh.counts()) << "step " << step;
  }
}

}  // namespace
}  // namespace svgscene
