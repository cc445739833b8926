#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "generators/generator.h"
#include "generators/json_reader.h"
#include "generators/markup.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace svgscene::gen {
namespace {

GeneratorDef read(std::string_view text, bool* ok = nullptr) {
  GeneratorDef def;
  const bool r = generator_def_parse(text, def);
  if (ok != nullptr) *ok = r;
  return def;
}

TEST(GeneratorJsonText, NumbersAndQuotes) {
  const struct {
    double v;
    const char* text;
  } numbers[] = {{0.5, "0.5"},
                 {12, "12"},
                 {0.0000004, "0"},
                 {-0.0000004, "0"},
                 {1.23456789, "1.234568"},
                 {-3.25, "-3.25"},
                 {NAN, "0"},
                 {INFINITY, "0"},
                 {1e20, "100000000000000000000"}};
  for (const auto& c : numbers) EXPECT_EQ(json_number(c.v), c.text) << c.v;
  EXPECT_EQ(json_quote(""), "\"\"");
  EXPECT_EQ(json_quote("a\"b\\c\nd\re\tf\x0c/\x7f"), "\"a\\\"b\\\\c\\nd\\re\\tf\\u000c/\x7f\"");
  EXPECT_EQ(json_quote("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
}

TEST(GeneratorJsonText, WritesTheDocumentedExample) {
  GeneratorDef def;
  def.generator = "dot-lattice";
  def.w = 200;
  def.h = 100;
  EXPECT_EQ(generator_def_json(def),
            "{\"v\":1,\"generator\":\"dot-lattice\",\"seed\":1,\"fill\":\"#000000\",\"stroke\":"
            "\"#000000\",\"w\":200,\"h\":100,\"params\":{\"cols\":18,\"rows\":12,\"size\":0.5,"
            "\"jitter\":0.3,\"shape\":0}}");
  def.mode = "object";
  def.x = 3.5;
  def.y = -2;
  def.background = "#ABC";
  def.fill = "red";
  EXPECT_EQ(generator_def_json(def),
            "{\"v\":1,\"generator\":\"dot-lattice\",\"seed\":1,\"fill\":\"\",\"stroke\":"
            "\"#000000\",\"background\":\"#aabbcc\",\"w\":200,\"h\":100,\"mode\":\"object\","
            "\"x\":3.5,\"y\":-2,\"params\":{\"cols\":18,\"rows\":12,\"size\":0.5,"
            "\"jitter\":0.3,\"shape\":0}}");
  GeneratorDef unknown;
  unknown.generator = "nope";
  unknown.params = {{"z", 2}, {"a", 1}};
  const std::string text = generator_def_json(unknown);
  EXPECT_NE(text.find("\"params\":{\"z\":2,\"a\":1}}"), std::string::npos);
  bool ok = true;
  read(text, &ok);
  EXPECT_FALSE(ok);
}

TEST(GeneratorJsonText, RoundTrip) {
  GeneratorDef def;
  def.generator = "honeycomb";
  def.seed = 123456789;
  def.fill = "#F00";
  def.stroke = "none";
  def.background = "none";
  def.x = 5;
  def.y = 6;
  def.w = 320.25;
  def.h = 0;
  def.params = {{"radius", 1000}, {"style", 0.6}};
  const std::string text = generator_def_json(def);
  bool ok = false;
  const GeneratorDef back = read(text, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(back.generator, "honeycomb");
  EXPECT_EQ(back.seed, 123456789u);
  EXPECT_EQ(back.fill, "#ff0000");
  EXPECT_EQ(back.stroke, "none");
  EXPECT_EQ(back.background, "");
  EXPECT_EQ(back.x, 0);
  EXPECT_EQ(back.y, 0);
  EXPECT_EQ(back.w, 320.25);
  EXPECT_EQ(back.h, 0);
  EXPECT_EQ(param_value(back.params, "radius", 0), 150);
  EXPECT_EQ(param_value(back.params, "style", 0), 1);
  EXPECT_EQ(generator_def_json(back), text);

  // A seed of 9e15 or more is written but does not read back.
  def.seed = 9000000000000000ull;
  EXPECT_NE(generator_def_json(def).find("\"seed\":9000000000000000,"), std::string::npos);
  EXPECT_EQ(read(generator_def_json(def)).seed, 1u);
}

TEST(GeneratorJsonText, FieldRules) {
  const std::string g = "{\"generator\":\"tri-mosaic\"";
  const struct {
    std::string text;
    bool ok;
    std::uint64_t seed;
    double w;
  } cases[] = {
      {g + "}", true, 1, 0},
      {g + ",\"seed\":-1}", true, 1, 0},
      {g + ",\"seed\":9e15}", true, 1, 0},
      {g + ",\"seed\":\"5\"}", true, 1, 0},
      {g + ",\"seed\":12.9}", true, 12, 0},
      {g + ",\"seed\":0x10}", true, 16, 0},
      {g + ",\"seed\":nan}", true, 1, 0},
      {g + ",\"w\":0}", true, 1, 0},
      {g + ",\"w\":-5}", true, 1, 0},
      {g + ",\"w\":1e999}", true, 1, INFINITY},
      {g + ",\"w\":+.5}", true, 1, 0.5},
      {g + ",\"w\":7,\"w\":9}", true, 1, 7},
      {g + ",\"w\":\"7\",\"w\":9}", true, 1, 0},
      {g + "} trailing junk", true, 1, 0},
      {"{\"generator\":\"x\"}", false, 1, 0},
      {"{\"generator\":5}", false, 1, 0},
      {"{\"generator\":\"tri-mosaic\",\"generator\":5}", true, 1, 0},
      {"{\"generator\":5,\"generator\":\"tri-mosaic\"}", false, 1, 0},
      {"[]", false, 1, 0},
      {"", false, 1, 0},
      {g + ",}", false, 1, 0},
      {g + ",\"w\":-}", false, 1, 0},
      {g + ",\"a\":[1,]}", false, 1, 0},
      {g + ",\"a\":[truex]}", false, 1, 0},
      {g, false, 1, 0},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const GeneratorDef d = read(c.text, &ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(d.seed, c.seed) << c.text;
    EXPECT_EQ(d.w, c.w) << c.text;
  }

  GeneratorDef def;
  def.background = "#123456";
  def.mode = "object";
  def.x = 4;
  def.params = {{"cols", 30}};
  ASSERT_TRUE(generator_def_parse(g + ",\"mode\":\"Object\",\"x\":9}", def));
  EXPECT_EQ(def.mode, "");
  EXPECT_EQ(def.background, "");
  EXPECT_EQ(def.x, 4);
  EXPECT_EQ(param_value(def.params, "cols", 0), 12);
  ASSERT_TRUE(generator_def_parse(g + ",\"mode\":\"object\",\"x\":9,\"y\":\"1\","
                                      "\"background\":\"none\",\"fill\":\"anything\"}",
                                  def));
  EXPECT_EQ(def.mode, "object");
  EXPECT_EQ(def.x, 9);
  EXPECT_EQ(def.fill, "anything");

  const struct {
    const char* params;
    const char* key;
    double want;
  } params[] = {
      {"{\"cols\":7.6}", "cols", 8},
      {"{\"cols\":7.5}", "cols", 8},
      {"{\"cols\":1e9}", "cols", 40},
      {"{\"cols\":5,\"cols\":9}", "cols", 9},
      {"{\"twotone\":false}", "twotone", 0},
      {"{\"cols\":\"7\"}", "cols", 12},
      {"[1]", "cols", 12},
  };
  for (const auto& c : params) {
    const GeneratorDef d = read(g + ",\"params\":" + c.params + "}");
    EXPECT_EQ(param_value(d.params, c.key, -1), c.want) << c.params;
    EXPECT_EQ(d.params.size(), 3u);
  }
}

std::string nested_arrays(int n) {
  return "{\"generator\":\"tri-mosaic\",\"a\":" + std::string(n, '[') + std::string(n, ']') + "}";
}

TEST(GeneratorJsonText, DepthLimit) {
  bool ok = false;
  read(nested_arrays(31), &ok);
  EXPECT_TRUE(ok);
  read(nested_arrays(32), &ok);
  EXPECT_FALSE(ok);
  read(std::string(100000, '['), &ok);
  EXPECT_FALSE(ok);
}

TEST(GeneratorJsonText, StringEscapes) {
  auto str = [](std::string_view body, bool* ok) {
    const std::string text = "\"" + std::string(body) + "\"";
    JsonCursor cur{text, 0, 0};
    std::string out;
    *ok = json_read_string(cur, out);
    return out;
  };
  bool ok = false;
  EXPECT_EQ(str("\\u00e9", &ok), "\xc3\xa9");
  EXPECT_TRUE(ok);
  EXPECT_EQ(str("\\ud83d\\ude00", &ok), "\xed\xa0\xbd\xed\xb8\x80");
  EXPECT_EQ(str("\\b\\f\\n\\r\\t\\/\\q\\\"", &ok), "\b\f\n\r\t/q\"");
  EXPECT_EQ(str("\\u0041BC", &ok), "ABC");
  // A shorter valid prefix counts; the four bytes are passed over whatever they were.
  EXPECT_EQ(str("\\u4zzzX", &ok), "\x04X");
  EXPECT_EQ(str("\\uzzzzX", &ok), std::string("\0X", 2));
  // Only the four bytes are read: the digits after them are ordinary text.
  EXPECT_EQ(str("\\u00411234", &ok), "A1234");
  // A sign makes the value wrap beyond four digits: nothing valid.
  EXPECT_EQ(str("\\u-001", &ok), std::string("\0", 1));
  EXPECT_EQ(str("\\u 0x4", &ok), "\x04");
  EXPECT_TRUE(ok);
  // Too few bytes left for the escape.
  const std::string shortu = "\"\\u00";
  JsonCursor cur{shortu, 0, 0};
  std::string out;
  EXPECT_FALSE(json_read_string(cur, out));
  const std::string open = "\"abc";
  JsonCursor cur2{open, 0, 0};
  EXPECT_FALSE(json_read_string(cur2, out));
}

TEST(GeneratorJsonText, XmlAttributeText) {
  EXPECT_EQ(xml_attr_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"&quot;&lt;&gt;&apos;&amp;", "\"<>'&"},
      {"&#34;", "\""},
      {"&#x41;&#X42;", "AB"},
      {"&#233;", "&#233;"},
      {"&#-1;", "&#-1;"},
      {"&#;", std::string("\0", 1)},
      {"&#99999999999999999999999;", "&#99999999999999999999999;"},
      {"&nbsp;", "&nbsp;"},
      {"&;", "&;"},
      {"a & b", "a & b"},
      {"&amp;amp;", "&amp;"},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_attr_unescape(c.in), c.out) << c.in;
}

// A definition holding "&", "<", a quote and a literal "&amp;" survives markup, a write and a
// re-read, and a value set by code, each decoded exactly once.
TEST(GeneratorJsonText, DefinitionAttributeDecodesOnce) {
  const std::string def = "{\"v\":1,\"x\":\"a&b<c\\\"d&amp;e&#34;\"}";
  const std::string markup = "<g data-fnwa-generator=\"" + xml_attr_escape(def) + "\"/>";
  Document doc = parse(markup);
  ASSERT_FALSE(doc.root.children.empty());
  EXPECT_EQ(generator_def_attr(doc.root.children[0]), def);
  Document again = parse(serialize(doc));
  EXPECT_EQ(generator_def_attr(again.root.children[0]), def);

  // A value set by code holds the text as the writer will write it: its character references
  // are references, everything else is literal.
  const std::string plain = "{\"x\":\"a&b<c\\\"d&amp;e\"}";
  Node g = make_element("g", {{"data-fnwa-generator", plain}});
  EXPECT_EQ(generator_def_attr(g), plain);
  Document written = parse(serialize(g));
  EXPECT_EQ(generator_def_attr(written.root.children[0]), plain);
  Node ref = make_element("g", {{"data-fnwa-generator", "&#34;x&#34;"}});
  EXPECT_EQ(generator_def_attr(ref), "\"x\"");
  EXPECT_EQ(generator_def_attr(parse(serialize(ref)).root.children[0]), "\"x\"");

  EXPECT_EQ(generator_def_attr(make_element("g", {{"data-fnwa-generator", ""}})), "");
  EXPECT_EQ(generator_def_attr(make_element("g", {})), "");
  EXPECT_EQ(generator_def_attr(make_text("x")), "");
  // A numeric reference in the source decodes once.
  EXPECT_EQ(generator_def_attr(parse("<g data-fnwa-generator='&#34;x&#34;'/>").root.children[0]),
            "\"x\"");
}

TEST(GeneratorJsonText, IndependentOfTheProcessLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old != nullptr ? old : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  GeneratorDef def;
  def.generator = "dot-lattice";
  def.w = 12.5;
  def.h = 7.25;
  const std::string text = generator_def_json(def);
  const GeneratorDef back = read(text);
  const std::string json = generator_catalogue_json();
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_NE(text.find("\"w\":12.5,\"h\":7.25"), std::string::npos);
  EXPECT_EQ(back.w, 12.5);
  EXPECT_EQ(back.h, 7.25);
  EXPECT_EQ(json, generator_catalogue_json());
}

}  // namespace
}  // namespace svgscene::gen
