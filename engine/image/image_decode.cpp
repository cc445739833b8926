// Picture decoders over libpng, libjpeg-turbo, libwebp and giflib, our own BMP reader, and the
// Mitchell cubic resampler. Every decoder checks the picture's claimed size against the pixel cap
// before it takes pixel memory, and writes straight into a cairo image surface.
#include "image/image_decode.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "canvas/cairo_owner.h"

namespace svgscene {
namespace {

static_assert(std::endian::native == std::endian::little,
              "cairo's ARGB32 is read here as B, G, R, A bytes");

// The pixel cap with the reason a decoder gave up, so callers can say which failure happened.
struct Limits {
  std::uint64_t max_pixels;
  ImageDecodeStatus status = ImageDecodeStatus::damaged;
};

bool size_ok(std::int64_t w, std::int64_t h, Limits& lim) {
  if (w <= 0 || h <= 0) {
    lim.status = ImageDecodeStatus::zero_size;
    return false;
  }
  if (w > kMaxImageSide || h > kMaxImageSide ||
      static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > lim.max_pixels) {
    lim.status = ImageDecodeStatus::too_large;
    return false;
  }
  return true;
}

SharedImage share(CairoSurface s) {
  if (!s) return nullptr;
  cairo_surface_mark_dirty(s.get());
  return share_surface(s.release());
}

inline std::uint8_t premul(unsigned c, unsigned a) {
  return static_cast<std::uint8_t>((c * a + 127) / 255);
}

// B, G, R, A bytes in place to premultiplied.
void premultiply_rows(unsigned char* data, int w, int h, int stride) {
  for (int y = 0; y < h; ++y) {
    unsigned char* p = data + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < w; ++x, p += 4) {
      const unsigned a = p[3];
      if (a == 255) continue;
      p[0] = premul(p[0], a);
      p[1] = premul(p[1], a);
      p[2] = premul(p[2], a);
    }
  }
}

// ---- PNG ----

SharedImage decode_png(const unsigned char* data, std::size_t size, Limits& lim) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return nullptr;
  if (!size_ok(img.width, img.height, lim)) {
    png_image_free(&img);
    return nullptr;
  }
  img.format = PNG_FORMAT_BGRA;
  CairoSurface s = make_image_surface(static_cast<int>(img.width), static_cast<int>(img.height));
  if (!s) {
    lim.status = ImageDecodeStatus::too_large;
    png_image_free(&img);
    return nullptr;
  }
  cairo_surface_flush(s.get());
  unsigned char* px = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  if (!png_image_finish_read(&img, nullptr, px, stride, nullptr)) {
    png_image_free(&img);
    return nullptr;
  }
  premultiply_rows(px, static_cast<int>(img.width), static_cast<int>(img.height), stride);
  return share(std::move(s));
}

// ---- JPEG ----

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void jpeg_quiet(j_common_ptr, int) {}
void jpeg_quiet_output(j_common_ptr) {}

// Only trivially destructible state lives between setjmp and a possible longjmp.
cairo_surface_t* decode_jpeg_raw(const unsigned char* data, std::size_t size, Limits& lim) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cairo_surface_t* volatile surface = nullptr;
  unsigned char* volatile row = nullptr;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  err.mgr.output_message = jpeg_quiet_output;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    if (surface != nullptr) cairo_surface_destroy(surface);
    std::free(row);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      !size_ok(cinfo.image_width, cinfo.image_height, lim)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
  if (!size_ok(w, h, lim)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    jpeg_destroy_decompress(&cinfo);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* px = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (cmyk) {
    row = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(w) * 4));
    if (row == nullptr) {
      jpeg_destroy_decompress(&cinfo);
      cairo_surface_destroy(surface);
      return nullptr;
    }
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* dst = px + static_cast<std::size_t>(cinfo.output_scanline) * stride;
    JSAMPROW rows[1] = {cmyk ? row : dst};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    if (cmyk) {
      // Adobe writes CMYK JPEGs inverted: each byte is 255 minus the ink.
      for (int x = 0; x < w; ++x) {
        const unsigned c = row[4 * x], m = row[4 * x + 1], y = row[4 * x + 2], k = row[4 * x + 3];
        dst[4 * x] = static_cast<unsigned char>(y * k / 255);
        dst[4 * x + 1] = static_cast<unsigned char>(m * k / 255);
        dst[4 * x + 2] = static_cast<unsigned char>(c * k / 255);
        dst[4 * x + 3] = 255;
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(row);
  cairo_surface_mark_dirty(surface);
  return surface;
}

SharedImage decode_jpeg(const unsigned char* data, std::size_t size, Limits& lim) {
  cairo_surface_t* s = decode_jpeg_raw(data, size, lim);
  return s != nullptr ? share_surface(s) : nullptr;
}

// ---- WebP ----

SharedImage decode_webp(const unsigned char* data, std::size_t size, Limits& lim) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return nullptr;
  if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) return nullptr;
  if (!size_ok(config.input.width, config.input.height, lim)) return nullptr;
  CairoSurface s = make_image_surface(config.input.width, config.input.height);
  if (!s) {
    lim.status = ImageDecodeStatus::too_large;
    return nullptr;
  }
  cairo_surface_flush(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  config.output.colorspace = MODE_bgrA;  // premultiplied B, G, R, A
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = cairo_image_surface_get_data(s.get());
  config.output.u.RGBA.stride = stride;
  config.output.u.RGBA.size = static_cast<std::size_t>(stride) * config.input.height;
  const VP8StatusCode status = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return nullptr;
  return share(std::move(s));
}

