// Colour-space conversion and the colour and compositing primitives.
#include "filter/filter_ops.h"

#include <cmath>
#include <cstring>

#include "canvas/cairo_owner.h"

namespace svgscene {
namespace {

using Tables = std::array<std::array<std::uint8_t, 256>, 2>;

const Tables& conversion_tables() {
  // One-time tables, read-only afterwards.
  static const Tables tables = [] {
    Tables t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      const double lin = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
      const double srgb = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
      t[0][i] = static_cast<std::uint8_t>(std::lround(lin * 255));
      t[1][i] = static_cast<std::uint8_t>(std::lround(srgb * 255));
    }
    return t;
  }();
  return tables;
}

inline std::uint32_t div255(std::uint32_t v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

inline std::uint8_t to_byte(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(v * 255 + 0.5);
}

// Rows [y0, y1) of `img` as a cairo surface over the same memory; cairo never frees it.
CairoSurface rows_surface(const FilterImage& img, int y0, int y1) {
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(img.row(y0)));
  cairo_surface_t* s = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, img.width(),
                                                           y1 - y0, img.stride());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return CairoSurface(s);
}

// Runs fn(y) for each row of `area`.
template <typename Fn>
void for_rows(const PixelRect& area, RowPool* pool, Fn&& fn) {
  if (area.empty()) return;
  run_rows(
      pool, area.height(),
      [&](int b, int e) {
        for (int i = b; i < e; ++i) fn(area.y0 + i);
      },
      16);
}

}  // namespace

const std::uint8_t* srgb_to_linear_table() { return conversion_tables()[0].data(); }
const std::uint8_t* linear_to_srgb_table() { return conversion_tables()[1].data(); }

void convert_color_space_into(const FilterImage& src, FilterImage& dst, FilterColorSpace from,
                              FilterColorSpace to, const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(dst.bounds()).intersect(src.bounds());
  if (from == to) {
    if (&src != &dst) copy_area(src, dst, area);
    return;
  }
  const std::uint8_t* lut =
      to == FilterColorSpace::linearRGB ? srgb_to_linear_table() : linear_to_srgb_table();
  for_rows(area, pool, [&](int y) {
    const std::uint32_t* s = src.row(y);
    std::uint32_t* d = dst.row(y);
    std::uint32_t last_in = 0, last_out = 0;
    for (int x = area.x0; x < area.x1; ++x) {
      const std::uint32_t p = s[x];
      const std::uint32_t a = pixel_a(p);
      if (a == 0) {
        d[x] = 0;
        continue;
      }
      if (p != last_in) {
        last_in = p;
        if (a == 255) {
          last_out = pack_argb(255, lut[pixel_r(p)], lut[pixel_g(p)], lut[pixel_b(p)]);
        } else {
          const std::uint32_t u = unpremultiply_argb(p);
          last_out =
              premultiply_argb(pack_argb(a, lut[pixel_r(u)], lut[pixel_g(u)], lut[pixel_b(u)]));
        }
      }
      d[x] = last_out;
    }
  });
}

void convert_color_space(FilterImage& img, FilterColorSpace from, FilterColorSpace to,
                         const PixelRect& area, RowPool* pool) {
  convert_color_space_into(img, img, from, to, area, pool);
}

std::uint32_t color_in_space(std::uint32_t argb, FilterColorSpace space) {
  if (space == FilterColorSpace::sRGB) return argb;
  const std::uint8_t* lut = srgb_to_linear_table();
  return pack_argb(pixel_a(argb), lut[pixel_r(argb)], lut[pixel_g(argb)], lut[pixel_b(argb)]);
}

void fill_rect(FilterImage& out, const PixelRect& area_in, std::uint32_t premultiplied) {
  const PixelRect area = area_in.intersect(out.bounds());
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* r = out.row(y);
    std::fill(r + area.x0, r + area.x1, premultiplied);
  }
}

