#include "geometry/path_ops/pathfinder.h"

#include <gtest/gtest.h>

#include "facade/model.h"
#include "geometry/path_boolean.h"
#include "model_test_util.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::svg;

class Pathfinder : public ::testing::Test {
 protected:
  void load(const std::string& body) {
    ASSERT_TRUE(model.loadMasterSVG(svg("<g id='layer'><title>L</title>" + body + "</g>")));
    before = doc();
  }
  std::string doc() { return *model.serializeMaster(); }
  const svgscene::Node* node(const json& mark) {
    return svgscene::find_by_nid_indexed(model.master()->root(), mark.get<std::string>());
  }
  std::string attr(const std::string& id, const std::string& name) {
    const svgscene::Node* n = by_id(model, id);
    return n ? n->attr(name) : "<gone>";
  }
  // The area of a result node's outline in document space.
  double area(const svgscene::Node& n) {
    svgscene::PathData p = svgscene::node_geometry(n);
    p.applyTransform(svgscene::absolute_transform(model.master()->root(), n.nid));
    double total = 0;
    for (const svgscene::Polyline& l : p.flatten(0.01)) {
      double s = 0;
      for (std::size_t i = 0; i < l.size(); ++i) {
        const svgscene::Point& a = l[i];
        const svgscene::Point& b = l[(i + 1) % l.size()];
        s += a.x * b.y - b.x * a.y;
      }
      total += std::fabs(s) / 2;
    }
    return total;
  }
  FNWASkiaModel model;
  std::string before;
};

const char* kTwoRects =
    "<rect id='a' data-fnwa-nid='1' x='0' y='0' width='10' height='10' fill='#f00' "
    "stroke='#000' stroke-width='2'/>"
    "<rect id='b' data-fnwa-nid='2' x='5' y='0' width='10' height='10' fill='#00f' "
    "transform='translate(0 0)'/>";

TEST_F(Pathfinder, UniteReplacesTheFrontShapeByAPath) {
  load(kTwoRects);
  const json out = model.masterPathfinder(json{"2", "1"}, "unite");
  ASSERT_EQ(out.size(), 1u);
  const svgscene::Node* r = node(out[0]);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tag, "path");
  EXPECT_EQ(r->attr("fill"), "#00f");
  EXPECT_EQ(r->attr("transform"), "translate(0 0)");
  EXPECT_EQ(r->attr("fill-rule"), "evenodd");
  EXPECT_EQ(r->attr("style"), "pointer-events:inherit");
  EXPECT_NEAR(area(*r), 150, 1e-6);
  EXPECT_EQ(by_id(model, "a"), nullptr);
  EXPECT_EQ(model.master()->selection, std::vector<std::uint64_t>{r->nid});
  EXPECT_EQ(model.undoLabel(), "Unite");
  EXPECT_FALSE(model.masterLastPathfinderEmptied());
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(doc(), before);
}

TEST_F(Pathfinder, ShapeModesKeepTheirKeeper) {
  struct Case {
    const char* op;
    const char* kept_fill;
    double area;
    const char* label;
  } cases[] = {{"subtract", "#f00", 50, "Minus Front"},
               {"subtract_back", "#00f", 50, "Minus Back"},
               {"intersect", "#00f", 50, "Intersect"},
               {"exclude", "#00f", 100, "Exclude"}};
  for (const Case& c : cases) {
    load(kTwoRects);
    const json out = model.masterPathfinder(json{"1", "2"}, c.op);
    ASSERT_EQ(out.size(), 1u) << c.op;
    EXPECT_EQ(node(out[0])->attr("fill"), c.kept_fill) << c.op;
    EXPECT_NEAR(area(*node(out[0])), c.area, 1e-6) << c.op;
    EXPECT_EQ(model.undoLabel(), c.label);
  }
}

TEST_F(Pathfinder, TwoPathsKeepTheFrontElement) {
  load(
      "<path id='p' data-fnwa-nid='1' d='M0 0H10V10H0Z'/>"
      "<path id='q' data-fnwa-nid='2' class='c' d='M5 5H15V15H5Z'/>");
  const json out = model.masterPathfinder(json{"1", "2"}, "unite");
  ASSERT_EQ(out, json{"2"});
  EXPECT_EQ(attr("q", "class"), "c");
  EXPECT_EQ(attr("q", "fill-rule"), "evenodd");
  EXPECT_EQ(attr("p", "d"), "<gone>");
}

TEST_F(Pathfinder, EmptyResultRemovesOperandsAndSaysSo) {
  load(
      "<g id='g' data-fnwa-nid='9'><rect data-fnwa-nid='1' width='1' height='1'/>"
      "<rect data-fnwa-nid='2' x='5' width='1' height='1'/></g>");
  EXPECT_EQ(model.masterPathfinder(json{"9"}, "intersect"), json::array());
  EXPECT_TRUE(model.masterLastPathfinderEmptied());
  EXPECT_EQ(by_id(model, "g"), nullptr);  // the group lost its last element
  EXPECT_EQ(model.undoLabel(), "Intersect");
  EXPECT_TRUE(model.master()->selection.empty());
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(doc(), before);
  // The next call resets the flag, also when it refuses.
  EXPECT_EQ(model.masterPathfinder(json{"9"}, "bogus"), json::array());
  EXPECT_FALSE(model.masterLastPathfinderEmptied());
}

