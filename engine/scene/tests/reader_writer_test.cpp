#include <gtest/gtest.h>

#include <cmath>
#include <clocale>
#include <limits>

#include "scene/reader.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

TEST(ReaderTest, EmptyTextGivesAnEmptyRoot) {
  Document doc = parse("");
  EXPECT_EQ(doc.root.type, NodeType::Root);
  EXPECT_EQ(doc.root.nid, 1u);
  EXPECT_TRUE(doc.root.children.empty());
  EXPECT_EQ(doc.stats.elements, 0);
  EXPECT_EQ(doc.stats.text_nodes, 0);
}

TEST(ReaderTest, PrologNodesKeepTheirSource) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<!-- hi -->\n<!DOCTYPE svg [ <!ENTITY e \"x>\"> ]>\n"
      "<svg> <rect/> </svg>";
  Document doc = parse(text);
  const auto& kids = doc.root.children;
  ASSERT_EQ(kids.size(), 7u);
  NodeType expected[] = {NodeType::ProcessingInstruction, NodeType::Text, NodeType::Comment,
                         NodeType::Text, NodeType::Declaration, NodeType::Text, NodeType::Element};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(kids[i].type, expected[i]) << i;
  EXPECT_EQ(kids[4].text, "<!DOCTYPE svg [ <!ENTITY e \"x>\"> ]>");
  EXPECT_EQ(doc.stats.instructions, 1);
  EXPECT_EQ(doc.stats.comments, 1);
  EXPECT_EQ(doc.stats.declarations, 1);
  EXPECT_EQ(doc.stats.text_nodes, 5);
  EXPECT_EQ(serialize(doc), text);
}

