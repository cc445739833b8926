#include <gtest/gtest.h>

#include <optional>

#include "facade/model.h"
#include "model_test_util.h"
#include "scene/scene.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class SelectAdvanced : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(svg(
        "<defs><clipPath id='c'><rect width='1' height='1'/></clipPath></defs>"
        "<g id='A'><title>A</title><rect id='r1' width='1' height='1'/>"
        "<rect id='r2' fill='#000000'/><rect id='r3' fill='#000'/><rect id='r4' fill='#FFF'/>"
        "<rect id='r5' fill=' #fff '/><text id='t1' fill='red' font-family=\"'Arial'\">a</text>"
        "<rect id='f1' fill='none' data-fnwa-area-text='#t2'/>"
        "<text id='t2' fill='red' font-family='Arial' data-fnwa-area-shape='#f1' "
        "data-fnwa-area='10,10'>b</text>"
        "<text id='t3' fill='blue'><textPath href='#p3'>c</textPath></text>"
        "<path id='p1' fill='none' d='M1 1'/><path id='p2' fill='none' d='M1 1Z'/>"
        "<path id='p3' fill='none' d='M1 1L2 2'/><path id='p4' fill='none' d='M1e1 1'/>"
        "<path id='b1' fill='none' class='x fnwa-brush-stroke' d='M0 0L1 1'/>"
        "<rect id='m1' fill='none' clip-path='url(#c)'/>"
        "<g id='g1' fill='none'><rect id='gc'/></g>"
        "<rect id='h1' fill='none' visibility='hidden'/><rect id='k1' fill='none' locked='1'/></g>"
        "<g id='B'><title>B</title><rect id='s1' fill='green'/>"
        "<rect id='s2' fill='green' style='mix-blend-mode:multiply'/></g>"
        "<g id='C' data-fnwa-locked='true'><title>C</title><rect id='c1' fill='#000000'/></g>"
        "<g id='D' display='none'><title>D</title><rect id='d1' fill='#000000'/></g>")));
  }
  // The ids the criterion picks with the elements of `current` as the current marks.
  std::optional<std::vector<std::string>> pick(const std::string& criterion,
                                               const std::vector<std::string>& current) {
    const std::vector<std::string> marks = model.masterNidsForElementIds(current);
    const std::optional<std::vector<std::string>> got =
        model.masterSelectAdvanced(criterion, marks);
    if (!got) return std::nullopt;
    std::vector<std::string> ids;
    for (const std::string& m : *got) {
      const svgscene::Node* n = svgscene::find_by_nid_indexed(model.master()->root(), m);
      ids.push_back(n ? n->attr("id") : "<" + m + ">");
    }
    return ids;
  }
  FNWASkiaModel model;
};

using Ids = std::vector<std::string>;

TEST_F(SelectAdvanced, EveryCriterion) {
  const Ids layer_a = {"r1", "r2", "r3", "r4", "r5", "t1", "f1", "t2",
                       "t3", "p1", "p2", "p3", "p4", "b1", "m1", "g1"};
  Ids everything = layer_a;
  everything.push_back("s1");
  everything.push_back("s2");
  const struct {
    const char* criterion;
    Ids current;
    std::optional<Ids> want;
  } cases[] = {
      {"fill", {"r1"}, Ids{"r1", "r2"}},
      {"fill", {"r4"}, Ids{"r4", "r5"}},
      {"paint", {"s1"}, Ids{"s1", "s2"}},
      {"blend", {"s2"}, Ids{"s2"}},
      {"text", {}, Ids{"t1", "t2", "t3"}},
      {"pointtext", {}, Ids{"t1"}},
      {"areatext", {}, Ids{"t2"}},
      {"brush", {}, Ids{"b1"}},
      {"masks", {}, Ids{"m1"}},
      {"stray", {}, Ids{"p1", "p2"}},
      {"inverse", {"gc"}, everything},
      {"inverse", {}, everything},
      {"samelayers", {"gc"}, layer_a},
      {"above", {"r5"}, Ids{"t1"}},
      {"above", {"f1"}, Ids{"t3"}},  // the frame stands with its text
      {"below", {"f1"}, Ids{"t1"}},
      {"above", {"g1"}, Ids{"s1"}},  // into the next layer up
      {"above", {"s2"}, std::nullopt},
      {"below", {"r1"}, std::nullopt},
      {"font_family", {"r1", "t2"}, Ids{"t1", "t2"}},
      {"text_fill", {"r1"}, std::nullopt},
      {"zzz", {"r1"}, std::nullopt},
      {"fill", {}, std::nullopt},
      {"samelayers", {"c1"}, std::nullopt},
  };
  for (const auto& c : cases) {
    model.master()->selection.clear();
    EXPECT_EQ(pick(c.criterion, c.current), c.want) << c.criterion;
  }
  EXPECT_FALSE(model.masterSelectAdvanced(std::nullopt, {}).has_value());
}

TEST_F(SelectAdvanced, PickedElementsGetFreshMarksNamingOneElementEach) {
  svgscene::Node& r2 = const_cast<svgscene::Node&>(*by_id(model, "r2"));
  r2.attrs.push_back(svgscene::Attr{" ", "data-fnwa-nid", true, '"', "", "", true});
  const std::optional<std::vector<std::string>> got = model.masterSelectAdvanced("fill", {});
  EXPECT_FALSE(got.has_value());  // no current element
  model.master()->selection = {by_id(model, "r1")->nid};
  const std::optional<std::vector<std::string>> marks = model.masterSelectAdvanced("fill", {});
  ASSERT_TRUE(marks.has_value());
  ASSERT_EQ(marks->size(), 2u);
  for (const std::string& m : *marks) {
    EXPECT_FALSE(m.empty());
    EXPECT_NE(svgscene::find_by_nid_indexed(model.master()->root(), m), nullptr) << m;
  }
  EXPECT_NE((*marks)[0], (*marks)[1]);
}

}  // namespace
}  // namespace fenwa
