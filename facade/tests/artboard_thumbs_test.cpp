#include "facade/artboard_thumbs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "facade/model.h"
#include "facade/perf_spans.h"
#include "model_test_util.h"
#include "scene/reader.h"

namespace fenwa {
namespace {

using test::by_id;
using test::commit_attr;
using test::svg;

using Keys = std::vector<std::string>;

Keys sorted(Keys k) {
  std::sort(k.begin(), k.end());
  return k;
}

// Two artboards side by side: A at (0,0) 100x100 holds rect a, B at (200,0) 100x100 holds b.
class ABThumbs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(
        svg("<defs><linearGradient id='grad'><stop id='st' offset='0'/></linearGradient></defs>"
            "<title id='ti'>Doc</title>"
            "<g id='L'><title>Layer 1</title>"
            "<rect id='a' x='10' y='10' width='20' height='20' fill='red'/>"
            "<rect id='b' x='210' y='10' width='20' height='20' fill='blue'/>"
            "<text id='t' x='0' y='300'>Hi<tspan id='ts'>there</tspan></text>"
            "<symbol id='sym'><rect id='sr' width='5' height='5'/></symbol>"
            "<use id='u' href='#sym' x='500' y='500'/>"
            "</g>",
            " viewBox='0 0 600 600'")));
    record("A", 0);
    record("B", 200);
    // Loading left every thumbnail stale; the first question clears that.
    model.masterArtboardThumbnailsTouched();
  }
  std::shared_ptr<FNWAArtboardThumbRecording> record(const std::string& key, double x) {
    return model.masterRecordArtboardThumbnailForKey(key, x, 0, 100, 100, 64, 64, "");
  }
  std::uint64_t nid(const std::string& id) { return by_id(model, id)->nid; }
  FNWASkiaModel model;
};

TEST_F(ABThumbs, RecordingRefusesBadArguments) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, w;
    std::int64_t pw, ph;
  } cases[] = {{0, 100, 2049, 64}, {0, 0, 64, 64},  {inf, 100, 64, 64},
               {0, 100, 0, 64},    {0, -5, 64, 64}, {0, 100, 64, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(model.masterRecordArtboardThumbnailForKey("X", c.x, 0, c.w, 100, c.pw, c.ph, ""),
              nullptr)
        << c.x << " " << c.w << " " << c.pw;
  FNWASkiaModel empty;
  EXPECT_EQ(empty.masterRecordArtboardThumbnailForKey("X", 0, 0, 10, 10, 8, 8, ""), nullptr);
  EXPECT_TRUE(empty.masterArtboardThumbnailsTouched().empty());
}

TEST_F(ABThumbs, RecordingRasterisesTheArtboard) {
  auto rec = record("A", 0);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->pixelWidth(), 64);
  PreviewImagePtr img = rec->renderImage();
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->width, 64);
  ASSERT_EQ(img->height, 64);
  // Rect a covers 10..30 of 100 units: pixel (12, 12) is opaque red (BGRA), (50, 50) empty.
  const auto px = [&](int x, int y) { return &img->data[y * img->row_bytes + x * 4]; };
  EXPECT_EQ(px(12, 12)[2], 255);
  EXPECT_EQ(px(12, 12)[3], 255);
  EXPECT_EQ(px(50, 50)[3], 0);
  const auto ring = FNWAPerfRingSnapshot();
  ASSERT_FALSE(ring.empty());
  EXPECT_EQ(ring.back().kind, "artboard-thumb.raster");
  EXPECT_EQ(ring.back().count, 64 * 64);

  FNWAArtboardThumbRecording one(svgscene::Picture{}, 1, 1);
  EXPECT_EQ(one.renderImage(), nullptr);  // no picture
}

TEST_F(ABThumbs, MovingADrawnShapeMarksItsThumbnailOnce) {
  commit_attr(model, nid("a"), "x", "12");
  EXPECT_EQ(model.masterArtboardThumbnailsTouched(), Keys{"A"});
  EXPECT_TRUE(model.masterArtboardThumbnailsTouched().empty());
  // Re-recording clears a pending key.
  commit_attr(model, nid("a"), "x", "14");
  record("A", 0);
  EXPECT_TRUE(model.masterArtboardThumbnailsTouched().empty());
}