// ---- GIF: the first frame over a transparent canvas ----

struct GifSource {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

int gif_read(GifFileType* gif, GifByteType* out, int n) {
  auto* src = static_cast<GifSource*>(gif->UserData);
  if (n <= 0) return 0;
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), src->size - src->pos);
  std::memcpy(out, src->data + src->pos, take);
  src->pos += take;
  return static_cast<int>(take);
}

struct GifClose {
  void operator()(GifFileType* g) const {
    int e = 0;
    DGifCloseFile(g, &e);
  }
};

SharedImage decode_gif(const unsigned char* data, std::size_t size, Limits& lim) {
  GifSource src{data, size, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&src, gif_read, &error));
  if (!gif) return nullptr;
  int transparent = -1;
  // Bounded: every record consumes input, and the loop ends at the first image.
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return nullptr;
    if (type == TERMINATE_RECORD_TYPE) return nullptr;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return nullptr;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4)
        transparent = (ext[1] & 1) ? ext[4] : -1;
      while (ext != nullptr)
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return nullptr;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return nullptr;
    const GifImageDesc& d = gif->Image;
    int cw = gif->SWidth, ch = gif->SHeight;
    if (cw <= 0 || ch <= 0) {
      cw = d.Left + d.Width;
      ch = d.Top + d.Height;
    }
    if (!size_ok(cw, ch, lim) || !size_ok(d.Width, d.Height, lim)) return nullptr;
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) return nullptr;
    CairoSurface s = make_image_surface(cw, ch);
    if (!s) {
      lim.status = ImageDecodeStatus::too_large;
      return nullptr;
    }
    cairo_surface_flush(s.get());
    unsigned char* px = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    std::memset(px, 0, static_cast<std::size_t>(stride) * ch);
    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    auto put_row = [&](int y) {
      const int dy = d.Top + y;
      if (dy < 0 || dy >= ch) return;
      std::uint32_t* out =
          reinterpret_cast<std::uint32_t*>(px + static_cast<std::size_t>(dy) * stride);
      for (int x = 0; x < d.Width; ++x) {
        const int dx = d.Left + x;
        const int idx = line[static_cast<std::size_t>(x)];
        if (dx < 0 || dx >= cw || idx == transparent || idx >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[idx];
        out[dx] =
            0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
      }
    };
    if (d.Interlace) {
      static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < d.Height; y += step[pass]) {
          if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) return nullptr;
          put_row(y);
        }
    } else {
      for (int y = 0; y < d.Height; ++y) {
        if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) return nullptr;
        put_row(y);
      }
    }
    return share(std::move(s));
  }
}

// ---- BMP: uncompressed 1, 4, 8, 16, 24 and 32 bits, palettes and bit-field masks ----

std::uint32_t le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// A channel read through a bit-field mask, scaled to 0..255.
struct MaskChannel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  explicit MaskChannel(std::uint32_t m = 0) : mask(m) {
    if (m == 0) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  unsigned get(std::uint32_t v, unsigned fallback) const {
    if (mask == 0 || max == 0) return fallback;
    return static_cast<unsigned>((static_cast<std::uint64_t>((v & mask) >> shift) * 255 + max / 2) /
                                 max);
  }
};

