#include "facade/link_rows.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "facade/model.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::commit_attr;
using test::svg;

TEST(LinkRows, WholeDimensions) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"100", 100}, {"99.9", 99}, {"-5.5", -5}, {"10px", 0}, {" 5", 0},
      {"5 ", 0},    {"1e10", 0},  {"NaN", 0},   {"", 0},     {"2e9", 2000000000}};
  for (const auto& [text, want] : cases) EXPECT_EQ(fnwa_whole_dimension(text), want) << text;
}

class LinkRowsPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(
        svg("<g><title>L</title>"
            "<image id='a' width='100' height='50px' xlink:href='data:image/png;base64,AA' "
            "href='other.png' se:link-name='Pic' se:link-href='/x/pic.png' se:preview-scaled=''/>"
            "<image width='3' height='4' href='DATA:x'/>"
            "<image id='c' href='data:image/png;base64,AA'/><rect id='r'/></g>")));
  }
  json poll() {
    std::optional<json> rows = model.masterImageRowsAfterRevision(held, &held);
    return rows ? *rows : json();
  }
  FNWASkiaModel model;
  std::uint64_t held = 0;
};

TEST_F(LinkRowsPoll, RowsThenNothingUntilSomethingShownChanges) {
  const json rows = poll();
  ASSERT_EQ(rows.size(), 3u);
  const json& a = rows[0];
  EXPECT_EQ(a["id"], "a");
  EXPECT_EQ(a["name"], "Pic");
  EXPECT_EQ(a["link"], "/x/pic.png");
  EXPECT_EQ(a["linked"], true);
  EXPECT_EQ(a["w"], 100);
  EXPECT_EQ(a["h"], 50);  // loading normalises "50px"
  EXPECT_EQ(a["preview"], true);
  EXPECT_EQ(a["external"], false);
  EXPECT_EQ(a["data"], true);
  EXPECT_EQ(a["key"], rows[2]["key"]);  // same href, same key
  EXPECT_EQ(rows[1]["name"], "image");
  EXPECT_EQ(rows[1]["data"], false);
  EXPECT_EQ(rows[1]["linked"], false);
  EXPECT_EQ(poll(), json());

  // Moving changes no field.
  commit_attr(model, by_id(model, "c")->nid, "x", "40");
  EXPECT_EQ(poll(), json());
  commit_attr(model, by_id(model, "c")->nid, "href", "data:image/png;base64,AB");
  const json edited = poll();
  ASSERT_EQ(edited.size(), 3u);
  EXPECT_NE(edited[2]["key"], rows[2]["key"]);

  // The unnamed image picks up an id on the next poll.
  const std::uint64_t unnamed = edited[1]["nid"];
  {
    svgscene::Scene& scene = *model.master();
    svgscene::Transaction tx = scene.begin("Remove");
    tx.remove(by_id(model, "a")->nid);
    scene.commit(tx);
  }
  EXPECT_EQ(poll().size(), 2u);
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(poll().size(), 3u);
  commit_attr(model, unnamed, "id", "named");
  EXPECT_EQ(poll()[1]["id"], "named");
}

TEST_F(LinkRowsPoll, NewDocumentReachesAnOldCallerEvenWithoutImages) {
  ASSERT_EQ(poll().size(), 3u);
  ASSERT_TRUE(model.loadMasterSVG(svg("<rect/>")));
  EXPECT_EQ(poll(), json::array());
  EXPECT_EQ(poll(), json());
}

TEST_F(LinkRowsPoll, HrefsAsTextAndBytes) {
  const std::uint64_t a = by_id(model, "a")->nid;
  EXPECT_EQ(model.masterImageHrefForNode(a, true), "data:image/png;base64,AA");
  EXPECT_EQ(model.masterImageHrefDataForNode(a), "data:image/png;base64,AA");
  EXPECT_FALSE(model.masterImageHrefForNode(by_id(model, "r")->nid, false).has_value());
  EXPECT_FALSE(model.masterImageHrefForNode(999999, false).has_value());
  commit_attr(model, a, "se:orig-href", "full.png");
  EXPECT_EQ(model.masterImageHrefForNode(a, true), "full.png");
  FNWASkiaModel none;
  std::uint64_t rev = 0;
  EXPECT_FALSE(none.masterImageRowsAfterRevision(0, &rev).has_value());
  EXPECT_EQ(rev, none.linkRev());
}

}  // namespace
}  // namespace fenwa
