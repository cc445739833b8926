#include "export/export_raster.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace svgexport {
namespace {

RasterParams at_dpi(double dpi) {
  RasterParams p;
  p.dpi = dpi;
  return p;
}

struct Size {
  int w = 0, h = 0;
};

Size raster_size(const std::string& svg, const RasterParams& p, std::string* error = nullptr) {
  Size s;
  render_surface(svg, "", p, SurfaceFactory{}, nullptr, &s.w, &s.h, error);
  return s;
}

// RGBA pixels of a PNG, read with libpng's simplified reader.
std::vector<unsigned char> decode_png(const std::string& bytes, int& w, int& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> px(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return px;
}

TEST(RasterExport, PageSizes) {
  struct Case {
    const char* svg;
    double dpi;
    int w, h;
  } cases[] = {
      {"<svg/>", 72, 612, 792},
      {"<svg/>", 144, 1224, 1584},
      {"<svg width='100mm' height='50mm'/>", 72, 100, 50},
      {"<svg width='-10' height='50'/>", 72, 612, 792},
      {"<svg viewBox='0 0 0 100'/>", 72, 612, 792},
      {"<svg viewBox='0,0 200,100'/>", 72, 200, 100},
      {"<html><body><div><svg width='30' height='20'/></div></body></html>", 72, 30, 20},
      {"<svg width='10' height='10'/>", 0.01, 1, 1},
  };
  for (const Case& c : cases) {
    const Size s = raster_size(c.svg, at_dpi(c.dpi));
    EXPECT_EQ(s.w, c.w) << c.svg;
    EXPECT_EQ(s.h, c.h) << c.svg;
  }
  RasterParams fit;
  fit.fit_width = 50;
  fit.fit_height = 50;
  const Size f = raster_size("<svg width='200' height='100'/>", fit);
  EXPECT_EQ(f.w, 50);
  EXPECT_EQ(f.h, 25);
  RasterParams wide;
  wide.pixel_width = 300;
  EXPECT_EQ(raster_size("<svg width='200' height='100'/>", wide).h, 150);
}

TEST(RasterExport, BadInputIsRefusedWithASentence) {
  std::string error;
  int w = -1, h = -1;
  EXPECT_EQ(render_surface("<g/>", "", at_dpi(72), SurfaceFactory{}, nullptr, &w, &h, &error),
            nullptr);
  EXPECT_EQ(error, "no <svg> root");
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  for (double dpi : {0.0, -72.0, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    error.clear();
    std::string out = "untouched";
    EXPECT_FALSE(render_png("<svg/>", "", at_dpi(dpi), out, nullptr, nullptr, nullptr, &error));
    EXPECT_EQ(out, "untouched");
    EXPECT_NE(error.find("dots per inch"), std::string::npos) << dpi;
  }
  error.clear();
  EXPECT_FALSE(raster_size("<svg width='40000' height='10'/>", at_dpi(72), &error).w > 0);
  EXPECT_NE(error.find("at most 32767 pixels"), std::string::npos) << error;
  RasterParams huge;
  huge.scale = 1e300;
  error.clear();
  EXPECT_EQ(raster_size("<svg width='10' height='10'/>", huge, &error).w, 0);
  EXPECT_FALSE(error.empty());
  // A factory that cannot make a surface.
  error.clear();
  EXPECT_EQ(render_surface(
                "<svg/>", "", at_dpi(72), [](int, int) { return svgscene::CairoSurface(); },
                nullptr, nullptr, nullptr, &error),
            nullptr);
  EXPECT_EQ(error, "surface factory failed");
}

TEST(RasterExport, ViewBoxIsCentredAndTransparentOutside) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='400' height='400' viewBox='0 0 200 100'>"
      "<rect width='200' height='100' fill='#ff0000'/></svg>";
  std::string png;
  int w = 0, h = 0;
  ASSERT_TRUE(render_png(svg, "", at_dpi(72), png, nullptr, &w, &h, nullptr));
  ASSERT_EQ(w, 400);
  int dw = 0, dh = 0;
  const std::vector<unsigned char> px = decode_png(png, dw, dh);
  ASSERT_EQ(dw, 400);
  auto at = [&](int x, int y) { return &px[(static_cast<std::size_t>(y) * 400 + x) * 4]; };
  EXPECT_EQ(at(200, 50)[3], 0);  // above the centred drawing: transparent
  EXPECT_EQ(at(200, 200)[0], 255);
  EXPECT_EQ(at(200, 200)[3], 255);
  EXPECT_EQ(at(200, 350)[3], 0);
  RasterParams opaque = at_dpi(72);
  opaque.opaque = true;
  ASSERT_TRUE(render_png(svg, "", opaque, png, nullptr, nullptr, nullptr, nullptr));
  const std::vector<unsigned char> white = decode_png(png, dw, dh);
  EXPECT_EQ(white[(50 * 400 + 200) * 4 + 1], 255);
  EXPECT_EQ(white[(50 * 400 + 200) * 4 + 3], 255);
}

std::uint32_t be32(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<unsigned char>(s[at + 3]);
}

TEST(RasterExport, DensityChunk) {
  std::string png;
  RasterParams p = at_dpi(144);
  p.png_density = true;
  ASSERT_TRUE(
      render_png("<svg width='10' height='10'/>", "", p, png, nullptr, nullptr, nullptr, nullptr));
  ASSERT_EQ(png.compare(37, 4, "pHYs"), 0);
  EXPECT_EQ(be32(png, 41), 5669u);
  EXPECT_EQ(be32(png, 45), 5669u);
  int w = 0, h = 0;
  EXPECT_FALSE(decode_png(png, w, h).empty());  // the CRC is right: libpng reads it

  // An existing density is never replaced.
  const std::string with = png;
  EXPECT_FALSE(png_set_density(png, 300));
  EXPECT_EQ(png, with);

  std::string plain;
  ASSERT_TRUE(render_png("<svg width='10' height='10'/>", "", at_dpi(72), plain, nullptr, nullptr,
                         nullptr, nullptr));
  std::string copy = plain;
  ASSERT_TRUE(png_set_density(copy, 72));
  EXPECT_EQ(be32(copy, 41), 2835u);
  copy = plain;
  ASSERT_TRUE(png_set_density(copy, 300));
  EXPECT_EQ(be32(copy, 41), 11811u);
  for (double bad : {0.0, -1.0, 0.01, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    copy = plain;
    EXPECT_FALSE(png_set_density(copy, bad)) << bad;
    EXPECT_EQ(copy, plain);
  }
  std::string short_png = plain.substr(0, 32);
  EXPECT_FALSE(png_set_density(short_png, 72));
  std::string not_png = "GIF89a" + std::string(100, '\0');
  EXPECT_FALSE(png_set_density(not_png, 72));
  // A chunk whose length runs past the end is refused.
  std::string broken =
      plain.substr(0, 33) + std::string("\x7f\xff\xff\xff", 4) + "tEXt" + std::string(8, 'x');
  EXPECT_FALSE(png_set_density(broken, 72));
}

struct TiffReader {
  std::string data;
  std::size_t pos = 0;
};
tmsize_t tr_read(thandle_t h, void* buf, tmsize_t n) {
  auto* r = static_cast<TiffReader*>(h);
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n),
                                              r->data.size() - std::min(r->pos, r->data.size()));
  std::memcpy(buf, r->data.data() + r->pos, k);
  r->pos += k;
  return static_cast<tmsize_t>(k);
}
tmsize_t tr_write(thandle_t, void*, tmsize_t) { return 0; }
toff_t tr_seek(thandle_t h, toff_t off, int whence) {
  auto* r = static_cast<TiffReader*>(h);
  r->pos = static_cast<std::size_t>((whence == SEEK_CUR   ? r->pos
                                     : whence == SEEK_END ? r->data.size()
                                                          : 0) +
                                    off);
  return r->pos;
}
int tr_close(thandle_t) { return 0; }
toff_t tr_size(thandle_t h) { return static_cast<TiffReader*>(h)->data.size(); }
int tr_map(thandle_t, void**, toff_t*) { return 0; }
void tr_unmap(thandle_t, void*, toff_t) {}

TEST(RasterExport, TiffCarriesResolutionAndUnassociatedAlpha) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
      "<rect width='10' height='10' fill='#ff0000' fill-opacity='0.5'/></svg>";
  std::string tiff;
  int w = 0, h = 0;
  ASSERT_TRUE(render_tiff(svg, "", at_dpi(144), tiff, nullptr, &w, &h, nullptr));
  EXPECT_EQ(w, 40);
  TiffReader reader{tiff, 0};
  TIFF* t = TIFFClientOpen("mem", "r", &reader, tr_read, tr_write, tr_seek, tr_close, tr_size,
                           tr_map, tr_unmap);
  ASSERT_NE(t, nullptr);
  uint16_t compression = 0, unit = 0, extra_count = 0;
  uint16_t* extra = nullptr;
  float xres = 0;
  TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(t, TIFFTAG_RESOLUTIONUNIT, &unit);
  TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
  TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
  EXPECT_EQ(compression, COMPRESSION_LZW);
  EXPECT_EQ(unit, RESUNIT_INCH);
  EXPECT_FLOAT_EQ(xres, 144);
  ASSERT_EQ(extra_count, 1);
  EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
  std::vector<unsigned char> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
  for (uint32_t y = 0; y <= 5; ++y) ASSERT_EQ(TIFFReadScanline(t, row.data(), y, 0), 1);
  EXPECT_EQ(row[0], 255);         // unpremultiplied red
  EXPECT_NEAR(row[3], 128, 1);    // half alpha
  EXPECT_EQ(row[30 * 4 + 3], 0);  // outside the drawing: transparent
  TIFFClose(t);

