#include "geometry/distort/hatch.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "scene/writer.h"
#include "test_support.h"

namespace svgscene {
namespace {

using testing_support::nid_of;
using testing_support::svg_doc;

HatchDef def_of(double spacing, double scale, double angle) {
  HatchDef d;
  d.markup = "<rect width='10' height='4'/>";
  d.spacing = spacing;
  d.scale = scale;
  d.angle = angle;
  return d;
}

TEST(HatchCells, PitchRoundingAndTransformText) {
  // A 10 x 4 motif at scale 2 over a box that fits one cell: pitch 20 by 8.
  const HatchBox tile{0, 0, 10, 4};
  std::vector<std::string> cells = hatch_cell_transforms({0, 0, 1, 1}, tile, def_of(0, 2, 0));
  ASSERT_FALSE(cells.empty());
  for (const std::string& c : cells)
    EXPECT_NE(c.find(" scale(2) translate(-5,-2)"), std::string::npos);
  // Neighbours are 20 apart along x.
  cells = hatch_cell_transforms({0, 0, 30, 1}, tile, def_of(0, 2, 0));
  EXPECT_NE(std::find(cells.begin(), cells.end(), "translate(15,0.5) scale(2) translate(-5,-2)"),
            cells.end());
  EXPECT_NE(std::find(cells.begin(), cells.end(), "translate(35,0.5) scale(2) translate(-5,-2)"),
            cells.end());
  // A motif centred on the origin gets no centring translation; an angle adds a rotation.
  cells = hatch_cell_transforms({0, 0, 1, 1}, {-5, -2, 10, 4}, def_of(0, 1, 30));
  ASSERT_FALSE(cells.empty());
  EXPECT_NE(std::find(cells.begin(), cells.end(), "translate(0.5,0.5) rotate(30)"), cells.end());
  // Three decimals, halves up.
  cells =
      hatch_cell_transforms({12.3456 - 0.5, -1.2345 - 0.5, 1, 1}, {-5, -2, 10, 4}, def_of(0, 1, 0));
  EXPECT_NE(std::find(cells.begin(), cells.end(), "translate(12.346,-1.234)"), cells.end());
}

TEST(HatchCells, OnlyCellsTouchingTheBoxAndTheCap) {
  // Box 100 x 10, tile 10 x 10: a 13 x 3 grid whose outer columns miss the box.
  EXPECT_EQ(hatch_cell_transforms({0, 0, 100, 10}, {-5, -5, 10, 10}, def_of(0, 1, 0)).size(), 33u);
  // Spacing below 0.05 is raised to it: 1 x 1 box -> 1/0.05 + 3 cells a side covering the tile.
  const auto tiny = hatch_cell_transforms({0, 0, 1, 1}, {0, 0, 0.01, 0.01}, def_of(0.01, 1, 0));
  EXPECT_EQ(tiny.size(), 21u * 21u);
  // More than 20,000 cells over the covering grid gives none, however few would be kept.
  EXPECT_TRUE(hatch_cell_transforms({0, 0, 1000, 1000}, {0, 0, 1, 1}, def_of(0, 1, 0)).empty());
  // Boxes far beyond int range and non-finite numbers give none rather than overflowing.
  EXPECT_TRUE(hatch_cell_transforms({0, 0, 1e300, 1e300}, {0, 0, 1, 1}, def_of(0, 1, 0)).empty());
  EXPECT_TRUE(hatch_cell_transforms({0, 0, NAN, 1}, {0, 0, 1, 1}, def_of(0, 1, 0)).empty());
  EXPECT_TRUE(hatch_cell_transforms({0, 0, 0, 0}, {0, 0, 1, 1}, def_of(0, 1, 0)).empty());
}

class Hatch : public ::testing::Test {
 protected:
  Hatch()
      : scene(parse(
            svg_doc("<g id='layer'>"
                    "<rect id='r' x='0' y='0' width='40' height='20' transform='translate(5,5)'/>"
                    "<line id='flat' x1='0' y1='0' x2='10' y2='0'/>"
                    "<path id='eo' style='fill-rule: evenodd' d='M0 0 L30 0 L30 30 Z'/>"
                    "<text id='t'>x</text>"
                    "</g>"))) {}

  std::uint64_t id(const char* xml_id) const { return nid_of(scene, xml_id); }
  const Node& node(std::uint64_t nid) const { return *scene.find(nid); }

