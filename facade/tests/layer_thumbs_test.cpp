#include "facade/layer_thumbs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "facade/model.h"
#include "facade/scene_passes.h"
#include "model_test_util.h"
#include "scene/reader.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::svg;

const std::string kStart =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:se=\"http://svg-edit.googlecode.com\" ";

std::string layer(const std::string& name, const std::string& body) {
  return "<g><title>" + name + "</title>" + body + "</g>";
}

class Thumbs : public ::testing::Test {
 protected:
  void load(const std::string& body, const std::string& attrs = " viewBox=\"0 0 300 200\"") {
    ASSERT_TRUE(model.loadMasterSVG(svg(body, attrs)));
  }
  std::optional<std::string> element(const std::string& id, std::int64_t max = 0,
                                     const json& meshes = json::object()) {
    return model.masterLayerThumbSVGForElementId(id, meshes, max);
  }
  FNWASkiaModel model;
};

TEST_F(Thumbs, ElementFramedWithItsDefinitionsEachOnce) {
  load(
      "<defs><style>.a{fill:red}</style><linearGradient id='base'/>"
      "<linearGradient id='lg' xlink:href='#base'/></defs>" +
      layer("L",
            "<rect id='r' x='10' y='20' width='100' height='50' fill='url(#lg)' "
            "stroke='url(#lg)'/>"));
  const std::optional<std::string> got = element("r");
  ASSERT_TRUE(got.has_value());
  // 101 x 51 with the stroke, padded by 8.08 on each side.
  EXPECT_EQ(got->rfind(kStart + "viewBox=\"1.42 11.42 117.16 67.16\"><defs><style>.a{fill:red}"
                                "</style><linearGradient id='lg'",
                       0),
            0u)
      << *got;
  EXPECT_EQ(got->find("id='base'"), got->rfind("id='base'")) << *got;
  EXPECT_NE(got->find("id='base'"), std::string::npos);
  EXPECT_NE(got->find("</defs><rect id='r'"), std::string::npos) << *got;
}

TEST_F(Thumbs, MissingEmptyAndOversizedTargets) {
  load(layer("L", "<rect id='r' width='5' height='5'/>") + layer("Empty", "") +
       layer("Big", "<rect id='a' width='1' height='1'/><rect id='b' width='1' height='1'/>"));
  EXPECT_FALSE(element("nope").has_value());
  EXPECT_FALSE(element("").has_value());
  EXPECT_EQ(element("r", 5), "");
  EXPECT_NE(element("r", -1).value_or(""), "");
  EXPECT_FALSE(model.masterLayerThumbSVGForLayer("Nope", json::object(), 0).has_value());
  EXPECT_EQ(model.masterLayerThumbSVGForLayer("Empty", json::object(), 0), "");
  // Each child fits alone, but not both together.
  std::int64_t one = 0;
  fnwa_thumb_size_exceeds(*test::by_id(model, "a"), one, 1 << 20);
  EXPECT_EQ(model.masterLayerThumbSVGForLayer("Big", json::object(), one + 1), "");
  const std::optional<std::string> whole =
      model.masterLayerThumbSVGForLayer("Big", json::object(), 0);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->rfind(kStart + "viewBox=\"0 0 300 200\">", 0), 0u) << *whole;
  model.discardMaster();
  EXPECT_FALSE(element("r").has_value());
}

TEST_F(Thumbs, HiddenElementShowsButHiddenMembersStayHidden) {
  load(layer("L",
             "<g id='g' display='none' style='opacity:.5; Display : none;'>"
             "<rect id='in' width='4' height='4' visibility='hidden'/></g>"));
  const std::string got = element("g").value_or("");
  EXPECT_NE(got.find("<g id='g' style=\"opacity:.5\">"), std::string::npos) << got;
  EXPECT_NE(got.find("visibility='hidden'"), std::string::npos) << got;
}

TEST_F(Thumbs, AreaTextShowsItsFrameFirstAndMeshesFollowTheBody) {
  load(layer("L",
             "<rect id='f' width='50' height='20' data-fnwa-area-text='#t'/>"
             "<text id='t' data-fnwa-area-shape='#f' data-fnwa-area='50,20'>Hi</text>"
             "<g id='grp'><rect id='m1' width='2' height='2'/><rect id='m2' width='2' "
             "height='2'/></g>"));
  const std::string text = element("t").value_or("");
  const std::size_t frame = text.find("<rect id='f'");
  ASSERT_NE(frame, std::string::npos) << text;
  EXPECT_LT(frame, text.find("<text id='t'"));
  const std::string grp = element("grp", 0, json{{"m2", "<B/>"}, {"m1", "<A/>"}}).value_or("");
  EXPECT_NE(grp.find("</g><A/><B/></svg>"), std::string::npos) << grp;
}

TEST_F(Thumbs, FlatElementsAndDocumentsWithoutSvgGetTheDocumentBox) {
  load(layer("L", "<line id='ln' x1='0' y1='5' x2='10' y2='5'/>"), " width='40' height='30'");
  EXPECT_NE(element("ln").value_or("").find("viewBox=\"0 0 40 30\""), std::string::npos);
  EXPECT_EQ(fnwa_document_viewbox(svgscene::parse("<x/>").root), "0 0 100 100");
}