SharedImage decode_bmp(const unsigned char* data, std::size_t size, Limits& lim) {
  if (size < 26 || data[0] != 'B' || data[1] != 'M') return nullptr;
  const std::uint64_t offset = le32(data + 10);
  const std::uint32_t hsize = le32(data + 14);
  if (hsize < 12 || 14ull + hsize > size) return nullptr;
  const unsigned char* h = data + 14;
  std::int64_t w = 0, ht = 0;
  unsigned bpp = 0;
  std::uint32_t compression = 0, colors_used = 0;
  bool core = hsize == 12;
  if (core) {
    w = le16(h + 4);
    ht = static_cast<std::int16_t>(le16(h + 6));
    bpp = le16(h + 10);
  } else {
    if (hsize < 40) return nullptr;
    w = static_cast<std::int32_t>(le32(h + 4));
    ht = static_cast<std::int32_t>(le32(h + 8));
    bpp = le16(h + 14);
    compression = le32(h + 16);
    colors_used = le32(h + 32);
  }
  const bool top_down = ht < 0;
  if (top_down) ht = -ht;
  if (!size_ok(w, ht, lim)) return nullptr;
  // 0 plain, 3 bit fields, 6 bit fields with alpha; the run-length forms are not read.
  if (compression != 0 && compression != 3 && compression != 6) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;

  std::uint32_t rm = 0, gm = 0, bm = 0, am = 0;
  std::size_t after_header = 14 + hsize;
  if (compression == 3 || compression == 6) {
    if (bpp != 16 && bpp != 32) return nullptr;
    if (hsize >= 52) {
      rm = le32(h + 40), gm = le32(h + 44), bm = le32(h + 48);
      if (hsize >= 56) am = le32(h + 52);
    } else {
      const std::size_t n = compression == 6 ? 16 : 12;
      if (after_header + n > size) return nullptr;
      rm = le32(data + after_header), gm = le32(data + after_header + 4),
      bm = le32(data + after_header + 8);
      if (compression == 6) am = le32(data + after_header + 12);
      after_header += n;
    }
  } else if (bpp == 16) {
    rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
  } else if (bpp == 32) {
    rm = 0x00FF0000, gm = 0x0000FF00, bm = 0x000000FF;
  }
  const MaskChannel R(rm), G(gm), B(bm), A(am);

  std::uint32_t palette[256] = {};
  if (bpp <= 8) {
    const std::size_t entry = core ? 3 : 4;
    std::uint64_t count = colors_used != 0 ? colors_used : (1u << bpp);
    count = std::min<std::uint64_t>(count, 256);
    if (after_header + count * entry > size) return nullptr;
    for (std::uint64_t i = 0; i < count; ++i) {
      const unsigned char* p = data + after_header + i * entry;
      palette[i] = 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
  }
  const std::uint64_t row_bytes = ((static_cast<std::uint64_t>(bpp) * w + 31) / 32) * 4;
  if (offset > size || row_bytes * static_cast<std::uint64_t>(ht) > size - offset) return nullptr;

  CairoSurface s = make_image_surface(static_cast<int>(w), static_cast<int>(ht));
  if (!s) {
    lim.status = ImageDecodeStatus::too_large;
    return nullptr;
  }
  cairo_surface_flush(s.get());
  unsigned char* px = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  bool any_alpha = false;
  for (std::int64_t y = 0; y < ht; ++y) {
    const unsigned char* src = data + offset + row_bytes * static_cast<std::uint64_t>(y);
    const std::int64_t dy = top_down ? y : ht - 1 - y;
    auto* out = reinterpret_cast<std::uint32_t*>(px + static_cast<std::size_t>(dy) * stride);
    for (std::int64_t x = 0; x < w; ++x) {
      std::uint32_t argb = 0;
      switch (bpp) {
        case 1:
          argb = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          argb = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
          break;
        case 8:
          argb = palette[src[x]];
          break;
        case 24:
          argb = 0xFF000000u | std::uint32_t(src[3 * x + 2]) << 16 |
                 std::uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
          break;
        default: {
          const std::uint32_t v = bpp == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
          const unsigned a = A.get(v, 255);
          if (a != 255) any_alpha = true;
          argb = std::uint32_t(a) << 24 | std::uint32_t(R.get(v, 0)) << 16 |
                 std::uint32_t(G.get(v, 0)) << 8 | B.get(v, 0);
        }
      }
      out[x] = argb;
    }
  }
  if (any_alpha) premultiply_rows(px, static_cast<int>(w), static_cast<int>(ht), stride);
  return share(std::move(s));
}

// ---- Mitchell resampling ----

double mitchell(double x) {
  constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
  x = std::fabs(x);
  if (x < 1)
    return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
  if (x < 2)
    return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
            (8 * B + 24 * C)) /
           6;
  return 0;
}