  Scene scene;
};

constexpr const char* kJson =
    R"({"markup":"<circle id='dot' cx='5' cy='5' r='2' fill='red'/>","spacing":10,"id":"h1","extra":[1,2]})";

TEST_F(Hatch, ApplyWritesAClippedGroupAboveTheShape) {
  const std::uint64_t r = id("r");
  const std::vector<std::uint64_t> groups =
      apply_hatch_json(scene, {r, id("flat"), id("t"), id("layer")}, kJson);
  ASSERT_EQ(groups.size(), 1u);
  std::uint64_t parent = 0;
  std::size_t index = 0;
  ASSERT_TRUE(find_parent_and_index(scene.root(), groups[0], parent, index));
  EXPECT_EQ(scene.find(parent)->children[index - 1].nid, r);
  const Node& g = node(groups[0]);
  std::vector<std::string> names;
  for (const Attr& a : g.attrs) names.push_back(a.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"id", "class", "clip-path", "style", "data-fnwa-hatch-src",
                                      "data-fnwa-hatch-id", "data-fnwa-hatch-def"}));
  EXPECT_TRUE(is_hatch_group(g));
  // The outline is in the parent's coordinates: the rectangle's translation applied.
  const std::string outline = g.attr("data-fnwa-hatch-src");
  const Rect box = parse_path_d(outline).bbox();
  EXPECT_EQ(box.x0, 5);
  EXPECT_EQ(box.y1, 25);
  const Node& clip = g.children.at(0);
  EXPECT_EQ(clip.tag, "clipPath");
  EXPECT_EQ(g.attr("clip-path"), "url(#" + clip.attr("id") + ")");
  EXPECT_EQ(clip.attr("clipPathUnits"), "userSpaceOnUse");
  EXPECT_EQ(clip.children.at(0).attr("d"), outline);
  EXPECT_EQ(clip.children.at(0).find("clip-rule"), nullptr);
  // Cells: the motif copied without its id into each.
  ASSERT_GT(g.children.size(), 1u);
  const Node& cell = g.children[1];
  EXPECT_EQ(cell.attrs.size(), 1u);
  EXPECT_EQ(cell.children.at(0).tag, "circle");
  EXPECT_EQ(cell.children.at(0).find("id"), nullptr);
  EXPECT_EQ(cell.children.at(0).attr("fill"), "red");
  // The stored definition: sorted keys, the tile rectangle from the motif's bounds.
  const auto stored = nlohmann::json::parse(g.attr("data-fnwa-hatch-def"));
  EXPECT_EQ(stored["x"], 3.0);
  EXPECT_EQ(stored["w"], 4.0);
  EXPECT_EQ(stored["extra"], nlohmann::json::array({1, 2}));
  EXPECT_EQ(g.attr("data-fnwa-hatch-def").substr(0, 8), R"({"extra")");
  EXPECT_EQ(scene.selection, groups);
  EXPECT_EQ(scene.history.steps.back().label, "Apply Hatch");
}

TEST_F(Hatch, ReapplyRebuildsInPlaceAndReadBackNeedsOneDefinition) {
  const std::uint64_t r = id("r"), eo = id("eo");
  const auto first = apply_hatch_json(scene, {r, eo}, kJson);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(node(first[1]).attr("data-fnwa-hatch-eo"), "1");
  EXPECT_EQ(node(first[1]).children.at(0).children.at(0).attr("clip-rule"), "evenodd");
  const std::string kept_id = node(first[0]).attr("id");
  const std::string kept_src = node(first[0]).attr("data-fnwa-hatch-src");
  EXPECT_TRUE(hatch_def_for_selection(scene, first).has_value());

  const std::string wider = R"({"markup":"<circle cx='5' cy='5' r='2'/>","spacing":20})";
  const auto second = apply_hatch_json(scene, {first[0]}, wider);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(scene.find(first[0]), nullptr);
  EXPECT_EQ(node(second[0]).attr("id"), kept_id);
  EXPECT_EQ(node(second[0]).attr("data-fnwa-hatch-src"), kept_src);
  EXPECT_EQ(node(second[0]).find("data-fnwa-hatch-id"), nullptr);
  // Different definitions, or a non-hatch node in the selection: nothing to read back.
  EXPECT_FALSE(hatch_def_for_selection(scene, {second[0], first[1]}).has_value());
  EXPECT_FALSE(hatch_def_for_selection(scene, {second[0], r}).has_value());
  EXPECT_EQ(hatch_def_for_selection(scene, {second[0]}).value(),
            node(second[0]).attr("data-fnwa-hatch-def"));
}

