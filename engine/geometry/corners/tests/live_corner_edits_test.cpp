#include "geometry/corners/live_corner_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "scene/reader.h"
#include "scene/scene.h"

namespace svgscene {
namespace {

constexpr const char* kSquare = "M0 0 L10 0 L10 10 L0 10 Z";

std::string D(const std::string& d) { return parse_path_d(d).toDString(); }

class LiveCornerEdits : public ::testing::Test {
 protected:
  explicit LiveCornerEdits(const std::string& body = "")
      : scene(parse("<svg xmlns='http://www.w3.org/2000/svg'><g id='layer'>"
                    "<path id='sq' fill='red' d='M0 0 L10 0 L10 10 L0 10 Z'/>"
                    "<rect id='r' class='c' x='0' y='0' width='20' height='10' rx='2'/>"
                    "<polyline id='pl' points='0,0 10,0 10,10' stroke='blue'/>"
                    "<circle id='c' r='5'/>" +
                    body + "</g></svg>")) {}

  std::uint64_t id(const std::string& xml_id) const {
    std::vector<const Node*> stack{&scene.root()};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element() && n->attr("id") == xml_id) return n->nid;
      for (const Node& c : n->children) stack.push_back(&c);
    }
    return 0;
  }
  const Node& node(std::uint64_t nid) const { return *scene.find(nid); }

  static CornerEdit radius_edit(double r, std::vector<std::int32_t> anchors = {}) {
    CornerEdit e;
    e.radius = r;
    e.set_radius = true;
    e.anchors = std::move(anchors);
    return e;
  }

  Scene scene;
};

TEST_F(LiveCornerEdits, SquarePathGetsFourCornersClampedToItsGeometry) {
  const std::uint64_t sq = id("sq");
  CornerEditResult r = set_live_corners(scene, {sq}, radius_edit(3), "");
  ASSERT_TRUE(r.committed);
  EXPECT_EQ(r.changed, 1);
  EXPECT_EQ(r.ids, (std::vector<std::uint64_t>{sq}));
  EXPECT_EQ(scene.selection, r.ids);
  EXPECT_EQ(node(sq).attr(kCornersAttr), "0:3,1:3,2:3,3:3");
  EXPECT_EQ(node(sq).attr(kCornerSrcAttr), D(kSquare));
  int arcs = 0;
  for (const PathSeg& s : parse_path_d(node(sq).attr("d")).segs) arcs += s.kind == SegKind::ArcTo;
  EXPECT_EQ(arcs, 4);
  EXPECT_TRUE(corner_model_coherent(node(sq)));
  EXPECT_EQ(corners_uniform_radius(scene, {sq}), std::optional<double>(3));

  ASSERT_TRUE(set_live_corners(scene, {sq}, radius_edit(50), "").committed);
  EXPECT_EQ(node(sq).attr(kCornersAttr), "0:5,1:5,2:5,3:5");

  // Radius 0 restores the sharp source and removes the model.
  ASSERT_TRUE(set_live_corners(scene, {sq}, radius_edit(0), "").committed);
  EXPECT_EQ(node(sq).attr("d"), D(kSquare));
  EXPECT_EQ(node(sq).find(kCornersAttr), nullptr);
  EXPECT_EQ(node(sq).find(kCornerSrcAttr), nullptr);
}

TEST_F(LiveCornerEdits, RadiusTooSmallToWriteIsNoCorner) {
  const std::uint64_t sq = id("sq");
  Transaction tx = scene.begin("t");
  std::vector<std::uint64_t> out;
  EXPECT_EQ(tx_apply_live_corners(tx, scene, {sq}, radius_edit(0.0004), out), 1);
  EXPECT_EQ(node(sq).find(kCornersAttr), nullptr);
  EXPECT_EQ(node(sq).attr("d"), D(kSquare));
  scene.rollback(tx);
  // A model the file round trip keeps stays coherent after a reload.
  ASSERT_TRUE(set_live_corners(scene, {sq}, radius_edit(0.0006), "").committed);
  EXPECT_EQ(node(sq).attr(kCornersAttr), "0:0.001,1:0.001,2:0.001,3:0.001");
}

