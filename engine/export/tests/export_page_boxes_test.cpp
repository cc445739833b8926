#include "export/export_page_boxes.h"

#include <gtest/gtest.h>

#include "export_test_util.h"

namespace svgexport {
namespace {

using testing::count_of;
using testing::make_pdf;
using testing::qpdf_check;
using testing::stream_body;

// Two pages; page dictionaries written with and without a blank after /Type.
std::string two_page_pdf(const std::string& contents2 = "6 0 R") {
  return make_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 662 842] /Contents 5 0 R /Resources << >> >>",
      "<</Type/Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " + contents2 +
          " /Resources << /ColorSpace << /CS0 /DeviceRGB >> >> >>",
      stream_body("", "0 0 1 rg 0 0 10 10 re f"),
      stream_body("", "1 0 0 rg 0 0 10 10 re f"),
      stream_body("", "0 1 0 rg 5 5 10 10 re f"),
  });
}

TEST(PageBoxes, NumberFormat) {
  EXPECT_EQ(format_number(12.5), "12.5");
  EXPECT_EQ(format_number(3), "3");
  EXPECT_EQ(format_number(-0.00001), "0");
  EXPECT_EQ(format_number(12.34567), "12.3457");
}

TEST(PageBoxes, FixedBoxesAppendOneUpdate) {
  const std::string original = make_pdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 662 842] /Contents 4 0 R >>",
      stream_body("", "0 0 1 rg 0 0 10 10 re f"),
  });
  std::string pdf = original;
  const double trim[4] = {25, 25, 637, 817};
  ASSERT_TRUE(add_page_boxes(pdf, trim, trim, false));
  ASSERT_EQ(pdf.compare(0, original.size(), original), 0);  // old bytes untouched
  const std::string update = pdf.substr(original.size());
  EXPECT_NE(update.find("/TrimBox [25 25 637 817]\n/BleedBox [25 25 637 817]\n>>"),
            std::string::npos);
  EXPECT_NE(update.find("xref\n3 1\n"), std::string::npos);
  const std::string old_startxref = original.substr(original.rfind("startxref") + 10);
  EXPECT_NE(update.find("/Prev " + old_startxref.substr(0, old_startxref.find('\n')) + ">>"),
            std::string::npos);
  std::string report;
  EXPECT_TRUE(qpdf_check(pdf, &report)) << report;

  // A second run refuses: the trailer now has /Prev.
  const std::string once = pdf;
  EXPECT_FALSE(add_page_boxes(pdf, trim, trim, false));
  EXPECT_EQ(pdf, once);
}

TEST(PageBoxes, MarksOnTwoPagesAddFourObjects) {
  std::string pdf = two_page_pdf("[6 0 R 7 0 R]");
  // /Size 8: new objects 8 to 11, one subsection, /Size 12 in the new trailer.
  ASSERT_TRUE(add_page_boxes_inset(pdf, 25, 25, 25, 25, 0, 0, 0, 0, true));
  EXPECT_NE(pdf.find("xref\n3 1\n"), std::string::npos);
  EXPECT_NE(pdf.find("8 4\n"), std::string::npos);
  EXPECT_NE(pdf.find("/Size 12 /Root"), std::string::npos);
  EXPECT_NE(pdf.find("/Contents [8 0 R 5 0 R 9 0 R]"), std::string::npos);
  EXPECT_NE(pdf.find("/Contents [10 0 R 6 0 R 7 0 R 11 0 R]"), std::string::npos);
  // The first page had no colour spaces: the registration space is added; the second gets it
  // inside its existing colour-space dictionary.
  EXPECT_EQ(count_of(pdf, "/FNWARegistration [/Separation /All /DeviceCMYK"), 2u);
  EXPECT_EQ(count_of(pdf, "/FNWARegistration CS 1 SCN"), 2u);
  EXPECT_NE(pdf.find("/TrimBox [25 25 275 175]\n/BleedBox [25 25 275 175]"), std::string::npos);
  EXPECT_NE(pdf.find("0.25 w 0 J 0 j 4 M [] 0 d\n1 25 m 19 25 l S\n"), std::string::npos);
  std::string report;
  EXPECT_TRUE(qpdf_check(pdf, &report)) << report;
}

TEST(PageBoxes, Refusals) {
  const double box[4] = {0, 0, 10, 10};
  struct Case {
    const char* name;
    std::string pdf;
  } cases[] = {
      {"no trailer",
       "%PDF-1.4\n1 0 obj\n<< /Type /Page /MediaBox [0 0 1 1] >>\nendobj\nstartxref\n9\n%%EOF\n"},
      {"inherited media box only",
       make_pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                 "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 10] >>",
                 "<< /Type /Page /Parent 2 0 R >>"})},
      {"existing trim box",
       make_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /TrimBox [0 0 10 10] >>"})},
  };
  for (Case& c : cases) {
    const std::string before = c.pdf;
    EXPECT_FALSE(add_page_boxes(c.pdf, box, box, false)) << c.name;
    EXPECT_EQ(c.pdf, before) << c.name;
  }
  // Crossing insets refuse; so do marks without /Contents.
  std::string pdf = two_page_pdf();
  const std::string before = pdf;
  EXPECT_FALSE(add_page_boxes_inset(pdf, 200, 0, 200, 0, 0, 0, 0, 0, false));
  EXPECT_EQ(pdf, before);
  std::string no_contents =
      make_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});
  EXPECT_FALSE(add_page_boxes(no_contents, box, box, true));
}

}  // namespace
}  // namespace svgexport
