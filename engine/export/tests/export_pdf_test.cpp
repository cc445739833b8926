#include "export/export_pdf.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "export_test_util.h"
#include "scene/reader.h"

namespace svgexport {
namespace {

using testing::count_of;
using testing::qpdf_check;

const std::string kArt =
    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
    "width='200' height='100'><rect x='10' y='10' width='80' height='50' fill='#80331A'/>"
    "<a href=' HTTPS://Example.com/A '><rect x='100' y='10' width='50' height='40' "
    "fill='blue'/></a>"
    "<a href='mailto:'><rect width='5' height='5'/></a>"
    "<defs><a href='https://hidden.example'><rect width='5' height='5'/></a></defs></svg>";

std::string box_of(const std::string& pdf, const std::string& name) {
  const std::size_t at = pdf.rfind(name);
  if (at == std::string::npos) return {};
  const std::size_t open = pdf.find('[', at), close = pdf.find(']', at);
  std::string inner = pdf.substr(open + 1, close - open - 1);
  // collapse blanks
  std::string out;
  for (char c : inner)
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct Export {
  bool ok = false;
  std::string pdf, error;
  double w = 0, h = 0;
  int cmyk = -1, links = -1;
};

Export run(const std::string& svg, const PdfParams& p, bool cmyk = false) {
  Export e;
  e.ok = render_pdf_ex(svg, "", cmyk, true, p, e.pdf, nullptr, &e.w, &e.h, &e.cmyk, &e.links,
                       &e.error);
  return e;
}

void expect_layout(const std::string& pdf) {
  std::string report;
  EXPECT_TRUE(qpdf_check(pdf, &report)) << report;
  // Objects numbered 1..N in order, a classic table, no object streams.
  EXPECT_EQ(pdf.find("/ObjStm"), std::string::npos);
  EXPECT_EQ(pdf.find("/Type /XRef"), std::string::npos);
  EXPECT_NE(pdf.find("\nxref\n0 "), std::string::npos);
  EXPECT_NE(pdf.find("\n1 0 obj"), std::string::npos);
}

TEST(PdfExport, DefaultsGiveThePlainArtworkPage) {
  const Export e = run(kArt, PdfParams{});
  ASSERT_TRUE(e.ok) << e.error;
  EXPECT_TRUE(e.error.empty());
  EXPECT_EQ(e.w, 200);
  EXPECT_EQ(e.h, 100);
  EXPECT_EQ(box_of(e.pdf, "/MediaBox"), "0 0 200 100");
  EXPECT_EQ(e.pdf.find("/TrimBox"), std::string::npos);
  EXPECT_EQ(e.pdf.find("/CreationDate"), std::string::npos);
  EXPECT_EQ(e.pdf.find("/Annots"), std::string::npos);
  EXPECT_EQ(e.links, 0);
  EXPECT_EQ(e.cmyk, 0);
  expect_layout(e.pdf);
  // The creator, in whatever string form qpdf keeps it.
  std::string plain = "Fenwa (Skia native export)";
  std::string hex = "feff";
  char buf[8];
  for (char c : plain) {
    std::snprintf(buf, sizeof buf, "00%02x", static_cast<unsigned char>(c));
    hex += buf;
  }
  EXPECT_TRUE(e.pdf.find(plain) != std::string::npos || e.pdf.find(hex) != std::string::npos);
}

TEST(PdfExport, DatesOnlyWhenAsked) {
  PdfParams p;
  p.stamp_dates = true;
  EXPECT_NE(run(kArt, p).pdf.find("/CreationDate"), std::string::npos);
  PdfParams a;
  a.pdfa = true;
  EXPECT_NE(run(kArt, a).pdf.find("/ModDate"), std::string::npos);
}

TEST(PdfExport, BleedAndMarksGeometry) {
  struct Case {
    double bleed;
    bool marks;
    const char* media;
    const char* trim;
    const char* bleed_box;
  } cases[] = {
      {3, false, "0 0 206 106", "3 3 203 103", "0 0 206 106"},
      {0, true, "0 0 250 150", "25 25 225 125", "25 25 225 125"},
      {9, true, "0 0 256 156", "28 28 228 128", "19 19 237 137"},
      {5000, false, "0 0 2200 2100", "1000 1000 1200 1100", "0 0 2200 2100"},
      {std::numeric_limits<double>::quiet_NaN(), false, "0 0 200 100", "", ""},
  };
  for (const Case& c : cases) {
    PdfParams p;
    p.bleed_top = p.bleed_bottom = p.bleed_left = p.bleed_right = c.bleed;
    p.trim_marks = c.marks;
    const Export e = run(kArt, p);
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_TRUE(e.error.empty()) << e.error;
    EXPECT_EQ(box_of(e.pdf, "/MediaBox"), c.media) << c.bleed;
    EXPECT_EQ(box_of(e.pdf, "/TrimBox"), c.trim) << c.bleed;
    EXPECT_EQ(box_of(e.pdf, "/BleedBox"), c.bleed_box) << c.bleed;
    EXPECT_EQ(e.w, 200);
    std::string report;
    EXPECT_TRUE(qpdf_check(e.pdf, &report)) << report;
  }
}

TEST(PdfExport, CmykWithMarksUsesRegistrationColour) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' "
      "se:swatches=\"[{&quot;name&quot;:"
      "&quot;Rust&quot;,&quot;hex&quot;:&quot;#80331A&quot;,&quot;id&quot;:&quot;s1&quot;,&quot;c&"
      "quot;:0,"
      "&quot;m&quot;:60,&quot;y&quot;:80,&quot;k&quot;:50}]\"><rect width='50' height='50' "
      "fill='#80331A'/></svg>";
  PdfParams p;
  p.trim_marks = true;
  const Export e = run(svg, p, true);
  ASSERT_TRUE(e.ok) << e.error;
  EXPECT_EQ(e.cmyk, 1);
  EXPECT_NE(e.pdf.find("/FNWARegistration CS 1 SCN"), std::string::npos);
  EXPECT_EQ(box_of(e.pdf, "/TrimBox"), "25 25 125 125");
  expect_layout(e.pdf);
}

TEST(PdfExport, LinkAreas) {
  PdfParams p;
  p.hyperlinks = true;
  const Export e = run(kArt, p);
  ASSERT_TRUE(e.ok) << e.error;
  EXPECT_EQ(e.links, 1);  // "mailto:" alone and the link in defs do not count
  EXPECT_NE(e.pdf.find("(HTTPS://Example.com/A)"), std::string::npos);
  EXPECT_EQ(box_of(e.pdf, "/Rect"), "100 50 150 90");
  expect_layout(e.pdf);

  const svgscene::Document doc = svgscene::parse(
      "<svg><g transform='translate(10,0)'><a xlink:href='http://x.example'><g><rect width='2' "
      "height='3'/></g><a href='tel:1'><circle cx='5' cy='5' r='1'/></a></a></g></svg>");
  const std::vector<LinkArea> areas = collect_link_areas(doc.root.children[0]);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_EQ(areas[0].target, "http://x.example");
  EXPECT_DOUBLE_EQ(areas[0].rect.x0, 10);
  EXPECT_DOUBLE_EQ(areas[0].rect.x1, 16);
  EXPECT_EQ(areas[1].target, "tel:1");
}

TEST(PdfExport, CompressionLevels) {
  for (int level : {-1, 0, 1, 5, 9}) {
    PdfParams p;
    p.compression_level = level;
    const Export e = run(kArt, p);
    ASSERT_TRUE(e.ok) << e.error;
    EXPECT_EQ(e.pdf.find("/FlateDecode") == std::string::npos, level == 0) << level;
    std::string report;
    EXPECT_TRUE(qpdf_check(e.pdf, &report)) << level << report;
  }
}

const std::string kSwatch2 =
    "se:swatches=\"[{&quot;name&quot;:&quot;Sea&quot;,&quot;hex&quot;:&quot;#336699&quot;,&quot;id&"
    "quot;:"
    "&quot;s9&quot;,&quot;c&quot;:80,&quot;m&quot;:40,&quot;y&quot;:0,&quot;k&quot;:10}]\"";

TEST(PdfExport, PagesUseEverySwatchTable) {
  const std::string page1 =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'><rect width='10' "
      "height='10' fill='red'/></svg>";
  const std::string page2 = "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200' " +
                            kSwatch2 + "><rect width='10' height='10' fill='#336699'/></svg>";
  PdfParams p;
  p.bleed_top = p.bleed_bottom = p.bleed_left = p.bleed_right = 3;
  p.trim_marks = true;
  std::string pdf, error;
  int pages = 0, converted = 0, links = 0;
  ASSERT_TRUE(
      render_pdf_pages({page1, page2}, "", true, true, p, pdf, &pages, &converted, &links, &error))
      << error;
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(converted, 1);  // the second page's swatch
  EXPECT_EQ(count_of(pdf, "/TrimBox"), 2u);
  EXPECT_NE(pdf.find("/TrimBox [25 25 125 75]"), std::string::npos);
  EXPECT_NE(pdf.find("/TrimBox [25 25 325 225]"), std::string::npos);
  expect_layout(pdf);

  EXPECT_FALSE(render_pdf_pages({}, "", false, true, p, pdf, &pages, nullptr, nullptr, &error));
  EXPECT_EQ(error, "no pages");
  std::string untouched = "x";
  EXPECT_FALSE(render_pdf_pages({page1, "<g/>"}, "", false, true, p, untouched, nullptr, nullptr,
                                nullptr, &error));
  EXPECT_EQ(error, "no <svg> root");
  EXPECT_EQ(untouched, "x");
}

// A page side PDF readers cannot hold as a number is refused; qpdf found such a file with no
// readable page (a 1e19 pt height, the crash the export fuzz target kept).
TEST(PdfExport, PagesTooBigForPdfAreRefused) {
  struct Case {
    const char* height;
    bool marks;
    bool ok;
  } cases[] = {
      {"2147483647", false, true},
      {"2147483647", true, false},  // the marks' margins push it over
      {"10000000000000000000", false, false},
  };
  for (const Case& c : cases) {
    PdfParams p;
    p.trim_marks = c.marks;
    const Export e = run(std::string("<-><svg  width=\"8\" height=") + c.height +
                             "><rect width='8' height='8'/></svg>",
                         p);
    EXPECT_EQ(e.ok, c.ok) << c.height << " " << e.error;
    if (c.ok) {
      expect_layout(e.pdf);
    } else {
      EXPECT_TRUE(e.pdf.empty());
      EXPECT_NE(e.error.find("a side can be at most 2147483647 pt"), std::string::npos) << e.error;
    }
  }
  std::string out, error;
  EXPECT_FALSE(render_pdf_pages({kArt, "<svg width='1' height='100000000000000000000'/>"}, "",
                                false, true, PdfParams{}, out, nullptr, nullptr, nullptr, &error));
  EXPECT_NE(error.find("a side can be at most"), std::string::npos) << error;
}

TEST(PdfExport, NoRootFails) {
  std::string out = "x", error;
  EXPECT_FALSE(
      render_pdf("not svg", "", false, true, out, nullptr, nullptr, nullptr, nullptr, &error));
  EXPECT_EQ(error, "no <svg> root");
  EXPECT_EQ(out, "x");
}

}  // namespace
}  // namespace svgexport

#include "export/export_log.h"

namespace svgexport {
namespace {

std::vector<std::string>* g_logged = nullptr;
void capture(const std::string& m) {
  if (g_logged != nullptr) g_logged->push_back(m);
}

TEST(PdfExport, CmykThatConvertsNothingIsLogged) {
  std::vector<std::string> logged;
  g_logged = &logged;
  set_export_log_sink(capture);
  std::string out;
  int count = -1;
  ASSERT_TRUE(render_pdf(kArt, "", true, true, out, nullptr, nullptr, nullptr, &count, nullptr));
  set_export_log_sink(nullptr);
  g_logged = nullptr;
  EXPECT_EQ(count, 0);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("no colour could be converted"), std::string::npos);
}

}  // namespace
}  // namespace svgexport
