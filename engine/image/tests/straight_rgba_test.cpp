#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "canvas/cairo_owner.h"
#include "image/image_decode.h"

namespace svgscene {
namespace {

// A 54-byte BMP header (24 bits a pixel) claiming the given size, with no pixel data behind it.
std::vector<unsigned char> bmp_header(std::int32_t w, std::int32_t h) {
  std::vector<unsigned char> b(54, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  return b;
}

TEST(DecodeStatus, SaysWhichFailureHappened) {
  const unsigned char junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  struct Case {
    std::vector<unsigned char> bytes;
    ImageDecodeStatus status;
  } cases[] = {
      {{}, ImageDecodeStatus::empty},
      {std::vector<unsigned char>(junk, junk + sizeof junk), ImageDecodeStatus::unrecognised},
      {bmp_header(0, 4), ImageDecodeStatus::zero_size},
      {bmp_header(40000, 40000), ImageDecodeStatus::too_large},
      {bmp_header(30000, 30000), ImageDecodeStatus::too_large},  // each side fits, the area not
      {bmp_header(4, 4), ImageDecodeStatus::damaged},            // no pixel data
  };
  for (const Case& c : cases) {
    StraightImage out;
    EXPECT_EQ(decode_image_rgba(c.bytes.data(), c.bytes.size(), out), c.status);
    EXPECT_TRUE(out.pixels.empty());
    ImageDecodeStatus s = ImageDecodeStatus::ok;
    EXPECT_EQ(decode_image(c.bytes.data(), c.bytes.size(), kMaxImagePixels, &s), nullptr);
    EXPECT_EQ(s, c.status);
  }
}

TEST(Unpremultiply, RoundsHalfUpAndClearsTransparentPixels) {
  CairoSurface s = make_image_surface(4, 1);
  cairo_surface_flush(s.get());
  unsigned char* p = cairo_image_surface_get_data(s.get());
  // B, G, R, A per pixel: half-covered red, an opaque colour, colour under no coverage, and
  // colour above its alpha (not valid premultiplied data) which must cap at 255.
  const unsigned char px[16] = {0, 0, 64, 128, 10, 20, 30, 255, 50, 60, 70, 0, 200, 0, 0, 100};
  std::memcpy(p, px, sizeof px);
  cairo_surface_mark_dirty(s.get());
  std::vector<unsigned char> out;
  ASSERT_TRUE(unpremultiply_to_rgba(s.get(), out));
  const std::vector<unsigned char> want = {128, 0, 0, 128, 30, 20, 10,  255,
                                           0,   0, 0, 0,   0,  0,  255, 100};
  EXPECT_EQ(out, want);
  EXPECT_FALSE(unpremultiply_to_rgba(nullptr, out));
}

}  // namespace
}  // namespace svgscene