TEST_F(Hatch, ImagesAreHatchedOverTheirRectangleInSelectionOrder) {
  Scene with_image(
      parse(svg_doc("<image id='img' x='2' y='3' width='30' height='20'/>"
                    "<rect id='r' width='5' height='5'/>")));
  const std::uint64_t img = nid_of(with_image, "img"), r = nid_of(with_image, "r");
  const auto groups = apply_hatch_json(with_image, {r, img}, kJson);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(with_image.selection, groups);
  const Rect box = parse_path_d(with_image.find(groups[1])->attr("data-fnwa-hatch-src")).bbox();
  EXPECT_EQ(box.x0, 2);
  EXPECT_EQ(box.y1, 23);
}

TEST_F(Hatch, RemoveSelectsTheShapesBelowOnce) {
  const std::uint64_t r = id("r");
  const auto a = apply_hatch_json(scene, {r}, kJson);
  const auto b = apply_hatch_json(scene, {r}, kJson);  // a second hatch directly above r
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  const HatchRemoveResult res = remove_hatch_from_selection(scene, {a[0], b[0], r}, "");
  EXPECT_TRUE(res.ok);
  EXPECT_EQ(res.removedCount, 2u);
  // b sits right above r; a above b is excluded because b is removed too.
  EXPECT_EQ(res.selection, (std::vector<std::uint64_t>{r}));
  EXPECT_EQ(scene.history.steps.back().label, "Remove Hatch");
  EXPECT_FALSE(remove_hatch_from_selection(scene, {r}, "").ok);
}

TEST_F(Hatch, BadRequestsAndOversizedTargetsChangeNothing) {
  const std::string before = serialize(scene.root());
  const std::uint64_t r = id("r");
  std::string deep = R"({"markup":"<rect width='1' height='1'/>","x":)";
  for (int i = 0; i < 100000; ++i) deep += '[';
  // Within the cell cap (about 5,500 cells at pitch 0.4), but cells x motif nodes exceed the
  // node bound.
  std::string heavy = R"({"markup":"<rect width='1' height='1'/>)";
  for (int i = 0; i < 400; ++i) heavy += "<g/>";
  heavy += R"(","spacing":0.4})";
  const std::string bad[] = {
      "", "[]", "{}", R"({"markup":""})", R"({"markup":5})", "{\"markup\":\"<g/>\"",
      // No geometric extent and no usable tile rectangle.
      R"({"markup":"<g/>"})", R"({"markup":"<g/>","w":0,"h":-1})",
      // Grid of more than 20,000 cells for a 40 x 20 box.
      R"({"markup":"<rect width='1' height='1'/>","spacing":0.1})", heavy, deep};
  for (std::size_t i = 0; i < std::size(bad); ++i)
    EXPECT_TRUE(apply_hatch_json(scene, {r}, bad[i]).empty()) << "case " << i;
  EXPECT_EQ(serialize(scene.root()), before);
  EXPECT_TRUE(scene.history.steps.empty());
  // A motif without extent takes the rectangle from the JSON.
  const HatchRequest req = parse_hatch_request(R"({"markup":"<g/>","w":4,"h":0})");
  ASSERT_TRUE(req.ok);
  EXPECT_EQ(req.tile.width, 4);
}

TEST(HatchTargets, EmptyIdSourceOrMissingNodeFails) {
  Scene scene(parse(svg_doc("<rect id='r' width='10' height='10'/>")));
  const HatchRequest req = parse_hatch_request(kJson);
  ASSERT_TRUE(req.ok);
  std::vector<HatchTarget> targets = prepare_hatch_targets(scene, {nid_of(scene, "r")}, req);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_FALSE(apply_hatch_to_selection(scene, targets, req.tile, req.def, IdSource{}, "").ok);
  targets[0].nid = 424242;
  IdAllocator alloc(scene.root());
  const HatchApplyResult r = apply_hatch_to_selection(
      scene, targets, req.tile, req.def, [&] { return alloc.next(); }, "");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failedCount, 1u);
  EXPECT_TRUE(scene.history.steps.empty());
}

}  // namespace
}  // namespace svgscene