TEST(LiveCornerPrecision, ModelsFarFromTheOriginStayCoherent) {
  // Six significant digits would move these tangent points by more than the 0.001 the coherence
  // test allows, and the next load would drop the model.
  Scene scene(
      parse("<svg xmlns='http://www.w3.org/2000/svg'>"
            "<path d='M1234.5 1000 L1934.25 1000 L1500.125 1777.75 Z'/></svg>"));
  const std::uint64_t p = scene.root().children[0].children[0].nid;
  CornerEdit e;
  e.radius = 37.123456;
  e.set_radius = true;
  ASSERT_TRUE(set_live_corners(scene, {p}, e, "").committed);
  EXPECT_TRUE(corner_model_coherent(*scene.find(p)));
  Transaction tx = scene.begin("corner-hygiene");
  EXPECT_EQ(tx_drop_stale_corner_models(tx, scene, scene.root().children[0].nid), 0);
  ASSERT_TRUE(tx_set_sharp_geometry(tx, scene, p, "M1234.5 1000 L1934.25 1000 L1500.1 1777.7 Z"));
  EXPECT_TRUE(corner_model_coherent(*scene.find(p)));
  scene.rollback(tx);
}

TEST(LiveCornerPrecision, NumbersNoDoubleHoldsStillGiveACoherentModel) {
  // The source text writes the infinity as 0; the corners are applied to what it reads back as.
  Scene scene(
      parse("<svg xmlns='http://www.w3.org/2000/svg'>"
            "<path d='M2 0 L10 0 L10 10 L0 0 L1e999 0'/></svg>"));
  const std::uint64_t p = scene.root().children[0].children[0].nid;
  CornerEdit e;
  e.radius = 1;
  e.set_radius = true;
  ASSERT_TRUE(set_live_corners(scene, {p}, e, "").committed);
  EXPECT_FALSE(scene.find(p)->attr(kCornersAttr).empty());
  EXPECT_TRUE(corner_model_coherent(*scene.find(p)));
}

TEST(LiveCornerPrecision, SharpVertexUsesTheRadiusAsWritten) {
  // The vertex at (0, 100) holds at most 1.797129...; the text keeps 1.797, and at this angle the
  // difference moves the tangent points by 0.003.
  Scene scene(parse("<svg xmlns='http://www.w3.org/2000/svg'><path d='M8 0 L0 100 L0 10'/></svg>"));
  const std::uint64_t p = scene.root().children[0].children[0].nid;
  CornerEdit e;
  e.radius = 2;
  e.set_radius = true;
  ASSERT_TRUE(set_live_corners(scene, {p}, e, "").committed);
  EXPECT_EQ(scene.find(p)->attr(kCornersAttr), "1:1.797");
  EXPECT_TRUE(corner_model_coherent(*scene.find(p)));
  Transaction tx = scene.begin("edit");
  ASSERT_TRUE(tx_set_sharp_geometry(tx, scene, p, "M8 0 L0 100 L0 10 L5 5"));
  EXPECT_TRUE(corner_model_coherent(*scene.find(p)));
  scene.rollback(tx);
}

TEST_F(LiveCornerEdits, RectangleStaysARectOrBecomesAPath) {
  const std::uint64_t r = id("r");
  ASSERT_TRUE(set_live_corners(scene, {r}, radius_edit(4), "").committed);
  EXPECT_EQ(node(r).kind, ElementKind::rect);
  EXPECT_EQ(node(r).attr("rx"), "4");
  EXPECT_EQ(node(r).attr("ry"), "4");

  const CornerEditResult one = set_live_corners(scene, {r}, radius_edit(3, {2}), "");
  ASSERT_TRUE(one.committed);
  ASSERT_EQ(one.ids.size(), 1u);
  EXPECT_EQ(scene.find(r), nullptr);
  const Node& p = node(one.ids[0]);
  EXPECT_EQ(p.kind, ElementKind::path);
  EXPECT_EQ(scene.selection, one.ids);
  EXPECT_EQ(p.attr("class"), "c");
  EXPECT_EQ(p.attr("id"), "r");
  for (const char* gone : {"x", "y", "width", "height", "rx", "ry"})
    EXPECT_EQ(p.find(gone), nullptr) << gone;
  // The other corners keep the 4 they had; anchor 2, bottom right, takes 3.
  EXPECT_EQ(p.attr(kCornersAttr), "0:4,1:4,2:3,3:4");
  EXPECT_TRUE(corner_model_coherent(p));
  EXPECT_EQ(node(id("layer")).children[1].nid, one.ids[0]);  // same place
}