struct Taps {
  std::vector<int> first;      // first source index per output
  std::vector<int> count;      // number of taps per output
  std::vector<float> weights;  // flat, `width` taps per output
  int width = 0;
};

Taps make_taps(int src, int dst) {
  Taps t;
  const double scale = static_cast<double>(src) / dst;
  const double f = std::max(scale, 1.0);
  const double support = 2 * f;
  t.width = static_cast<int>(std::ceil(support)) * 2 + 1;
  t.first.resize(dst);
  t.count.resize(dst);
  t.weights.assign(static_cast<std::size_t>(dst) * t.width, 0.f);
  for (int i = 0; i < dst; ++i) {
    const double centre = (i + 0.5) * scale;
    int lo = static_cast<int>(std::floor(centre - support));
    int hi = static_cast<int>(std::ceil(centre + support));
    lo = std::max(lo, 0);
    hi = std::min(hi, src - 1);
    if (hi - lo + 1 > t.width) hi = lo + t.width - 1;
    double sum = 0;
    float* w = &t.weights[static_cast<std::size_t>(i) * t.width];
    for (int j = lo; j <= hi; ++j)
      sum += (w[j - lo] = static_cast<float>(mitchell((j + 0.5 - centre) / f)));
    if (sum != 0)
      for (int j = lo; j <= hi; ++j) w[j - lo] = static_cast<float>(w[j - lo] / sum);
    t.first[i] = lo;
    t.count[i] = std::max(hi - lo + 1, 0);
  }
  return t;
}

inline std::uint8_t clamp_byte(float v, float cap) {
  v = std::clamp(v, 0.f, cap);
  return static_cast<std::uint8_t>(v + 0.5f);
}

}  // namespace

ImageFormat sniff_image_format(const unsigned char* d, std::size_t n) {
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageFormat::png;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFormat::jpeg;
  if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0)
    return ImageFormat::webp;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
    return ImageFormat::gif;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return ImageFormat::bmp;
  return ImageFormat::unknown;
}

SharedImage decode_image(const unsigned char* data, std::size_t size, std::uint64_t max_pixels,
                         ImageDecodeStatus* status) {
  Limits lim{max_pixels};
  SharedImage out;
  if (data == nullptr || size == 0) {
    lim.status = ImageDecodeStatus::empty;
  } else {
    switch (sniff_image_format(data, size)) {
      case ImageFormat::png:
        out = decode_png(data, size, lim);
        break;
      case ImageFormat::jpeg:
        out = decode_jpeg(data, size, lim);
        break;
      case ImageFormat::webp:
        out = decode_webp(data, size, lim);
        break;
      case ImageFormat::gif:
        out = decode_gif(data, size, lim);
        break;
      case ImageFormat::bmp:
        out = decode_bmp(data, size, lim);
        break;
      case ImageFormat::unknown:
        lim.status = ImageDecodeStatus::unrecognised;
        break;
    }
  }
  if (status) *status = out ? ImageDecodeStatus::ok : lim.status;
  return out;
}

bool unpremultiply_to_rgba(cairo_surface_t* src, std::vector<unsigned char>& out) {
  out.clear();
  if (src == nullptr || cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32)
    return false;
  const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
  if (w < 1 || h < 1) return false;
  cairo_surface_flush(src);
  const unsigned char* sp = cairo_image_surface_get_data(src);
  const int stride = cairo_image_surface_get_stride(src);
  try {
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  } catch (const std::bad_alloc&) {
    out.clear();
    out.shrink_to_fit();
    return false;
  }
  unsigned char* dp = out.data();
  for (int y = 0; y < h; ++y) {
    const unsigned char* p = sp + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < w; ++x, p += 4, dp += 4) {
      const unsigned a = p[3];
      if (a == 0) continue;  // colour under no coverage is meaningless: all four bytes stay 0
      dp[3] = static_cast<unsigned char>(a);
      // cairo holds B, G, R, A; the output is R, G, B, A.
      for (int c = 0; c < 3; ++c) {
        const unsigned v = p[2 - c];
        dp[c] = a == 255 ? static_cast<unsigned char>(v)
                         : static_cast<unsigned char>(std::min(
                               255.0, std::floor(static_cast<double>(v) * 255.0 / a + 0.5)));
      }
    }
  }
  return true;
}

