// Documents far deeper than the call stack allows: every walker of the module keeps its own stack.
#include <gtest/gtest.h>

#include <string>

#include "geometry/distort/distort.h"
#include "geometry/distort/expand_appearance.h"
#include "geometry/distort/hatch.h"
#include "geometry/distort/text_outlines.h"
#include "test_support.h"

namespace svgscene {
namespace {

using testing_support::svg_doc;

constexpr int kDepth = 100000;

std::string nested(const std::string& open, const std::string& close, const std::string& inner) {
  std::string out;
  out.reserve((open.size() + close.size()) * kDepth + inner.size());
  for (int i = 0; i < kDepth; ++i) out += open;
  out += inner;
  for (int i = 0; i < kDepth; ++i) out += close;
  return out;
}

// The top-level element below the svg element.
std::uint64_t top_nid(const Scene& scene) {
  for (const Node& n : scene.root().children)
    if (n.is_element())
      for (const Node& c : n.children)
        if (c.is_element()) return c.nid;
  return 0;
}

TEST(DistortDeep, TargetsAndLiveEffectsOfDeepGroups) {
  Scene scene(parse(svg_doc(
      nested("<g>", "</g>", "<path d='M0 0 L10 0 L10 10 Z' data-fnwa-effect-src='M0 0 L1 1'/>"))));
  const std::uint64_t top = top_nid(scene);
  EXPECT_EQ(collect_distort_targets(scene, {top}).size(), 1u);
  EXPECT_TRUE(can_expand_appearance(scene, {top}));
  std::vector<std::uint64_t> live;
  collect_live_effect_nodes(*scene.find(top), live);
  EXPECT_EQ(live.size(), 1u);
}

TEST(DistortDeep, OutlinesOfDeeplyNestedRuns) {
  Scene scene(parse(svg_doc("<text>" + nested("<tspan fill='red'>", "</tspan>", "x") + "</text>")));
  const std::uint64_t text = top_nid(scene);
  const TextOutlinePieceFn deepest = [](const Node&, const Node& t) {
    const Node* n = &t;
    while (!n->children.empty()) n = &n->children.front();
    return std::vector<TextOutlinePiece>{{n, "M0 0 h1 v1 Z", "", ""}};
  };
  IdAllocator alloc(scene.root());
  const TextOutlineResult r = create_outlines(
      scene, {text}, [&alloc] { return alloc.next(); }, deepest);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(scene.find(r.groups[0])->children.at(0).attr("fill"), "red");
}

TEST(DistortDeep, HatchOfADeepMotif) {
  HatchDef def;
  def.markup = nested("<g>", "</g>", "<rect width='2' height='2'/>");
  // Bounds stop at a depth far above this motif's shapes.
  EXPECT_TRUE(hatch_motif_bounds(def.markup).empty());
  int next = 0;
  const HatchGroupBuild build = build_hatch_group(
      "M0 0 H1 V1 Z", HatchBox{0, 0, 1, 1}, HatchBox{0, 0, 10, 10}, def,
      [&next] { return "h" + std::to_string(++next); }, HatchInfo{});
  ASSERT_TRUE(build.ok);
  EXPECT_EQ(build.cells, 1u);
}

}  // namespace
}  // namespace svgscene
