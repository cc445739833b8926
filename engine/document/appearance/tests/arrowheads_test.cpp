#include "document/appearance/arrowheads.h"

#include <gtest/gtest.h>

#include "appearance_test_util.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using testing::Doc;
using testing::last_label;
using testing::text_of;
using testing::undo_steps;

std::string attrs_of(const Node& n) {
  std::string out;
  for (const Attr& a : n.attrs) out += (out.empty() ? "" : " ") + a.name + "=" + a.value;
  return out;
}

TEST(ArrowheadBuildTest, CatalogueRows) {
  Node sq = build_arrowhead_marker("m", MarkerType::opensquare, MarkerPosition::end, "#ff0000",
                                   MarkerAlign::inside, 100);
  EXPECT_EQ(attrs_of(sq),
            "id=m markerUnits=strokeWidth orient=auto viewBox=0 0 30 30 markerWidth=3 "
            "markerHeight=3 refY=15 refX=15");
  ASSERT_EQ(sq.children.size(), 1u);
  EXPECT_EQ(attrs_of(sq.children[0]),
            "d=M4,4 L26,4 L26,26 L4,26 Z fill=none stroke=#ff0000 stroke-width=8 "
            "stroke-linejoin=miter stroke-linecap=round");
  struct Case {
    MarkerType type;
    MarkerPosition pos;
    MarkerAlign align;
    double scale;
    const char* ref_x;
    const char* width;
    const char* height;
  };
  for (const Case& c :
       {Case{MarkerType::arrow, MarkerPosition::start, MarkerAlign::extend, 100, "10", "4", "2.8"},
        Case{MarkerType::arrow, MarkerPosition::start, MarkerAlign::inside, 100, "0", "4", "2.8"},
        Case{MarkerType::circle, MarkerPosition::end, MarkerAlign::extend, 100, "1", "3", "3"},
        Case{MarkerType::circle, MarkerPosition::start, MarkerAlign::extend, 100, "9", "3", "3"},
        Case{MarkerType::concave, MarkerPosition::end, MarkerAlign::inside, 150, "45", "6.75",
             "4.8"},
        Case{MarkerType::bar, MarkerPosition::end, MarkerAlign::inside, 10, "5", "0.1", "0.36"},
        Case{static_cast<MarkerType>(99), MarkerPosition::end, MarkerAlign::inside, 100, "10", "4",
             "2.8"}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Node m = build_arrowhead_marker("m", c.type, c.pos, "red", c.align, c.scale);
    EXPECT_EQ(m.attr("refX"), c.ref_x);
    EXPECT_EQ(m.attr("markerWidth"), c.width);
    EXPECT_EQ(m.attr("markerHeight"), c.height);
  }
  EXPECT_EQ(build_arrowhead_marker("m", MarkerType::arrow, MarkerPosition::start, "red",
                                   MarkerAlign::inside, 100)
                .children[0]
                .attr("d"),
            "M10,0 L0,3.5 L10,7 Z");
  EXPECT_EQ(build_arrowhead_marker("m", MarkerType::tail, MarkerPosition::end, "red",
                                   MarkerAlign::inside, 100)
                .children.size(),
            2u);
}

TEST(SetMarkerTest, PlacesReplacesAndNarrowsSelection) {
  Doc d(R"~(<svg><rect id="r"/><path id="p" d="M0 0L9 9" stroke="url(#g)"/><line/></svg>)~");
  const std::uint64_t line = d.scene->root().children[0].children[2].nid;
  MarkerSpec spec;
  spec.scale = 150;
  MarkerResult r = set_marker(*d.scene, {d.nid("r"), d.nid("p"), line}, MarkerPosition::end, spec);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.label, "End Marker");
  EXPECT_EQ(r.changed, 2);
  EXPECT_EQ(d.scene->selection, (std::vector<std::uint64_t>{d.nid("p"), line}));
  EXPECT_EQ(d.attr("p", "marker-end"), "url(#fnwa_marker_arrow_end_p)");
  EXPECT_EQ(d.attr("p", "data-fnwa-marker-scale-end"), "150");
  const Node* m = d.scene->find(r.marker_nids[0]);
  EXPECT_EQ(m->attr("markerWidth"), "6");
  EXPECT_EQ(m->children[0].attr("fill"), "url(#g)");
  EXPECT_EQ(d.scene->find(r.marker_nids[1])->attr("id"),
            "fnwa_marker_arrow_end_n" + std::to_string(line));
  EXPECT_EQ(d.scene->find(r.marker_nids[1])->children[0].attr("fill"), "#000000");
  // The same type again replaces its marker; defs made once, first in the svg element.
  set_marker(*d.scene, {d.nid("p")}, MarkerPosition::end, spec);
  EXPECT_EQ(d.scene->find(find_defs(*d.scene))->children.size(), 2u);
  EXPECT_EQ(d.scene->root().children[0].children[0].tag, "defs");

  MarkerResult none = set_marker(*d.scene, {d.nid("r")}, MarkerPosition::end, spec);
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.error, "no eligible element (need path/line/polyline/polygon)");
  MarkerResult rm = set_marker(*d.scene, {d.nid("p"), line}, MarkerPosition::start, std::nullopt);
  EXPECT_EQ(rm.removed, 0);
  rm = set_marker(*d.scene, {d.nid("p"), line}, MarkerPosition::end, std::nullopt);
  EXPECT_EQ(rm.removed, 2);
  EXPECT_EQ(d.attr("p", "marker-end"), "<absent>");
}

// An element of another kind bearing the marker id must not be deleted in its place.
TEST(SetMarkerTest, NeverRemovesNonMarkerBearingTheId) {
  Doc d(R"~(<svg><g id="fnwa_marker_arrow_end_p"><path id="p" d="M0 0L1 1"/></g></svg>)~");
  ASSERT_TRUE(set_marker(*d.scene, {d.nid("p")}, MarkerPosition::end, MarkerSpec{}).ok);
  EXPECT_NE(d.scene->find(d.nid("p")), nullptr);
}

TEST(MarkerScaleAlignTest, ResizeAndReanchor) {
  Doc d(R"~(<svg><path id="p" d="M0 0L1 1" data-fnwa-marker-scale-start="50"/></svg>)~");
  set_marker(*d.scene, {d.nid("p")}, MarkerPosition::end, MarkerSpec{});
  MarkerSpec circle;
  circle.type = MarkerType::circle;
  set_marker(*d.scene, {d.nid("p")}, MarkerPosition::start, circle);
  MarkerResult s = set_marker_scale(*d.scene, {d.nid("p")}, 250, std::nullopt);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.changed, 2);
  EXPECT_EQ(d.attr("p", "data-fnwa-marker-scale"), "250");
  EXPECT_EQ(d.attr("p", "data-fnwa-marker-scale-start"), "<absent>");
  EXPECT_EQ(d.scene->find(s.marker_nids[0])->attr("markerWidth"), "7.5");  // circle at start
  EXPECT_EQ(d.scene->find(s.marker_nids[1])->attr("markerWidth"), "10");
  set_marker_scale(*d.scene, {d.nid("p")}, 2000, MarkerPosition::end);
  EXPECT_EQ(d.attr("p", "data-fnwa-marker-scale-end"), "1000");

  MarkerResult a = set_marker_align(*d.scene, {d.nid("p")}, MarkerAlign::extend);
  EXPECT_EQ(a.label, "Arrowhead Align");
  EXPECT_EQ(d.attr("p", "data-fnwa-marker-align"), "extend");
  EXPECT_EQ(d.scene->find(a.marker_nids[0])->attr("refX"), "9");
  EXPECT_EQ(d.scene->find(a.marker_nids[1])->attr("refX"), "0");
  a = set_marker_align(*d.scene, {d.nid("p")}, MarkerAlign::inside);
  EXPECT_EQ(d.attr("p", "data-fnwa-marker-align"), "<absent>");
  EXPECT_EQ(d.scene->find(a.marker_nids[0])->attr("refX"), "5");
  EXPECT_EQ(d.scene->find(a.marker_nids[1])->attr("refX"), "10");
}