TEST_F(Pathfinder, RefusalsChangeNothing) {
  load(
      "<rect data-fnwa-nid='1' width='4' height='4'/><text data-fnwa-nid='2'>t</text>"
      "<rect data-fnwa-nid='3' width='4' height='4' transform='scale(0)'/>"
      "<rect data-fnwa-nid='4' x='1' width='4' height='4'/>");
  EXPECT_EQ(model.masterPathfinder(json{"1", "2"}, "unite"), json::array());
  EXPECT_EQ(model.masterPathfinder(json{"1"}, "unite"), json::array());
  EXPECT_EQ(model.masterPathfinder(json{"1", "4"}, "Unite"), json::array());
  EXPECT_EQ(model.masterPathfinder(json{"1", "3"}, "unite"), json::array());  // singular keeper
  EXPECT_EQ(model.masterPathfinderEx(json{"1", "2"}, "divide"), json::array());
  EXPECT_FALSE(model.masterLastPathfinderEmptied());
  EXPECT_EQ(doc(), before);
  EXPECT_FALSE(model.canUndo());
}

TEST_F(Pathfinder, AFailedBooleanRefusesInsteadOfDeleting) {
  // Coordinates whose products overflow: the kernel fails, which must not read as empty.
  load(
      "<path data-fnwa-nid='1' d='M0 0L1e308 0L1e308 1e308Z'/>"
      "<path data-fnwa-nid='2' d='M-1e308 -1e308L1e308 -1e308L0 1e308Z'/>");
  const svgscene::PathData a = svgscene::parse_path_d("M0 0L1e308 0L1e308 1e308Z");
  const svgscene::PathData b = svgscene::parse_path_d("M-1e308 -1e308L1e308 -1e308L0 1e308Z");
  ASSERT_TRUE(svgscene::bool_op(a, b, svgscene::BoolOp::intersect, false, false).segs.empty());
  for (const char* op : {"intersect", "subtract"}) {
    EXPECT_EQ(model.masterPathfinder(json{"1", "2"}, op), json::array()) << op;
    EXPECT_FALSE(model.masterLastPathfinderEmptied()) << op;
    EXPECT_EQ(model.masterPathfinderEx(json{"1", "2"}, "crop"), json::array()) << op;
    EXPECT_FALSE(model.masterLastPathfinderEmptied()) << op;
    EXPECT_EQ(doc(), before) << op;
  }
}

TEST_F(Pathfinder, GroupOperandCountsItsStrokes) {
  load(
      "<g id='g' data-fnwa-nid='1'><path d='M0 0H10' stroke='#000' stroke-width='2'/></g>"
      "<rect id='r' data-fnwa-nid='2' x='-100' y='-100' width='1' height='1'/>");
  const json out = model.masterPathfinder(json{"1", "2"}, "unite");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(area(*node(out[0])), 21, 1e-6);  // the 10 x 2 stroke and the square
}

TEST_F(Pathfinder, OperandProbe) {
  load(
      "<g id='g' data-fnwa-nid='1'><rect width='1' height='1'/><circle r='1'/>"
      "<path d='M0 0H1V1Z'/></g><text data-fnwa-nid='2'>t</text>"
      "<rect data-fnwa-nid='3' width='1' height='1'/>");
  model.masterSeedUnmarkedNids();
  model.master()->selection = {by_id(model, "g")->nid};
  EXPECT_EQ(model.masterPathfinderOperands(),
            (json{{"total", 3}, {"boolable", 3}, {"expanded", 1}}));
  model.master()->selection = {by_id(model, "g")->nid,
                               svgscene::find_by_nid_indexed(model.master()->root(), "2")->nid,
                               svgscene::find_by_nid_indexed(model.master()->root(), "3")->nid};
  EXPECT_EQ(model.masterPathfinderOperands(),
            (json{{"total", 3}, {"boolable", 2}, {"expanded", 0}}));
  FNWASkiaModel empty;
  EXPECT_EQ(empty.masterPathfinderOperands(),
            (json{{"total", 0}, {"boolable", 0}, {"expanded", 0}}));
}

TEST_F(Pathfinder, CropKeepsWhatLiesUnderTheFront) {
  load(
      "<rect id='a' data-fnwa-nid='1' width='10' height='10' fill='#f00' stroke='#000'/>"
      "<rect id='b' data-fnwa-nid='2' x='20' width='10' height='10' fill='#0f0'/>"
      "<rect id='c' data-fnwa-nid='3' x='5' width='20' height='10' fill='#00f'/>");
  const json out = model.masterPathfinderEx(json{"1", "2", "3"}, "crop");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(node(out[0])->attr("fill"), "#f00");
  EXPECT_EQ(node(out[0])->attr("stroke"), "#000");
  EXPECT_NEAR(area(*node(out[0])), 50, 1e-6);
  EXPECT_EQ(node(out[1])->attr("fill"), "#0f0");
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(by_id(model, id), nullptr);
  EXPECT_EQ(model.undoLabel(), "Crop");
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(doc(), before);
}

