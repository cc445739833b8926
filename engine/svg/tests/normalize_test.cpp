#include "svg/normalize.h"

#include <gtest/gtest.h>

#include <string>

namespace svgnorm {
namespace {

Options keep_sheets() {
  Options o;
  o.keep_style_sheets = true;
  return o;
}

Options keep_doctype() {
  Options o;
  o.keep_doctype = true;
  return o;
}

TEST(Normalize, DocumentWithoutStyleSheetsComesBackByteForByte) {
  const std::string docs[] = {
      "",
      R"(<?xml version="1.0"?><!-- c --><svg xmlns="http://www.w3.org/2000/svg" )"
      R"(style="fill:red"><rect class='a'  x=1 style="stroke:blue"/><![CDATA[<style>]]>)"
      R"(<text>&amp; &lt;</text></svg>)",
      "<svg><style/><rect class=\"a\"/></svg>",  // a self-closing style is no style sheet
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x.dtd\"><svg/>",
  };
  for (const std::string& doc : docs) {
    const NormalizeResult r = normalize(doc);
    EXPECT_EQ(r.text, doc);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(r.rules_parsed + r.attributes_written + r.classes_removed + r.entities_expanded, 0);
    EXPECT_TRUE(r.warnings.empty());
  }
}

TEST(Normalize, ClassRuleBecomesAttributeAndSheetGoes) {
  const std::string doc = R"(<svg><style>.a{fill:red}</style><rect class="a" fill="blue"/></svg>)";
  NormalizeResult r = normalize(doc);
  EXPECT_EQ(r.text, R"(<svg><rect fill="red"/></svg>)");
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(r.attributes_written, 1);
  EXPECT_EQ(r.elements_styled, 1);
  EXPECT_EQ(r.classes_removed, 1);
  EXPECT_EQ(r.rules_parsed, 1);
  EXPECT_EQ(r.rules_with_selectors, 1);

  r = normalize(doc, keep_sheets());
  EXPECT_EQ(r.text, R"(<svg><style>.a{fill:red}</style><rect class="a" fill="red"/></svg>)");
  EXPECT_EQ(r.classes_removed, 0);
}

TEST(Normalize, NewAttributesGoBeforeTheTagEnd) {
  NormalizeResult r =
      normalize(R"(<svg><style>circle{stroke:red}</style><circle r="2"/></svg>)", keep_sheets());
  EXPECT_EQ(r.text, R"(<svg><style>circle{stroke:red}</style><circle r="2" stroke="red"/></svg>)");

  r = normalize("<svg><style>g{opacity:.5}</style><g\n>x</g></svg>");
  EXPECT_EQ(r.text, "<svg><g\n opacity=\".5\">x</g></svg>");

  // Several properties on one element: all inserted, each once.
  r = normalize(R"(<style>rect{fill:red;stroke:blue;stroke-width:2}</style><rect/>)");
  EXPECT_EQ(r.attributes_written, 3);
  EXPECT_EQ(r.elements_styled, 1);
  for (const char* part : {R"( fill="red")", R"( stroke="blue")", R"( stroke-width="2")"}) {
    EXPECT_NE(r.text.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(r.text.size(),
            std::string(R"(<rect fill="red" stroke="blue" stroke-width="2"/>)").size());
}

TEST(Normalize, ExistingAttributesAndInlineStyle) {
  // Equal value: not touched, not counted. Unquoted value: left alone.
  NormalizeResult r = normalize(
      R"(<style>rect{fill:red}</style><rect fill="red"/><rect fill=blue/><rect fill='x'/>)");
  EXPECT_EQ(r.text, R"(<rect fill="red"/><rect fill=blue/><rect fill='red'/>)");
  EXPECT_EQ(r.attributes_written, 1);
  EXPECT_EQ(r.elements_styled, 1);

  // The element's own style wins over any sheet and keeps the attribute of that name as is.
  r = normalize(
      R"(<style>#a{fill:red;stroke:red}</style><rect id="a" fill="blue" style="FILL:green"/>)");
  EXPECT_EQ(r.text, R"(<rect id="a" fill="blue" style="FILL:green" stroke="red"/>)");
  EXPECT_EQ(r.attributes_written, 1);
}

TEST(Normalize, CascadeBySpecificityThenOrder) {
  const char* sheet =
      "<style>#a{fill:red} .b.c{fill:green;stroke:green} rect{fill:blue;stroke:blue;"
      "opacity:1} rect{opacity:0.5} rect{stroke-width:1;stroke-width:3}</style>";
  NormalizeResult r =
      normalize(std::string(sheet) + R"(<rect id="a" class="b c"/><rect class="c b"/><rect/>)");
  // New attributes come in the order of the property table.
  EXPECT_EQ(r.text, R"(<rect id="a" fill="red" stroke="green" stroke-width="3" opacity="0.5"/>)"
                    R"(<rect fill="green" stroke="green" stroke-width="3" opacity="0.5"/>)"
                    R"(<rect fill="blue" stroke="blue" stroke-width="3" opacity="0.5"/>)");
  EXPECT_EQ(r.elements_styled, 3);
}

TEST(Normalize, ValuesAreEscapedForAttributes) {
  NormalizeResult r = normalize(R"(<style>text{font-family:"A&B" <'x'> }</style><text/>)");
  EXPECT_EQ(r.text, R"(<text font-family="&quot;A&amp;B&quot; &lt;&apos;x&apos;>"/>)");
}

TEST(Normalize, PrefixedAndCdataStyleElements) {
  // The sheet runs to the end tag with the same prefix: "</style>" is part of the CSS text.
  NormalizeResult r = normalize(
      "<svg:svg><svg:style>.a{fill:red}</style>.b{stroke:red}</svg:style>"
      "<svg:rect class=\"a b\"/></svg:svg>");
  EXPECT_EQ(r.text, "<svg:svg><svg:rect fill=\"red\"/></svg:svg>");
  EXPECT_EQ(r.rules_parsed, 2);

  r = normalize("<style>junk<![CDATA[ .a{fill:red} ]]>.a{fill:blue}</style><g class=\"a\"/>");
  EXPECT_EQ(r.text, "<g fill=\"red\"/>");
  EXPECT_EQ(r.rules_parsed, 1);
}

TEST(Normalize, MarkupInCommentsCdataAndSheetsIsNotElements) {
  const std::string doc =
      "<style>rect{fill:red} /* <rect/> */</style><!-- <rect/> --><![CDATA[<rect/>]]>"
      "<?pi <rect/>?><rect/>";
  NormalizeResult r = normalize(doc);
  EXPECT_EQ(r.text, "<!-- <rect/> --><![CDATA[<rect/>]]><?pi <rect/>?><rect fill=\"red\"/>");
  EXPECT_EQ(r.attributes_written, 1);
}

TEST(Normalize, ClassesGoInEveryDocumentWithASheet) {
  NormalizeResult r = normalize(
      "<svg><style>.z{fill:red}</style><g class=\"a\" id=\"g\"><rect class=x\tclass='y'/>"
      "<style class=\"keep\"/></g></svg>");
  // The last class of an element goes with the space before it; style elements keep theirs.
  EXPECT_EQ(r.text, "<svg><g id=\"g\"><rect class=x/><style class=\"keep\"/></g></svg>");
  EXPECT_EQ(r.classes_removed, 2);
  EXPECT_EQ(r.attributes_written, 0);
}

TEST(Normalize, UnsupportedRulesAreWarnedInOrder) {
  NormalizeResult r = normalize(
      "<style>@import url(x.css); .a{fill:red}</style><style>a:hover{fill:red}</style><a/>");
  // The at-rule's prelude runs to the next '{', so it swallows the .a rule.
  EXPECT_EQ(r.rules_parsed, 1);
  EXPECT_EQ(r.rules_skipped, 2);
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[0].rfind("unsupported at-rule skipped: ", 0), 0u);
  EXPECT_EQ(r.warnings[1], "unsupported selector left unapplied: a:hover");
}

// A <style> without end tag would otherwise take the rest of the document with it.
TEST(Normalize, UnclosedStyleElementStaysInPlace) {
  const std::string tail = "<rect class=\"a\"/><text>kept</text></svg>";
  std::string doc = "<svg><style>.a{fill:red}" + tail;
  NormalizeResult r = normalize(doc);
  EXPECT_EQ(r.text, doc);
  EXPECT_FALSE(r.changed);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0], "style element without end tag left in place");

