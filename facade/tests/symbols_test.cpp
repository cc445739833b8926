#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "facade/mesh_previews.h"
#include "facade/model.h"
#include "facade/sym_rows.h"
#include "model_test_util.h"
#include "scene/reader.h"

namespace fenwa {
namespace {

using nlohmann::json;
using test::by_id;
using test::commit_attr;
using test::svg;

class Symbols : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(model.loadMasterSVG(
        svg("<defs><style>.s{fill:red}</style><linearGradient id='lg'/><linearGradient id='free'/>"
            "<symbol id='a' viewBox='0 0 10 10' data-fnwa-component=''>"
            "<title>\n  Fish &amp; chips </title><rect id='ra' fill='url(#lg)' width='4' "
            "height='4'/></symbol>"
            "<symbol id='b'><g id='gb'><title>inner</title><circle id='cb' r='3'/></g></symbol>"
            "<symbol><rect/></symbol><symbol id='c'><title> </title></symbol></defs>"
            "<style>.outside{}</style>"
            "<g><title>L</title><use id='u1' href='#a'/><use id='u2' xlink:href='#a'/>"
            "<use id='u3' href='#b' xlink:href='#a'/><use id='u4' href='other.svg#a'/></g>",
            " xmlns:xlink='http://www.w3.org/1999/xlink'")));
  }
  // The rows when they changed since the last poll; null otherwise.
  std::optional<json> poll() { return model.masterSymbolRowsAfterRevision(held, &held); }
  std::uint64_t nid(const std::string& id) { return by_id(model, id)->nid; }
  std::map<std::string, json> by_symbol(const json& rows) {
    std::map<std::string, json> out;
    for (const json& row : rows) out[row["id"].get<std::string>()] = row;
    return out;
  }
  FNWASkiaModel model;
  std::uint64_t held = 0;
};

TEST_F(Symbols, RowsNameCountAndFlagEverySymbolWithAnId) {
  const std::optional<json> rows = poll();
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 3u) << rows->dump();
  std::map<std::string, json> got = by_symbol(*rows);
  EXPECT_EQ(got["a"]["name"], "Fish & chips");
  EXPECT_EQ(got["a"]["uses"], 2);  // u1 by href, u2 by xlink:href; u3 counts for b, u4 is outside
  EXPECT_EQ(got["a"]["vb"], "0 0 10 10");
  EXPECT_EQ(got["a"]["component"], true);
  EXPECT_EQ(got["a"]["nid"], nid("a"));
  EXPECT_EQ(got["b"]["name"], "inner");
  EXPECT_EQ(got["b"]["uses"], 1);
  EXPECT_EQ(got["b"]["component"], false);
  EXPECT_EQ(got["c"]["name"], "c");
  EXPECT_EQ(got["c"]["uses"], 0);
  EXPECT_FALSE(poll().has_value());
}

TEST_F(Symbols, VersionsFollowWhatEachPreviewShows) {
  const std::map<std::string, json> first = by_symbol(*poll());
  const std::uint64_t start = held;

  commit_attr(model, nid("u1"), "x", "5");  // moving an instance changes no row
  EXPECT_FALSE(poll().has_value());
  EXPECT_EQ(held, start);

  commit_attr(model, nid("cb"), "fill", "blue");  // inside b only
  std::map<std::string, json> got = by_symbol(poll().value_or(json::array()));
  EXPECT_EQ(got["b"]["version"], held);
  EXPECT_EQ(got["a"]["version"], first.at("a")["version"]);
  EXPECT_EQ(got["c"]["version"], first.at("c")["version"]);

  commit_attr(model, nid("free"), "x1", "1");  // a gradient in defs: every preview may change
  got = by_symbol(poll().value_or(json::array()));
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(got[id]["version"], held) << id;

  const std::uint64_t versions = held;
  {
    svgscene::Scene& scene = *model.master();
    svgscene::Transaction tx = scene.begin("Place");
    tx.remove(nid("u1"));
    scene.commit(tx);
  }
  got = by_symbol(poll().value_or(json::array()));
  EXPECT_EQ(got["a"]["uses"], 1);
  EXPECT_EQ(got["a"]["version"], versions);
  EXPECT_GT(held, versions);
}

TEST_F(Symbols, ANewDocumentReachesACallerHoldingTheOldRevision) {
  poll();
  const std::uint64_t old = held;
  ASSERT_TRUE(model.loadMasterSVG(svg("<g><title>L</title></g>")));
  const std::optional<json> rows = model.masterSymbolRowsAfterRevision(old, &held);
  ASSERT_TRUE(rows.has_value());
  EXPECT_TRUE(rows->empty());
  model.discardMaster();
  EXPECT_FALSE(model.masterSymbolRowsAfterRevision(0, &held).has_value());
}

