// Arbitrary bytes through the content sniffer and the picture decoders, under a small pixel cap so
// that a claimed canvas above it is refused before pixel memory is taken. The first byte picks a
// format whose signature replaces the input's first bytes, so every decoder is reached by most
// inputs, not only by those that happen to start with its magic; BMP, read by our own code, gets
// the largest share. A decoded picture must honour the cap and survive a Mitchell downscale.
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_decode.h"
#include "image/image_loader.h"
#include "scene/base64.h"

namespace {

constexpr std::uint64_t kCap = 512 * 512;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 256 * 1024) return 0;
  using namespace svgscene;
  std::vector<unsigned char> bytes(data + 1, data + size);
  static const std::string kMagic[] = {
      "", "\x89PNG\r\n\x1a\n", "\xFF\xD8\xFF", "GIF89a", "GIF87a", "BM", "BM", "BM"};
  const std::string& magic = kMagic[data[0] % 8];
  if (!magic.empty() && bytes.size() >= magic.size())
    std::memcpy(bytes.data(), magic.data(), magic.size());
  if (data[0] % 8 == 0 && bytes.size() >= 12 && (data[0] & 8)) {
    std::memcpy(bytes.data(), "RIFF", 4);
    std::memcpy(bytes.data() + 8, "WEBP", 4);
  }

  const ImageFormat format = sniff_image_format(bytes.data(), bytes.size());
  SharedImage image = decode_image(bytes.data(), bytes.size(), kCap);
  if (image) {
    check(format != ImageFormat::unknown, "a decoded picture has a known format");
    cairo_surface_t* s = image.get();
    check(cairo_surface_status(s) == CAIRO_STATUS_SUCCESS, "a decoded surface is sound");
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    check(w > 0 && h > 0 && std::uint64_t(w) * std::uint64_t(h) <= kCap, "the pixel cap holds");
    // Premultiplied: no colour byte above its alpha.
    const unsigned char* px = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = px + static_cast<std::size_t>(y) * stride + 4 * x;
        check(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3], "pixels are premultiplied");
      }
    resample_mitchell(s, std::max(1, w / 3), std::max(1, h / 2));
  }
  // The same bytes as an embedded data URL, as a document carries them.
  if (bytes.size() < 4096) {
    const std::string url =
        "data:image/png;base64," +
        base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ImageLoadOptions options;
    options.allow_files = false;
    options.max_pixels = kCap;
    SharedImage again = loadImageFromHref(url, "", options);
    check(static_cast<bool>(again) == static_cast<bool>(image),
          "a data URL decodes as its bytes do");
  }
  return 0;
}