  // Earlier sheets still apply; the unclosed one and everything after it stay.
  doc = "<svg><style>.a{fill:red}</style><rect class=\"a\"/><style>.b{}" + tail;
  r = normalize(doc);
  EXPECT_EQ(r.text, "<svg><rect fill=\"red\"/><style>.b{}" + tail);
  EXPECT_EQ(r.warnings.back(), "style element without end tag left in place");
}

TEST(Normalize, BrokenMarkupEndsTheScanButKeepsEarlierElements) {
  const char* tails[] = {"<rect x=\"1", "<!-- open", "<![CDATA[ open", "<? open", "<!x [ >", "</g"};
  for (const char* tail : tails) {
    const std::string doc = std::string("<style>rect{fill:red}</style><rect/>") + tail + "<rect/>";
    NormalizeResult r = normalize(doc);
    EXPECT_EQ(r.text, std::string("<rect fill=\"red\"/>") + tail + "<rect/>") << tail;
  }
}

TEST(Normalize, DoctypeEntitiesAreExpandedAndTheDoctypeRemoved) {
  const std::string doc =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY c \"#f00\">\n<!ENTITY % p 'x'>\n"
      "<!ENTITY ext SYSTEM \"e.xml\">\n]>\n<svg fill=\"&c;\">&amp;&ext;&c;</svg>";
  NormalizeResult r = normalize(doc);
  EXPECT_EQ(r.text, "<?xml version=\"1.0\"?>\n\n<svg fill=\"#f00\">&amp;&ext;#f00</svg>");
  EXPECT_EQ(r.entities_expanded, 2);
  EXPECT_TRUE(r.doctype_removed);
  EXPECT_TRUE(r.changed);

  r = normalize(doc, keep_doctype());
  EXPECT_EQ(r.text, doc);
  EXPECT_FALSE(r.changed);

  // Without '[' the DOCTYPE stays and nothing is reported.
  const std::string plain = "<!DOCTYPE svg><svg>&c;</svg>";
  r = normalize(plain);
  EXPECT_EQ(r.text, plain);
  EXPECT_FALSE(r.doctype_removed);

  // An internal subset without entities still removes the DOCTYPE.
  r = normalize("<!DOCTYPE svg [ ]><svg/>");
  EXPECT_EQ(r.text, "<svg/>");
  EXPECT_TRUE(r.changed);
}

TEST(Normalize, EntityNamesAreShortAndValuesNotRescanned) {
  const std::string name39(39, 'n');
  const std::string name40(40, 'n');
  NormalizeResult r = normalize("<!DOCTYPE s [<!ENTITY " + name39 + " \"A\"><!ENTITY " + name40 +
                                " \"B\"><!ENTITY x \"&y;\"><!ENTITY y 'Y'>]><s>&" + name39 + ";&" +
                                name40 + ";&x;</s>");
  EXPECT_EQ(r.text, "<s>A&" + name40 + ";&y;</s>");
  EXPECT_EQ(r.entities_expanded, 2);
}

TEST(Normalize, EntitiesStayInCommentsAndCdata) {
  NormalizeResult r =
      normalize("<!DOCTYPE s [<!ENTITY e \"E\">]><s>&e;<!-- &e; --><![CDATA[&e;]]>&e;<!-- &e;");
  EXPECT_EQ(r.text, "<s>E<!-- &e; --><![CDATA[&e;]]>E<!-- &e;");
  EXPECT_EQ(r.entities_expanded, 2);
}

TEST(Normalize, EntityExpansionIsBounded) {
  // Linear bomb: a long value referenced many times.
  std::string doc = "<!DOCTYPE s [<!ENTITY a \"" + std::string(1000, 'x') + "\">]><s>";
  for (int i = 0; i < 1000; ++i) doc += "&a;";
  doc += "</s>";
  NormalizeResult r = normalize(doc);
  EXPECT_LE(r.text.size(), kEntityGrowthLimit * doc.size());
  EXPECT_GT(r.entities_expanded, 0);
  EXPECT_LT(r.entities_expanded, 1000);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("entity expansion stopped"), std::string::npos);
  EXPECT_TRUE(r.text.ends_with("&a;</s>"));

