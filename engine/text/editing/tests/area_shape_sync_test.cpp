// A shaped area text and its frame shape kept together at commit.
#include "text/editing/area_shape_sync.h"

#include <gtest/gtest.h>

#include <string>

#include "editor_test_util.h"
#include "scene/writer.h"
#include "text/editing/code_points.h"

namespace svgscene {
namespace {

using testing::inner_markup;
using testing::nid_of;
using testing::svg_doc;

constexpr auto& fake_measure = testing::code_point_measure;

// A text "t" shaped by the path "s"; `text_attrs` and `shape_attrs` are added to each.
std::string pair(const std::string& text_attrs, const std::string& shape_attrs,
                 const std::string& d = "M0,0 H100 V50 H0 Z") {
  return "<path id=\"s\" d=\"" + d + "\" data-fnwa-area-text=\"t\" " + shape_attrs +
         "/><text id=\"t\" font-size=\"10\" x=\"0\" y=\"0\" data-fnwa-area=\"100,50\" "
         "data-fnwa-area-shape=\"s\" data-fnwa-text=\"ab\" " +
         text_attrs + "><tspan>old</tspan></text>";
}

// Installs the commit hooks for one test and empties the slots after it.
struct AreaShapeSyncHooks : ::testing::Test {
  void SetUp() override { install_area_text_commit_hooks(fake_measure); }
  void TearDown() override {
    set_area_shape_sync_hook({});
    set_area_wrap_reflow_hook({});
  }
  // Sets the attributes of `name` in one committed transaction.
  static void edit(Scene& scene, const char* name,
                   const std::vector<std::pair<std::string, std::optional<std::string>>>& set) {
    Transaction t = scene.begin("Edit", false);
    for (const auto& [attr, value] : set) t.set_attr(nid_of(scene.root(), name), attr, value);
    scene.commit(t);
  }
  static std::string attr(const Scene& scene, const char* name, const char* attr) {
    return scene.find(nid_of(scene.root(), name))->attr(attr);
  }
};

TEST(AreaShapeSyncHelpers, MatrixTextAndAreaSize) {
  EXPECT_EQ(matrix_attr(Mat3{2, 0, 0, 1, 0.123456789, -5}), "matrix(2,0,0,1,0.12345679,-5)");
  EXPECT_TRUE(near_identity(Mat3{1 + 1e-10, 0, 0, 1, 1e-7, 0}));
  EXPECT_FALSE(near_identity(Mat3{1, 0, 0, 1, 2e-6, 0}));
  struct Case {
    const char* text;
    bool valid;
  };
  for (const Case& c :
       {Case{"120,48.5", true}, Case{"120 ,48", false}, Case{"120", false}, Case{"0,5", false},
        Case{"5,-1", false}, Case{"inf,5", false}, Case{"", false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_area_size(c.text).has_value(), c.valid);
  }
  EXPECT_EQ(parse_area_size("120,48.5")->h, 48.5);
}

TEST_F(AreaShapeSyncHooks, MovingTheTextMovesTheShape) {
  Scene scene(svg_doc(pair("", "")));
  edit(scene, "t", {{"transform", "translate(10,5)"}});
  EXPECT_EQ(attr(scene, "s", "transform"), "matrix(1,0,0,1,10,5)");
  EXPECT_EQ(attr(scene, "t", "x"), "0");
  EXPECT_EQ(attr(scene, "t", "data-fnwa-area"), "100,50");
}

TEST_F(AreaShapeSyncHooks, ResizingTheBoxScalesTheShapeAboutItsCorner) {
  Scene scene(svg_doc(pair("", "")));
  edit(scene, "t", {{"data-fnwa-area", "200,50"}});
  EXPECT_EQ(attr(scene, "s", "transform"), "matrix(2,0,0,1,0,0)");
  EXPECT_EQ(attr(scene, "t", "data-fnwa-area"), "200,50");
}

TEST_F(AreaShapeSyncHooks, EditingTheShapeSetsTheBoxAndReflows) {
  Scene scene(svg_doc(pair("", "")));
  edit(scene, "s", {{"d", "M10,10 H60.004 V40 H10 Z"}});
  EXPECT_EQ(attr(scene, "t", "x"), "10");
  EXPECT_EQ(attr(scene, "t", "y"), "10");
  EXPECT_EQ(attr(scene, "t", "data-fnwa-area"), "50,30");
  const std::string content = inner_markup(scene, nid_of(scene.root(), "t"));
  EXPECT_EQ(content.find("old"), std::string::npos);
  EXPECT_NE(content.find(">ab</tspan>"), std::string::npos);
  // One undo step takes the sync back with the edit.
  scene.undo();
  EXPECT_EQ(attr(scene, "t", "data-fnwa-area"), "100,50");
}

TEST_F(AreaShapeSyncHooks, ShapeTransformBackToIdentityIsRemoved) {
  Scene scene(svg_doc(pair("transform=\"translate(10,5)\"", "transform=\"translate(10,5)\"")));
  edit(scene, "t", {{"transform", std::nullopt}});
  EXPECT_EQ(scene.find(nid_of(scene.root(), "s"))->find("transform"), nullptr);
}

struct Direct {
  explicit Direct(const std::string& content) : scene(svg_doc(content)) {
    job.text_nid = nid_of(scene.root(), "t");
    job.shape_nid = nid_of(scene.root(), "s");
    job.shape_changed = true;
  }
  bool run(const AreaMeasure& measure) {
    Transaction t = scene.begin("Sync", false);
    const bool r = area_shape_sync(scene, t, job, measure);
    scene.commit(t);
    return r;
  }
  Scene scene;
  AreaShapeSyncJob job;
};

TEST(AreaShapeSync, UnlinkedPairDoesNothing) {
  Direct d(
      "<path id=\"s\" d=\"M0,0 H10 V10 Z\" data-fnwa-area-text=\"t\"/>"
      "<text id=\"t\" data-fnwa-area=\"100,50\"></text>");
  const std::string before = serialize(d.scene.root());
  EXPECT_FALSE(d.run(fake_measure));
  EXPECT_EQ(serialize(d.scene.root()), before);
}

TEST(AreaShapeSync, BoxSyncedWithinToleranceAndNeverBelowOne) {
  Direct same(pair("", "", "M0,0 H100.004 V50 H0 Z"));
  same.job.shape_changed = false;
  same.job.text_changed = true;
  const std::string before = serialize(same.scene.root());
  EXPECT_FALSE(same.run(fake_measure));
  EXPECT_EQ(serialize(same.scene.root()), before);

  Direct thin(pair("", "", "M5,0 V50"));
  EXPECT_TRUE(thin.run(fake_measure));
  EXPECT_EQ(thin.scene.find(thin.job.text_nid)->attr("data-fnwa-area"), "1,50");
}

TEST(AreaShapeSync, WithoutMeasurerTheBoxIsSyncedButNotReflowed) {
  Direct d(pair("", "", "M0,0 H30 V20 H0 Z"));
  EXPECT_TRUE(d.run(AreaMeasure{}));
  EXPECT_EQ(d.scene.find(d.job.text_nid)->attr("data-fnwa-area"), "30,20");
  EXPECT_NE(inner_markup(d.scene, d.job.text_nid).find("old"), std::string::npos);
}

}  // namespace
}  // namespace svgscene