// The source of an attribute is kept only where its parts would write something else; either
// way the tag writes back byte for byte.
TEST(ReaderTest, AttributeSourceKeptOnlyWhereThePartsDiffer) {
  struct Case {
    const char* text;
    bool keeps_source;
  } cases[] = {
      {"<g a=\"1\"/>", false},        {"<g a='1'/>", false},       {"<g a/>", false},
      {"<g\n\ta=\"x>y\"/>", false},    {"<g a='say \"hi\"'/>", false},
      {"<g a = \"1\"/>", true},       {"<g a=1/>", true},          {"<g a=\"&amp;\"/>", true},
      {"<g a=\"&#38;\"/>", true},     {"<g a=\"x<y\"/>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Document doc = parse(c.text);
    const Node& g = doc.root.children[0];
    ASSERT_EQ(g.attrs.size(), 1u);
    EXPECT_EQ(!g.attrs[0].raw.empty(), c.keeps_source);
    EXPECT_EQ(serialize(doc.root), c.text);
  }
}

TEST(ReaderTest, CountsStartTagsTheWriterCannotGiveBack) {
  EXPECT_EQ(parse("<g a='1' b='2'><rect/></g>").stats.lossy_tags, 0);
  Document doc = parse("<g a='1' a='2'/><g = b='1'/><rect x='1' / y='2'/>");
  EXPECT_EQ(doc.stats.lossy_tags, 3);
}

TEST(ReaderTest, AttributesKeepTheirExactSource) {
  const std::string text =
      "<svg a='1' b=two c\n   d = \"x > y\" e=\"A &amp; B &#38; &nbsp; &amp;lt;\" f='it&apos;s'/>";
  Document doc = parse(text);
  const Node& svg = doc.root.children[0];
  ASSERT_EQ(svg.attrs.size(), 6u);
  EXPECT_EQ(svg.attrs[0].emit(), " a='1'");
  EXPECT_EQ(svg.attrs[0].quote, '\'');
  EXPECT_EQ(svg.attrs[1].quote, 0);
  EXPECT_EQ(svg.attrs[1].value, "two");
  EXPECT_FALSE(svg.attrs[2].has_value);
  EXPECT_EQ(svg.attrs[3].lead, "\n   ");
  EXPECT_EQ(svg.attrs[3].value, "x > y");
  EXPECT_EQ(svg.attrs[4].value, "A & B &#38; &nbsp; &lt;");
  EXPECT_EQ(svg.attrs[5].value, "it's");
  EXPECT_TRUE(svg.self_closing);
  EXPECT_EQ(svg.start_tail, "/>");
  EXPECT_EQ(serialize(doc), text);
}

TEST(ReaderTest, MalformedInputIsTakenTolerantly) {
  struct Case {
    std::string text;
    int stray;
    int unclosed;
  } cases[] = {
      {"<g><rect></g>", 0, 0},
      {"<g></x></g>", 1, 0},
      {"<svg:g></g>", 0, 0},
      {"<g><rect>", 0, 2},
      {"<g a=\"unterminated></g>", 0, 0},
      {"<", 0, 0},
      {"<!-- open", 0, 0},
      {"< g><>text</>", 0, 1},  // empty names are elements too; "</>" closes "<>"
  };
  for (const Case& c : cases) {
    Document doc = parse(c.text);
    EXPECT_EQ(doc.stats.stray_end_tags, c.stray) << c.text;
    EXPECT_EQ(doc.stats.unclosed, c.unclosed) << c.text;
    EXPECT_EQ(serialize(doc), c.text) << c.text;
  }
  Document implicit = parse("<g><rect></g>");
  const Node& g = implicit.root.children[0];
  EXPECT_EQ(g.raw_end, "</g>");
  EXPECT_EQ(g.children[0].raw_end, "");
  Document trailing = parse("<svg/><");
  EXPECT_EQ(trailing.root.children.back().type, NodeType::Text);
  EXPECT_EQ(trailing.root.children.back().text, "<");
}

TEST(ReaderTest, DuplicateAttributesAndSkippedCharacters) {
  Document doc = parse("<g a=\"1\" a=\"2\" / b=\"3\"/>");
  const Node& g = doc.root.children[0];
  ASSERT_EQ(g.attrs.size(), 2u);
  EXPECT_EQ(g.attrs[0].value, "1");
  EXPECT_EQ(g.attrs[1].name, "b");
  EXPECT_EQ(serialize(doc), "<g a=\"1\" b=\"3\"/>");
  // Stray characters are dropped with the white space before them, but a trailing one stays.
  EXPECT_EQ(serialize(parse("<g / a / = b=>")), "<g a b=>");
  EXPECT_EQ(serialize(parse("<g a=\"1\" / >")), "<g a=\"1\" / >");
}

TEST(ReaderTest, NidsFollowDocumentOrderAndPassthroughIsCounted) {
  Document doc = parse("<svg>t<rect/><foo/><bar/><foo/></svg>");
  const Node& svg = doc.root.children[0];
  EXPECT_EQ(svg.nid, 2u);
  EXPECT_EQ(svg.children[0].nid, 3u);
  EXPECT_EQ(svg.children[1].nid, 4u);
  EXPECT_EQ(doc.stats.passthrough_names, (std::vector<std::string>{"foo", "bar"}));
  EXPECT_EQ(doc.stats.passthrough_counts, (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(doc.stats.known, 2);
  EXPECT_EQ(doc.stats.passthrough, 3);
}

TEST(ReaderTest, DeepNestingReadsAndWritesBack) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "<g>";
  for (int i = 0; i < 100000; ++i) text += "</g>";
  Document doc = parse(text);
  EXPECT_EQ(doc.stats.elements, 100000);
  EXPECT_EQ(serialize(doc), text);
}

TEST(WriterTest, RebuiltAttributesAreEscapedForTheirQuote) {
  Document doc = parse("<g a='x' b=\"y\" c=z d/>");
  Node& g = doc.root.children[0];
  for (Attr& a : g.attrs) a.rebuild = true;
  g.attrs[0].value = "it's \"q\" <&>";
  g.attrs[1].value = "it's \"q\"";
  g.attrs[2].value = "v";
  g.attrs[3].value = "ignored";
  EXPECT_EQ(g.attrs[0].emit(), " a='it&apos;s \"q\" &lt;&amp;>'");
  EXPECT_EQ(g.attrs[1].emit(), " b=\"it's &quot;q&quot;\"");
  EXPECT_EQ(g.attrs[2].emit(), " c=\"v\"");
  EXPECT_EQ(g.attrs[3].emit(), " d");
}

TEST(WriterTest, RebuiltValuesKeepTheReferencesTheReaderKept) {
  // Every value reads back the same after an edit rewrites it: references the reader keeps as
  // written stay references; a literal "&amp;" (read from "&amp;amp;") is escaped again.
  Document doc = parse("<g title=\"&#233;t&#xE9; &nbsp; &amp;amp; A&amp;B &x y;\"/>");
  Node& g = doc.root.children[0];
  const std::string value = g.attrs[0].value;
  EXPECT_EQ(value, "&#233;t&#xE9; &nbsp; &amp; A&B &x y;");
  g.attrs[0].rebuild = true;
  EXPECT_EQ(g.attrs[0].emit(), " title=\"&#233;t&#xE9; &nbsp; &amp;amp; A&amp;B &amp;x y;\"");
  EXPECT_EQ(parse(serialize(doc)).root.children[0].attrs[0].value, value);
}

TEST(WriterTest, SelfClosingElementsGivenChildrenAreWrittenOpen) {
  Document doc = parse("<svg><g id=\"a\" /></svg>");
  Node& g = doc.root.children[0].children[0];
  Node rect;
  rect.tag = "rect";
  rect.start_tail = "/>";
  rect.self_closing = true;
  g.children.push_back(rect);
  EXPECT_EQ(serialize(doc), "<svg><g id=\"a\" ><rect/></g></svg>");
  g.children.clear();
  EXPECT_EQ(serialize(doc), "<svg><g id=\"a\" /></svg>");
}

TEST(WriterTest, RepeatedNamesWriteOnlyTheFirstAndTextStaysAsWritten) {
  Node g;
  g.tag = "g";
  g.start_tail = ">";
  g.raw_end = "</g>";
  for (const char* v : {"1", "2"}) {
    Attr a;
    a.lead = " ";
    a.name = "a";
    a.has_value = true;
    a.value = v;
    a.rebuild = true;
    g.attrs.push_back(a);
  }
  Node t;
  t.type = NodeType::Text;
  t.text = "&amp;&#x20;";
  g.children.push_back(t);
  EXPECT_EQ(serialize(g), "<g a=\"1\">&amp;&#x20;</g>");
}

TEST(NumberTextTest, MatchesTheScriptLayout) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {std::nan(""), "0"},
      {1, "1"},
      {100, "100"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {1e-6, "0.000001"},
      {1.2e-6, "0.0000012"},
      {1e-7, "1e-7"},
      {5e-324, "5e-324"},
      {123.456, "123.456"},
      {-1234.5e-10, "-1.2345e-7"},
  };
  for (const Case& c : cases) EXPECT_EQ(js_number_to_string(c.value), c.text) << c.text;
  EXPECT_EQ(js_num(0.25), format_js_number(0.25));
}

TEST(NumberTextTest, IgnoresTheProcessLocale) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  EXPECT_EQ(js_number_to_string(2.5), "2.5");
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace svgscene
