#include "scene/paint_ref.h"

#include <gtest/gtest.h>

namespace svgscene {
namespace {

TEST(PaintRefTest, ReadsTheIdOfAUrlPaint) {
  const struct {
    const char* value;
    const char* id;
  } cases[] = {
      {"url(#p1)", "p1"}, {"url('#p1')", "p1"},    {"url(\"#p1\")", "p1"},
      {"url(#p1", "p1"},  {"url(#p1 ) red", "p1"}, {"url( #a b)", "a b"},
      {" url(#p1)", ""},  {"URL(#p1)", ""},        {"#p1", ""},
      {"url(p1)", ""},    {"url(#)", ""},          {"none", ""},
      {"url(x)#y", "y"},
  };
  for (const auto& c : cases) EXPECT_EQ(paint_ref_id(c.value), c.id) << c.value;
}

}  // namespace
}  // namespace svgscene
