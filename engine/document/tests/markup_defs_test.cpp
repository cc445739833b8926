#include <gtest/gtest.h>

#include <string>

#include "document/clipboard.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

std::string defs_of(const std::string& doc, const std::string& markup, std::size_t limit = 262144) {
  return brush_markup_defs(parse(doc).root, markup, limit);
}

TEST(BrushMarkupDefs, FollowsReferencesOnceInOrder) {
  const std::string doc =
      "<svg id=\"root\"><defs id=\"d\"><linearGradient id=\"g0\"><stop/></linearGradient>"
      "<linearGradient id=\"g1\" xlink:href=\"#g0\"/><clipPath id=\"a\" data-fnwa-nid='7'>"
      "<rect data-fnwa-nid=\"8\"/></clipPath></defs></svg>";
  EXPECT_EQ(defs_of(doc, "<path fill=\"url(#g1)\"/>"),
            "<linearGradient id=\"g1\" xlink:href=\"#g0\"/>"
            "<linearGradient id=\"g0\"><stop/></linearGradient>");
  // Blanks and quotes inside url(), repeats taken once; nid attributes dropped, ids kept, and
  // every attribute written anew.
  EXPECT_EQ(defs_of(doc, "<g clip-path=\"url( '#a' )\" mask=\"url(#a)\"/>"),
            "<clipPath id=\"a\"><rect/></clipPath>");
  EXPECT_EQ(defs_of(doc, "<use href=\"#missing\"/><use href=\"#root\"/><use href='#d'/>"), "");
  EXPECT_EQ(defs_of(doc, ""), "");
}

TEST(BrushMarkupDefs, LimitLeavesOutOnlyWhatPassesIt) {
  const std::string big(500, 'x');
  const std::string doc = "<svg><pattern id=\"huge\"><desc>" + big +
                          "</desc></pattern><linearGradient id=\"small\"/></svg>";
  EXPECT_EQ(defs_of(doc, "<a fill=\"url(#huge)\" stroke=\"url(#small)\"/>", 100),
            "<linearGradient id=\"small\"/>");
}

}  // namespace
}  // namespace svgscene