void copy_area(const FilterImage& in, FilterImage& out, const PixelRect& area_in) {
  const PixelRect area = area_in.intersect(out.bounds()).intersect(in.bounds());
  for (int y = area.y0; y < area.y1; ++y) {
    std::memcpy(out.row(y) + area.x0, in.row(y) + area.x0, std::size_t(area.width()) * 4);
  }
}

void composite_with_operator(const FilterImage& bg, const FilterImage& fg, FilterImage& out,
                             cairo_operator_t op, const PixelRect& area_in, RowPool* pool) {
  const PixelRect area =
      area_in.intersect(out.bounds()).intersect(bg.bounds()).intersect(fg.bounds());
  if (area.empty()) return;
  run_rows(
      pool, area.height(),
      [&](int b, int e) {
        const int y0 = area.y0 + b;
        const int y1 = area.y0 + e;
        for (int y = y0; y < y1; ++y) {
          std::memcpy(out.row(y) + area.x0, bg.row(y) + area.x0, std::size_t(area.width()) * 4);
        }
        CairoSurface dst = rows_surface(out, y0, y1);
        CairoSurface src = rows_surface(fg, y0, y1);
        if (!dst || !src) return;
        CairoContext cr(cairo_create(dst.get()));
        cairo_rectangle(cr.get(), area.x0, 0, area.width(), y1 - y0);
        cairo_clip(cr.get());
        cairo_set_operator(cr.get(), op);
        cairo_set_source_surface(cr.get(), src.get(), 0, 0);
        cairo_paint(cr.get());
        cr.reset();
        cairo_surface_flush(dst.get());
      },
      16);
}

void composite_arithmetic(const FilterImage& i1, const FilterImage& i2, FilterImage& out, double k1,
                          double k2, double k3, double k4, const PixelRect& area_in,
                          RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  const double inv = 1.0 / 255;
  const float fk1 = saturate_float(k1 * inv * inv);
  const float fk2 = saturate_float(k2 * inv);
  const float fk3 = saturate_float(k3 * inv);
  const float fk4 = saturate_float(k4);
  for_rows(area, pool, [&](int y) {
    const std::uint32_t* a = i1.row(y);
    const std::uint32_t* b = i2.row(y);
    std::uint32_t* o = out.row(y);
    for (int x = area.x0; x < area.x1; ++x) {
      const std::uint32_t p = a[x];
      const std::uint32_t q = b[x];
      std::uint32_t ch[4];
      for (int s = 0; s < 4; ++s) {
        const float c1 = static_cast<float>((p >> (8 * s)) & 0xFF);
        const float c2 = static_cast<float>((q >> (8 * s)) & 0xFF);
        const float v = fk1 * c1 * c2 + fk2 * c1 + fk3 * c2 + fk4;
        ch[s] = to_byte(v);
      }
      // Premultiplied colour never exceeds its alpha.
      const std::uint32_t al = ch[3];
      o[x] = pack_argb(al, std::min(ch[2], al), std::min(ch[1], al), std::min(ch[0], al));
    }
  });
}

void merge_over(FilterImage& dst, const FilterImage& src, const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(dst.bounds()).intersect(src.bounds());
  for_rows(area, pool, [&](int y) {
    const std::uint32_t* s = src.row(y);
    std::uint32_t* d = dst.row(y);
    for (int x = area.x0; x < area.x1; ++x) {
      const std::uint32_t sp = s[x];
      const std::uint32_t sa = pixel_a(sp);
      if (sa == 255) {
        d[x] = sp;
      } else if (sa != 0 || sp != 0) {
        const std::uint32_t dp = d[x];
        const std::uint32_t k = 255 - sa;
        d[x] =
            pack_argb(sa + div255(pixel_a(dp) * k), pixel_r(sp) + div255(pixel_r(dp) * k),
                      pixel_g(sp) + div255(pixel_g(dp) * k), pixel_b(sp) + div255(pixel_b(dp) * k));
      }
    }
  });
}

