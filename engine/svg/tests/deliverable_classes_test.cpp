// CSS class styling of the deliverable writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scene/reader.h"
#include "scene/writer.h"
#include "svg/deliverable.h"
#include "svg/deliverable_passes.h"

namespace svgnorm {
namespace {

std::string classes(std::string_view text, bool minify = true) {
  svgscene::Document doc = svgscene::parse(text);
  DeliverableOptions o;
  o.styling = DeliverableStyling::css_classes;
  o.minify = minify;
  write_deliverable_svg(doc.root, o);
  return svgscene::serialize(doc.root);
}

// The class name prefix for the given shared texts, computed independently.
std::string prefix_for(std::initializer_list<std::string_view> shared) {
  std::uint32_t h = 2166136261u;
  for (std::string_view t : shared)
    for (unsigned char c : t) h = (h ^ c) * 16777619u;
  return "v" + base36(h % 46656u, 3);
}

TEST(DeliverableClasses, SharedSetsBecomeOneClass) {
  const std::string p = prefix_for({"fill:red;stroke:blue;"});
  EXPECT_EQ(classes("<svg><rect fill=\"red\" stroke=\"blue\" x=\"1\"/>"
                    "<rect stroke=\"blue\" fill=\"red\"/><circle fill=\"green\"/></svg>"),
            "<svg><style>." + p +
                "0{fill:red;stroke:blue}</style>"
                "<rect x=\"1\" class=\"" +
                p + "0\"/><rect class=\"" + p +
                "0\"/>"
                "<circle fill=\"green\"/></svg>");
}

TEST(DeliverableClasses, UnminifiedLayout) {
  const std::string p = prefix_for({"fill:red;"});
  EXPECT_EQ(classes("<svg><title>T</title>\n<desc>D</desc><rect fill=\"red\"/>"
                    "<rect fill=\"red\"/></svg>",
                    false),
            "<svg><title>T</title>\n<desc>D</desc>\n <style>\n." + p +
                "0{fill:red}\n </style><rect class=\"" + p + "0\"/><rect class=\"" + p +
                "0\"/></svg>");
}

TEST(DeliverableClasses, CssValues) {
  const std::string out = classes(
      "<svg><g stroke-width=\"2\" stroke-dasharray=\"5,3\" stroke-dashoffset=\"0\" "
      "font-size=\"1.5em\" letter-spacing=\"10%\" word-spacing=\"normal\" "
      "font-family=\" Arial, Helvetica Neue ,sans-serif\"/>"
      "<g stroke-width=\"2\" stroke-dasharray=\"5,3\" stroke-dashoffset=\"0\" "
      "font-size=\"1.5em\" letter-spacing=\"10%\" word-spacing=\"normal\" "
      "font-family=\" Arial, Helvetica Neue ,sans-serif\"/></svg>",
      false);
  EXPECT_NE(out.find("{font-family:'Arial','Helvetica Neue',sans-serif;font-size:1.5em;"
                     "letter-spacing:10%;stroke-dasharray:5px,3px;stroke-dashoffset:0;"
                     "stroke-width:2px;word-spacing:normal}"),
            std::string::npos)
      << out;
  const std::string quoted = classes(
      "<svg><text font-family=\"'A B', serif\"/><text font-family=\"'A B', serif\"/></svg>");
  EXPECT_NE(quoted.find("{font-family:'A B', serif}"), std::string::npos) << quoted;
}

TEST(DeliverableClasses, WhatStays) {
  // url() values stay on the element; the rest may still share a class.
  const std::string p = prefix_for({"stroke:red;"});
  EXPECT_EQ(classes("<svg><rect fill=\"url(#g)\" stroke=\"red\"/><rect stroke=\"red\"/></svg>"),
            "<svg><style>." + p + "0{stroke:red}</style><rect fill=\"url(#g)\" class=\"" + p +
                "0\"/><rect class=\"" + p + "0\"/></svg>");
  // Old classes are kept.
  EXPECT_NE(classes("<svg><rect class=\" a \" fill=\"red\"/><rect fill=\"red\"/></svg>")
                .find("class=\"a " + prefix_for({"fill:red;"}) + "0\""),
            std::string::npos);
  // Nothing shared: nothing changes.
  const std::string unique = "<svg><rect fill=\"red\"/><rect fill=\"blue\"/></svg>";
  EXPECT_EQ(classes(unique), unique);
  // The svg element, metadata and foreign content keep their attributes.
  const std::string kept =
      "<svg fill=\"red\"><metadata><rect fill=\"red\"/></metadata>"
      "<foreignObject><rect fill=\"red\"/></foreignObject><rect fill=\"red\"/></svg>";
  EXPECT_EQ(classes(kept, false), kept);
  // Values that would break out of a rule stay as attributes.
  const std::string unsafe =
      "<svg><rect fill=\"red;}*{fill:blue\"/><rect fill=\"red;}*{fill:blue\"/>"
      "<text font-family=\"'A\"/><text font-family=\"'A\"/></svg>";
  EXPECT_EQ(classes(unsafe), unsafe);
}

TEST(DeliverableClasses, StyleAttributesAreConvertedFirst) {
  const std::string p = prefix_for({"fill:red;"});
  EXPECT_EQ(classes("<svg><rect style=\"fill:red\"/><rect style=\"fill: red\"/></svg>"),
            "<svg><style>." + p + "0{fill:red}</style><rect class=\"" + p + "0\"/><rect class=\"" +
                p + "0\"/></svg>");
}

TEST(DeliverableClasses, ManyClassesAndEscaping) {
  std::string in = "<svg>";
  for (int i = 0; i < 37; ++i) {
    const std::string attr = "<rect stroke-miterlimit=\"" + std::to_string(i + 1) + "\"/>";
    in += attr + attr;
  }
  in += "<text font-family=\"A&lt;B\"/><text font-family=\"A&lt;B\"/>";
  // A value holding a reference stays an attribute: its text cannot be carried over.
  in += "<text font-family=\"A&#38;B\"/><text font-family=\"A&#38;B\"/></svg>";
  const std::string out = classes(in, false);
  // The 37th shared text (index 36) gets two digits.
  EXPECT_NE(out.find("0{stroke-miterlimit:1}"), std::string::npos);
  EXPECT_NE(out.find("10{stroke-miterlimit:37}"), std::string::npos);
  EXPECT_NE(out.find("{font-family:'A&lt;B'}"), std::string::npos) << out;
  EXPECT_NE(out.find("<text font-family=\"A&#38;B\"/><text font-family=\"A&#38;B\"/>"),
            std::string::npos)
      << out;
}

TEST(DeliverableClasses, Base36) {
  EXPECT_EQ(base36(0, 1), "0");
  EXPECT_EQ(base36(35, 1), "z");
  EXPECT_EQ(base36(36, 1), "10");
  EXPECT_EQ(base36(5, 3), "005");
  EXPECT_EQ(base36(46655, 3), "zzz");
}

}  // namespace
}  // namespace svgnorm
