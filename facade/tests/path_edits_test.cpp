#include <gtest/gtest.h>

#include <algorithm>

#include "facade/model.h"
#include "model_fixture.h"
#include "model_test_util.h"
#include "scene/path_data.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ModelPathEdits : public test::ModelFixture {};

constexpr const char* kTwo =
    "<g id='L'><title>L</title>"
    "<g transform='scale(2)'><path id='a' d='M0 0 L10 0' data-fnwa-pressure='0.2 0.4'/></g>"
    "<path id='b' d='M20 0 L40 0' data-fnwa-pressure='0.6 0.8'/>"
    "<path id='c' d='M0 50 L10 50 L10 60 Z'/>"
    "<rect id='r' width='5' height='5'/></g>";

TEST_F(ModelPathEdits, JoinMapsTheUpperPathIntoTheLowerOneInEitherOrder) {
  for (bool reversed : {false, true}) {
    load(kTwo);
    const std::string a = mark("a");
    const std::vector<std::string> sel =
        reversed ? std::vector<std::string>{mark("b"), a} : std::vector<std::string>{a, mark("b")};
    EXPECT_EQ(model.masterJoinMode(sel), 1);
    const std::vector<std::string> out = model.masterJoinPaths(sel);
    ASSERT_EQ(out, std::vector<std::string>{a});
    EXPECT_EQ(by_id(model, "b"), nullptr);
    const svgscene::Node* joined = by_id(model, "a");
    // B's 20..40 in A's half-scale coordinates is 10..20: the ends meet without a bridge.
    const svgscene::PathData pd = svgscene::parse_path_d(joined->attr("d"));
    ASSERT_FALSE(pd.segs.empty());
    EXPECT_DOUBLE_EQ(pd.segs.back().target().x, 20.0) << joined->attr("d");
    // The ends met: three anchors, the pressures resampled onto them.
    EXPECT_EQ(joined->attr("data-fnwa-pressure"), "0.20 0.50 0.80") << joined->attr("d");
    EXPECT_EQ(model.undoLabel(), "Join paths");
  }
}

TEST_F(ModelPathEdits, PressureOfOnlyTheUpperPathCoversEveryAnchor) {
  load(
      "<g><title>L</title><path id='a' d='M0 0 L10 0'/>"
      "<path id='b' d='M50 0 L60 0 L70 0' data-fnwa-pressure='0.1 0.2 0.3'/></g>");
  ASSERT_EQ(model.masterJoinPaths({mark("a"), mark("b")}).size(), 1u);
  const svgscene::Node* joined = by_id(model, "a");
  const std::size_t anchors = svgscene::parse_path_d(joined->attr("d")).segs.size();
  const std::string p = joined->attr("data-fnwa-pressure");
  EXPECT_EQ(static_cast<std::size_t>(std::count(p.begin(), p.end(), ' ') + 1), anchors) << p;
}

TEST_F(ModelPathEdits, RefusalsLeaveNoStep) {
  load(kTwo);
  const std::string before = text();
  EXPECT_TRUE(model.masterJoinPaths({mark("a"), mark("r")}).empty());
  EXPECT_TRUE(model.masterJoinPaths({mark("a")}).empty());
  EXPECT_TRUE(model.masterJoinPaths({mark("a"), mark("a")}).empty());
  EXPECT_TRUE(model.masterJoinCloseOpenPath({mark("c")}).empty());
  EXPECT_FALSE(model.masterAddAnchorPoints({mark("r")}));
  EXPECT_TRUE(model.masterRoundCorners({mark("r")}, 0).empty());
  EXPECT_TRUE(model.masterRoundCorners({mark("r")}, -1).empty());
  EXPECT_EQ(model.masterJoinMode({mark("c")}), 0);
  EXPECT_EQ(model.masterJoinMode({mark("a"), mark("b"), mark("c")}), 0);
  EXPECT_EQ(model.masterJoinMode({mark("a")}), 2);
  EXPECT_EQ(text(), before);
  EXPECT_EQ(steps(), 0u);

  load("<g><title>L</title><path id='m' d='M5 5'/></g>");
  EXPECT_FALSE(model.masterAddAnchorPoints({mark("m")}));
  EXPECT_EQ(steps(), 0u);
}

TEST_F(ModelPathEdits, CloseAddAnchorsSmoothSubdivideRound) {
  load(
      "<g><title>L</title><path id='o' d='M0 0 L10 0 L10 10'/>"
      "<path id='q' d='M0 0 L10 0 L20 0 Q25 5 30 0'/>"
      "<rect id='r' width='20' height='20'/></g>");
  ASSERT_EQ(model.masterJoinCloseOpenPath({mark("o")}), std::vector<std::string>{mark("o")});
  EXPECT_NE(by_id(model, "o")->attr("d").find_first_of("Zz"), std::string::npos);

  // Two lines get a middle anchor each; the quadratic segment none.
  ASSERT_TRUE(model.masterAddAnchorPoints({mark("q")}));
  EXPECT_EQ(svgscene::parse_path_d(by_id(model, "q")->attr("d")).segs.size(), 6u)
      << by_id(model, "q")->attr("d");
  EXPECT_EQ(model.undoLabel(), "Add Anchor Points");

  EXPECT_TRUE(model.masterSmoothPaths({mark("q")}));
  EXPECT_EQ(model.undoLabel(), "Smooth");
  EXPECT_EQ(model.masterSubdividePaths({mark("o")}).size(), 1u);
  EXPECT_EQ(model.undoLabel(), "Subdivide");
  const std::vector<std::string> rounded = model.masterRoundCorners({mark("r")}, 3);
  ASSERT_EQ(rounded.size(), 1u);
  EXPECT_EQ(by_id(model, "r")->attr("rx"), "3");
}

TEST_F(ModelPathEdits, JoinOrdersADeepDocumentWithoutRecursion) {
  std::string body = "<g id='L'><title>L</title><path id='a' d='M0 0 L10 0'/>";
  constexpr int kDepth = 100000;
  for (int i = 0; i < kDepth; ++i) body += "<g>";
  body += "<path id='b' d='M10 0 L20 0'/>";
  for (int i = 0; i < kDepth; ++i) body += "</g>";
  body += "</g>";
  load(body);
  EXPECT_EQ(model.masterJoinPaths({mark("b"), mark("a")}), std::vector<std::string>{mark("a")});
}

}  // namespace
}  // namespace fenwa
