#include "export/export_cmyk.h"

#include <gtest/gtest.h>

#include "export/export_page_boxes.h"
#include "export_test_util.h"

namespace svgexport {
namespace {

using testing::make_pdf;
using testing::qpdf_check;
using testing::stream_body;

const std::string kSvg =
    R"(<svg se:swatches='' se:swatches="[{&quot;name&quot;:&quot;Rust&quot;,&quot;hex&quot;:&quot;#80331A&quot;,&quot;id&quot;:&quot;s1&quot;,&quot;c&quot;:0,&quot;m&quot;:60,&quot;y&quot;:80,&quot;k&quot;:50}]"/>)";

std::string flate(const std::string& data) {
  std::string out;
  EXPECT_TRUE(deflate_flate_stream(data, out));
  return out;
}

std::string page_pdf(const std::vector<std::string>& extra_objects, const std::string& content,
                     const std::string& content_dict = " /Filter /FlateDecode") {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
      stream_body(content_dict,
                  content_dict.find("Flate") != std::string::npos ? flate(content) : content),
  };
  objects.insert(objects.end(), extra_objects.begin(), extra_objects.end());
  return make_pdf(objects);
}

TEST(Cmyk, UnchangedWithoutSwatchesOrShadings) {
  const std::string pdf = page_pdf({}, "0.5 0.2 0.1 rg 0 0 10 10 re f");
  int count = 7;
  EXPECT_EQ(apply_cmyk(pdf, "<svg/>", &count), pdf);
  EXPECT_EQ(count, 0);
}

TEST(Cmyk, FlateContentStreamRewritten) {
  const std::string content = "0.5 0.2 0.1 rg 0 0 10 10 re f 0.5 0.2 0.1 RG S 1 0 0 rg";
  const std::string pdf = page_pdf({}, content);
  int count = 0;
  const std::string out = apply_cmyk(pdf, kSvg, &count);
  ASSERT_NE(out, pdf);
  EXPECT_EQ(count, 2);
  const std::size_t s = out.find("stream\n", out.find("4 0 obj")) + 7;
  const std::size_t e = out.find("\nendstream", s);
  const std::string data = out.substr(s, e - s);
  EXPECT_EQ(static_cast<unsigned char>(data[0]), 0x78);
  EXPECT_EQ(static_cast<unsigned char>(data[1]), 0x5E);
  std::string decoded;
  ASSERT_TRUE(inflate_flate_stream(data, decoded));
  EXPECT_EQ(decoded, "0 0.6 0.8 0.5 k 0 0 10 10 re f 0 0.6 0.8 0.5 K S 1 0 0 rg");
  EXPECT_NE(out.find("/Length " + std::to_string(data.size())), std::string::npos);
  // Every cross-reference entry is 20 bytes and startxref points at "xref".
  const std::size_t xref = std::stoul(out.substr(out.rfind("startxref") + 10));
  EXPECT_EQ(out.compare(xref, 5, "xref\n"), 0);
  std::string report;
  EXPECT_TRUE(qpdf_check(out, &report)) << report;
}

TEST(Cmyk, UnhandledFilesAndStreamsStay) {
  const std::string content = "0.5 0.2 0.1 rg";
  const std::vector<std::pair<const char*, std::string>> files = {
      {"decode parms",
       page_pdf({}, content, " /Filter /FlateDecode /DecodeParms << /Predictor 12 >>")},
      {"inline image", page_pdf({}, content + " BI /W 1 /H 1 ID x EI")},
      {"encrypted", page_pdf({"<< /Encrypt 1 >>"}, content)},
      {"object stream", page_pdf({"<< /Type /ObjStm >>"}, content)},
  };
  for (const auto& [name, pdf] : files) {
    int count = 5;
    EXPECT_EQ(apply_cmyk(pdf, kSvg, &count), pdf) << name;
    EXPECT_EQ(count, 0) << name;
  }
  // Objects numbered 1, 2, 4.
  std::string gap = page_pdf({}, content);
  gap.replace(gap.find("3 0 obj"), 1, "5");
  EXPECT_EQ(apply_cmyk(gap, kSvg, nullptr), gap);
}

TEST(Cmyk, UnfilteredStreamStaysUnfiltered) {
  const std::string pdf = page_pdf({}, "0.5 0.2 0.1 rg", "");
  int count = 0;
  const std::string out = apply_cmyk(pdf, kSvg, &count);
  EXPECT_EQ(count, 1);
  EXPECT_NE(out.find("stream\n0 0.6 0.8 0.5 k\nendstream"), std::string::npos);
}

TEST(Cmyk, AxialShadingStopsConverted) {
  const std::string shading =
      "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
      "/Function << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [ "
      "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
      "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [0.5 0.2 0.1] /N 1 >> ] >> >> >>";
  const std::string pdf = page_pdf({shading}, "0 0 1 rg");
  int count = 0;
  const std::string out = apply_cmyk(pdf, kSvg, &count);
  EXPECT_EQ(count, 1);
  EXPECT_NE(out.find("/ColorSpace /DeviceCMYK"), std::string::npos);
  EXPECT_NE(out.find("/C0 [0 1 1 0] /C1 [1 1 0 0]"), std::string::npos);
  EXPECT_NE(out.find("/C0 [0 0 0 1] /C1 [0 0.6 0.8 0.5]"), std::string::npos);  // swatch wins
  std::string report;
  EXPECT_TRUE(qpdf_check(out, &report)) << report;

  // Indirect function, a background, or a soft-mask group keep the shading in RGB.
  const std::string indirect =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function 6 0 R >>";
  const std::string fn = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
  EXPECT_EQ(apply_cmyk(page_pdf({indirect, fn}, "0 0 1 rg"), "<svg/>", nullptr),
            page_pdf({indirect, fn}, "0 0 1 rg"));
  const std::string masked =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function << /FunctionType 2 "
      "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
  const std::string gs = "<< /Type /ExtGState /SMask << /S /Luminosity /G 7 0 R >> >>";
  const std::string group =
      "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /Shading << /s 5 0 R >> >> "
      "/Length 0 >>\nstream\n\nendstream";
  const std::string soft = page_pdf({masked, gs, group}, "0 0 1 rg");
  EXPECT_EQ(apply_cmyk(soft, "<svg/>", nullptr), soft);
}

TEST(Cmyk, Formula) {
  const CmykColor red = rgb_to_cmyk(0xFF0000);
  EXPECT_DOUBLE_EQ(red.c, 0);
  EXPECT_DOUBLE_EQ(red.m, 1);
  EXPECT_DOUBLE_EQ(red.y, 1);
  EXPECT_DOUBLE_EQ(red.k, 0);
  const CmykColor black = rgb_to_cmyk(0);
  EXPECT_DOUBLE_EQ(black.k, 1);
  EXPECT_DOUBLE_EQ(black.c, 0);
}

}  // namespace
}  // namespace svgexport

namespace svgexport {
namespace {

// Every prefix and a few byte flips of a convertible file: the conversion and the page-box update
// either do their work or leave the bytes alone, never crash or throw.
TEST(Cmyk, DamagedFilesAreHandled) {
  const std::string shading =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function << /FunctionType 2 "
      "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >>";
  const std::string pdf = page_pdf({shading, "<< /Length 5 0 R >>\nstream\nabc\nendstream", "3"},
                                   "0.5 0.2 0.1 rg q /CS0 cs 0.5 0.2 0.1 sc Q");
  const double box[4] = {1, 1, 50, 50};
  for (std::size_t n = 0; n <= pdf.size(); ++n) {
    const std::string part = pdf.substr(0, n);
    int count = 0;
    (void)apply_cmyk(part, kSvg, &count);
    std::string copy = part;
    (void)add_page_boxes(copy, box, box, true);
  }
  for (std::size_t at = 0; at < pdf.size(); at += 3) {
    for (char c : {'<', '>', '(', '0', '\0', '/'}) {
      std::string bad = pdf;
      bad[at] = c;
      int count = 0;
      (void)apply_cmyk(bad, kSvg, &count);
      (void)add_page_boxes_inset(bad, 1, 1, 1, 1, 0, 0, 0, 0, true);
    }
  }
}

}  // namespace
}  // namespace svgexport