TEST_F(Pathfinder, TrimAndMerge) {
  load(
      "<rect id='a' data-fnwa-nid='1' width='10' height='10' fill='#f00' stroke='#000'/>"
      "<rect id='b' data-fnwa-nid='2' x='5' width='10' height='10' fill='#0f0'/>"
      "<rect id='c' data-fnwa-nid='3' x='10' width='10' height='10' fill='#f00' "
      "stroke='#000' stroke-width='3'/>");
  json out = model.masterPathfinderEx(json{"1", "2", "3"}, "trim");
  ASSERT_EQ(out.size(), 3u);
  for (const json& m : out) {
    EXPECT_EQ(node(m)->find("stroke"), nullptr);
    EXPECT_EQ(node(m)->find("stroke-width"), nullptr);
  }
  EXPECT_NEAR(area(*node(out[0])), 50, 1e-6);
  ASSERT_TRUE(model.undo());
  out = model.masterPathfinderEx(json{"1", "2", "3"}, "merge");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(node(out[0])->attr("fill"), "#f00");
  EXPECT_NEAR(area(*node(out[0])), 150, 1e-6);  // both red parts, fused
  // Placed just below the back shape's old place: first in the layer after its title.
  const svgscene::Node& layer = *by_id(model, "layer");
  EXPECT_EQ(layer.children[1].nid, node(out[0])->nid);
  EXPECT_EQ(model.undoLabel(), "Merge");
}

TEST_F(Pathfinder, DivideTwoCircles) {
  load(
      "<circle id='a' data-fnwa-nid='1' cx='0' cy='0' r='10' fill='#f00'/>"
      "<circle id='b' data-fnwa-nid='2' cx='10' cy='0' r='10' fill='#00f'/>");
  const json out = model.masterPathfinderEx(json{"2", "1"}, "divide");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(node(out[0])->attr("fill"), "#f00");
  EXPECT_EQ(node(out[1])->attr("fill"), "#00f");
  EXPECT_EQ(node(out[2])->attr("fill"), "#00f");
  double total = 0;
  for (const json& m : out) total += area(*node(m));
  EXPECT_NEAR(total, 2 * 314.159 - 122.83, 1.5);  // the union of the two discs
  EXPECT_EQ(model.undoLabel(), "Divide");
}

TEST_F(Pathfinder, PiecesGoIntoARotatedGroupInItsOwnSpace) {
  load(
      "<g id='g' transform='rotate(30) translate(5 5)'>"
      "<rect id='a' data-fnwa-nid='1' width='10' height='10'/>"
      "<rect id='b' data-fnwa-nid='2' x='5' width='10' height='10'/></g>");
  const json out = model.masterPathfinderEx(json{"1", "2"}, "crop");
  ASSERT_EQ(out.size(), 1u);
  const svgscene::Node* r = node(out[0]);
  EXPECT_EQ(svgscene::find_parent_indexed(model.master()->root(), r->nid)->attr("id"), "g");
  const svgscene::Rect box = svgscene::node_geometry(*r).bbox();
  EXPECT_NEAR(box.x0, 5, 1e-6);
  EXPECT_NEAR(box.x1, 10, 1e-6);
  EXPECT_NEAR(box.y1, 10, 1e-6);
}

TEST(DividePieces, RefusesBeyondTheFragmentCap) {
  const std::vector<svgscene::PathData> shapes = {svgscene::parse_path_d("M0 0H10V10H0Z"),
                                                  svgscene::parse_path_d("M5 0H15V10H5Z")};
  std::vector<std::vector<svgscene::PathData>> pieces;
  EXPECT_FALSE(svgscene::divide_pieces(shapes, {false, false}, pieces, 2));
  ASSERT_TRUE(svgscene::divide_pieces(shapes, {false, false}, pieces, 3));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 1u);  // the back square's uncovered part
  EXPECT_EQ(pieces[1].size(), 2u);  // the front square's own part and the overlap
  EXPECT_FALSE(svgscene::divide_pieces({shapes[0]}, {false}, pieces));
}

TEST(PathfinderWalks, DeepGroupsDoNotOverflow) {
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "<g>";
  body += "<rect width='2' height='3'/>";
  for (int i = 0; i < 100000; ++i) body += "</g>";
  svgscene::Document doc = svgscene::parse(svg(body));
  const svgscene::Node& top = doc.root.children.front().children.front();
  EXPECT_TRUE(svgscene::has_drawable(top));
  ASSERT_TRUE(svgscene::first_geometry_node(top));
  EXPECT_EQ(svgscene::first_geometry_node(top)->tag, "rect");
  std::vector<svgscene::PathData> shapes;
  std::vector<bool> flags;
  svgscene::collect_group_shapes(top, svgscene::Mat3{}, {}, shapes, flags);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_TRUE(svgscene::path_area_at_least(shapes[0], 6));
  EXPECT_FALSE(svgscene::path_area_at_least(shapes[0], 6.01));
}

}  // namespace
}  // namespace fenwa
