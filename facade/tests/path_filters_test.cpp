#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "facade/model.h"
#include "model_fixture.h"
#include "model_test_util.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ModelPathFilters : public test::ModelFixture {
 protected:
  void SetUp() override {
    load(
        "<g><title>L</title><path id='p' d='M0 0 L100 0 L100 50 L0 50 Z' fill='red'/>"
        "<rect id='r' x='120' y='0' width='40' height='40'/></g>");
    before = text();
  }
  std::string d(const char* id) { return by_id(model, id)->attr("d"); }
  std::string before;
};

TEST_F(ModelPathFilters, RefusedArgumentsChangeNothing) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::string> p{mark("p")};
  EXPECT_TRUE(model.masterRoughen(p, 0, 5, 1).empty());
  EXPECT_TRUE(model.masterRoughen(p, kNaN, 5, 1).empty());
  EXPECT_TRUE(model.masterTrimPath(p, 0.5, 0.5, false).empty());
  EXPECT_TRUE(model.masterTrimPath(p, 0, 1, false).empty());
  EXPECT_TRUE(model.masterHatchFill(p, 45, 0, 1, std::nullopt).empty());
  EXPECT_TRUE(model.masterPatternAlongPath(p, 1, 0, 5, 0, 0).empty());
  EXPECT_TRUE(model.masterTwirl(p, 0).empty());
  EXPECT_TRUE(model.masterZigZag(p, 5, 0, false).empty());
  EXPECT_TRUE(model.masterTweak(p, 5, 5, false, false, false, 0).empty());
  EXPECT_TRUE(model.masterDistortEdit(p, {{"kind", "roughen"}, {"segLength", 5}}).empty());
  EXPECT_TRUE(model.masterDistortEdit(p, {{"angle", 5}}).empty());
  EXPECT_EQ(text(), before);
  EXPECT_EQ(steps(), 0u);
}

TEST_F(ModelPathFilters, FiltersRunAsOneStepEach) {
  const std::vector<std::string> both{mark("p"), mark("r")};
  struct Case {
    const char* label;
    std::vector<std::string> (*run)(FNWASkiaModel&, const std::vector<std::string>&);
  };
  const Case cases[] = {
      {"Roughen", [](FNWASkiaModel& m, const auto& s) { return m.masterRoughen(s, 10, 3, 7); }},
      {"Trim Path",
       [](FNWASkiaModel& m, const auto& s) { return m.masterTrimPath(s, 0.2, 0.7, false); }},
      {"Hatch Fill",
       [](FNWASkiaModel& m, const auto& s) { return m.masterHatchFill(s, 30, 5, 1, ""); }},
      {"Pattern Along Path",
       [](FNWASkiaModel& m, const auto& s) { return m.masterPatternAlongPath(s, 2, 4, 10, 0, 1); }},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.run(model, both).empty()) << c.label;
    EXPECT_EQ(model.undoLabel(), c.label);
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(text(), before) << c.label;
  }
  // Out-of-range stamp and style numbers act as 0.
  const std::vector<std::string> seven = model.masterPatternAlongPath({mark("p")}, 7, 4, 10, 0, -1);
  ASSERT_EQ(seven.size(), 1u);
  const std::string stamped = model.serializeMaster().value_or("");
  model.undo();
  ASSERT_EQ(model.masterPatternAlongPath({mark("p")}, 0, 4, 10, 0, 0).size(), 1u);
  EXPECT_EQ(model.serializeMaster().value_or(""), stamped);
}

TEST_F(ModelPathFilters, DistortionsClampTheirParameters) {
  const auto after = [&](auto run) {
    run();
    const std::string out = d("p");
    model.undo();
    return out;
  };
  const std::vector<std::string> p{mark("p")};
  EXPECT_EQ(after([&] { model.masterPunkBloat(p, 500); }),
            after([&] { model.masterPunkBloat(p, 200); }));
  EXPECT_EQ(after([&] { model.masterZigZag(p, 4, 150, false); }),
            after([&] { model.masterZigZag(p, 4, 100, false); }));
  EXPECT_EQ(after([&] { model.masterTwirl(p, 7200); }), after([&] { model.masterTwirl(p, 3600); }));
  // Flags may arrive as booleans: re-editing a zig zag with "smooth" true smooths it.
  const std::string smooth = after([&] { model.masterZigZag(p, 4, 3, true); });
  const std::vector<std::string> z = model.masterZigZag(p, 4, 3, false);
  ASSERT_EQ(model.masterDistortEdit(
                z, {{"kind", "zigzag"}, {"size", 4}, {"ridges", 3}, {"smooth", true}}),
            z);
  EXPECT_EQ(d("p"), smooth);
  model.undo();
  model.undo();
  EXPECT_EQ(text(), before);
}

TEST_F(ModelPathFilters, PreviewsReplaceEachOtherAndTakeDefaultsForBadNumbers) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<std::string> p{mark("p")};
  EXPECT_FALSE(model.masterDistortPreview(p, nlohmann::json::array({1, 2}), false));
  EXPECT_FALSE(model.masterDistortPreview(p, {{"kind", "twirl"}, {"angle", 0}}, false));
  EXPECT_EQ(model.preview(), nullptr);

  ASSERT_TRUE(model.masterDistortPreview(p, {{"kind", "twirl"}, {"angle", 30}}, false));
  const std::string first = d("p");
  ASSERT_TRUE(model.masterDistortPreview(p, {{"kind", "twirl"}, {"angle", 60}}, false));
  EXPECT_NE(d("p"), first);
  model.closePreview();
  EXPECT_EQ(text(), before);

  // A seed that is not a number takes its default; so does one far out of range, clamped.
  for (double seed : {kNaN, kInf, -kInf, 1e300, -5.0}) {
    EXPECT_TRUE(model.masterDistortPreview(
        p, {{"kind", "roughen"}, {"segLength", 10}, {"deviation", 2}, {"seed", seed}}, false))
        << seed;
  }
  for (double bad : {kNaN, kInf, -1.0}) {
    EXPECT_FALSE(model.masterDistortPreview(
        p, {{"kind", "roughen"}, {"segLength", bad}, {"deviation", 2}}, false))
        << bad;
    EXPECT_EQ(model.preview(), nullptr);
  }
  EXPECT_EQ(text(), before);
  EXPECT_EQ(steps(), 0u);
}

}  // namespace
}  // namespace fenwa
