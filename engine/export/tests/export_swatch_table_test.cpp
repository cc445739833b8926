#include "export/export_swatch_table.h"

#include <gtest/gtest.h>

namespace svgexport {
namespace {

std::string base64(const std::string& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned n = (static_cast<unsigned char>(in[i]) << 16) |
                       (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += k[(n >> s) & 63];
  }
  if (i + 1 == in.size()) {
    const unsigned n = static_cast<unsigned char>(in[i]) << 16;
    out += k[(n >> 18) & 63];
    out += k[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    const unsigned n =
        (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
    out += k[(n >> 18) & 63];
    out += k[(n >> 12) & 63];
    out += k[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

const std::string kSwatchJson =
    R"([{"name":"Rust","hex":"#80331A","id":"s1","c":0,"m":60,"y":80,"k":50},)"
    R"({"name":"Other","hex":"#80331A","id":"s2","c":10,"m":10,"y":10,"k":10},)"
    R"({"name":"Sky","hex":"#4080C0","id":"s3","c":70,"m":30,"y":0,"k":0}])";

std::string svg_with_base64_swatches(const std::string& extra) {
  return "<svg se:swatches=\"" + base64(kSwatchJson) + "\">" + extra + "</svg>";
}

TEST(SwatchTable, Base64ListKeepsReferencedSwatchesFirstWins) {
  const SwatchCmykTable t = parse_swatch_cmyk(
      svg_with_base64_swatches("<rect se:fill-swatch=\"s1\" se:stroke-swatch=\"s2\"/>"));
  ASSERT_EQ(t.size(), 1u);  // s3 is neither referenced nor named by hex in a Base64 list
  const CmykColor c = t.at(0x80331A);
  EXPECT_DOUBLE_EQ(c.c, 0);
  EXPECT_DOUBLE_EQ(c.m, 0.6);
  EXPECT_DOUBLE_EQ(c.y, 0.8);
  EXPECT_DOUBLE_EQ(c.k, 0.5);
}

TEST(SwatchTable, PlainJsonQualifiesThroughItsOwnHex) {
  std::string escaped;
  for (char ch : kSwatchJson) escaped += ch == '"' ? std::string("&quot;") : std::string(1, ch);
  const SwatchCmykTable t = parse_swatch_cmyk("<svg se:swatches=\"" + escaped + "\"/>");
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(t.count(0x4080C0), 1u);
}

TEST(SwatchTable, MalformedListsGiveEmptyTables) {
  const std::vector<std::string> cases = {
      "<svg/>",
      "<svg se:swatches=\"not base64!\"/>",
      "<svg se:swatches=\"" + base64("{}") + "\"/>",
      "<svg se:swatches=\"" + base64("[]") + "\"/>",
      // one element without "id" empties the whole table
      "<svg se:swatches=\"" +
          base64(
              R"([{"name":"a","hex":"#80331A","id":"s1","c":0,"m":0,"y":0,"k":0},{"name":"b","hex":"#000000","c":0,"m":0,"y":0,"k":0}])") +
          "\" se:fill-swatch=\"s1\"/>",
      "<svg se:swatches=\"" +
          base64(R"([{"name":"a","hex":"none","id":"s1","c":0,"m":0,"y":0,"k":0}])") +
          "\" se:fill-swatch=\"s1\"/>",
      "<svg se:swatches=\"" +
          base64(R"([{"name":"a","hex":"#80331A","id":"s1","c":"0","m":0,"y":0,"k":0}])") +
          "\" se:fill-swatch=\"s1\"/>",
      "<svg se:swatches=\"unterminated",
  };
  for (const std::string& svg : cases) EXPECT_TRUE(parse_swatch_cmyk(svg).empty()) << svg;
}

TEST(SwatchTable, DocumentMode) {
  const std::string with = svg_with_base64_swatches("<rect se:fill-swatch=\"s1\"/>");
  EXPECT_TRUE(document_mode_is_cmyk(with));
  EXPECT_FALSE(document_mode_is_cmyk("<svg data-fnwa-color-mode=\"RGB\"" + with.substr(4)));
  EXPECT_TRUE(document_mode_is_cmyk("<svg data-fnwa-color-mode=\"cmyk\"/>"));
  EXPECT_FALSE(document_mode_is_cmyk("<svg data-fnwa-color-mode=\"other\"/>"));
}

TEST(SwatchTable, NumberTexts) {
  EXPECT_EQ(format_pdf_number(0.6), "0.6");
  EXPECT_EQ(format_pdf_number(0.33333), "0.3333");
  EXPECT_EQ(format_pdf_number(0.99999), "1");
  EXPECT_EQ(format_pdf_number(2.0), "2");
  EXPECT_EQ(format_pdf_number(-3), "-3");
  EXPECT_EQ(format_cmyk(CmykColor{0, 0.6, 0.8, 0.5}), "0 0.6 0.8 0.5");
}

class Rewrite : public ::testing::Test {
 protected:
  SwatchCmykTable table{{0x80331A, CmykColor{0, 0.6, 0.8, 0.5}}};
  std::string run(const std::string& in, int* count = nullptr) {
    std::string out;
    int n = 0;
    if (!rewrite_content_colors(in, table, out, n)) out = in;
    if (count != nullptr) *count = n;
    return out;
  }
};

TEST_F(Rewrite, Operators) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"0.5 0.2 0.1 rg", "0 0.6 0.8 0.5 k"},
      {"0.5 0.2 0.1 RG", "0 0.6 0.8 0.5 K"},
      {"1 0 0 rg", "1 0 0 rg"},
      {"0.5 0.5 g", "0.5 0.5 g"},
      {"0 0 0 1 sc", "0 0 0 1 sc"},
      {"0.5 0.2 0.1 scn", "/DeviceCMYK cs 0 0.6 0.8 0.5 scn"},
      {"0.5 0.2 0.1 SC", "/DeviceCMYK CS 0 0.6 0.8 0.5 SCN"},
      {"(0.5 0.2 0.1 rg) Tj", "(0.5 0.2 0.1 rg) Tj"},
      {"%0.5 0.2 0.1 rg\n", "%0.5 0.2 0.1 rg\n"},
      {"<0.5> 0.2 0.1 rg", "<0.5> 0.2 0.1 rg"},
      {"0.5 0.2 0.1 rg BI /W 1 ID x EI", "0.5 0.2 0.1 rg BI /W 1 ID x EI"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.in), c.out) << c.in;
}

TEST_F(Rewrite, RestoresNamedSpaceAfterOverride) {
  int n = 0;
  EXPECT_EQ(run("/CS0 cs 0.5 0.2 0.1 sc 0.25 0.5 0.75 sc", &n),
            "/CS0 cs /DeviceCMYK cs 0 0.6 0.8 0.5 scn /CS0 cs 0.25 0.5 0.75 sc");
  EXPECT_EQ(n, 1);
  // The override inside q ... Q is forgotten at Q: the later colour is left alone.
  EXPECT_EQ(run("/CS0 cs q 0.5 0.2 0.1 sc Q 0.25 0.5 0.75 sc"),
            "/CS0 cs q /DeviceCMYK cs 0 0.6 0.8 0.5 scn Q 0.25 0.5 0.75 sc");
}

TEST_F(Rewrite, CollectOperandsStopsAtNonNumbers) {
  const auto tokens = tokenize_content("/Name 1 2 3 4 rg");
  std::size_t first = 0;
  const auto ops = collect_operands(tokens, tokens.size() - 1, 3, &first);
  EXPECT_EQ(ops.size(), 4u);  // limit + 1, so "rg" refuses four operands
  EXPECT_EQ(run("1 0.5 0.2 0.1 rg"), "1 0.5 0.2 0.1 rg");
  double v = 0;
  EXPECT_FALSE(read_pdf_number("+-1", v));
  EXPECT_FALSE(read_pdf_number("1e3", v));
  EXPECT_TRUE(read_pdf_number("-.5", v));
  EXPECT_DOUBLE_EQ(v, -0.5);
}

TEST(SwatchTable, MergeKeepsEarlierPages) {
  const std::string a =
      "<svg se:swatches=\"" +
      base64(R"([{"name":"a","hex":"#102030","id":"s1","c":1,"m":2,"y":3,"k":4}])") +
      "\" se:fill-swatch=\"s1\"/>";
  const std::string b =
      "<svg se:swatches=\"" +
      base64(
          R"([{"name":"a","hex":"#102030","id":"s1","c":9,"m":9,"y":9,"k":9},{"name":"b","hex":"#405060","id":"s2","c":5,"m":5,"y":5,"k":5}])") +
      "\" se:fill-swatch=\"s1\" se:stroke-swatch=\"s2\"/>";
  const SwatchCmykTable t = merge_swatch_tables({a, b});
  ASSERT_EQ(t.size(), 2u);
  EXPECT_DOUBLE_EQ(t.at(0x102030).c, 0.01);
  EXPECT_DOUBLE_EQ(t.at(0x405060).k, 0.05);
}

}  // namespace
}  // namespace svgexport
