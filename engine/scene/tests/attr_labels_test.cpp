#include "scene/attr_labels.h"

#include <gtest/gtest.h>

namespace svgscene {
namespace {

TEST(AttrLabelsTest, LabelsFromTableAndWords) {
  struct Case {
    const char* name;
    const char* label;
  } cases[] = {
      {" fill ", "Fill Color"},
      {"FILL", "Fill Color"},
      {"XLINK:HREF", "Link"},
      {"cy", "Move"},
      {"data-fnwa-stroke-align", "Align Stroke"},
      {"data-fnwa-corner-src", "Corner Src"},
      {"stroke-align", "Stroke Align"},
      {"xml:space", "Space"},
      {"a:", "A:"},
      {"_private", " Private"},
      {"data-fnwa-", "Data Fnwa"},  // too short to lose the editor prefix
      {"foo..bar", "Foo  Bar"},     // runs of separators are not merged
      {"", "Change"},
      {" \t ", "Change"},
      {"--", "Change"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(attr_change_label(c.name), c.label) << "name: '" << c.name << "'";
  }
}

}  // namespace
}  // namespace svgscene
