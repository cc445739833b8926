#include "svg/sanitize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svgnorm {
namespace {

using Names = std::vector<std::string>;

TEST(Sanitize, EmptyAndCleanTextsStayAsTheyAre) {
  SanitizeResult r = sanitize("");
  EXPECT_EQ(r.text, "");
  EXPECT_FALSE(r.changed);
  EXPECT_TRUE(r.removed_names.empty());

  const std::string clean =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [ <!ENTITY a \"<script>\"> ]>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- <script> --><![CDATA[<script>]]>"
      "<defs><linearGradient id=\"g\" xlink:href=\"#h\"/></defs>"
      "<use xlink:href=\"#g\" fill=\"url(#g)\"/><image xlink:href=\"photo.png\"/>"
      "<a xlink:href=\"https://example.com/\"><rect fill='url(#x)' stroke=\"none\"/></a></svg>";
  r = sanitize(clean);
  EXPECT_EQ(r.text, clean);
  EXPECT_FALSE(r.changed);
}

TEST(Sanitize, UnlistedElementsAreUnwrapped) {
  SanitizeResult r = sanitize("<svg><foo a=\"1\"><rect/></foo><bar/><bar /><svg:rect/></svg>");
  EXPECT_EQ(r.text, "<svg><rect/></svg>");
  EXPECT_EQ(r.removed_elements, 4);
  EXPECT_EQ(r.removed_names, (Names{"bar", "foo", "svg:rect"}));
  EXPECT_TRUE(r.changed);

  // "<" followed by a blank starts an element with an empty name, which is unlisted.
  r = sanitize("<svg>a < b> c</svg>");
  EXPECT_EQ(r.text, "<svg>a  c</svg>");
  EXPECT_EQ(r.removed_names, Names{""});
}

// An unlisted element without an end tag must not stay in force.
TEST(Sanitize, UnclosedUnlistedElementLosesItsStartTag) {
  SanitizeResult r = sanitize("<svg><script>alert(1)</svg>");
  EXPECT_EQ(r.text, "<svg>alert(1)</svg>");
  EXPECT_EQ(r.removed_elements, 1);
  EXPECT_EQ(r.unclosed, 1);
  EXPECT_EQ(r.removed_names, Names{"script"});

  r = sanitize("<svg><g><script type=\"x\">alert(1)<rect/></g><circle/></svg>");
  EXPECT_EQ(r.text, "<svg><g>alert(1)<rect/></g><circle/></svg>");
  EXPECT_EQ(r.unclosed, 1);

  r = sanitize("<svg><script>alert(1)");
  EXPECT_EQ(r.text, "<svg>alert(1)");

  // A use with a foreign reference and no end tag goes the same way.
  r = sanitize("<svg><use xlink:href=\"http://x/y.svg#a\"><rect/></svg>");
  EXPECT_EQ(r.text, "<svg><rect/></svg>");
  EXPECT_EQ(r.removed_uses, 1);
  EXPECT_EQ(r.unclosed, 1);
}

TEST(Sanitize, UseElementsNeedLocalReferences) {
  struct Case {
    const char* in;
    const char* out;
    int uses;
  } cases[] = {
      {"<use xlink:href=\"other.svg#a\"/>", "", 1},
      {"<use href=\"#a\"/>", "<use href=\"#a\"/>", 0},
      {"<use x=\"1\"/>", "", 1},
      {"<use xlink:href=\"\"/>", "", 1},
      {"<use xlink:href=\"x.svg#a\"><title>t</title></use>", "<title>t</title>", 1},
      {"<use xlink:href=\"#a\" href=\"http://evil/x.svg#b\"/>", "<use xlink:href=\"#a\"/>", 0},
      // The reader keeps the first of two equal names: a foreign one is cut wherever it stands.
      {"<use xlink:href=\"http://evil/x.svg#b\" xlink:href=\"#a\"/>", "<use xlink:href=\"#a\"/>",
       0},
  };
  for (const auto& c : cases) {
    SanitizeResult r = sanitize(c.in);
    EXPECT_EQ(r.text, c.out) << c.in;
    EXPECT_EQ(r.removed_uses, c.uses) << c.in;
  }
}

TEST(Sanitize, ForeignLinksOfPaintServersAreCut) {
  SanitizeResult r = sanitize(
      "<linearGradient id=\"g\" xlink:href=\"other.svg#h\" x1=\"0\"/>"
      "<pattern xlink:href=\"http://x/p\" href=\"#local\"/>"
      "<radialGradient href=\"#ok\"/>");
  EXPECT_EQ(r.text, "<linearGradient id=\"g\" x1=\"0\"/><pattern/><radialGradient href=\"#ok\"/>");
  EXPECT_EQ(r.removed_hrefs, 3);

  // A local xlink:href no longer shields a foreign href beside it.
  r = sanitize(
      "<filter xlink:href=\"#f\" href=\"http://evil/f.svg#x\"/>"
      "<textPath href='data:x' xlink:href='#p'>t</textPath>");
  EXPECT_EQ(r.text, "<filter xlink:href=\"#f\"/><textPath xlink:href='#p'>t</textPath>");
  EXPECT_EQ(r.removed_hrefs, 2);

  // Images and anchors keep references to files.
  const std::string kept = "<image xlink:href=\"a.png\"/><a href=\"https://x/\">t</a>";
  EXPECT_EQ(sanitize(kept).text, kept);
}

TEST(Sanitize, ScriptLinksAreCutEverywhere) {
  const char* inputs[] = {
      "<a xlink:href=\"javascript:alert(1)\">t</a>",
      "<a href=\" JavaScript:alert(1)\">t</a>",
      "<a href=\"java&#x09;script:alert(1)\">t</a>",
      "<a href=\"&#106;avascript:alert(1)\">t</a>",
      "<a href=\"&#x6A;avascript&#58;alert(1)\">t</a>",
      "<image x:href=\"vbscript:msgbox\">t</image>",
  };
  for (const char* in : inputs) {
    SanitizeResult r = sanitize(in);
    EXPECT_EQ(r.removed_hrefs, 1) << in;
    EXPECT_EQ(r.text.find("script:"), std::string::npos) << in;
    EXPECT_EQ(r.text.find("&#"), std::string::npos) << in;
  }
  const std::string harmless = "<a href=\"#javascript:\">t</a><a href=\"notjavascript:x\">u</a>";
  EXPECT_EQ(sanitize(harmless).text, harmless);
}

TEST(Sanitize, EventHandlersAreCut) {
  SanitizeResult r = sanitize(
      "<svg onload=\"alert(1)\" width=\"10\"><rect ONCLICK='x' x=\"1\" onmouseover=y/>"
      "<g xlink:onfocus=\"z\" offset=\"1\" on=\"1\"/></svg>");
  EXPECT_EQ(r.text, "<svg width=\"10\"><rect x=\"1\"/><g offset=\"1\" on=\"1\"/></svg>");
  EXPECT_EQ(r.removed_handlers, 4);
}

TEST(Sanitize, ForeignUrlsInReferenceAttributesAreCut) {
  struct Case {
    const char* value;
    bool cut;
  } cases[] = {
      {"url(#a)", false},     {"url(other.svg#a)", true},
      {"url('x.svg')", true}, {"url(\"#a\")", false},
      {"url(\"a\")", true},   {"url( #a)", true},  // the blank is part of the target
      {"url()", false},       {"red", false},
      {" url(x.svg)", false}, {"URL(x.svg)", false},
      {"url(x.svg", false},
  };
  for (const auto& c : cases) {
    const char quote = std::string(c.value).find('\'') == std::string::npos ? '\'' : '"';
    const std::string in = std::string("<rect x=\"1\" fill=") + quote + c.value + quote + "/>";
    SanitizeResult r = sanitize(in);
    EXPECT_EQ(r.text, c.cut ? "<rect x=\"1\"/>" : in) << c.value;
    EXPECT_EQ(r.removed_urls, c.cut ? 1 : 0) << c.value;
  }
  SanitizeResult r = sanitize(
      "<path clip-path=\"url(a.svg#c)\" mask=\"url(#m)\" marker-end=\"url(b.svg#e)\" "
      "filter=\"url(f.svg#f)\" style=\"fill:url(x.svg)\"/>");
  EXPECT_EQ(r.text, "<path mask=\"url(#m)\" style=\"fill:url(x.svg)\"/>");
  EXPECT_EQ(r.removed_urls, 3);
}

TEST(Sanitize, ScannerSkipsNonElementMarkup) {
  const std::string doc =
      "<!DOCTYPE svg [ <!ENTITY x \"<foo>\"> ]><svg><!-- <foo> --><![CDATA[<foo>]]><?pi <foo>?>"
      "</foo></svg>";
  SanitizeResult r = sanitize(doc);
  EXPECT_EQ(r.text, doc);  // the stray end tag is ignored
  EXPECT_FALSE(r.changed);
}

TEST(Sanitize, UnterminatedStartTagEndsTheScan) {
  SanitizeResult r = sanitize("<svg><foo/><rect x=\"1<bar/><baz/>");
  EXPECT_EQ(r.text, "<svg><rect x=\"1<bar/><baz/>");
  EXPECT_EQ(r.removed_elements, 1);
}

TEST(Sanitize, EndTagsMatchExactNamesThroughTheStack) {
  // </g> closes the open g and pops the unlisted element above it, which then has no end tag.
  SanitizeResult r = sanitize("<svg><g><foo><rect/></g></foo></svg>");
  EXPECT_EQ(r.text, "<svg><g><rect/></g></foo></svg>");
  EXPECT_EQ(r.unclosed, 1);

  // Many stray end tags against a deep stack stay cheap.
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<g>";
  for (int i = 0; i < 20000; ++i) deep += "</x>";
  EXPECT_FALSE(sanitize(deep).changed);
}

TEST(Sanitize, AllowList) {
  const SanitizeAllowList& list = sanitizeWhitelist();
  EXPECT_EQ(list.size(), 82u);
  EXPECT_EQ(&list, &sanitizeWhitelist());
  EXPECT_EQ(list.at("rect").size(), 23u + 8u);
  EXPECT_EQ(list.at("feMerge").size(), 5u);
  EXPECT_EQ(list.at("a").count("requiredFeatures"), 0u);
  EXPECT_EQ(list.at("use").count("opacity"), 0u);
  EXPECT_EQ(list.at("tspan").count("textLength"), 1u);
  EXPECT_TRUE(list.at("defs").empty());
  EXPECT_EQ(list.count("script"), 0u);
  EXPECT_EQ(list.count("se:title"), 1u);
  for (const auto& [element, attrs] : list) {
    for (const std::string& a : attrs) EXPECT_FALSE(a.starts_with("on")) << element << " " << a;
  }
}

}  // namespace
}  // namespace svgnorm
