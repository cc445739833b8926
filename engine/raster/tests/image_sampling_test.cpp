#include "raster/image_sampling.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "raster/tests/test_images.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/shapes.h"
#include "scene/tree_helpers.h"

namespace svgscene {
namespace {

using rastertest::Rgba;

// Left half red, right half blue, 4 × 2 pixels; the bottom-right pixel fully transparent.
std::string halves_png() {
  return rastertest::png_bytes(4, 2, [](int x, int y) {
    if (x == 3 && y == 1) return Rgba{9, 9, 9, 0};
    return x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
  });
}

std::string write_temp(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

const Node& image_in(const Scene& scene, const char* id = "im") {
  const Node* n = find_element_by_id(scene.root(), id);
  EXPECT_NE(n, nullptr);
  return *n;
}

TEST(DecodeImageHref, ReferenceForms) {
  const std::string png = halves_png();
  const std::string b64 = svgscene::base64_encode(png);
  std::string spaced;
  for (std::size_t i = 0; i < b64.size(); ++i) {
    spaced += b64[i];
    if (i % 7 == 3) spaced += "\n !";
  }
  const std::string path = write_temp("sampling_halves.png", png);
  struct Case {
    std::string href;
    bool decodes;
  } cases[] = {
      {"  DATA:image/png;BASE64," + b64 + "  ", true},
      {"data:;base64," + spaced, true},
      {"data:image/png," + b64, false},
      {"data:image/png;base64", false},
      {"data:image/png;base64,", false},
      {"file://" + path, true},
      {path, true},
      {"/dev/zero", false},
      {"file:///nonexistent/x.png", false},
      {"data:image/png;base64,AAAA", false},
  };
  for (const Case& c : cases) {
    const ImageBitmap bm = decode_image_href(c.href, "");
    EXPECT_EQ(bm != nullptr, c.decodes) << c.href.substr(0, 40);
    if (bm) {
      EXPECT_EQ(bm->width, 4);
      EXPECT_EQ(bm->height, 2);
      EXPECT_EQ(bm->pixels.size(), 32u);
    }
  }
}

TEST(DecodeImageHref, RelativePathsJoinTheBaseOrTheWorkingFolder) {
  const std::string dir = ::testing::TempDir() + "sampling_rel";
  ::mkdir(dir.c_str(), 0755);
  write_temp("sampling_rel/a.png", halves_png());
  EXPECT_NE(decode_image_href("a.png", dir), nullptr);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  EXPECT_NE(decode_image_href("a.png", ""), nullptr);
  ASSERT_EQ(::chdir(cwd), 0);
}

TEST(DecodeImageHref, FifoIsRefusedWithoutBlocking) {
  const std::string path = ::testing::TempDir() + "sampling_fifo";
  ::unlink(path.c_str());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(decode_image_href(path, ""), nullptr);
  ::unlink(path.c_str());
}

TEST(ImageBitmapCache, KeysOnNidAndHrefAndEvictsLeastRecentlyUsed) {
  clear_image_bitmaps();
  const std::string path = write_temp("sampling_cache.png", halves_png());
  std::string svg = "<svg>";
  for (int i = 0; i < 7; ++i)
    svg += "<image id=\"i" + std::to_string(i) + "\" href=\"" + path + "\"/>";
  svg += "</svg>";
  Scene scene(parse(svg));
  auto node = [&](int i) { return std::ref(image_in(scene, ("i" + std::to_string(i)).c_str())); };
  ImageBitmap first = image_bitmap(node(0), "");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(image_bitmap(node(0), ""), first);  // a hit hands back the same pixels
  for (int i = 1; i < 6; ++i) ASSERT_NE(image_bitmap(node(i), ""), nullptr);
  EXPECT_EQ(image_bitmap(node(0), ""), first);  // refreshed: i1 is now the oldest
  ASSERT_NE(image_bitmap(node(6), ""), nullptr);
  EXPECT_EQ(image_bitmap(node(0), ""), first);        // survived the seventh image
  const ImageBitmap one = image_bitmap(node(1), "");  // evicted: decoded anew, evicting i2
  EXPECT_NE(one, nullptr);

  // A failure is remembered: once the file is gone the cached pixels still answer, and a new
  // href for the same node replaces its entry instead of adding one.
  ::unlink(path.c_str());
  EXPECT_NE(image_bitmap(node(6), ""), nullptr);
  Node changed = node(6);
  changed.find("href")->value = "missing.png";
  EXPECT_EQ(image_bitmap(changed, ""), nullptr);
  clear_image_bitmaps();
}

TEST(ImagePixels, QueriesInsideAndOutside) {
  clear_image_bitmaps();
  Scene scene(parse("<svg><image id=\"im\" width=\"4\" height=\"2\" href=\"" +
                    rastertest::data_url(halves_png()) + "\"/><rect id=\"r\"/></svg>"));
  const Node& im = image_in(scene);
  const ImagePixelSize size = image_pixel_size(im, "");
  EXPECT_TRUE(size.ok);
  EXPECT_EQ(size.width, 4);
  EXPECT_EQ(size.height, 2);
  const ImageSample red = image_pixel_at(im, 1, 0, "");
  EXPECT_TRUE(red.ok);
  EXPECT_EQ(red.r, 255);
  EXPECT_EQ(red.b, 0);
  EXPECT_EQ(red.alpha, 1.0);
  EXPECT_EQ(red.count, 1u);
  const ImageSample clear = image_pixel_at(im, 3, 1, "");
  EXPECT_TRUE(clear.ok);  // the script host's answer: ok, alpha 0
  EXPECT_EQ(clear.alpha, 0.0);
  EXPECT_EQ(clear.r, 0);
  for (auto [x, y] : {std::pair{4, 0}, std::pair{-1, 0}, std::pair{0, 2}})
    EXPECT_FALSE(image_pixel_at(im, x, y, "").ok);
  EXPECT_FALSE(image_pixel_size(image_in(scene, "r"), "").ok);
  clear_image_bitmaps();
}

TEST(ImagePlacement, PreserveAspectRatioForms) {
  clear_image_bitmaps();
  const std::string url = rastertest::data_url(rastertest::solid_png(40, 20, {1, 2, 3, 255}));
  // A 40 × 20 bitmap in a 100 × 100 box at (10, 20).
  struct Case {
    const char* par;
    Mat3 local;
  } cases[] = {
      {nullptr, {2.5, 0, 0, 2.5, 10, 45}},
      {"xMidYMid meet", {2.5, 0, 0, 2.5, 10, 45}},
      {" defer xMaxYMin slice ", {5, 0, 0, 5, -90, 20}},
      {"none", {2.5, 0, 0, 5, 10, 20}},
      {"NONE", {2.5, 0, 0, 5, 10, 20}},
      {"xminymin", {2.5, 0, 0, 2.5, 10, 45}},  // case-sensitive: centred
      {"xMinYMax", {2.5, 0, 0, 2.5, 10, 70}},
      {"xMinYMin SLICE", {5, 0, 0, 5, 10, 20}},
  };
  for (const Case& c : cases) {
    std::string svg =
        "<svg><g transform=\"translate(1,2)\"><image id=\"im\" x=\"10\" y=\"20\" "
        "width=\"100\" height=\"100\" href=\"" +
        url + "\"";
    if (c.par) svg += std::string(" preserveAspectRatio=\"") + c.par + "\"";
    svg += "/></g></svg>";
    Scene scene(parse(svg));
    const ImagePlacement pl = image_placement(scene.root(), image_in(scene), "");
    ASSERT_TRUE(pl.ok) << (c.par ? c.par : "absent");
    EXPECT_DOUBLE_EQ(pl.forward.a, c.local.a) << (c.par ? c.par : "absent");
    EXPECT_DOUBLE_EQ(pl.forward.d, c.local.d) << (c.par ? c.par : "absent");
    EXPECT_DOUBLE_EQ(pl.forward.e, c.local.e + 1) << (c.par ? c.par : "absent");
    EXPECT_DOUBLE_EQ(pl.forward.f, c.local.f + 2) << (c.par ? c.par : "absent");
    const Point back = pl.inverse.apply(pl.forward.apply(Point{3, 7}));
    EXPECT_NEAR(back.x, 3, 1e-9);
    EXPECT_NEAR(back.y, 7, 1e-9);
  }
  Scene flat(parse("<svg><image id=\"im\" width=\"0\" height=\"5\" href=\"" + url + "\"/></svg>"));
  EXPECT_FALSE(image_placement(flat.root(), image_in(flat), "").ok);
  clear_image_bitmaps();
}

TEST(ImageAverage, RegionsOverTheBitmap) {
  clear_image_bitmaps();
  // 4 × 2 pixels drawn 40 × 40 with meet: 10 units a pixel, bands of 10 above and below.
  Scene scene(parse("<svg><image id=\"im\" width=\"40\" height=\"40\" href=\"" +
                    rastertest::data_url(halves_png()) + "\"/></svg>"));
  const Node& im = image_in(scene);
  auto avg = [&](double x, double y, double w, double h, int n = 0) {
    return image_average_in_region(scene.root(), im, rect_to_path(x, y, w, h, 0, 0), false, n, "");
  };
  const ImageSample left = avg(0, 10, 20, 20);
  EXPECT_TRUE(left.ok);
  EXPECT_EQ(left.r, 255);
  EXPECT_EQ(left.b, 0);
  EXPECT_EQ(left.count, 4u);
  const ImageSample all = avg(0, 10, 40, 20);
  EXPECT_TRUE(all.ok);
  EXPECT_EQ(all.count, 8u);
  EXPECT_EQ(all.r, 146);  // alpha-weighted: 4 red and 3 blue pixels, one transparent
  EXPECT_EQ(all.b, 109);
  EXPECT_NEAR(all.alpha, 7.0 / 8.0, 1e-12);

  const ImageSample band = avg(0, 0, 40, 9);  // the empty band above the picture
  EXPECT_FALSE(band.ok);
  EXPECT_EQ(band.count, 0u);
  const ImageSample clear = avg(31, 21, 8, 8);  // only the transparent pixel
  EXPECT_FALSE(clear.ok);
  EXPECT_EQ(clear.count, 1u);
  const ImageSample thin = avg(12, 12, 0.5, 0.5);  // no centre inside: the pixel under it
  EXPECT_TRUE(thin.ok);
  EXPECT_EQ(thin.r, 255);
  EXPECT_EQ(thin.count, 1u);
  EXPECT_FALSE(image_average_in_region(scene.root(), im, PathData{}, false, 4, "").ok);

  // Coordinates far beyond int's range are clamped before any cast.
  const ImageSample huge = avg(-1e300, -1e300, 2e300, 2e300, 1 << 30);
  EXPECT_TRUE(huge.ok);
  clear_image_bitmaps();
}

}  // namespace
}  // namespace svgscene