  std::string error;
  std::string out = "untouched";
  EXPECT_FALSE(encode_tiff_to_memory(nullptr, 1, 1, 4, 72, out, &error));
  EXPECT_EQ(error, "bad raster");
  EXPECT_EQ(out, "untouched");
}

}  // namespace
}  // namespace svgexport

#include "export/png_writer.h"

namespace svgexport {
namespace {

std::string to_base64(const std::vector<std::uint8_t>& in) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const unsigned n = (in[i] << 16) | ((i + 1 < in.size() ? in[i + 1] : 0) << 8) |
                       (i + 2 < in.size() ? in[i + 2] : 0);
    out += k[(n >> 18) & 63];
    out += k[(n >> 12) & 63];
    out += i + 1 < in.size() ? k[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? k[n & 63] : '=';
  }
  return out;
}

// Exports draw embedded images at once, never a placeholder for an image still loading.
TEST(RasterExport, EmbeddedImageIsDrawn) {
  svgscene::CairoSurface red = svgscene::make_image_surface(4, 4);
  {
    svgscene::CairoContext cr(cairo_create(red.get()));
    cairo_set_source_rgb(cr.get(), 1, 0, 0);
    cairo_paint(cr.get());
  }
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(svgscene::encode_png(red.get(), png, 1));
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
      "width='20' height='20'><image width='20' height='20' xlink:href='data:image/png;base64," +
      to_base64(png) + "'/></svg>";
  std::string out;
  svgscene::RenderStats stats;
  ASSERT_TRUE(render_png(svg, "", at_dpi(72), out, &stats, nullptr, nullptr, nullptr));
  EXPECT_EQ(stats.images_pending, 0);
  int w = 0, h = 0;
  const std::vector<unsigned char> px = decode_png(out, w, h);
  ASSERT_EQ(w, 20);
  EXPECT_EQ(px[(10 * 20 + 10) * 4], 255);
  EXPECT_EQ(px[(10 * 20 + 10) * 4 + 3], 255);
}

}  // namespace
}  // namespace svgexport