namespace {

// PNG straight into R, G, B, A rows: libpng's simplified reader gives unpremultiplied 8-bit
// output directly, so the picture is neither premultiplied nor copied on the way.
ImageDecodeStatus decode_png_rgba(const unsigned char* data, std::size_t size, StraightImage& out,
                                  std::uint64_t max_pixels) {
  Limits lim{max_pixels};
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return ImageDecodeStatus::damaged;
  if (!size_ok(img.width, img.height, lim)) {
    png_image_free(&img);
    return lim.status;
  }
  img.format = PNG_FORMAT_RGBA;
  try {
    out.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  } catch (const std::bad_alloc&) {
    png_image_free(&img);
    out = StraightImage{};
    return ImageDecodeStatus::too_large;
  }
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(),
                             static_cast<png_int_32>(img.width * 4), nullptr)) {
    png_image_free(&img);
    out = StraightImage{};
    return ImageDecodeStatus::damaged;
  }
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  return ImageDecodeStatus::ok;
}

}  // namespace

ImageDecodeStatus decode_image_rgba(const unsigned char* data, std::size_t size, StraightImage& out,
                                    std::uint64_t max_pixels) {
  out = StraightImage{};
  if (data != nullptr && size > 0 && sniff_image_format(data, size) == ImageFormat::png)
    return decode_png_rgba(data, size, out, max_pixels);
  ImageDecodeStatus status = ImageDecodeStatus::ok;
  SharedImage img = decode_image(data, size, max_pixels, &status);
  if (!img) return status;
  if (!unpremultiply_to_rgba(img.get(), out.pixels)) return ImageDecodeStatus::too_large;
  out.width = cairo_image_surface_get_width(img.get());
  out.height = cairo_image_surface_get_height(img.get());
  return ImageDecodeStatus::ok;
}

SharedImage resample_mitchell(cairo_surface_t* src, int width, int height) {
  if (src == nullptr || width < 1 || height < 1 ||
      cairo_surface_get_type(src) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(src) != CAIRO_FORMAT_ARGB32)
    return nullptr;
  const int sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
  if (sw < 1 || sh < 1) return nullptr;
  cairo_surface_flush(src);
  const unsigned char* sp = cairo_image_surface_get_data(src);
  const int sstride = cairo_image_surface_get_stride(src);
  const Taps tx = make_taps(sw, width), ty = make_taps(sh, height);
  // Horizontal pass into floats (rows of the source height), then vertical into the output.
  std::vector<float> mid(static_cast<std::size_t>(width) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    const unsigned char* row = sp + static_cast<std::size_t>(y) * sstride;
    float* out = &mid[static_cast<std::size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x) {
      const float* w = &tx.weights[static_cast<std::size_t>(x) * tx.width];
      float acc[4] = {0, 0, 0, 0};
      const unsigned char* p = row + static_cast<std::size_t>(tx.first[x]) * 4;
      for (int k = 0; k < tx.count[x]; ++k, p += 4)
        for (int c = 0; c < 4; ++c) acc[c] += w[k] * p[c];
      for (int c = 0; c < 4; ++c) out[4 * x + c] = acc[c];
    }
  }
  CairoSurface dst = make_image_surface(width, height);
  if (!dst) return nullptr;
  cairo_surface_flush(dst.get());
  unsigned char* dp = cairo_image_surface_get_data(dst.get());
  const int dstride = cairo_image_surface_get_stride(dst.get());
  for (int y = 0; y < height; ++y) {
    const float* w = &ty.weights[static_cast<std::size_t>(y) * ty.width];
    unsigned char* out = dp + static_cast<std::size_t>(y) * dstride;
    for (int x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < ty.count[y]; ++k) {
        const float* m = &mid[(static_cast<std::size_t>(ty.first[y] + k) * width + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += w[k] * m[c];
      }
      // Premultiplied: colour never exceeds alpha after the cubic's overshoot.
      const std::uint8_t a = clamp_byte(acc[3], 255.f);
      out[4 * x + 3] = a;
      for (int c = 0; c < 3; ++c) out[4 * x + c] = clamp_byte(acc[c], a);
    }
  }
  return share(std::move(dst));
}

}  // namespace svgscene
