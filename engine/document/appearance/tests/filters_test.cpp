#include "document/appearance/filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "appearance_test_util.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using testing::Doc;
using testing::last_label;
using testing::text_of;
using testing::undo_steps;

std::string attr_names(const Node& n) {
  std::string out;
  for (const Attr& a : n.attrs) out += (out.empty() ? "" : " ") + a.name;
  return out;
}

TEST(FilterHelpersTest, ReferencesAndNumbers) {
  EXPECT_EQ(ref_fragment_id("url(#f1)"), "f1");
  EXPECT_EQ(ref_fragment_id("#f1"), "f1");
  EXPECT_EQ(ref_fragment_id("none"), "");
  EXPECT_EQ(ref_fragment_id("url(#a"), "a");
  EXPECT_EQ(format_filter_number(2.123456789), "2.1234568");
  EXPECT_EQ(format_filter_number(4), "4");
  EXPECT_EQ(format_filter_number(0.5), "0.5");
  EXPECT_EQ(format_filter_number(std::numeric_limits<double>::infinity()), "0");
  EXPECT_EQ(format_filter_number(std::nan("")), "0");
  Doc d(R"~(<svg><g><filter id="f1"/></g><rect id="f2"/></svg>)~");
  EXPECT_NE(find_filter_by_id(*d.scene, "f1"), 0u);
  EXPECT_EQ(find_filter_by_id(*d.scene, "f2"), 0u);  // not a filter
  EXPECT_EQ(find_filter_by_id(*d.scene, ""), 0u);
}

