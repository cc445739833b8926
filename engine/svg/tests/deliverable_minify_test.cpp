// Minification passes of the deliverable writer, through the pipeline with `minify` set.
#include <gtest/gtest.h>

#include <string>

#include "scene/reader.h"
#include "scene/writer.h"
#include "svg/deliverable.h"
#include "svg/deliverable_passes.h"

namespace svgnorm {
namespace {

std::string minified(std::string_view text, bool strip_editor_data = true) {
  svgscene::Document doc = svgscene::parse(text);
  DeliverableOptions o;
  o.minify = true;
  o.strip_editor_data = strip_editor_data;
  write_deliverable_svg(doc.root, o);
  return svgscene::serialize(doc.root);
}

TEST(DeliverableMinify, UnreferencedIds) {
  const std::string in =
      "<svg>"
      "<rect id=\"gone\"/>"
      "<rect id=\"u\"/><rect fill=\"url( '#u' )\"/>"
      "<rect id=\"h\"/><use xlink:href=\"#h\"/>"
      "<rect id=\"a1\"/><rect id=\"a2\"/><g aria-labelledby=\" a1  a2 \"/>"
      "<rect id=\"t\"/><animate begin=\"t.click; 2s; .x\"/>"
      "<rect id=\"s\"/><style>#s{}</style>"
      "<fnwa:thing id=\"p\"/><rect xml:id=\"x\"/>"
      "</svg>";
  const std::string out = minified(in);
  EXPECT_EQ(out.find("gone"), std::string::npos) << out;
  for (std::string_view kept : {"id=\"u\"", "id=\"h\"", "id=\"a1\"", "id=\"a2\"", "id=\"t\"",
                                "id=\"s\"", "id=\"p\"", "xml:id=\"x\""}) {
    EXPECT_NE(out.find(kept), std::string::npos) << kept;
  }
  // Ids are kept when editor data is kept.
  EXPECT_NE(minified(in, false).find("gone"), std::string::npos);
}

TEST(DeliverableMinify, CollectReferencedIdsDetails) {
  NameSet ids;
  svgscene::Document doc = svgscene::parse(
      "<svg><a href=\"#\"/><rect filter=\"url(#f1) url(#f2)\" end=\"x;y.end\"/>"
      "<style><![CDATA[.c{fill:#abc} #n-1_b:hover{}]]></style></svg>");
  collect_referenced_ids(doc.root, ids);
  EXPECT_EQ(ids, (NameSet{"abc", "f1", "f2", "n-1_b", "y"}));
}

TEST(DeliverableMinify, DefaultPresentationAgainstParent) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"<svg><g stroke-linecap=\"round\"><path stroke-linecap=\"butt\"/></g></svg>",
       "<svg><g stroke-linecap=\"round\"><path stroke-linecap=\"butt\"/></g></svg>"},
      {"<svg><g><path stroke-linecap=\"butt\"/></g></svg>", "<svg><g><path/></g></svg>"},
      {"<svg><g fill=\"black\"><path fill=\"#000\"/></g></svg>",
       "<svg><g fill=\"black\"><path/></g></svg>"},
      {"<svg><g fill=\"red\"><path fill=\"#f00\"/></g></svg>",
       "<svg><g fill=\"red\"><path fill=\"#f00\"/></g></svg>"},
      {"<svg><g><path fill=\"inherit\" opacity=\"1.000\" display=\"inline\"/></g></svg>",
       "<svg><g><path/></g></svg>"},
      {"<svg><g><path opacity=\"1px\"/><path opacity=\"0.5\"/></g></svg>",
       "<svg><g><path/><path opacity=\"0.5\"/></g></svg>"},
      {"<svg><g font-size=\"2em\"><text font-size=\"2em\"/></g></svg>",
       "<svg><g font-size=\"2em\"><text font-size=\"2em\"/></g></svg>"},
      {"<svg><g stroke-width=\"2px\"><path stroke-width=\"2\"/></g></svg>",
       "<svg><g stroke-width=\"2px\"><path/></g></svg>"},
      // The style attribute decides over the attribute, and stands in the way of removal.
      {"<svg><g><path opacity=\"1\" style=\"opacity:1\"/></g></svg>",
       "<svg><g><path opacity=\"1\" style=\"opacity:1\"/></g></svg>"},
      {"<svg><g><path stroke-linecap=\"butt\" style=\"x:1;y\"/></g></svg>",
       "<svg><g><path stroke-linecap=\"butt\" style=\"x:1;y\"/></g></svg>"},
      {"<svg><g style=\"fill:red\"><path fill=\"red\"/></g></svg>",
       "<svg><g style=\"fill:red\"><path/></g></svg>"},
      // The svg element keeps its attributes, and its values count for its descendants.
      {"<svg opacity=\"1\" stroke-linecap=\"round\"><path stroke-linecap=\"butt\"/></svg>",
       "<svg opacity=\"1\" stroke-linecap=\"round\"><path stroke-linecap=\"butt\"/></svg>"},
      // Reused content and foreign content are left alone.
      {"<svg><defs><path opacity=\"1\"/></defs><symbol><path opacity=\"1\"/></symbol>"
       "<foreignObject><path opacity=\"1\"/></foreignObject></svg>",
       "<svg><defs><path opacity=\"1\"/></defs><symbol><path opacity=\"1\"/></symbol>"
       "<foreignObject><path opacity=\"1\"/></foreignObject></svg>"},
      {"<svg><g id=\"r\"><path opacity=\"1\"/></g><use href=\"#r\"/></svg>",
       "<svg><g id=\"r\"><path opacity=\"1\"/></g><use href=\"#r\"/></svg>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(minified(c.in, false), c.out) << c.in;
  }
}