  // The classic nested bomb: values are never expanded again, so it stays small.
  std::string lol = "<!DOCTYPE l [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    lol += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) lol += "&l" + std::to_string(i - 1) + ";";
    lol += "\">";
  }
  lol += "]><l>&l9;</l>";
  r = normalize(lol);
  EXPECT_LT(r.text.size(), 100u);
  EXPECT_EQ(r.entities_expanded, 1);
}

TEST(Normalize, DoctypeInCommentOrUnterminatedIsLeftAlone) {
  // A DOCTYPE quoted in a comment is text; an unterminated internal subset stays in place.
  std::string doc = "<!-- <!DOCTYPE x [ --><svg><rect/></svg>";
  NormalizeResult r = normalize(doc);
  EXPECT_EQ(r.text, doc);
  EXPECT_FALSE(r.changed);

  doc = "<!DOCTYPE svg [ <!ENTITY a \"b\"> <svg>&a;</svg>";
  r = normalize(doc);
  EXPECT_EQ(r.text, doc);
  EXPECT_FALSE(r.changed);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0], "DOCTYPE internal subset without end left in place");
}

TEST(Normalize, KeptDoctypeIsOneDeclarationForTheScan) {
  const std::string doc =
      "<!DOCTYPE svg [ <!ENTITY a \"<rect>\"> ]><style>rect{fill:red}</style><rect/>";
  NormalizeResult r = normalize(doc, keep_doctype());
  EXPECT_EQ(r.text, "<!DOCTYPE svg [ <!ENTITY a \"<rect>\"> ]><rect fill=\"red\"/>");
  EXPECT_EQ(r.attributes_written, 1);
}