TEST_F(LiveCornerEdits, RemovingCornersOfRectAndPolyline) {
  const std::uint64_t r = id("r");
  ASSERT_TRUE(set_live_corners(scene, {r}, radius_edit(0), "").committed);
  EXPECT_EQ(node(r).kind, ElementKind::rect);
  EXPECT_EQ(node(r).find("rx"), nullptr);
  EXPECT_EQ(node(r).find("ry"), nullptr);

  const CornerEditResult pl = set_live_corners(scene, {id("pl")}, radius_edit(0), "");
  ASSERT_TRUE(pl.committed);
  const Node& p = node(pl.ids[0]);
  EXPECT_EQ(p.kind, ElementKind::path);
  EXPECT_EQ(p.attr("stroke"), "blue");
  EXPECT_EQ(p.find("points"), nullptr);
  EXPECT_EQ(p.find(kCornersAttr), nullptr);
  EXPECT_EQ(p.attr("d"), D("M0 0 L10 0 L10 10"));
}

TEST_F(LiveCornerEdits, EditsThatChangeNothingRollBack) {
  const std::uint64_t sq = id("sq");
  const std::uint64_t c = id("c");
  CornerEdit absent = radius_edit(3);
  absent.values = {{7, 3, CornerType::round}, {0, std::nan(""), CornerType::round}};
  const CornerEditResult r = set_live_corners(scene, {sq, c, 99999}, absent, "");
  EXPECT_FALSE(r.committed);
  EXPECT_EQ(r.changed, 0);
  EXPECT_EQ(r.ids, (std::vector<std::uint64_t>{sq, c, 99999}));
  EXPECT_FALSE(scene.history.can_undo());

  for (double bad : {-1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    const CornerEditResult refused = set_live_corners(scene, {sq}, radius_edit(bad), "");
    EXPECT_FALSE(refused.committed);
    EXPECT_TRUE(refused.ids.empty());
  }
}

TEST_F(LiveCornerEdits, TypeOnlyEditIgnoresTheRadius) {
  const std::uint64_t sq = id("sq");
  ASSERT_TRUE(set_live_corners(scene, {sq}, radius_edit(2), "").committed);
  CornerEdit type_only;
  type_only.radius = -1;  // what the canvas sends with a type and no radius
  type_only.type = CornerType::chamfer;
  type_only.set_type = true;
  type_only.anchors = {1};
  const CornerEditResult r = set_live_corners(scene, {sq}, type_only, "Corner Type");
  ASSERT_TRUE(r.committed);
  EXPECT_EQ(node(sq).attr(kCornersAttr), "0:2,1:2:chamfer,2:2,3:2");
}

TEST_F(LiveCornerEdits, SharpGeometryFollowsItsVertices) {
  const std::uint64_t sq = id("sq");
  CornerEdit e = radius_edit(0);
  e.values = {{0, 2, CornerType::round}, {2, 3, CornerType::inverted}};
  e.set_type = true;
  ASSERT_TRUE(set_live_corners(scene, {sq}, e, "").committed);
  EXPECT_EQ(node(sq).attr(kCornersAttr), "0:2,2:3:inverted");

  // An anchor inserted on the top edge: each corner stays on the vertex at its position.
  Transaction tx = scene.begin("Add Anchor");
  ASSERT_TRUE(tx_set_sharp_geometry(tx, scene, sq, "M0 0 L5 0 L10 0 L10 10 L0 10 Z"));
  EXPECT_EQ(node(sq).attr(kCornersAttr), "0:2,3:3:inverted");
  EXPECT_EQ(node(sq).attr(kCornerSrcAttr), "M0 0 L5 0 L10 0 L10 10 L0 10 Z");
  EXPECT_TRUE(corner_model_coherent(node(sq)));
  // A vertex removed: the corner on it goes, the others follow their vertices.
  ASSERT_TRUE(tx_set_sharp_geometry(tx, scene, sq, "M1 1 L10 0 L10 10 L0 10 Z"));
  EXPECT_EQ(node(sq).attr(kCornersAttr), "2:3:inverted");
  // Same vertex count: indices stay, and a radius the new geometry cannot hold shrinks; one too
  // small to survive the corners text leaves no model.
  ASSERT_TRUE(tx_set_sharp_geometry(tx, scene, sq, "M0 0 L10 0 L10 0.0005 L0 0.0005 Z"));
  EXPECT_EQ(node(sq).find(kCornersAttr), nullptr);
  EXPECT_EQ(node(sq).find(kCornerSrcAttr), nullptr);
  EXPECT_EQ(node(sq).attr("d"), "M0 0 L10 0 L10 0.0005 L0 0.0005 Z");
  EXPECT_FALSE(tx_set_sharp_geometry(tx, scene, sq, "M0 0 L1 1"));  // no model left
  EXPECT_FALSE(tx_set_sharp_geometry(tx, scene, id("c"), "M0 0 L1 1"));
  scene.rollback(tx);
}

TEST_F(LiveCornerEdits, UniformRadiusOverASelection) {
  const std::uint64_t sq = id("sq");
  ASSERT_TRUE(set_live_corners(scene, {sq}, radius_edit(3), "").committed);
  EXPECT_EQ(corners_uniform_radius(scene, {sq, id("pl")}), std::nullopt);  // pl is sharp
  EXPECT_EQ(corners_uniform_radius(scene, {id("c")}), std::nullopt);
  EXPECT_EQ(corners_uniform_radius(scene, {id("c"), sq}), std::optional<double>(3));
  EXPECT_TRUE(corner_capable(node(id("r"))));
  EXPECT_FALSE(corner_capable(node(id("c"))));
  const CornerState rect = corner_state(node(id("r")));
  EXPECT_TRUE(rect.is_rect && rect.has_model);
  EXPECT_EQ(rect.specs.size(), 4u);
}

class LoadPasses : public LiveCornerEdits {
 protected:
  LoadPasses()
      : LiveCornerEdits(
            "<path id='stale' d='M0 0 L10 0 L10 10 Z' data-fnwa-corners='0:2' "
            "data-fnwa-corner-src='M0 0 L20 0 L20 20 Z' data-fnwa-effect='zig' "
            "data-fnwa-effect-src='M0 0 L1 1'/>"
            "<path id='half' d='M0 0 L10 0' data-fnwa-corner-src='M0 0 L10 0'/>") {}
};

TEST_F(LoadPasses, StaleModelsDropAndBakingKeepsTheDrawnOutline) {
  const std::uint64_t sq = id("sq");
  ASSERT_TRUE(set_live_corners(scene, {sq}, radius_edit(2), "").committed);
  const std::string rounded = node(sq).attr("d");
  const std::uint64_t root = scene.root().children[0].nid;

  Transaction tx = scene.begin("corner-hygiene");
  EXPECT_EQ(tx_drop_stale_corner_models(tx, scene, root), 2);
  EXPECT_EQ(node(id("stale")).find(kCornersAttr), nullptr);
  EXPECT_EQ(node(id("stale")).attr("data-fnwa-effect"), "zig");  // live effects stay
  EXPECT_EQ(node(id("half")).find(kCornerSrcAttr), nullptr);
  EXPECT_TRUE(corner_model_coherent(node(sq)));
  EXPECT_EQ(tx_drop_stale_corner_models(tx, scene, root), 0);

  EXPECT_EQ(tx_bake_corners(tx, scene, root), 1);
  EXPECT_EQ(node(sq).find(kCornersAttr), nullptr);
  EXPECT_EQ(node(sq).attr("d"), rounded);
  EXPECT_EQ(node(id("stale")).find("data-fnwa-effect"), nullptr);
  EXPECT_EQ(node(id("stale")).find("data-fnwa-effect-src"), nullptr);
  EXPECT_EQ(tx_bake_corners(tx, scene, 99999), 0);
  scene.rollback(tx);
}

TEST(LiveCornerWalks, DeepDocumentsStayOffTheCallStack) {
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'>";
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) text += "<g>";
  text += "<path d='M0 0 L1 1' data-fnwa-corners='0:1' data-fnwa-corner-src='M0 0 L5 5'/>";
  for (int i = 0; i < depth; ++i) text += "</g>";
  text += "</svg>";
  Scene scene(parse(text));
  const std::uint64_t root = scene.root().children[0].nid;
  Transaction tx = scene.begin("corner-hygiene");
  EXPECT_EQ(tx_drop_stale_corner_models(tx, scene, root), 1);
  EXPECT_EQ(tx_bake_corners(tx, scene, root), 0);
  scene.rollback(tx);
}

}  // namespace
}  // namespace svgscene
