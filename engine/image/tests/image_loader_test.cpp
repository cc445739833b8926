#include "image/image_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "canvas/tests/render_test_util.h"
#include "image/image_decode.h"
#include "image/tests/image_test_util.h"

namespace svgscene {
namespace {

using namespace testing_util;

// A folder under /tmp, removed with its files at the end of the test.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/fenwa-img-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string file(const std::string& name) const { return path + "/" + name; }
};

std::uint32_t px(const SharedImage& img, int x, int y) { return pixel(img.get(), x, y); }

TEST(ImageDecode, EveryFormatDecodesTheSamePicture) {
  CairoSurface pic = test_picture(7, 5);
  struct Case {
    const char* name;
    Bytes bytes;
    int tol;
  } cases[] = {{"png", encode_png(pic.get()), 0},
               {"webp", encode_webp(pic.get()), 0},
               {"bmp", encode_bmp24(pic.get()), 0},
               {"jpeg", encode_jpeg(pic.get(), 100), 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SharedImage img = decode_image(c.bytes.data(), c.bytes.size());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(img.get()), 7);
    EXPECT_EQ(cairo_image_surface_get_height(img.get()), 5);
    // JPEG's chroma subsampling smears the single red pixel; lossless formats keep it.
    if (c.tol == 0) {
      EXPECT_EQ(px(img, 0, 0), 0xFFFF0000u);
    }
    EXPECT_TRUE(near_pixel(px(img, 6, 4), pixel(pic.get(), 6, 4), c.tol));
  }
}

TEST(ImageDecode, GifFirstFrameWithTransparency) {
  // 1×1 GIFs: opaque white, and fully transparent through the graphic control block.
  const Bytes white = decode_base64("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=");
  SharedImage a = decode_image(white.data(), white.size());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(px(a, 0, 0), 0xFFFFFFFFu);
  const Bytes clear = decode_base64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
  SharedImage b = decode_image(clear.data(), clear.size());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(px(b, 0, 0), 0u);
}

TEST(ImageDecode, BmpBitFieldsWithAlphaArePremultiplied) {
  Bytes b{'B', 'M'};
  put32(b, 0);
  put32(b, 0);
  put32(b, 14 + 56);
  put32(b, 56);  // header with the four masks inside
  put32(b, 1);
  put32(b, static_cast<std::uint32_t>(-1));  // top-down
  put16(b, 1);
  put16(b, 32);
  put32(b, 3);
  for (int i = 0; i < 5; ++i) put32(b, 0);
  put32(b, 0x00FF0000);
  put32(b, 0x0000FF00);
  put32(b, 0x000000FF);
  put32(b, 0xFF000000);
  put32(b, 0x80FF0000);  // red at half alpha
  SharedImage img = decode_image(b.data(), b.size());
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(near_pixel(px(img, 0, 0), 0x80800000u, 1));
}

TEST(ImageDecode, DamagedAndOversizedDataYieldNothing) {
  CairoSurface pic = test_picture(64, 64);
  for (Bytes b : {encode_png(pic.get()), encode_jpeg(pic.get()), encode_webp(pic.get()),
                  encode_bmp24(pic.get())}) {
    b.resize(b.size() / 3);  // truncated
    const SharedImage img = decode_image(b.data(), b.size());
    if (img != nullptr) {  // libjpeg fills a truncated scan with grey; it must keep its size
      EXPECT_EQ(cairo_image_surface_get_width(img.get()), 64);
    }
  }
  // Within the pixel cap they decode; above it they are refused before pixels are taken.
  const Bytes png = encode_png(pic.get());
  EXPECT_NE(decode_image(png.data(), png.size(), 64 * 64), nullptr);
  EXPECT_EQ(decode_image(png.data(), png.size(), 64 * 64 - 1), nullptr);
  // A BMP header that claims a huge canvas over a few bytes.
  Bytes bmp = encode_bmp24(pic.get());
  bmp[18] = 0xFF, bmp[19] = 0xFF, bmp[20] = 0x00, bmp[21] = 0x00;
  EXPECT_EQ(decode_image(bmp.data(), bmp.size()), nullptr);
  const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0};
  EXPECT_EQ(decode_image(tiff, sizeof tiff), nullptr);
}

TEST(ImageDecode, MitchellDownscaleKeepsFlatColourAndPremultiplication) {
  CairoSurface flat = make_image_surface(40, 30);
  {
    CairoContext cr(cairo_create(flat.get()));
    cairo_set_source_rgba(cr.get(), 0.2, 0.6, 1.0, 0.5);
    cairo_paint(cr.get());
  }
  SharedImage small = resample_mitchell(flat.get(), 10, 7);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(small.get()), 10);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_TRUE(near_pixel(pixel(small.get(), x, y), pixel(flat.get(), 0, 0), 1));
  EXPECT_EQ(resample_mitchell(flat.get(), 0, 5), nullptr);
}

