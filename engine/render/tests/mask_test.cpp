// Luminance masks: white keeps, black removes, grey halves; regions in both unit systems; what
// draws unmasked; recursion; masks with opacity and inside tiles.
#include <gtest/gtest.h>

#include "render/clip_mask.h"
#include "render/tests/paint_test_util.h"

namespace svgscene {
namespace {

using paint_test::render;
using paint_test::svg;
using testing_util::near_pixel;

TEST(Mask, LuminanceKeepsInProportion) {
  const std::string doc = svg(
      "<defs><mask id='m' maskContentUnits='objectBoundingBox'>"
      "<rect width='0.34' height='1' fill='white'/>"
      "<rect x='0.34' width='0.33' height='1' fill='black'/>"
      "<rect x='0.67' width='0.33' height='1' fill='#808080'/></mask>"
      "<mask id='faint'><rect width='100' height='100' fill='white' opacity='0.5'/></mask>"
      "</defs>"
      "<rect width='90' height='40' fill='blue' mask='url(#m)'/>"
      "<g mask='url(#faint)' opacity='0.5'><rect y='50' width='40' height='40' fill='lime'/></g>");
  for (int threads : {0, 3}) {
    const auto r = render(doc, 100, threads);
    EXPECT_EQ(r.at(10, 20), 0xFF0000FFu);
    EXPECT_EQ(r.at(45, 20), 0u);
    EXPECT_TRUE(near_pixel(r.at(75, 20), 0x80000080u, 3)) << std::hex << r.at(75, 20);
    EXPECT_TRUE(near_pixel(r.at(20, 70), 0x40004000u, 3)) << std::hex << r.at(20, 70);
    EXPECT_EQ(r.stats.masks_applied, 2);
  }
}

TEST(Mask, RegionsAndWhatDrawsUnmasked) {
  const auto r =
      render(svg("<defs><mask id='user' maskUnits='userSpaceOnUse'>"
                 "<rect x='-50' y='-50' width='300' height='300' fill='white'/></mask>"
                 "<mask id='cut' x='0' y='0' width='0.5' height='1'>"
                 "<rect x='-50' y='-50' width='300' height='300' fill='white'/></mask>"
                 "<mask id='zero' width='0'><rect width='100' height='100'/></mask>"
                 "<linearGradient id='notmask'/></defs>"
                 "<rect x='-5' y='-5' width='20' height='20' fill='red' mask='url(#user)'/>"
                 "<rect x='20' width='40' height='10' fill='red' mask='url(#cut)'/>"
                 "<rect y='20' width='10' height='10' fill='lime' mask='url(#zero)'/>"
                 "<rect x='20' y='20' width='10' height='10' fill='lime' mask='url(#nothing)'/>"
                 "<rect x='40' y='20' width='10' height='10' fill='lime' mask='url(#notmask)'/>"
                 "<rect x='60' y='20' width='10' height='10' fill='lime' mask='NONE'/>"));
  // -10 % of the viewport: the region starts at -10, so the corner shows.
  EXPECT_EQ(r.at(0, 0), 0xFFFF0000u);
  EXPECT_EQ(r.at(30, 5), 0xFFFF0000u);
  EXPECT_EQ(r.at(50, 5), 0u);
  for (int x : {5, 25, 45, 65}) EXPECT_EQ(r.at(x, 25), 0xFF00FF00u) << x;
  EXPECT_EQ(r.stats.unsupported_by_kind.at("mask-unresolved"), 2);
}

TEST(Mask, RecursionIsRefusedAtTheInnerReference) {
  const auto r = render(
      svg("<defs><mask id='m'><rect width='100' height='100' fill='white' mask='url(#m)'/></mask>"
          "</defs><rect width='50' height='50' fill='red' mask='url(#m)'/>"));
  EXPECT_EQ(r.at(25, 25), 0xFFFF0000u);
  EXPECT_EQ(r.stats.unsupported_by_kind.at("mask-recursive"), 1);
}

TEST(Mask, ContentCountsAgainstTheInstanceBudget) {
  std::string many;
  for (int i = 0; i < 50; ++i) many += "<rect width='100' height='100' fill='white'/>";
  const Document doc = parse(svg("<defs><mask id='m'>" + many +
                                 "</mask></defs>"
                                 "<rect width='50' height='50' fill='red' mask='url(#m)'/>"));
  SceneRenderer renderer(doc.root);
  renderer.use_instance_budget = 10;
  CairoSurface img = make_image_surface(100, 100);
  CairoContext cr(cairo_create(img.get()));
  CairoCanvas canvas(cr.get());
  const RenderStats stats = renderer.render_full(&canvas, Rect{0, 0, 100, 100});
  EXPECT_EQ(stats.use_budget_exceeded, 1);
  EXPECT_EQ(testing_util::pixel(img.get(), 25, 25), 0u);  // no mask content: nothing kept
}

TEST(Mask, ScaledAndOutsideTheView) {
  const std::string doc =
      svg("<defs><mask id='m' maskContentUnits='objectBoundingBox'>"
          "<rect width='0.5' height='1' fill='white'/></mask></defs>"
          "<rect width='40' height='40' fill='blue' mask='url(#m)'/>"
          "<rect x='500' width='40' height='40' fill='blue' mask='url(#m)'/>");
  const auto r = render(doc, 100, 0, 2);
  EXPECT_EQ(r.at(30, 40), 0xFF0000FFu);
  EXPECT_EQ(r.at(50, 40), 0u);
  EXPECT_EQ(r.stats.masks_applied, 1);  // the one outside the view is discarded
}

}  // namespace
}  // namespace svgscene
