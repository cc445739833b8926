#include "facade/export_entry.h"

#include <gtest/gtest.h>

namespace fenwa {
namespace {

const std::string kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='10' height='10' "
    "fill='red'/></svg>";

TEST(ExportEntry, PngWithAndWithoutDensity) {
  const ExportData with = FNWASkiaExport::exportPNGDataForSVG(kSvg, 144);
  const ExportData without = FNWASkiaExport::pngDataForSVG(kSvg, 144);
  ASSERT_TRUE(with && without);
  ASSERT_GT(with->size(), 49u);
  EXPECT_EQ(with->compare(37, 4, "pHYs"), 0);
  EXPECT_EQ(static_cast<unsigned char>((*with)[43]), 0x16);  // 5669 = 0x1625
  EXPECT_EQ(static_cast<unsigned char>((*with)[44]), 0x25);
  EXPECT_EQ(without->find("pHYs"), std::string::npos);
  EXPECT_EQ(with->size(), without->size() + 21);
}

TEST(ExportEntry, EmptyOrBadInputGivesNothing) {
  EXPECT_FALSE(FNWASkiaExport::pngDataForSVG("", 72));
  EXPECT_FALSE(FNWASkiaExport::tiffDataForSVG("not svg", 72));
  EXPECT_FALSE(FNWASkiaExport::pdfDataForSVG("", false));
  EXPECT_FALSE(FNWASkiaExport::pngDataForSVG(kSvg, 0));
  EXPECT_FALSE(FNWASkiaExport::pdfDataForPages({}, false, nullptr));
  EXPECT_TRUE(FNWASkiaExport::tiffDataForSVG(kSvg, 72));
}

TEST(ExportEntry, FreshOptionsEqualNoOptions) {
  const FNWASkiaPDFOptions fresh;
  const ExportData a = FNWASkiaExport::pdfDataForSVG(kSvg, false);
  const ExportData b = FNWASkiaExport::pdfDataForSVG(kSvg, false, &fresh);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  // With CMYK asked but nothing to convert the file is what the writer made.
  const ExportData c = FNWASkiaExport::pdfDataForSVG(kSvg, true, &fresh);
  ASSERT_TRUE(c);
  EXPECT_EQ(*a, *c);
}

TEST(ExportEntry, OptionsReachThePdf) {
  FNWASkiaPDFOptions o;
  o.title = "Ünïcode title";
  o.stampDates = true;
  o.bleedLeft = o.bleedRight = o.bleedTop = o.bleedBottom = 3;
  const ExportData pdf = FNWASkiaExport::pdfDataForSVG(kSvg, false, &o);
  ASSERT_TRUE(pdf);
  EXPECT_NE(pdf->find("/Title"), std::string::npos);
  EXPECT_NE(pdf->find("/CreationDate"), std::string::npos);
  EXPECT_NE(pdf->find("/TrimBox"), std::string::npos);
  const ExportData pages = FNWASkiaExport::pdfDataForPages({kSvg, kSvg}, false, &o);
  ASSERT_TRUE(pages);
  EXPECT_NE(pages->find("/Count 2"), std::string::npos);
}

}  // namespace
}  // namespace fenwa