TEST(ImageLoader, Base64Reading) {
  EXPECT_EQ(decode_base64("QUJD"), (Bytes{'A', 'B', 'C'}));
  EXPECT_EQ(decode_base64(" QU\n JD\t"), (Bytes{'A', 'B', 'C'}));
  EXPECT_EQ(decode_base64("QU*JD"), (Bytes{'A', 'B', 'C'}));
  EXPECT_EQ(decode_base64("QQ==QUJD"), (Bytes{'A'}));  // nothing after the first "=" is read
  EXPECT_TRUE(decode_base64("").empty());
}

TEST(ImageLoader, DataUrls) {
  CairoSurface pic = test_picture(4, 3);
  const std::string b64 = to_base64(encode_png(pic.get()));
  EXPECT_NE(loadImageFromHref("data:image/png;base64," + b64, ""), nullptr);
  EXPECT_NE(loadImageFromHref("  DATA:IMAGE/PNG;BASE64," + b64, ""), nullptr);
  std::string broken = b64;
  broken.insert(10, "\n  ");
  broken.insert(4, "*");
  EXPECT_NE(loadImageFromHref("data:image/png;base64," + broken, ""), nullptr);
  EXPECT_EQ(loadImageFromHref("data:image/png,%89PNG", ""), nullptr);  // not base64
  EXPECT_EQ(loadImageFromHref("data:image/png;base64,", ""), nullptr);
  EXPECT_EQ(loadImageFromHref("data:image/png;base64", ""), nullptr);  // no comma
  EXPECT_EQ(loadImageFromHref("   ", ""), nullptr);
  EXPECT_TRUE(is_data_url(" DATA:,"));
  EXPECT_FALSE(is_data_url("file:///data:"));
}

TEST(ImageLoader, PathResolution) {
  struct Case {
    const char* href;
    const char* base;
    const char* path;
  } cases[] = {
      {"file:///tmp/a.png", "", "/tmp/a.png"},
      {"file://a.png", "/docs", "/docs/a.png"},
      {"pictures/a b.png", "/docs", "/docs/pictures/a b.png"},
      {"file:///tmp/a%20b%2Fc.png", "", "/tmp/a b/c.png"},
      {"FILE:///x%zz.png", "", "/x%zz.png"},  // a broken escape stays as written
      {"/abs.png", "/docs", "/abs.png"},
      // Relative references need the document's folder: never the working directory.
      {"pictures/a b.png", "", ""},
      {"file://a.png", "", ""},
      {"file:///tmp/a%00.png", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    EXPECT_EQ(resolve_image_path(c.href, c.base), c.path);
  }
}

TEST(ImageLoader, FilesAreRegularBoundedAndCanBeSwitchedOff) {
  TempDir dir;
  CairoSurface pic = test_picture(6, 6);
  ASSERT_TRUE(write_file(dir.file("jpeg named.png"), encode_jpeg(pic.get())));
  ASSERT_TRUE(write_file(dir.file("a.png"), encode_png(pic.get())));
  ASSERT_EQ(mkdir(dir.file("folder.png").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0600), 0);

  EXPECT_NE(loadImageFromHref("jpeg named.png", dir.path), nullptr);  // content decides
  EXPECT_NE(loadImageFromHref("file://" + dir.file("jpeg%20named.png"), ""), nullptr);
  EXPECT_EQ(loadImageFromHref("folder.png", dir.path), nullptr);
  EXPECT_EQ(loadImageFromHref("fifo.png", dir.path), nullptr);  // neither blocks nor reads
  EXPECT_EQ(loadImageFromHref("missing.png", dir.path), nullptr);
  EXPECT_EQ(loadImageFromHref("/dev/zero", ""), nullptr);

  ImageLoadOptions small;
  small.max_file_bytes = 16;
  EXPECT_EQ(loadImageFromHref("a.png", dir.path, small), nullptr);
  ImageLoadOptions off;
  off.allow_files = false;
  EXPECT_EQ(loadImageFromHref("a.png", dir.path, off), nullptr);
  const std::string b64 = to_base64(encode_png(pic.get()));
  EXPECT_NE(loadImageFromHref("data:;base64," + b64, "", off), nullptr);  // embedded still reads
}

}  // namespace
}  // namespace svgscene
