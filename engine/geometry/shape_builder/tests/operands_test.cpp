#include "geometry/shape_builder/operands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using Ids = std::vector<std::uint64_t>;

// Both census methods: a bare parsed tree walks, a scene's root is indexed.
class OperandsTest : public ::testing::TestWithParam<bool> {
 protected:
  void load(const std::string& body) {
    doc_ = parse("<svg>" + body + "</svg>");
    if (GetParam()) {
      scene_ = std::make_unique<Scene>(std::move(doc_));
      root_ = &scene_->root();
    } else {
      root_ = &doc_.root;
    }
  }
  std::uint64_t id(const char* name) const {
    const Node* n = find_element_by_id(*root_, name);
    return n ? n->nid : 0;
  }
  Ids ids(std::initializer_list<const char*> names) const {
    Ids out;
    for (const char* n : names) out.push_back(id(n));
    return out;
  }
  const Node& node(const char* name) const { return *find_element_by_id(*root_, name); }
  Document doc_;
  std::unique_ptr<Scene> scene_;
  const Node* root_ = nullptr;
};

TEST_P(OperandsTest, GroupsOpenInDocumentOrder) {
  load(
      "<g id='g'><rect id='r' width='5' height='5'/><circle id='hidden' r='3' display='none'/>"
      "<g id='inner'><path id='p' d='M0,0H5V5Z'/><text id='t'>x</text><image id='i'/>"
      "<use id='u' href='#r'/></g></g><rect id='after' width='1' height='1'/>");
  EXPECT_TRUE(shape_builder_operands(*root_, {}).empty());
  EXPECT_EQ(closed_operands(*root_, ids({"g"})), ids({"r", "p"}));
  EXPECT_EQ(closed_operands(*root_, ids({"g", "p"})), ids({"r", "p"}));  // child listed once
  EXPECT_EQ(closed_operands(*root_, ids({"after", "p", "r", "after"})), ids({"r", "p", "after"}));
}

TEST_P(OperandsTest, LocksAreaTextAndHiddenGroups) {
  load(
      "<rect id='l1' width='1' height='1' data-fnwa-locked='true'/>"
      "<rect id='l2' width='1' height='1' data-locked='true'/>"
      "<rect id='l3' width='1' height='1' data-locked='TRUE'/>"
      "<g id='lg' data-fnwa-locked='true'><rect id='c1' width='1' height='1'/>"
      "<rect id='c2' width='1' height='1' data-locked='true'/></g>"
      "<g id='hg' style='display:none'><rect id='c3' width='1' height='1'/></g>"
      "<rect id='frame' width='9' height='9' data-fnwa-area-text='1'/>");
  EXPECT_EQ(closed_operands(*root_, ids({"l1", "l2", "l3", "lg", "hg", "frame"})),
            ids({"l3", "c1"}));
}

TEST_P(OperandsTest, OpenOperandsNeedFlags) {
  load("<line id='ln' x2='10'/><rect id='r' width='1' height='1'/>");
  EXPECT_EQ(closed_operands(*root_, ids({"ln", "r"})), ids({"r"}));
  std::vector<bool> flags{true, true, true};
  EXPECT_EQ(shape_builder_operands(*root_, ids({"ln", "r"}), &flags), ids({"ln", "r"}));
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));
}

TEST_P(OperandsTest, RootAndSvgIds) {
  load("<rect id='r' width='1' height='1'/>");
  // The document root is skipped (indexed) or not an element (walking): the rest is censused.
  EXPECT_EQ(closed_operands(*root_, {root_->nid, id("r")}), ids({"r"}));
  // The svg element covers the rectangle and contributes nothing itself.
  EXPECT_TRUE(closed_operands(*root_, {root_->children.front().nid, id("r")}).empty());
}

INSTANTIATE_TEST_SUITE_P(Methods, OperandsTest, ::testing::Values(false, true));

struct ClassCase {
  const char* element;
  OperandClass expected;
};

TEST(OperandClass, Table) {
  const std::vector<ClassCase> cases = {
      {"<line x2='10'/>", OperandClass::open},
      {"<path fill='none' d='M0,0 L10,0 L10,10 L0,10 L0,0.0000001'/>", OperandClass::closed},
      {"<path fill='none' d='M0,0 L10,0 L10,10 L0,10 L0,0.01'/>", OperandClass::open},
      {"<path fill='none' d=''/>", OperandClass::none},
      {"<path d='M0,0 L100,0 L100,0.00001'/>", OperandClass::open},  // hairline fill
      {"<path d='M0,0 L100,0 L100,50'/>", OperandClass::closed},
      {"<path d='M0,0 L100,0 L100,0.00001z'/>", OperandClass::closed},
      {"<polyline points='0,0 100,0 100,0.00001'/>", OperandClass::open},
      {"<polygon points='0,0 1,0 2,0'/>", OperandClass::closed},
      {"<rect width='5' height='5' style='fill : none ;'/>", OperandClass::closed},
      {"<path style='fill : none ' d='M0,0 L5,5'/>", OperandClass::open},
      {"<path fill='red' style='fill:none' d='M0,0 L50,0 L50,50'/>", OperandClass::closed},
      {"<path style='fill-rule:evenodd;fill:none' d='M0,0 L5,5'/>", OperandClass::open},
      {"<path style='stroke:red;\tfill:none' d='M0,0 L50,0 L50,50'/>", OperandClass::closed},
      {"<text>x</text>", OperandClass::none},
      {"<circle r='1' display='none'/>", OperandClass::none},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.element);
    const Document d = parse(std::string("<svg>") + c.element + "</svg>");
    EXPECT_EQ(operand_class(d.root.children.front().children.front()), c.expected);
  }
}

TEST(AttrOrStyle, Declarations) {
  const Document d =
      parse("<svg><rect fill='' style='fill-rule:evenodd; fill :  blue \t;x:1'/></svg>");
  const Node& r = d.root.children.front().children.front();
  EXPECT_EQ(attr_or_style(r, "fill"), "blue");
  EXPECT_EQ(attr_or_style(r, "fill-rule"), "evenodd");
  EXPECT_EQ(attr_or_style(r, "stroke"), "");
}

TEST(Operands, DeepGroupsDoNotOverflowTheStack) {
  Node root;
  root.type = NodeType::Root;
  root.nid = 1;
  Node* at = &root;
  std::uint64_t next = 2;
  for (int i = 0; i < 100000; ++i) {
    Node g;
    g.kind = ElementKind::g;
    g.tag = "g";
    g.nid = next++;
    at->children.push_back(std::move(g));
    at = &at->children.back();
  }
  const Document leaf = parse("<svg><rect width='1' height='1'/></svg>");
  at->children.push_back(leaf.root.children.front().children.front());
  at->children.back().nid = next;
  // The walking census looks for the deepest group; the top group opens all the way down.
  EXPECT_EQ(closed_operands(root, {next - 1}), Ids{next});
  EXPECT_EQ(closed_operands(root, {2}), Ids{next});
}

}  // namespace
}  // namespace svgscene