TEST(DeliverableMinify, KeepsWhatWouldDrawDifferently) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      // A refused style may set the property: the child's restated initial value stays.
      {"<svg><g style=\"stroke-linecap:round/**/\"><path stroke-linecap=\"butt\"/></g></svg>",
       "<svg><g style=\"stroke-linecap:round/**/\"><path stroke-linecap=\"butt\"/></g></svg>"},
      // currentColor resolves against each element's own color.
      {"<svg><g fill=\"currentColor\" color=\"red\"><path fill=\"currentColor\" color=\"blue\"/>"
       "</g></svg>",
       "<svg><g fill=\"currentColor\" color=\"red\"><path fill=\"currentColor\" color=\"blue\"/>"
       "</g></svg>"},
      // Relative lengths resolve against each element's own font size.
      {"<svg><g stroke-dasharray=\"1em\"><path stroke-dasharray=\"none\" font-size=\"9\"/>"
       "</g></svg>",
       "<svg><g stroke-dasharray=\"1em\"><path stroke-dasharray=\"none\" font-size=\"9\"/>"
       "</g></svg>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(minified(c.in, false), c.out) << c.in;
  }
}

TEST(DeliverableMinify, NoDefaultRemovalWithStyleSheet) {
  EXPECT_EQ(minified("<svg><style>path{opacity:.5}</style><g><path opacity=\"1\"/></g></svg>"),
            "<svg><style>path{opacity:.5}</style><g><path opacity=\"1\"/></g></svg>");
}

TEST(DeliverableMinify, XlinkDeclaration) {
  EXPECT_EQ(minified("<svg xmlns:xlink=\"x\"><use href=\"#a\"/></svg>"),
            "<svg><use href=\"#a\"/></svg>");
  EXPECT_EQ(minified("<svg xmlns:xlink=\"x\"><g><use xlink:href=\"#a\"/></g></svg>"),
            "<svg xmlns:xlink=\"x\"><g><use xlink:href=\"#a\"/></g></svg>");
}

TEST(DeliverableMinify, MarkupCompaction) {
  const std::string in =
      "<?xml version=\"1.0\"?>\n<!-- top -->\n<!DOCTYPE svg>\n"
      "<svg  a=\"1\"\n\t b='2' >\n"
      "  <!-- inside -->\n"
      "  <text> <tspan>a</tspan> <!-- c --><tspan>b</tspan></text>\n"
      "  <g><![CDATA[ ]]> </g>\n"
      "  <foreignObject><div><span>a</span> <span>b</span></div></foreignObject>\n"
      "  <rect   />\n"
      "  <text\n font-family=\"A&#38;B\"\tx=\"1\">t</text>\n"
      "</svg>\n";
  EXPECT_EQ(minified(in),
            "<?xml version=\"1.0\"?><!DOCTYPE svg>"
            "<svg a=\"1\" b='2'>"
            "<text> <tspan>a</tspan> <tspan>b</tspan></text>"
            "<g><![CDATA[ ]]></g>"
            "<foreignObject><div><span>a</span> <span>b</span></div></foreignObject>"
            "<rect/>"
            "<text font-family=\"A&#38;B\" x=\"1\">t</text>"
            "</svg>");
}

TEST(DeliverableMinify, CanonicalValues) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {" Black ", "#000000"}, {"WHITE", "#ffffff"}, {"#AbC", "#aabbcc"}, {"#abcd", "#abcd"},
      {"1.0", "1"},           {"1px", "1"},         {"4.50", "4.5"},     {"1pt", "1pt"},
      {"Round", "round"},     {"1e1", "10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonical_presentation_value(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace svgnorm
