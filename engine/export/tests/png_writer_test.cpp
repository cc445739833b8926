#include "export/png_writer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "canvas/cairo_owner.h"
#include "canvas/tests/render_test_util.h"

namespace svgscene {
namespace {

struct Reader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

TEST(PngWriter, RoundTripsThroughADecoder) {
  // Odd sizes, translucent and transparent pixels, strips split over several threads.
  CairoSurface image = make_image_surface(123, 77);
  {
    CairoContext cr(cairo_create(image.get()));
    cairo_set_source_rgba(cr.get(), 0.2, 0.6, 0.9, 0.5);
    cairo_arc(cr.get(), 60, 38, 30, 0, 6.3);
    cairo_fill(cr.get());
    cairo_set_source_rgb(cr.get(), 1, 0.5, 0);
    cairo_rectangle(cr.get(), 0, 60, 123, 17);
    cairo_fill(cr.get());
  }
  for (int threads : {1, 3, 8}) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encode_png(image.get(), bytes, threads));
    Reader r{&bytes};
    CairoSurface back(cairo_image_surface_create_from_png_stream(read_bytes, &r));
    ASSERT_EQ(cairo_surface_status(back.get()), CAIRO_STATUS_SUCCESS) << threads;
    const auto d = testing_util::compare_images(image.get(), back.get(), 2);
    EXPECT_TRUE(d.same_size);
    EXPECT_EQ(d.bad_fraction, 0.0) << threads;  // unpremultiplying loses at most a step
  }
  std::vector<std::uint8_t> none;
  EXPECT_FALSE(encode_png(nullptr, none, 2));
}

}  // namespace
}  // namespace svgscene
