#include <gtest/gtest.h>

#include "document/svg_import.h"
#include "facade/model.h"
#include "model_test_util.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"

namespace fenwa {
namespace {

using test::by_id;
using test::svg;

class ImportSvg : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        model.loadMasterSVG(svg("<g id='L'><title>L</title><rect id='r' width='1' height='1'/></g>",
                                " width='200' height='200'")));
  }
  const svgscene::Node* placed(const std::string& mark) {
    return svgscene::find_by_nid_indexed(model.master()->root(), mark);
  }
  FNWASkiaModel model;
};

TEST_F(ImportSvg, SeveralElementsBecomeOneNamedCentredGroupInOneStep) {
  const std::int64_t cursor = model.undoCursor();
  const std::vector<std::string> got = model.masterImportSVGFile(
      "<svg xmlns='http://www.w3.org/2000/svg'><defs><linearGradient id='r'/></defs>"
      "<rect x='0' y='0' width='10' height='10' fill='url(#r)'/>"
      "<circle id='logo' cx='25' cy='5' r='5'/><path id='path12' d='M0 0H30'/></svg>",
      "logo.svg", std::make_pair(100.0, 50.0));
  ASSERT_EQ(got.size(), 1u);
  const svgscene::Node* group = placed(got[0]);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->tag, "g");
  EXPECT_EQ(group->attr("data-name"), "logo.svg");
  EXPECT_EQ(group->attr("transform"), "translate(85 45)");
  EXPECT_EQ(model.master()->parent_of(group->nid), by_id(model, "L"));
  EXPECT_EQ(model.master()->selection, std::vector<std::uint64_t>{group->nid});
  ASSERT_EQ(group->children.size(), 3u);
  // Ids stay unique (the document has an "r"), references follow the renamed gradient.
  const svgscene::Node& rect = group->children[0];
  const std::string fill = rect.attr("fill");
  ASSERT_TRUE(fill.starts_with("url(#") && fill != "url(#r)") << fill;
  const svgscene::Node* gradient =
      svgscene::find_element_by_id(model.master()->root(), fill.substr(5, fill.size() - 6));
  ASSERT_NE(gradient, nullptr);
  EXPECT_EQ(gradient->tag, "linearGradient");
  EXPECT_EQ(group->children[1].attr("data-name"), "logo");
  EXPECT_EQ(group->children[2].attr("data-name"), "");
  EXPECT_EQ(model.undoCursor(), cursor + 1);
  EXPECT_EQ(model.undoLabel(), "Import SVG");
  ASSERT_TRUE(model.undo());
  EXPECT_EQ(by_id(model, "L")->children.size(), 2u);
}

TEST_F(ImportSvg, ASingleElementKeepsItsOwnName) {
  const std::vector<std::string> labelled = model.masterImportSVGFile(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:inkscape='urn:i'>"
      "<g inkscape:label=' Sun '><rect width='2' height='2'/></g></svg>",
      "file.svg", std::nullopt);
  ASSERT_EQ(labelled.size(), 1u);
  EXPECT_EQ(placed(labelled[0])->attr("data-name"), "Sun");
  const std::vector<std::string> bare = model.masterImportSVGFile(
      "<svg xmlns='http://www.w3.org/2000/svg'><g><rect width='2' height='2'/></g></svg>",
      "file.svg", std::nullopt);
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(placed(bare[0])->attr("data-name"), "file.svg");
  const std::vector<std::string> path = model.masterImportSVGFile(
      "<path xmlns='http://www.w3.org/2000/svg' d='M0 0H3'/>", "file.svg", std::nullopt);
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(placed(path[0])->attr("data-name"), "");
}

TEST_F(ImportSvg, OutsideMarkupIsSanitisedAndFailuresLeaveNoStep) {
  const std::vector<std::string> got = model.masterImportSVGFile(
      "<svg xmlns='http://www.w3.org/2000/svg'><script>alert(1)</script>"
      "<rect width='2' height='2' onclick='alert(2)'/></svg>",
      "x.svg", std::nullopt);
  ASSERT_FALSE(got.empty());
  const std::string text = svgscene::serialize(model.master()->root());
  EXPECT_EQ(text.find("<script"), std::string::npos);
  EXPECT_EQ(text.find("onclick"), std::string::npos);
  const std::int64_t cursor = model.undoCursor();
  for (const char* bad :
       {"", "<svg xmlns='http://www.w3.org/2000/svg'><defs/></svg>", "no markup", "<svg"}) {
    EXPECT_TRUE(model.masterImportSVGFile(bad, "x.svg", std::make_pair(1.0, 1.0)).empty()) << bad;
  }
  EXPECT_EQ(model.undoCursor(), cursor);
}

TEST_F(ImportSvg, TheFilesViewBoxMapsIntoTheDocument) {
  const struct {
    const char* svg_attrs;
    const char* body;
    const char* transform;
  } cases[] = {
      {" viewBox='0 0 100 100' width='200' height='200'", "<rect width='1' height='1'/>",
       "scale(2,2)"},
      {" viewBox='10,20,100,100'", "<rect width='1' height='1'/>", "translate(-10,-20)"},
      {" viewBox='0 0 100 100' width='100.01' height='50%'", "<rect width='1' height='1'/>", ""},
      {" viewBox='0 0 50 50' width='100pt' height='100'",
       "<g transform='rotate(5)'><rect width='1' height='1'/></g>", "scale(2,2) rotate(5)"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> got =
        model.masterImportSVGFile(std::string("<svg xmlns='http://www.w3.org/2000/svg'") +
                                      c.svg_attrs + ">" + c.body + "</svg>",
                                  "f.svg", std::nullopt);
    ASSERT_EQ(got.size(), 1u) << c.svg_attrs;
    const svgscene::Node* g = placed(got[0]);
    EXPECT_EQ(g->tag, "g");
    EXPECT_EQ(g->attr("transform"), c.transform) << c.svg_attrs;
    EXPECT_EQ(g->attr("data-name"), "f.svg");
  }
}

TEST(ImportNames, SeededOnlyOutsideDefinitionsAndNeverOverExistingNames) {
  svgscene::Document doc = svgscene::parse(
      "<svg><defs><rect id='inDefs'/></defs><rect id='named' data-name=''/>"
      "<rect id='rect12'/><rect id='svg_3_12'/><rect id='fnwa_x'/><rect serif:id='S' id='s'/>"
      "<g><title> T &amp; U </title></g><symbol><rect id='sym'/></symbol><rect id='ok'/></svg>");
  svgscene::fnwa_seed_import_names(doc.root);
  const std::string out = svgscene::serialize(doc.root);
  EXPECT_EQ(out,
            "<svg><defs><rect id='inDefs'/></defs><rect id='named' data-name=''/>"
            "<rect id='rect12'/><rect id='svg_3_12'/><rect id='fnwa_x'/><rect serif:id='S' "
            "id='s' data-name=\"S\"/><g data-name=\"T &amp; U\"><title> T &amp; U </title></g>"
            "<symbol><rect id='sym'/></symbol><rect id='ok' data-name=\"ok\"/></svg>");
}

TEST(ImportDepth, DeepFilesImport) {
  const int depth = 100000;
  std::string file = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (int i = 0; i < depth; ++i) file += "<g id='g" + std::to_string(i) + "x'>";
  file += "<rect width='1' height='1'/>";
  for (int i = 0; i < depth; ++i) file += "</g>";
  file += "</svg>";
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(svg("<g><title>L</title></g>")));
  EXPECT_EQ(model.masterImportSVGFile(file, "deep.svg", std::nullopt).size(), 1u);
}

}  // namespace
}  // namespace fenwa