TEST_F(Symbols, PreviewsDrawTheContentWithItsDefinitionsButNoTitle) {
  const std::string a = model.masterSymbolPreviewForNode(nid("a")).value_or("");
  EXPECT_EQ(a,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
            " viewBox=\"0 0 10 10\"><defs><style>.s{fill:red}</style><linearGradient id='lg'/>"
            "</defs><rect id='ra' fill='url(#lg)' width='4' height='4'/></svg>");
  const std::string b = model.masterSymbolPreviewForNode(nid("b")).value_or("");
  EXPECT_NE(b.find("viewBox=\"0 0 100 100\""), std::string::npos) << b;
  EXPECT_NE(b.find("<g id='gb'><circle id='cb' r='3'/></g>"), std::string::npos) << b;
  EXPECT_EQ(b.find("outside"), std::string::npos) << b;
  EXPECT_FALSE(model.masterSymbolPreviewForNode(nid("ra")).has_value());
  const svgscene::Node* bare = by_id(model, "u1");
  EXPECT_FALSE(model.masterSymbolPreviewForNode(bare->nid).has_value());
}

TEST(SymbolPreview, AncestorsAreNotCopiedAndTheViewBoxIsEscaped) {
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(
      svg("<g id='outer'><title>L</title><symbol id='s' viewBox='0 0 1 1&quot; onload=&quot;x'>"
          "<use href='#outer'/><use href='#s'/></symbol></g>")));
  const std::string got = model.masterSymbolPreviewForNode(by_id(model, "s")->nid).value_or("");
  EXPECT_EQ(got.find("<defs>"), std::string::npos) << got;
  EXPECT_NE(got.find("viewBox=\"0 0 1 1&quot; onload=&quot;x\">"), std::string::npos) << got;
  const svgscene::Document doc = svgscene::parse(got);
  for (const svgscene::Node& c : doc.root.children) {
    if (c.is_element()) {
      EXPECT_EQ(c.attr("onload"), "");
    }
  }
}

TEST_F(Symbols, PreviewIndexSurvivesAnOpenPreviewThatRemovesADefinition) {
  ASSERT_TRUE(model.masterSymbolPreviewForNode(nid("a")).has_value());
  svgscene::Transaction* tx = model.openPreview("Preview");
  ASSERT_NE(tx, nullptr);
  tx->remove(nid("lg"));
  const std::string during = model.masterSymbolPreviewForNode(nid("a")).value_or("");
  EXPECT_EQ(during.find("linearGradient"), std::string::npos) << during;
  model.closePreview();
  EXPECT_NE(model.masterSymbolPreviewForNode(nid("a")).value_or("").find("id='lg'"),
            std::string::npos);
}

TEST_F(Symbols, AttributesOfTheFirstSymbolWithTheId) {
  const std::optional<json> a = model.masterSymbolAttributes("a");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(*a, (json{{"id", "a"}, {"viewBox", "0 0 10 10"}, {"data-fnwa-component", ""}}));
  EXPECT_FALSE(model.masterSymbolAttributes("ra").has_value());
  EXPECT_FALSE(model.masterSymbolAttributes("").has_value());
}

TEST(MeshPreviews, OnlyDocumentsWithMeshGradientsReachTheService) {
  FNWASkiaModel model;
  EXPECT_FALSE(model.masterMeshPreviewsJSON().has_value());
  int calls = 0;
  std::vector<bool> skipped;
  fnwa_mesh_previews_slot() = [&](const svgscene::Scene& scene, const MeshPreviewRenderer&,
                                  const MeshPreviewSkip& skip) -> std::optional<std::string> {
    ++calls;
    skipped.push_back(skip(*by_id(model, "r")));
    (void)scene;
    return std::string("{\"r\":1}");
  };
  ASSERT_TRUE(model.loadMasterSVG(svg("<g><title>L</title><rect id='r'/></g>")));
  EXPECT_EQ(model.masterMeshPreviewsJSON(), "{}");
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(model.loadMasterSVG(
      svg("<defs><x:meshgradient xmlns:x='urn:x' id='m'/></defs><g><title>L</title>"
          "<rect id='r' fill='url(#m)'/></g>")));
  EXPECT_EQ(model.masterMeshPreviewsJSON(), "{\"r\":1}");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(skipped, std::vector<bool>{false});
  fnwa_mesh_previews_slot() = nullptr;
}

TEST(SymbolDepth, DeepSymbolsGetRowsPreviewsAndVersions) {
  const int depth = 100000;
  std::string body = "<defs><symbol id='s'>";
  for (int i = 0; i < depth; ++i) body += "<g>";
  body += "<title>deep</title><rect id='leaf' width='3' height='3'/>";
  for (int i = 0; i < depth; ++i) body += "</g>";
  body += "</symbol></defs><g><title>L</title><use href='#s'/></g>";
  FNWASkiaModel model;
  ASSERT_TRUE(model.loadMasterSVG(svg(body)));
  std::uint64_t held = 0;
  const std::optional<json> rows = model.masterSymbolRowsAfterRevision(held, &held);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0]["name"], "deep");
  const std::string preview = model.masterSymbolPreviewForNode(by_id(model, "s")->nid).value_or("");
  EXPECT_EQ(preview.find("deep"), std::string::npos);
  EXPECT_NE(preview.find("<rect id='leaf'"), std::string::npos);
  commit_attr(model, by_id(model, "leaf")->nid, "fill", "red");
  const std::optional<json> again = model.masterSymbolRowsAfterRevision(held, &held);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ((*again)[0]["version"], held);
}

}  // namespace
}  // namespace fenwa