TEST_F(Thumbs, PreviewsThatMoveNodesNeverLeaveTheIndexPointingAtThem) {
  load(layer("L",
             "<rect id='a' width='5' height='5' fill='url(#p)'/>"
             "<g id='box'><rect id='b' width='6' height='6'/></g>"
             "<pattern id='p' width='2' height='2'><rect width='1' height='1'/></pattern>"));
  ASSERT_TRUE(element("a").has_value());  // the index is built now
  const std::uint64_t a = test::by_id(model, "a")->nid;
  const std::uint64_t p = test::by_id(model, "p")->nid;
  const std::uint64_t b = test::by_id(model, "b")->nid;
  svgscene::Transaction* tx = model.openPreview("Preview");
  ASSERT_NE(tx, nullptr);
  tx->remove(p);
  tx->reorder(b, model.master()->parent_of(test::by_id(model, "box")->nid)->nid, 0);
  tx->remove(a);
  EXPECT_FALSE(element("a").has_value());
  EXPECT_NE(element("b").value_or("").find("<rect id='b'"), std::string::npos);
  model.closePreview();
  const std::string back = element("a").value_or("");
  EXPECT_NE(back.find("<pattern id='p'"), std::string::npos) << back;
}

TEST_F(Thumbs, ViewBoxTextsAreEscapedAttributeValues) {
  load(layer("L", "<line id='ln' x1='0' y1='5' x2='10' y2='5'/>"),
       " viewBox='0 0 9 9&quot; onload=&quot;alert(1)&amp;&lt;'");
  for (const std::optional<std::string>& got :
       {element("ln"), model.masterLayerThumbSVGForLayer("L", json::object(), 0)}) {
    ASSERT_TRUE(got.has_value());
    const svgscene::Document doc = svgscene::parse(*got);
    const svgscene::Node* root = nullptr;
    for (const svgscene::Node& c : doc.root.children) {
      if (c.is_element()) root = &c;
    }
    ASSERT_NE(root, nullptr) << *got;
    EXPECT_EQ(root->attr("onload"), "") << *got;
    EXPECT_NE(got->find("viewBox=\"0 0 9 9&quot; onload=&quot;alert(1)&amp;&lt;\""),
              std::string::npos)
        << *got;
  }
}

TEST(ThumbText, Base64DataIsEmptiedOut) {
  EXPECT_EQ(fnwa_empty_base64_images("<image href=\"data:image/png;base64,AAAA\"/>"
                                     "<image href='data:text/plain,hi'/>"),
            "<image href=\"data:,\"/><image href='data:text/plain,hi'/>");
  EXPECT_EQ(fnwa_empty_base64_images("x data:;base64,QQ"), "x data:,");
  EXPECT_EQ(fnwa_empty_base64_images("data:a'base64,"), "data:a'base64,");
  // Text content and unclosed values never lose the markup after them.
  EXPECT_EQ(fnwa_empty_base64_images("<text>data: base64,x</text><rect id='r'/></svg>"),
            "<text>data:,</text><rect id='r'/></svg>");
  EXPECT_EQ(fnwa_empty_base64_images("<image href='data:;base64,AA</svg>"),
            "<image href='data:,</svg>");
}

TEST(ThumbText, ReferencesFollowUrlAndHref) {
  std::vector<std::string> refs;
  collect_references(
      "fill=\"url(#a)\" style=\"x:url('#b')\" xlink:href=\"#c\" href='#d>' #e url(#) "
      "href=\"#f g\"",
      refs);
  EXPECT_EQ(refs, (std::vector<std::string>{"a", "b", "c", "d", "f"}));
}

}  // namespace
}  // namespace fenwa

namespace fenwa {
namespace {

TEST(ThumbDepth, DeepGroupsGetThumbnailsAndResults) {
  const int depth = 100000;
  std::string body = "<g><title>L</title>";
  for (int i = 0; i < depth; ++i) body += "<g id='d" + std::to_string(i) + "'>";
  body += "<rect width='3' height='3'/>";
  for (int i = 0; i < depth; ++i) body += "</g>";
  body += "</g>";
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(test::svg(body)));
  const std::uint64_t since = model.masterGeneration();
  EXPECT_NE(model.masterLayerThumbSVGForElementId("d0", nlohmann::json::object(), 0).value_or(""),
            "");
  EXPECT_EQ(model.masterLayerThumbSVGForElementId("d0", nlohmann::json::object(), 1000), "");
  EXPECT_NE(model.masterLayerThumbSVGForLayer("L", nlohmann::json::object(), 0).value_or(""), "");
  // The climb from a change to its root is bounded: deeper changes report nothing.
  test::commit_attr(model, test::by_id(model, "d99999")->nid, "class", "x");
  EXPECT_EQ(model.masterAIResultSVGSinceGeneration(since, {}), "");
  const std::uint64_t later = model.masterGeneration();
  test::commit_attr(model, test::by_id(model, "d4000")->nid, "class", "x");
  EXPECT_NE(model.masterAIResultSVGSinceGeneration(later, {}).value_or(""), "");
}

}  // namespace
}  // namespace fenwa