void color_matrix(const FilterImage& in, FilterImage& out, const ColorMatrix& m,
                  const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  float f[20];
  for (int i = 0; i < 20; ++i) f[i] = saturate_float(m[i]);
  auto apply = [&f](std::uint32_t p) {
    const std::uint32_t a = pixel_a(p);
    float c[4] = {0, 0, 0, a / 255.0f};
    if (a != 0) {
      const float inv = 1.0f / a;
      c[0] = pixel_r(p) * inv;
      c[1] = pixel_g(p) * inv;
      c[2] = pixel_b(p) * inv;
    }
    float o[4];
    for (int r = 0; r < 4; ++r) {
      const float* row = f + r * 5;
      o[r] = row[0] * c[0] + row[1] * c[1] + row[2] * c[2] + row[3] * c[3] + row[4];
      o[r] = o[r] > 0 ? (o[r] < 1 ? o[r] : 1) : 0;
    }
    const std::uint32_t oa = to_byte(o[3]);
    return pack_argb(oa, to_byte(o[0] * o[3]), to_byte(o[1] * o[3]), to_byte(o[2] * o[3]));
  };
  const std::uint32_t transparent = apply(0);
  for_rows(area, pool, [&](int y) {
    const std::uint32_t* s = in.row(y);
    std::uint32_t* d = out.row(y);
    std::uint32_t last_in = 0, last_out = transparent;
    for (int x = area.x0; x < area.x1; ++x) {
      const std::uint32_t p = s[x];
      if (p != last_in) {
        last_in = p;
        last_out = apply(p);
      }
      d[x] = last_out;
    }
  });
}

void component_transfer(const FilterImage& in, FilterImage& out, const TransferTables& t,
                        const PixelRect& area_in, RowPool* pool) {
  const PixelRect area = area_in.intersect(out.bounds());
  auto apply = [&t](std::uint32_t p) {
    const std::uint32_t u = unpremultiply_argb(p);
    return premultiply_argb(
        pack_argb(t[3][pixel_a(u)], t[0][pixel_r(u)], t[1][pixel_g(u)], t[2][pixel_b(u)]));
  };
  for_rows(area, pool, [&](int y) {
    const std::uint32_t* s = in.row(y);
    std::uint32_t* d = out.row(y);
    std::uint32_t last_in = 0, last_out = apply(0);
    for (int x = area.x0; x < area.x1; ++x) {
      const std::uint32_t p = s[x];
      if (p != last_in) {
        last_in = p;
        last_out = apply(p);
      }
      d[x] = last_out;
    }
  });
}

void offset_image(const FilterImage& in, FilterImage& out, int dx, int dy,
                  const PixelRect& area_in) {
  const PixelRect area = area_in.intersect(out.bounds());
  // Source pixels that exist: in's bounds shifted by (dx, dy).
  const PixelRect from = in.bounds().translate(dx, dy).intersect(area);
  for (int y = from.y0; y < from.y1; ++y) {
    std::memcpy(out.row(y) + from.x0, in.row(y - dy) + (from.x0 - dx),
                std::size_t(from.width()) * 4);
  }
}

void tile_image(const FilterImage& in, const PixelRect& tile_in, FilterImage& out,
                const PixelRect& area_in) {
  const PixelRect area = area_in.intersect(out.bounds());
  const PixelRect tile = tile_in.intersect(in.bounds());
  if (tile.empty() || area.empty()) return;
  const int tw = tile.width();
  const int th = tile.height();
  auto wrap = [](int v, int origin, int size) {
    int m = (v - origin) % size;
    if (m < 0) m += size;
    return origin + m;
  };
  for (int y = area.y0; y < area.y1; ++y) {
    const std::uint32_t* s = in.row(wrap(y, tile.y0, th));
    std::uint32_t* d = out.row(y);
    int x = area.x0;
    while (x < area.x1) {
      const int sx = wrap(x, tile.x0, tw);
      const int run = std::min(area.x1 - x, tile.x1 - sx);
      std::memcpy(d + x, s + sx, std::size_t(run) * 4);
      x += run;
    }
  }
}

}  // namespace svgscene