TEST(Normalize, DeepNestingAndManyElements) {
  std::string doc = "<style>g g rect{fill:red} .c{stroke:blue}</style>";
  const int depth = 20000;
  for (int i = 0; i < depth; ++i) doc += "<g class=\"c\">";
  doc += "<rect/>";
  for (int i = 0; i < depth; ++i) doc += "</g>";
  NormalizeResult r = normalize(doc);
  EXPECT_EQ(r.attributes_written, depth + 1);
  EXPECT_EQ(r.classes_removed, depth);
  EXPECT_NE(r.text.find("<rect fill=\"red\"/>"), std::string::npos);
}

TEST(Normalize, ImportantAttributeSelectorsAndTransforms) {
  struct Case {
    const char* sheet;
    const char* element;
    const char* expected;
  } cases[] = {
      // An important sheet declaration beats the element's own style, which loses it.
      {".a{fill:green !important}", R"x(<rect class="a" style="fill:red;stroke:blue"/>)x",
       R"x(<rect style="stroke:blue" fill="green"/>)x"},
      // An important inline declaration beats even an important sheet one.
      {".a{fill:green !important}", R"x(<rect class="a" style="fill:red !important"/>)x",
       R"x(<rect style="fill:red !important"/>)x"},
      // Important wins over a more specific rule.
      {"#i{fill:red} rect{fill:green !important}", R"x(<rect id="i"/>)x",
       R"x(<rect id="i" fill="green"/>)x"},
      // Attribute selectors, with every operator.
      {R"x([data-x="1"]{fill:blue} [lang|=en]{stroke:red} [class~=b]{opacity:0.5})x",
       R"x(<rect data-x="1" lang="en-GB"/>)x",
       R"x(<rect data-x="1" lang="en-GB" fill="blue" stroke="red"/>)x"},
      {"rect[x^=a][x$=z][x*=m]{fill:blue}", R"x(<rect x="amz"/>)x",
       R"x(<rect x="amz" fill="blue"/>)x"},
      // CSS transforms become the attribute in SVG's syntax; one that does not read is dropped.
      {".t{transform:translate(10px,5px) scale(2)}", R"x(<rect class="t"/>)x",
       R"x(<rect transform="matrix(2,0,0,2,10,5)"/>)x"},
      {".t{transform:translate(1em)}", R"x(<rect class="t"/>)x", R"x(<rect/>)x"},
      // Properties beyond the editor's own set still reach the elements.
      {".m{marker:url(#m);clip-path:url(#c)}", R"x(<path class="m"/>)x",
       R"x(<path clip-path="url(#c)" marker-start="url(#m)" marker-mid="url(#m)" marker-end="url(#m)"/>)x"},
  };
  for (const Case& c : cases) {
    const std::string in =
        std::string("<svg><style>") + c.sheet + "</style>" + c.element + "</svg>";
    EXPECT_EQ(normalize(in).text, std::string("<svg>") + c.expected + "</svg>") << c.sheet;
  }
}

}  // namespace
}  // namespace svgnorm
