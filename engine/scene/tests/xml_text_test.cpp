#include "scene/xml_text.h"

#include <gtest/gtest.h>

namespace svgscene {
namespace {

TEST(XmlText, EscapeOnlyMarkupCharacters) {
  EXPECT_EQ(escape_text("a < b & c > d \"q\" 'a'"), "a &lt; b &amp; c &gt; d \"q\" 'a'");
}

TEST(XmlText, DecodeReferences) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"A&amp;B", "A&B"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#xE9;", "\xC3\xA9"},
      {"&#x20AC;", "\xE2\x82\xAC"},
      {"&#x110000;x", "x"},            // beyond Unicode: dropped
      {"a&#0;b", "ab"},                // U+0000 has no place in a document
      {"a&#xD800;b&#xDFFF;c", "abc"},  // surrogates are no characters
      {"&nbsp;", "&nbsp;"},            // unknown name: literal
      {"&#;&#x;&#12a;", "&#;&#x;&#12a;"},
      {"&#x99999999999999999999;", "&#x99999999999999999999;"},  // over 10 characters away
      {"&#99999999999999999;", "&#99999999999999999;"},
      {"& amp;", "& amp;"},
      {"&", "&"},
      {"&amp", "&amp"},
      {"x&1234567890;", "x&1234567890;"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_text_references(c.in), c.out) << c.in;
}

TEST(XmlText, Names) {
  EXPECT_TRUE(is_xml_name("a:b:c"));
  EXPECT_TRUE(is_xml_qname("fnwa:comment"));
  EXPECT_TRUE(is_xml_qname("remote-resolved"));
  EXPECT_TRUE(is_xml_qname("_x.y-1"));
  EXPECT_TRUE(is_xml_qname("\xC3\xA9t\xC3\xA9"));
  for (const char* bad : {"", "1a", "-a", "a b", "a\"b", "a=b", "a>", ":a", "a:", "a:b:c", "\xFF",
                          "a\xC3", "onload='x'"}) {
    EXPECT_FALSE(is_xml_qname(bad)) << bad;
  }
  EXPECT_FALSE(is_xml_ncname("a:b"));
}

TEST(XmlText, SanitizeNcname) {
  EXPECT_EQ(sanitize_ncname("My_new layer"), "My_new_layer");
  EXPECT_EQ(sanitize_ncname("1st"), "_1st");
  EXPECT_EQ(sanitize_ncname("A&B"), "A_B");
  EXPECT_EQ(sanitize_ncname("a:b"), "a_b");
  EXPECT_EQ(sanitize_ncname("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(sanitize_ncname("\xFFz"), "_z");
  EXPECT_EQ(sanitize_ncname(""), "");
  EXPECT_TRUE(is_xml_ncname(sanitize_ncname("-- <weird> \x01 name")));
}

}  // namespace
}  // namespace svgscene
