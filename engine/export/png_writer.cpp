#include "export/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace svgscene {
namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data,
           std::size_t size) {
  put32(out, static_cast<std::uint32_t>(size));
  const std::size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0, out.data() + at, static_cast<uInt>(size + 4));
  put32(out, static_cast<std::uint32_t>(crc));
}

struct Strip {
  int y0 = 0, y1 = 0;
  std::vector<std::uint8_t> raw;  // filtered rows
  std::vector<std::uint8_t> deflated;
  uLong adler = 1;
  bool ok = false;
};

// Unpremultiplies a strip's rows into RGBA with the "sub" filter, then deflates them as part of
// a larger stream: every strip but the last ends on a byte boundary (sync flush) so the pieces
// join into one valid stream.
void encode_strip(const unsigned char* data, int stride, int width, Strip& s, bool last,
                  int level) {
  const std::size_t row = static_cast<std::size_t>(width) * 4 + 1;
  s.raw.resize(row * static_cast<std::size_t>(s.y1 - s.y0));
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4);
  for (int y = s.y0; y < s.y1; ++y) {
    const auto* px =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = px[x];
      const unsigned a = p >> 24;
      std::uint8_t* o = &rgba[static_cast<std::size_t>(x) * 4];
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      o[0] = static_cast<std::uint8_t>((r * 255 + a / 2) / a);
      o[1] = static_cast<std::uint8_t>((g * 255 + a / 2) / a);
      o[2] = static_cast<std::uint8_t>((b * 255 + a / 2) / a);
      o[3] = static_cast<std::uint8_t>(a);
    }
    std::uint8_t* dst = &s.raw[row * static_cast<std::size_t>(y - s.y0)];
    dst[0] = 1;  // sub
    for (std::size_t i = 0; i < rgba.size(); ++i)
      dst[1 + i] = static_cast<std::uint8_t>(rgba[i] - (i >= 4 ? rgba[i - 4] : 0));
  }
  s.adler = adler32(1, s.raw.data(), static_cast<uInt>(s.raw.size()));
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  s.deflated.resize(deflateBound(&z, static_cast<uLong>(s.raw.size())) + 64);
  z.next_in = s.raw.data();
  z.avail_in = static_cast<uInt>(s.raw.size());
  z.next_out = s.deflated.data();
  z.avail_out = static_cast<uInt>(s.deflated.size());
  const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  s.ok = last ? rc == Z_STREAM_END : (rc == Z_OK && z.avail_in == 0);
  s.deflated.resize(z.total_out);
  deflateEnd(&z);
}

}  // namespace

bool encode_png(cairo_surface_t* image, std::vector<std::uint8_t>& out, int threads, int level) {
  if (image == nullptr || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32)
    return false;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  if (width <= 0 || height <= 0) return false;
  if (level < -1 || level > 9) level = -1;
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);

  threads = std::max(threads, 1);
  // Strips of at least 16 rows keep the compression close to a single stream's.
  const int count = std::clamp(height / 16, 1, threads * 2);
  std::vector<Strip> strips(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    strips[i].y0 = static_cast<int>(static_cast<long long>(height) * i / count);
    strips[i].y1 = static_cast<int>(static_cast<long long>(height) * (i + 1) / count);
  }
  std::vector<std::thread> pool;
  const int workers = std::min(threads, count);
  for (int w = 0; w < workers; ++w) {
    pool.emplace_back([&, w]() {
      for (int i = w; i < count; i += workers)
        encode_strip(data, stride, width, strips[i], i == count - 1, level);
    });
  }
  for (auto& t : pool) t.join();

  std::vector<std::uint8_t> idat{0x78, 0x9C};
  uLong adler = 1;
  for (const Strip& s : strips) {
    if (!s.ok) return false;
    idat.insert(idat.end(), s.deflated.begin(), s.deflated.end());
    adler = adler32_combine(adler, s.adler, static_cast<z_off_t>(s.raw.size()));
  }
  put32(idat, static_cast<std::uint32_t>(adler));

  out.clear();
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), signature, signature + 8);
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(width));
  put32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, no interlace
  chunk(out, "IHDR", ihdr.data(), ihdr.size());
  const std::size_t max_chunk = 1u << 30;
  for (std::size_t at = 0; at < idat.size(); at += max_chunk)
    chunk(out, "IDAT", idat.data() + at, std::min(max_chunk, idat.size() - at));
  chunk(out, "IEND", nullptr, 0);
  return true;
}

bool write_png_file(cairo_surface_t* image, const std::string& path, int threads, int level) {
  std::vector<std::uint8_t> bytes;
  if (!encode_png(image, bytes, threads, level)) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace svgscene
