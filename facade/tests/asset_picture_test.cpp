#include "facade/asset_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "facade/perf_spans.h"

namespace fenwa {
namespace {

std::string doc(const std::string& view_box, const std::string& body = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg'" +
         (view_box.empty() ? std::string() : " viewBox='" + view_box + "'") + ">" + body + "</svg>";
}

const std::uint8_t* px(const PreviewPixels& img, int x, int y) {
  return &img.data[static_cast<std::size_t>(y) * img.row_bytes + static_cast<std::size_t>(x) * 4];
}

TEST(AssetPicture, ViewBoxAndRecordScale) {
  struct Case {
    const char* view_box;
    double k;
  } cases[] = {{"0,0,24,24", 64}, {"0 0 4096 1024", 1}, {"0 0 1000 500", 2.048}};
  for (const Case& c : cases) {
    auto p = FNWAAssetPicture::pictureWithSVG(doc(c.view_box), std::nullopt);
    ASSERT_NE(p, nullptr) << c.view_box;
    EXPECT_DOUBLE_EQ(p->recordScale(), c.k) << c.view_box;
    EXPECT_GT(p->approximateBytes(), 0);
  }
  auto p = FNWAAssetPicture::pictureWithSVG(doc("0,0,24,24"), "");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->viewBox().width, 24);
  EXPECT_EQ(p->viewBox().height, 24);
}

TEST(AssetPicture, RefusedTexts) {
  for (const char* vb : {"0 0 0 10", "0 0 10 -1", "0 0 10", "", "0 0 nan 5", "0 0 inf 5"})
    EXPECT_EQ(FNWAAssetPicture::pictureWithSVG(doc(vb), std::nullopt), nullptr) << vb;
  const std::size_t before = FNWAPerfRingSnapshot().size();
  EXPECT_EQ(FNWAAssetPicture::pictureWithSVG("", std::nullopt), nullptr);
  EXPECT_EQ(FNWAPerfRingSnapshot().size(), before);  // no span for an empty text
  EXPECT_EQ(FNWAAssetPicture::pictureWithSVG("<<<not svg", std::nullopt), nullptr);
  EXPECT_EQ(FNWAAssetPicture::pictureWithSVG("<svg", std::nullopt), nullptr);
}

TEST(AssetPicture, RenderPlacesTheViewBoxAndKeepsOverflow) {
  // Red fills the view box's left half; green sits one half-width left of the view box.
  auto p =
      FNWAAssetPicture::pictureWithSVG(doc("0 0 24 24",
                                           "<rect width='12' height='24' fill='#f00'/>"
                                           "<rect x='-12' width='12' height='24' fill='#0f0'/>"
                                           "<rect x='-100' width='12' height='24' fill='#00f'/>"),
                                       std::nullopt);
  ASSERT_NE(p, nullptr);
  PreviewImagePtr img = p->renderImage(48, 48, 2, 0, 0);
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->width, 48);
  EXPECT_EQ(px(*img, 5, 5)[2], 255);  // red, BGRA
  EXPECT_EQ(px(*img, 5, 5)[3], 255);
  EXPECT_EQ(px(*img, 40, 40)[3], 0);  // unpainted stays transparent
  // Looking left of the view box: the overflow is still there, far-away content is culled.
  PreviewImagePtr left = p->renderImage(24, 24, 1, -12, 0);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(px(*left, 5, 5)[1], 255);
  PreviewImagePtr far = p->renderImage(24, 24, 1, -100, 0);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(px(*far, 5, 5)[3], 0);
}

TEST(AssetPicture, RenderRefusesBadArguments) {
  auto p = FNWAAssetPicture::pictureWithSVG(doc("0 0 10 10"), std::nullopt);
  ASSERT_NE(p, nullptr);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::int64_t w, h;
    double scale, ox, oy;
  } cases[] = {{0, 10, 1, 0, 0},    {10, 8193, 1, 0, 0}, {10, 10, 0, 0, 0},
               {10, 10, inf, 0, 0}, {10, 10, 1, nan, 0}, {10, 10, 1, 0, -inf}};
  for (const Case& c : cases)
    EXPECT_EQ(p->renderImage(c.w, c.h, c.scale, c.ox, c.oy), nullptr) << c.w << " " << c.h;
  FNWAAssetPicture bare(svgscene::Picture{}, FNWAViewBox{0, 0, 1, 1}, -3);
  EXPECT_EQ(bare.recordScale(), 1);
  EXPECT_EQ(bare.approximateBytes(), 0);
  EXPECT_EQ(bare.renderImage(10, 10, 1, 0, 0), nullptr);
}

TEST(AssetPicture, LargestBitmapIsAccepted) {
  auto p = FNWAAssetPicture::pictureWithSVG(doc("0 0 10 10"), std::nullopt);
  ASSERT_NE(p, nullptr);
  PreviewImagePtr img = p->renderImage(8192, 8192, 1, 0, 0);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->width, 8192);
}

TEST(AssetPicture, RelativeImagesNeedABaseDirectory) {
  // A 1x1 opaque red PNG next to the working directory and in a named folder.
  static const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
      0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
      0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
      0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "fenwa_asset_picture_test";
  fs::create_directories(dir);
  {
    std::ofstream(dir / "dot.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png), sizeof png);
  }
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  const std::string text =
      doc("0 0 10 10", "<image href='dot.png' width='10' height='10' preserveAspectRatio='none'/>");
  auto alpha_at_centre = [&](std::optional<std::string_view> base) {
    auto p = FNWAAssetPicture::pictureWithSVG(text, base);
    if (!p) return -1;
    PreviewImagePtr img = p->renderImage(10, 10, 1, 0, 0);
    return img ? static_cast<int>(px(*img, 5, 5)[3]) : -1;
  };
  const int with_dir = alpha_at_centre(dir.string());
  const int without = alpha_at_centre(std::nullopt);
  const int empty = alpha_at_centre("");
  fs::current_path(cwd);
  fs::remove_all(dir);
  EXPECT_EQ(with_dir, 255);
  EXPECT_EQ(without, 0);  // the working directory is never a base
  EXPECT_EQ(empty, 0);
}

}  // namespace
}  // namespace fenwa
