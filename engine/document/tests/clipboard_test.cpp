#include "document/clipboard.h"

#include <gtest/gtest.h>

#include "document/document_element.h"
#include "geometry/brushes/library.h"
#include "scene/svg_content.h"
#include "scene/tree_helpers.h"
#include "structure_test_util.h"

namespace svgscene {
namespace {

using testing::element_with_id;

const std::string kHead =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">";

// The fragment the facade writes for the elements with these ids.
std::string fragment_for(const Scene& scene, const std::vector<std::string>& ids,
                         std::vector<std::string>* left_out = nullptr) {
  std::vector<const Node*> nodes;
  std::string body;
  for (const std::string& id : ids) {
    const Node* n = element_with_id(scene.root(), id);
    nodes.push_back(n);
    body += serialize(*n);
  }
  ClipboardHead head = copy_selection_svg_report(scene.root(), nodes, body);
  if (left_out) *left_out = head.left_out;
  return clipboard_start_tag() + head.text + body + "</svg>";
}

// Pastes a fragment at the end of the element `layer` in one transaction.
PasteResult paste_text(Scene& scene, const std::string& text, const std::string& layer) {
  Document frag = parse(text);
  const Node* svg = svg_content(frag.root);
  std::vector<Node> content;
  for (const Node& c : svg->children) {
    if (c.is_element()) content.push_back(c);
  }
  std::vector<Node> defs = split_definitions(content);
  IdAllocator ids(scene.root());
  const std::uint64_t parent = testing::nid_of(scene.root(), layer);
  Transaction tx = scene.begin("Paste elements", false);
  PasteResult r = paste_svg(scene, tx, ids, defs, content, parent,
                            scene.find(parent)->children.size(), nullptr);
  scene.commit(tx);
  return r;
}

class ClipboardTest : public testing::StructureTest {};

TEST_F(ClipboardTest, CopyCarriesReferencedDefinitionsTransitively) {
  load(kHead +
       "<defs><linearGradient id=\"base\"><stop/></linearGradient>"
       "<linearGradient id=\"g\" xlink:href=\"#base\" data-fnwa-nid=\"9\"/>"
       "<clipPath id=\"unused\"/></defs><g id=\"L\"><rect id=\"r\" fill=\"url(#g)\"/>"
       "<rect id=\"plain\"/></g></svg>");
  EXPECT_EQ(fragment_for(sc(), {"plain"}), clipboard_start_tag() + "<rect id=\"plain\"/></svg>");
  const std::string frag = fragment_for(sc(), {"r"});
  EXPECT_NE(frag.find("<defs><linearGradient id=\"g\""), std::string::npos) << frag;
  EXPECT_NE(frag.find("<linearGradient id=\"base\">"), std::string::npos);
  EXPECT_EQ(frag.find("unused"), std::string::npos);
  EXPECT_EQ(frag.find("data-fnwa-nid"), std::string::npos);
}

TEST_F(ClipboardTest, DefinitionsPastTheBudgetAreReported) {
  const std::string big(kClipboardDefsBudget, 'x');
  load(kHead + "<defs><pattern id=\"huge\"><desc>" + big +
       "</desc></pattern>"
       "<linearGradient id=\"small\"/></defs><g id=\"L\">"
       "<rect id=\"r\" fill=\"url(#huge)\" stroke=\"url(#small)\"/></g></svg>");
  std::vector<std::string> left_out;
  const std::string frag = fragment_for(sc(), {"r"}, &left_out);
  EXPECT_EQ(left_out, std::vector<std::string>{"huge"});
  EXPECT_NE(frag.find("id=\"small\""), std::string::npos);  // smaller ones still travel
  EXPECT_EQ(frag.find("id=\"huge\""), std::string::npos);
}

TEST_F(ClipboardTest, PastingTwiceGivesEachCopyItsOwnDefinitions) {
  load(kHead +
       "<defs><linearGradient id=\"g\"/></defs><g id=\"L\">"
       "<rect id=\"r\" fill=\"url(#g)\" style=\"stroke:url('#g')\"/>"
       "<use id=\"u\" xlink:href=\"#r\"/></g></svg>");
  const std::string frag = fragment_for(sc(), {"r", "u"});
  PasteResult a = paste_text(sc(), frag, "L");
  PasteResult b = paste_text(sc(), frag, "L");
  ASSERT_EQ(a.nids.size(), 2u);
  ASSERT_EQ(b.nids.size(), 2u);
  // The gradient only: the rect the `use` names travels in the body, not again as a definition.
  EXPECT_EQ(a.defs_added, 1u);
  for (const PasteResult* r : {&a, &b}) {
    const Node* rect = by_nid(r->nids[0]);
    const Node* use = by_nid(r->nids[1]);
    const std::string grad = rect->attr("fill").substr(5, rect->attr("fill").size() - 6);
    EXPECT_NE(grad, "g");
    ASSERT_NE(el(grad), nullptr);
    EXPECT_EQ(el(grad)->tag, "linearGradient");
    EXPECT_EQ(rect->attr("style"), "stroke:url('#" + grad + "')");
    EXPECT_EQ(use->href(), "#" + rect->attr("id"));
  }
  EXPECT_NE(by_nid(a.nids[0])->attr("fill"), by_nid(b.nids[0])->attr("fill"));
  EXPECT_NE(el("g"), nullptr);  // the document's own gradient stays
  EXPECT_EQ(attr("r", "fill"), "url(#g)");
}

TEST(ClipboardRefs, RewriteRules) {
  Document d = parse(
      "<g><use href=\"file.svg#a\"/><use xlink:href=\"#a\"/>"
      "<g data-fnwa-mask=\"a\" data-fnwa-wrap-targets=\"a  b\" fill=\"url(&quot;#a&quot;)\" "
      "filter=\"url(#zz) url(#a)\"/></g>");
  Node g = d.root.children[0];
  RenameMap map{{"a", "A1"}};
  clipboard::rewrite_refs(g, map);
  EXPECT_EQ(g.children[0].attr("href"), "file.svg#a");
  EXPECT_EQ(g.children[1].attr("href"), "#A1");
  const Node& inner = g.children[2];
  EXPECT_EQ(inner.attr("data-fnwa-mask"), "A1");
  EXPECT_EQ(inner.attr("data-fnwa-wrap-targets"), "A1 b");
  EXPECT_EQ(inner.attr("fill"), "url(\"#A1\")");
  EXPECT_EQ(inner.attr("filter"), "url(#zz) url(#A1)");
  EXPECT_NE(serialize(g).find("#A1"), std::string::npos);
}

TEST_F(ClipboardTest, BrushesTravelAndTheDocumentsBrushWins) {
  load(kHead +
       "<metadata><fnwa:brushes xmlns:fnwa=\"x\">"
       "[{&quot;name&quot;:&quot;b1&quot;,&quot;type&quot;:&quot;ink&quot;,&quot;size&quot;:7},"
       "{&quot;name&quot;:&quot;b2&quot;,&quot;type&quot;:&quot;ink&quot;}]</fnwa:brushes></"
       "metadata>"
       "<g id=\"L\"><path id=\"p\" data-fnwa-brush=\"b1\"/>"
       "<path id=\"q\" data-fnwa-brush=\"missing\"/></g></svg>");
  const std::string frag = fragment_for(sc(), {"p", "q"});
  EXPECT_NE(
      frag.find(
          "<metadata xmlns:fnwa=\"" + std::string(kFenwaNamespace) +
          "\"><fnwa:brushes>[\n{\"name\":\"b1\",\"type\":\"ink\",\"tip\":\"round\",\"size\":7,"),
      std::string::npos)
      << frag;

  // Into a document without that brush: it is added; a second paste adds nothing.
  Scene other(parse(kHead + "<g id=\"L\"/></svg>"));
  PasteResult r = paste_text(other, frag, "L");
  EXPECT_EQ(r.brushes_added, std::vector<std::string>{"b1"});
  const std::vector<brushlib::Brush> lib = brushlib::library(other.root());
  ASSERT_EQ(lib.size(), brushlib::defaults().size() + 1);
  EXPECT_EQ(lib.back().name, "b1");
  EXPECT_EQ(lib.back().ink.size, 7);
  EXPECT_TRUE(paste_text(other, frag, "L").brushes_added.empty());
  EXPECT_EQ(by_nid(0), nullptr);

  // Into the source document: b1 exists, so the document's brush stays.
  PasteResult same = paste_text(sc(), frag, "L");
  EXPECT_TRUE(same.brushes_added.empty());
  EXPECT_EQ(by_nid(same.nids[0])->attr("data-fnwa-brush"), "b1");
}

TEST_F(ClipboardTest, DefinitionsOnlyPasteNothingAndIdsAreFresh) {
  load(kHead + "<g id=\"L\"><rect id=\"svg_1\"/></g></svg>");
  PasteResult r = paste_text(sc(), clipboard_start_tag() + "<defs><g id=\"x\"/></defs></svg>", "L");
  EXPECT_TRUE(r.nids.empty());
  Document d = parse("<g id=\"svg_1\"><rect id=\"svg_1\"/><circle/></g>");
  IdAllocator ids(sc().root());
  RenameMap map;
  Node copy = clipboard::clone_reid(d.root.children[0], ids, &map);
  EXPECT_NE(copy.attr("id"), "svg_1");
  EXPECT_NE(copy.children[0].attr("id"), copy.attr("id"));
  EXPECT_EQ(map["svg_1"], copy.children[0].attr("id"));  // the later one wins
  EXPECT_EQ(copy.children[1].find("id"), nullptr);
}

}  // namespace
}  // namespace svgscene
