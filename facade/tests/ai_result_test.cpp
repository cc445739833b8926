#include <gtest/gtest.h>

#include "facade/artwork_roots.h"
#include "facade/model.h"
#include "model_test_util.h"
#include "scene/node_builders.h"
#include "scene/svg_content.h"

namespace fenwa {
namespace {

using test::by_id;
using test::commit_attr;
using test::svg;

class AIResult : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(
        svg("<defs><linearGradient id='lg'/></defs>"
            "<g id='L1'><title>One</title><g id='grp'><rect id='r1' width='2' height='2'/>"
            "<rect id='r2' x='0.2' width='10.5' height='3' fill='url(#lg)'/></g>"
            "<rect id='still' width='1' height='1'/><g id='empty'/></g>"
            "<g id='L2' transform='translate(10,20)'><title>Two</title>"
            "<rect id='moved' width='4' height='4'/></g>"
            "<g id='fnwa_guides_layer'><title>Guides</title><path id='guide' d='M0 0H9'/></g>",
            " viewBox='0 0 300 200'")));
    since = model.masterGeneration();
    baseline = model.masterArtworkRootIds();
  }
  std::uint64_t nid(const std::string& id) { return by_id(model, id)->nid; }
  std::uint64_t add_loose_rect() {
    svgscene::Scene& scene = *model.master();
    svgscene::Transaction tx = scene.begin("Add");
    const std::uint64_t svg_nid = svgscene::svg_content(scene.root())->nid;
    const std::uint64_t added = tx.insert(
        svg_nid, 1000,
        svgscene::make_empty_element("rect", {{"id", "new"}, {"width", "5"}, {"height", "5"}}));
    scene.commit(tx);
    return added;
  }
  std::string result() {
    return model.masterAIResultSVGSinceGeneration(since, baseline).value_or("nil");
  }
  FNWASkiaModel model;
  std::uint64_t since = 0;
  std::vector<std::uint64_t> baseline;
};

TEST_F(AIResult, RootsAreLayerChildrenAndLooseObjects) {
  EXPECT_EQ(baseline,
            (std::vector<std::uint64_t>{nid("grp"), nid("still"), nid("empty"), nid("moved")}));
  EXPECT_FALSE(model.masterAIResultSVGSinceGeneration(since, baseline).has_value());
  FNWASkiaModel none;
  EXPECT_FALSE(none.masterAIResultSVGSinceGeneration(0, {}).has_value());
  EXPECT_TRUE(none.masterArtworkRootIds().empty());
}

TEST_F(AIResult, ChangesToDefsLayersAndGuidesShowNothing) {
  commit_attr(model, nid("lg"), "x1", "1");
  commit_attr(model, nid("L1"), "display", "none");
  commit_attr(model, nid("guide"), "d", "M0 0H5");
  EXPECT_EQ(result(), "");
}

TEST_F(AIResult, DeepEditsReportTheirRootOnceFramedToItsBounds) {
  commit_attr(model, nid("r1"), "fill", "red");
  commit_attr(model, nid("r2"), "fill", "url(#lg)");
  const std::string got = result();
  // Bounds 0..10.7 by 0..3: floor and ceil.
  EXPECT_EQ(got.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "xmlns:se=\"http://svg-edit.googlecode.com\" width=\"11\" height=\"3\" "
                      "viewBox=\"0 0 11 3\"><defs>",
                      0),
            0u)
      << got;
  EXPECT_NE(got.find("id='lg'"), std::string::npos) << got;
  EXPECT_EQ(got.find("<g id='grp'"), got.rfind("<g id='grp'")) << got;
  EXPECT_EQ(got.find("still"), std::string::npos) << got;
  EXPECT_EQ(got.find("data-fnwa-nid"), std::string::npos) << got;
}

TEST_F(AIResult, TransformedLayersEncloseAndLooseObjectsDoNot) {
  commit_attr(model, nid("moved"), "fill", "blue");
  add_loose_rect();
  const std::string got = result();
  EXPECT_NE(got.find("<g transform=\"matrix(1 0 0 1 10 20)\"><rect id='moved'"), std::string::npos)
      << got;
  EXPECT_NE(got.find("</g><rect id=\"new\""), std::string::npos) << got;
}

TEST_F(AIResult, EmptyBoundsTakeTheDocumentBoxAndRemovedRootsVanish) {
  commit_attr(model, nid("empty"), "class", "x");
  {
    svgscene::Scene& scene = *model.master();
    svgscene::Transaction tx = scene.begin("Delete");
    tx.remove(nid("still"));
    scene.commit(tx);
  }
  const std::string got = result();
  EXPECT_NE(got.find("xmlns:se=\"http://svg-edit.googlecode.com\" viewBox=\"0 0 300 200\">"
                     "<g id='empty'"),
            std::string::npos)
      << got;
  EXPECT_EQ(got.find("still"), std::string::npos);
}

TEST(AIResultText, TheDocumentViewBoxIsAnEscapedAttributeValue) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      svg("<g><title>L</title><g id='e'/></g>", " viewBox='0 0 9 9&quot;&gt;&lt;script/&gt;'")));
  const std::uint64_t since = model.masterGeneration();
  commit_attr(model, by_id(model, "e")->nid, "class", "x");
  const std::string got = model.masterAIResultSVGSinceGeneration(since, {}).value_or("");
  EXPECT_NE(got.find("viewBox=\"0 0 9 9&quot;&gt;&lt;script/&gt;\"><g id='e'"), std::string::npos)
      << got;
}

TEST_F(AIResult, BeyondTheLogOnlyNewRootsCount) {
  commit_attr(model, nid("still"), "fill", "red");
  add_loose_rect();
  // Compaction past the log's capacity drops the checkpoint.
  for (int i = 0; i < 70000; ++i) model.master()->log_change(nid("r1"));
  std::vector<std::uint64_t> probe;
  ASSERT_FALSE(model.master()->changed_since(since, probe));
  const std::string got = result();
  EXPECT_NE(got.find("id=\"new\""), std::string::npos) << got;
  EXPECT_EQ(got.find("still"), std::string::npos) << got;
}

TEST_F(AIResult, EpochRisesWithEveryNewMaster) {
  const std::uint64_t epoch = model.masterEpoch();
  ASSERT_TRUE(model.loadMasterSVG(svg("<rect/>")));
  EXPECT_EQ(model.masterEpoch(), epoch + 1);
  model.discardMaster();
  EXPECT_EQ(model.masterEpoch(), epoch + 2);
}

}  // namespace
}  // namespace fenwa