TEST_F(ABThumbs, NewShapeNearAnArtboardMarksItByBounds) {
  // The moved rect lands 10 units right of B's edge: 20 / 4 + 8 = 13 units of reach.
  commit_attr(model, nid("a"), "x", "310");
  EXPECT_EQ(sorted(model.masterArtboardThumbnailsTouched()), (Keys{"A", "B"}));
  // Into B: drawn there from its next recording on, so moving it out marks B alone.
  commit_attr(model, nid("a"), "x", "250");
  EXPECT_EQ(sorted(model.masterArtboardThumbnailsTouched()), (Keys{"A", "B"}));
  record("A", 0);
  record("B", 200);
  commit_attr(model, nid("a"), "x", "450");
  EXPECT_EQ(model.masterArtboardThumbnailsTouched(), Keys{"B"});
  record("B", 200);
  commit_attr(model, nid("a"), "y", "400");
  EXPECT_TRUE(model.masterArtboardThumbnailsTouched().empty());
}

TEST_F(ABThumbs, ChangesThatCannotBeAttributedMarkEverything) {
  struct Case {
    const char* id;
    const char* attr;
  } cases[] = {{"st", "offset"}, {"sr", "width"}, {"ts", "dx"}};
  for (const Case& c : cases) {
    commit_attr(model, nid(c.id), c.attr, "1");
    EXPECT_EQ(model.masterArtboardThumbnailsTouched(), Keys{"*"}) << c.id;
    EXPECT_TRUE(model.masterArtboardThumbnailsTouched().empty()) << c.id;
  }
  commit_attr(model, model.master()->root().children.back().nid, "width", "700");
  EXPECT_EQ(model.masterArtboardThumbnailsTouched(), Keys{"*"});
}

TEST_F(ABThumbs, DescriptionChangesMarkNothing) {
  commit_attr(model, nid("ti"), "lang", "en");
  EXPECT_TRUE(model.masterArtboardThumbnailsTouched().empty());
}

TEST_F(ABThumbs, KeyLimitForgetAndDrop) {
  for (int i = 0; i < 1023; ++i) record("k" + std::to_string(i), 0);  // 1025 keys with A and B
  EXPECT_EQ(model.masterArtboardThumbnailsTouched(), Keys{"*"});
  model.masterForgetArtboardThumbnail(std::nullopt);
  commit_attr(model, nid("a"), "x", "11");
  EXPECT_TRUE(model.masterArtboardThumbnailsTouched().empty());
  record("A", 0);
  model.masterForgetArtboardThumbnail("A");
  commit_attr(model, nid("a"), "x", "12");
  EXPECT_TRUE(model.masterArtboardThumbnailsTouched().empty());
  model.abThumbDropRenderer();
  EXPECT_EQ(model.masterArtboardThumbnailsTouched(), Keys{"*"});
}

TEST(LocalBounds, ShapesGroupsAndFailures) {
  svgscene::Document doc = svgscene::parse(
      "<svg xmlns='http://www.w3.org/2000/svg'><g id='g' transform='translate(5 0)'>"
      "<rect x='0' y='0' width='10' height='10'/><title>x</title>"
      "<g transform='scale(2)'><circle cx='20' cy='20' r='5'/></g></g>"
      "<g id='bad'><use href='#g'/></g><image id='img' x='1' y='2' width='3' height='4'/></svg>");
  const svgscene::Node& root = doc.root;
  const svgscene::Node& svgel = root.children[0];
  svgscene::Rect r;
  int budget = 100;
  ASSERT_TRUE(fnwa_local_bounds(root, svgel.children[0], r, budget));
  // Own transform not applied; the nested group's scale is.
  EXPECT_DOUBLE_EQ(r.x0, 0);
  EXPECT_DOUBLE_EQ(r.x1, 50);
  EXPECT_EQ(budget, 95);
  int small = 2;
  svgscene::Rect r2;
  EXPECT_FALSE(fnwa_local_bounds(root, svgel.children[0], r2, small));
  svgscene::Rect r3;
  budget = 100;
  EXPECT_FALSE(fnwa_local_bounds(root, svgel.children[1], r3, budget));
  svgscene::Rect r4;
  ASSERT_TRUE(fnwa_local_bounds(root, svgel.children[2], r4, budget));
  EXPECT_DOUBLE_EQ(r4.y1, 6);
}

TEST(LocalBounds, DeepGroupsUseNoCallStack) {
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (int i = 0; i < 100000; ++i) text += "<g>";
  text += "<rect width='1' height='1'/>";
  for (int i = 0; i < 100000; ++i) text += "</g>";
  text += "</svg>";
  svgscene::Document doc = svgscene::parse(text);
  const svgscene::Node& top = doc.root.children[0].children[0];
  svgscene::Rect r;
  int budget = 200000;
  EXPECT_TRUE(fnwa_local_bounds(doc.root, top, r, budget));
  EXPECT_DOUBLE_EQ(r.x1, 1);
  int small = 4000;
  EXPECT_FALSE(fnwa_local_bounds(doc.root, top, r, small));
}

}  // namespace
}  // namespace fenwa