TEST(SwapMarkersTest, EndsTradePlaces) {
  Doc d(R"~(<svg><path id="a" d="M0 0L1 1"/><path id="b" d="M0 0L1 1" marker-start="url(#foreign)"
 marker-mid="url(#mid)"/><path id="c" d="M0 0L1 1"/><rect id="r"/></svg>)~");
  MarkerSpec red;
  red.color = "red";
  red.scale = 200;
  set_marker(*d.scene, {d.nid("b")}, MarkerPosition::end, red);
  EXPECT_EQ(swap_markers(*d.scene, {d.nid("a"), d.nid("c")}).error, "no arrowhead to swap");
  EXPECT_EQ(swap_markers(*d.scene, {d.nid("r")}).error,
            "no eligible element (need path/line/polyline/polygon)");
  const std::size_t steps = undo_steps(*d.scene);
  MarkerResult r = swap_markers(*d.scene, {d.nid("a"), d.nid("b"), d.nid("c")});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(undo_steps(*d.scene), steps + 1);
  EXPECT_EQ(last_label(*d.scene), "Swap Arrowheads");
  EXPECT_EQ(r.changed, 1);
  ASSERT_EQ(r.marker_nids.size(), 1u);
  EXPECT_EQ(d.attr("b", "marker-start"), "url(#fnwa_marker_arrow_start_b)");
  EXPECT_EQ(d.attr("b", "marker-end"), "url(#foreign)");
  EXPECT_EQ(d.attr("b", "marker-mid"), "url(#mid)");
  EXPECT_EQ(d.attr("b", "data-fnwa-marker-scale-start"), "200");
  EXPECT_EQ(d.attr("b", "data-fnwa-marker-scale-end"), "100");
  const Node* m = d.scene->find(r.marker_nids[0]);
  EXPECT_EQ(m->children[0].attr("d"), "M10,0 L0,3.5 L10,7 Z");
  EXPECT_EQ(m->children[0].attr("fill"), "red");
  EXPECT_EQ(m->attr("markerWidth"), "8");
}

}  // namespace
}  // namespace svgscene