TEST(BlurTest, CreateUpdateAndRegionThreshold) {
  Doc d(R"~(<svg><rect id="a"/></svg>)~");
  BlurResult r = set_blur(*d.scene, d.nid("a"), "a_blur", 5);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(last_label(*d.scene), "Blur");
  EXPECT_EQ(undo_steps(*d.scene), 1u);  // defs made in the same step
  EXPECT_EQ(d.attr("a", "filter"), "url(#a_blur)");
  EXPECT_EQ(text_of(*d.scene),
            R"~(<svg><defs><filter id="a_blur" x="-50%" y="-50%" width="200%" height="200%">)~"
            R"~(<feGaussianBlur in="SourceGraphic" stdDeviation="5"/></filter></defs>)~"
            R"~(<rect id="a" filter="url(#a_blur)"/></svg>)~");
  struct Case {
    double dev;
    const char* std_text;
    bool region;
  };
  for (const Case& c : {Case{2, "2", false}, Case{3, "3", false}, Case{3.0001, "3.0001", true},
                        Case{std::numeric_limits<double>::infinity(), "0", true}}) {
    SCOPED_TRACE(c.dev);
    BlurResult u = set_blur(*d.scene, d.nid("a"), "a_blur", c.dev);
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.filter_nid, r.filter_nid);
    EXPECT_EQ(u.primitive_nid, r.primitive_nid);
    EXPECT_EQ(d.scene->find(u.primitive_nid)->attr("stdDeviation"), c.std_text);
    EXPECT_EQ(attr_names(*d.scene->find(u.filter_nid)), c.region ? "id x y width height" : "id");
  }
}

TEST(BlurTest, RemovalAndNothingToDo) {
  Doc d(R"~(<svg><defs><filter id="s"><feDropShadow/></filter></defs><rect id="a"/>
<rect id="b" filter="url(#s)"/></svg>)~");
  BlurResult none = set_blur(*d.scene, d.nid("a"), "a_blur", 0);
  EXPECT_TRUE(none.ok && none.removed);
  EXPECT_EQ(undo_steps(*d.scene), 0u);
  EXPECT_FALSE(set_blur(*d.scene, 999999, "x", 1).ok);
  EXPECT_EQ(set_blur(*d.scene, 999999, "x", 1).error, "element gone / not an element");
  // Deviation 0 removes whatever filter is referenced, here a drop shadow.
  BlurResult gone = set_blur(*d.scene, d.nid("b"), "b_blur", 0);
  EXPECT_TRUE(gone.ok && gone.removed);
  EXPECT_EQ(d.attr("b", "filter"), "<absent>");
  EXPECT_EQ(find_filter_by_id(*d.scene, "s"), 0u);
}

// Removing one element's blur must not strip the effect from another element sharing it.
TEST(BlurTest, SharedFilterSurvivesRemoval) {
  Doc d(R"~(<svg><defs><filter id="f"><feGaussianBlur stdDeviation="2"/></filter></defs>
<rect id="a" filter="url(#f)"/><rect id="b" filter="url(#f)"/></svg>)~");
  ASSERT_TRUE(set_blur(*d.scene, d.nid("a"), "a_blur", 0).ok);
  EXPECT_EQ(d.attr("a", "filter"), "<absent>");
  EXPECT_NE(find_filter_by_id(*d.scene, "f"), 0u);
  ASSERT_TRUE(set_blur(*d.scene, d.nid("b"), "b_blur", 0).ok);
  EXPECT_EQ(find_filter_by_id(*d.scene, "f"), 0u);
}

// A stale filter bearing the new id would win the id lookup and hide the new blur.
TEST(BlurTest, CreateReplacesStaleFilterWithSameId) {
  Doc d(R"~(<svg><defs><filter id="a_blur"><feFlood/></filter></defs><rect id="a"/></svg>)~");
  BlurResult r = set_blur(*d.scene, d.nid("a"), "a_blur", 2);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(find_filter_by_id(*d.scene, "a_blur"), r.filter_nid);
  EXPECT_EQ(text_of(*d.scene),
            R"~(<svg><defs><filter id="a_blur"><feGaussianBlur in="SourceGraphic" )~"
            R"~(stdDeviation="2"/></filter></defs><rect id="a" filter="url(#a_blur)"/></svg>)~");
  d.scene->undo();
  EXPECT_EQ(text_of(*d.scene),
            R"~(<svg><defs><filter id="a_blur"><feFlood/></filter></defs><rect id="a"/></svg>)~");
}

TEST(BlurTest, NestedBlurPrimitiveDoesNotCount) {
  Doc d(R"~(<svg><defs><filter id="f"><g><feGaussianBlur/></g></filter></defs>
<rect id="a" filter="url(#f)"/></svg>)~");
  BlurResult r = set_blur(*d.scene, d.nid("a"), "a_blur", 1);
  ASSERT_TRUE(r.ok);
  EXPECT_NE(find_filter_by_id(*d.scene, "f"), 0u);  // left in place
  EXPECT_EQ(d.attr("a", "filter"), "url(#a_blur)");
}

TEST(DropShadowTest, ApplyReplaceAndValues) {
  Doc d(R"~(<svg><defs/><rect id="a"/>text<rect id="b"/></svg>)~");
  DropShadowSpec s{2, 3, 4, "", 50, false};
  FilterResult r = drop_shadow(*d.scene, {d.nid("a"), 999999, d.nid("b")}, s,
                               {"fnwa_dropshadow_a", "fnwa_dropshadow_b"});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.filter_nids.size(), 2u);
  EXPECT_EQ(last_label(*d.scene), "Drop Shadow");
  EXPECT_EQ(d.attr("a", "filter"), "url(#fnwa_dropshadow_a)");
  EXPECT_EQ(d.attr("b", "filter"), "url(#fnwa_dropshadow_b)");
  const Node& f = *d.scene->find(r.filter_nids[0]);
  EXPECT_EQ(attr_names(f), "id x y width height");
  ASSERT_EQ(f.children.size(), 1u);
  EXPECT_EQ(attr_names(f.children[0]), "dx dy stdDeviation flood-color flood-opacity");
  EXPECT_EQ(f.children[0].attr("flood-color"), "#000000");
  EXPECT_EQ(f.children[0].attr("flood-opacity"), "0.5");

  s.opacity = 150;
  s.color = "red";
  FilterResult again = drop_shadow(*d.scene, {d.nid("a")}, s, {"fnwa_dropshadow_a"});
  ASSERT_TRUE(again.ok);
  const Node* defs = d.scene->find(find_defs(*d.scene));
  ASSERT_EQ(defs->children.size(), 2u);
  EXPECT_EQ(defs->children.back().nid, again.filter_nids[0]);
  EXPECT_EQ(defs->children.back().children[0].attr("flood-opacity"), "1.5");

  EXPECT_EQ(drop_shadow(*d.scene, {999999}, s, {"x"}).error, "empty selection");
  EXPECT_EQ(drop_shadow(*d.scene, {d.nid("a"), d.nid("b")}, s, {"x"}).error,
            "not enough filter ids");
  EXPECT_EQ(undo_steps(*d.scene), 2u);
}

TEST(DropShadowTest, RemovalKeepsSharedFiltersAndDropsDanglingReferences) {
  Doc d(R"~(<svg><defs><filter id="f"/><filter id="g"/></defs><rect id="a" filter="url(#f)"/>
<rect id="b" filter="url(#f)"/><rect id="c" filter="url(#missing)"/><rect id="e"/>
<rect id="h" filter="url(#g)"/><rect id="i" filter="url(#g)"/></svg>)~");
  DropShadowSpec rm;
  rm.remove = true;
  ASSERT_TRUE(drop_shadow(*d.scene, {d.nid("a"), d.nid("c"), d.nid("h"), d.nid("i")}, rm, {}).ok);
  EXPECT_EQ(d.attr("a", "filter"), "<absent>");
  EXPECT_EQ(d.attr("c", "filter"), "<absent>");
  EXPECT_NE(find_filter_by_id(*d.scene, "f"), 0u);  // b still uses it
  EXPECT_EQ(find_filter_by_id(*d.scene, "g"), 0u);  // both users removed together
  const std::size_t steps = undo_steps(*d.scene);
  EXPECT_TRUE(drop_shadow(*d.scene, {d.nid("e")}, rm, {}).ok);
  EXPECT_EQ(undo_steps(*d.scene), steps);  // nothing to do, no step
}

// The dialogs preview inside a transaction of their own and roll it back.
TEST(FilterPreviewTest, RollbackRestoresDocumentExactly) {
  const std::string svg =
      R"~(<svg  width="10"><rect id="a" filter='url(#old)'/><rect id="b"/></svg>)~";
  Doc d(svg);
  const std::vector<std::uint64_t> sel{d.nid("a"), d.nid("b")};
  {
    Transaction tx = d.scene->begin("dropshadow-preview", true);
    ASSERT_TRUE(drop_shadow_filter(*d.scene, tx, sel, DropShadowSpec{1, 1, 1, "", 50, false},
                                   {"s_a", "s_b"})
                    .ok);
    EXPECT_NE(text_of(*d.scene), svg);
    d.scene->rollback(tx);
  }
  EXPECT_EQ(text_of(*d.scene), svg);
  {
    Transaction tx = d.scene->begin("feather-preview", true);
    ASSERT_TRUE(feather_filter(*d.scene, tx, sel, FeatherSpec{3, false}, {"f_a", "f_b"}).ok);
    d.scene->rollback(tx);
  }
  EXPECT_EQ(text_of(*d.scene), svg);
  EXPECT_EQ(undo_steps(*d.scene), 0u);
}

TEST(FeatherTest, ApplyReadAndRemove) {
  Doc d(R"~(<svg><rect id="a"/><rect id="b" filter="url(#s)"/>
<defs><filter id="s"><feDropShadow/></filter></defs></svg>)~");
  FilterResult r = feather(*d.scene, {d.nid("a")}, FeatherSpec{6, false}, {"fnwa_feather_a"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(last_label(*d.scene), "Feather");
  const Node& f = *d.scene->find(r.filter_nids.at(0));
  EXPECT_EQ(attr_names(f), "id x y width height color-interpolation-filters data-fnwa-feather");
  ASSERT_EQ(f.children.size(), 2u);
  EXPECT_EQ(attr_names(f.children[0]), "in stdDeviation result");
  EXPECT_EQ(f.children[0].attr("stdDeviation"), "6");
  EXPECT_EQ(attr_names(f.children[1]), "in in2 operator");
  EXPECT_EQ(d.scene->selection, std::vector<std::uint64_t>{d.nid("a")});
  EXPECT_EQ(feather_filter_of(*d.scene, d.nid("a")), r.filter_nids[0]);
  EXPECT_EQ(feather_radius(*d.scene, d.nid("a")), 6.0);
  EXPECT_EQ(feather_radius(*d.scene, d.nid("b")), 0.0);

  // Removing on a drop shadow changes nothing and leaves no step.
  const std::size_t steps = undo_steps(*d.scene);
  EXPECT_TRUE(feather(*d.scene, {d.nid("b")}, FeatherSpec{0, true}, {}).ok);
  EXPECT_EQ(undo_steps(*d.scene), steps);
  EXPECT_EQ(d.attr("b", "filter"), "url(#s)");
  // A radius not above 0 removes.
  EXPECT_TRUE(feather(*d.scene, {d.nid("a")}, FeatherSpec{-1, false}, {}).ok);
  EXPECT_EQ(d.attr("a", "filter"), "<absent>");
  EXPECT_EQ(find_filter_by_id(*d.scene, "fnwa_feather_a"), 0u);
}

TEST(FeatherTest, RadiusReadBack) {
  struct Case {
    const char* text;
    double radius;
  };
  for (const Case& c : {Case{"2.5", 2.5}, Case{" 4px", 4}, Case{"abc", 0}, Case{"-3", 0},
                        Case{"inf", 0}, Case{"nan", 0}}) {
    SCOPED_TRACE(c.text);
    Doc d(std::string(R"~(<svg><filter id="f" data-fnwa-feather=")~") + c.text +
          R"~("/><rect id="a" filter="url(#f)"/></svg>)~");
    EXPECT_EQ(feather_radius(*d.scene, d.nid("a")), c.radius);
  }
}

TEST(FeatherTest, SharedFeatherSurvivesRemovalOfOneUser) {
  Doc d(R"~(<svg><filter id="f" data-fnwa-feather="2"/><rect id="a" filter="url(#f)"/>
<rect id="b" filter="url(#f)"/></svg>)~");
  ASSERT_TRUE(feather(*d.scene, {d.nid("a")}, FeatherSpec{0, true}, {}).ok);
  EXPECT_EQ(d.attr("a", "filter"), "<absent>");
  EXPECT_EQ(feather_radius(*d.scene, d.nid("b")), 2.0);
}

std::string child_names(const Node& n) {
  std::string out;
  for (const Node& c : n.children)
    if (c.is_element()) out += (out.empty() ? "" : " ") + c.tag;
  return out;
}

TEST(ImageFilterTest, ClampedSettingsAndChainOrder) {
  Doc d(R"~(<svg><image id="a"/></svg>)~");
  ImageFilterSpec s;
  s.grayscale = s.sepia = s.invert = true;
  s.brightness = 5;
  s.contrast = 0.5;
  s.saturation = -1;
  s.blur = 3.5;
  FilterResult r = image_filter(*d.scene, {d.nid("a")}, s, {"fnwa_imgfx_a"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(last_label(*d.scene), "Image Effects");
  const Node& f = *d.scene->find(r.filter_nids.at(0));
  EXPECT_EQ(attr_names(f), "id color-interpolation-filters x y width height data-fnwa-imgfx");
  EXPECT_EQ(f.attr("data-fnwa-imgfx"),
            R"({"grayscale":true,"sepia":true,"invert":true,"brightness":1,"contrast":0.5,)"
            R"("saturation":-1,"blur":3.5})");
  EXPECT_EQ(child_names(f),
            "feComponentTransfer feComponentTransfer feColorMatrix feColorMatrix feColorMatrix "
            "feComponentTransfer feGaussianBlur");
  EXPECT_EQ(child_names(f.children[0]), "feFuncR feFuncG feFuncB");
  EXPECT_EQ(f.children[0].children[2].attr("intercept"), "1");
  EXPECT_EQ(f.children[1].children[0].attr("slope"), "2.9543726");
  EXPECT_EQ(f.children[1].children[0].attr("intercept"), "-0.97718631");
  EXPECT_EQ(f.children[2].attr("values"), "0");
  EXPECT_EQ(f.children[3].attr("values").substr(0, 4), "0.21");
  EXPECT_EQ(f.children[4].attr("values").substr(0, 5), "0.393");
  EXPECT_EQ(f.children[5].children[0].attr("tableValues"), "1 0");
  EXPECT_EQ(f.children[6].attr("stdDeviation"), "3.5");

  ImageFilterSpec small;
  small.saturation = 0.5;
  small.blur = -2;
  r = image_filter(*d.scene, {d.nid("a")}, small, {"fnwa_imgfx_a"});
  const Node& g = *d.scene->find(r.filter_nids.at(0));
  EXPECT_EQ(attr_names(g), "id color-interpolation-filters data-fnwa-imgfx");
  EXPECT_EQ(child_names(g), "feColorMatrix");
  EXPECT_EQ(g.children[0].attr("values"), "1.5");
  EXPECT_EQ(find_filter_by_id(*d.scene, "fnwa_imgfx_a"), r.filter_nids[0]);  // replaced
  EXPECT_EQ(image_filter(*d.scene, {d.nid("a")}, small, {}).error, "not enough filter ids");
}

TEST(ImageFilterTest, NeutralAndRemoval) {
  Doc d(R"~(<svg><defs><filter id="fnwa_imgfx_a" data-fnwa-imgfx="{}"/><filter id="s"/>
<filter id="shared"/></defs><rect id="a" filter="url(#fnwa_imgfx_a)"/><rect id="b" filter="url(#s)"/>
<rect id="c" filter="url(#shared)"/><rect id="e" filter="url(#shared)"/><rect id="n"/></svg>)~");
  ImageFilterSpec neutral;
  ASSERT_TRUE(
      image_filter(*d.scene, {d.nid("a"), d.nid("b")}, neutral, {"fnwa_imgfx_a", "fnwa_imgfx_b"})
          .ok);
  EXPECT_EQ(d.attr("a", "filter"), "<absent>");
  EXPECT_EQ(find_filter_by_id(*d.scene, "fnwa_imgfx_a"), 0u);
  EXPECT_EQ(d.attr("b", "filter"), "url(#s)");  // a drop shadow stays

  ImageFilterSpec rm;
  rm.remove = true;
  ASSERT_TRUE(image_filter(*d.scene, {d.nid("b"), d.nid("c")}, rm, {"x", "y"}).ok);
  EXPECT_EQ(find_filter_by_id(*d.scene, "s"), 0u);
  EXPECT_NE(find_filter_by_id(*d.scene, "shared"), 0u);  // e still uses it
  EXPECT_EQ(d.scene->selection, (std::vector<std::uint64_t>{d.nid("b"), d.nid("c")}));
  const std::size_t steps = undo_steps(*d.scene);
  EXPECT_TRUE(image_filter(*d.scene, {d.nid("n")}, rm, {"z"}).ok);
  EXPECT_EQ(undo_steps(*d.scene), steps);
}

TEST(FilterPreviewTest, ImageEffectsPreviewRollsBack) {
  const std::string svg = R"~(<svg><rect id="a" filter="url(#q)"/><filter id="q"/></svg>)~";
  Doc d(svg);
  {
    Transaction tx = d.scene->begin("imgfx-preview", true);
    ImageFilterSpec s;
    s.invert = true;
    ASSERT_TRUE(image_filter_build(*d.scene, tx, {d.nid("a")}, s, {"q"}).ok);
    d.scene->rollback(tx);
  }
  EXPECT_EQ(text_of(*d.scene), svg);
}

}  // namespace
}  // namespace svgscene
