#include "text/glyph_masks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "text/cairo_font_owner.h"

namespace svgscene {

namespace {

constexpr std::size_t kMaskBudget = 16u << 20;  // bytes of cached masks
constexpr double kMaxGlyphPixels = 256;         // larger glyphs are filled as outlines
constexpr double kMaxRunPixels = 16e6;          // coverage buffer of one run

struct GlyphMask {
  int left = 0;  // offset of the mask from the whole-pixel glyph origin
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> alpha;  // width × height
  bool tooLarge = false;            // extents beyond any sensible mask: fill the outline instead
};

struct MaskCache {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const GlyphMask>> map;
  std::size_t bytes = 0;

  static MaskCache& instance() {
    static MaskCache cache;  // thread-safe one-time initialisation, kept until exit
    return cache;
  }
};

template <typename T>
void put(std::string& key, const T& v) {
  key.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Renders one glyph at device scale with its origin at (phase_x, phase_y) / 4 of a pixel.
std::shared_ptr<const GlyphMask> render_mask(const Font& font, const cairo_matrix_t& device_font,
                                             std::uint16_t glyph, int phase_x, int phase_y) {
  auto mask = std::make_shared<GlyphMask>();
  hb_glyph_extents_t ext{};
  if (!hb_font_get_glyph_extents(font.typeface->hbFont(), glyph, &ext)) return mask;
  // Font-unit extents to device pixels (y down), with a pixel of margin for anti-aliasing.
  const double ux = device_font.xx / font.typeface->unitsPerEm();
  const double uy = device_font.yy / font.typeface->unitsPerEm();
  const double skew = device_font.xy / font.typeface->unitsPerEm();
  const double x0 = ext.x_bearing;
  const double x1 = ext.x_bearing + static_cast<double>(ext.width);
  const double ytop = ext.y_bearing;
  const double ybottom = ext.y_bearing + static_cast<double>(ext.height);
  double left = std::min(x0, x1) * ux;
  double right = std::max(x0, x1) * ux;
  const double top = -std::max(ytop, ybottom) * uy;
  const double bottom = -std::min(ytop, ybottom) * uy;
  if (skew != 0) {
    const double a = skew * -std::max(ytop, ybottom);
    const double b = skew * -std::min(ytop, ybottom);
    left += std::min(a, b);
    right += std::max(a, b);
  }
  if (!(right > left) || !(bottom > top)) return mask;
  // A malformed font can claim huge extents; no mask is made for them.
  if (right - left > 4 * kMaxGlyphPixels || bottom - top > 4 * kMaxGlyphPixels) {
    mask->tooLarge = true;
    return mask;
  }
  mask->left = static_cast<int>(std::floor(left)) - 1;
  mask->top = static_cast<int>(std::floor(top)) - 1;
  mask->width = static_cast<int>(std::ceil(right)) + 2 - mask->left;
  mask->height = static_cast<int>(std::ceil(bottom)) + 2 - mask->top;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, mask->width, mask->height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    mask->width = mask->height = 0;
    return mask;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, font.typeface->cairoFace());
  cairo_set_font_matrix(cr, &device_font);
  CairoFontOptions options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options.get());
  cairo_set_antialias(
      cr, font.edging == FontEdging::Alias ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
  const cairo_glyph_t g{glyph, phase_x / 4.0 - mask->left, phase_y / 4.0 - mask->top};
  cairo_glyph_path(cr, &g, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  mask->alpha.resize(static_cast<std::size_t>(mask->width) * mask->height);
  for (int y = 0; y < mask->height; ++y) {
    std::memcpy(mask->alpha.data() + static_cast<std::size_t>(y) * mask->width,
                data + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(mask->width));
  }
  cairo_surface_destroy(surface);
  return mask;
}

}  // namespace

std::size_t glyph_mask_cache_bytes() {
  auto& cache = MaskCache::instance();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.bytes;
}

bool paint_glyph_masks(cairo_t* cr, const Font& font, const std::vector<cairo_glyph_t>& glyphs) {
  if (!font.typeface || glyphs.empty()) return true;
  cairo_matrix_t ctm;
  cairo_get_matrix(cr, &ctm);
  if (ctm.xy != 0 || ctm.yx != 0 || !(ctm.xx > 0) || !(ctm.yy > 0)) return false;
  // The font at device scale: the run font's matrix, then the context's scale.
  cairo_matrix_t device_font;
  cairo_matrix_init(&device_font, static_cast<double>(font.size) * font.scaleX * ctm.xx, 0,
                    static_cast<double>(font.skewX) * font.size * ctm.xx,
                    static_cast<double>(font.size) * ctm.yy, 0, 0);
  if (!std::isfinite(device_font.xx) || !std::isfinite(device_font.yy) ||
      !std::isfinite(device_font.xy) || device_font.xx > kMaxGlyphPixels ||
      device_font.yy > kMaxGlyphPixels || !(device_font.xx > 0) || !(device_font.yy > 0)) {
    return false;
  }

  std::string base;
  put(base, font.typeface->uniqueID());
  put(base, device_font.xx);
  put(base, device_font.yy);
  put(base, device_font.xy);
  put(base, static_cast<std::uint8_t>(font.edging == FontEdging::Alias));

  struct Placed {
    std::shared_ptr<const GlyphMask> mask;
    long long x;  // whole-pixel device origin
    long long y;
  };
  std::vector<Placed> placed;
  placed.reserve(glyphs.size());
  long long min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool any = false;
  auto& cache = MaskCache::instance();
  for (const cairo_glyph_t& g : glyphs) {
    double dx = g.x;
    double dy = g.y;
    cairo_user_to_device(cr, &dx, &dy);
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > 1e9 || std::fabs(dy) > 1e9) {
      continue;
    }
    const double qx = std::floor(dx * 4 + 0.5);
    const double qy = std::floor(dy * 4 + 0.5);
    const long long ix = static_cast<long long>(std::floor(qx / 4));
    const long long iy = static_cast<long long>(std::floor(qy / 4));
    const int px = static_cast<int>(qx - 4.0 * ix);
    const int py = static_cast<int>(qy - 4.0 * iy);
    std::string key = base;
    put(key, static_cast<std::uint16_t>(g.index));
    put(key, static_cast<std::uint8_t>(px * 4 + py));
    std::shared_ptr<const GlyphMask> mask;
    {
      std::lock_guard<std::mutex> lock(cache.mutex);
      auto it = cache.map.find(key);
      if (it != cache.map.end()) mask = it->second;
    }
    if (!mask) {
      mask = render_mask(font, device_font, static_cast<std::uint16_t>(g.index), px, py);
      std::lock_guard<std::mutex> lock(cache.mutex);
      const std::size_t cost = mask->alpha.size() + key.size() + 64;
      if (cache.bytes + cost > kMaskBudget) {
        cache.map.clear();
        cache.bytes = 0;
      }
      if (cache.map.emplace(std::move(key), mask).second) cache.bytes += cost;
    }
    if (mask->tooLarge) return false;
    if (mask->width <= 0 || mask->height <= 0) continue;
    const long long l = ix + mask->left;
    const long long t = iy + mask->top;
    if (!any) {
      min_x = l;
      min_y = t;
      max_x = l + mask->width;
      max_y = t + mask->height;
      any = true;
    } else {
      min_x = std::min(min_x, l);
      min_y = std::min(min_y, t);
      max_x = std::max(max_x, l + mask->width);
      max_y = std::max(max_y, t + mask->height);
    }
    placed.push_back({std::move(mask), ix, iy});
  }
  if (!any) return true;

  // Only the part of the run inside the clip needs coverage.
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  cairo_restore(cr);
  const long long clip_l = static_cast<long long>(std::floor(std::max(cx0, -1e9)));
  const long long clip_t = static_cast<long long>(std::floor(std::max(cy0, -1e9)));
  const long long clip_r = static_cast<long long>(std::ceil(std::min(cx1, 1e9)));
  const long long clip_b = static_cast<long long>(std::ceil(std::min(cy1, 1e9)));
  min_x = std::max(min_x, clip_l);
  min_y = std::max(min_y, clip_t);
  max_x = std::min(max_x, clip_r);
  max_y = std::min(max_y, clip_b);
  if (max_x <= min_x || max_y <= min_y) return true;
  const long long w = max_x - min_x;
  const long long h = max_y - min_y;
  if (static_cast<double>(w) * static_cast<double>(h) > kMaxRunPixels) return false;

  const int width = static_cast<int>(w);
  const int height = static_cast<int>(h);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(stride) * height, 0);
  for (const Placed& p : placed) {
    const GlyphMask& m = *p.mask;
    const long long gl = p.x + m.left;
    const long long gt = p.y + m.top;
    const long long x_from = std::max(gl, min_x);
    const long long x_to = std::min(gl + m.width, max_x);
    const long long y_from = std::max(gt, min_y);
    const long long y_to = std::min(gt + m.height, max_y);
    for (long long y = y_from; y < y_to; ++y) {
      std::uint8_t* row = coverage.data() + static_cast<std::size_t>(y - min_y) * stride;
      const std::uint8_t* src = m.alpha.data() + static_cast<std::size_t>(y - gt) * m.width;
      for (long long x = x_from; x < x_to; ++x) {
        // Source-over of coverages, as if each glyph were painted on its own.
        const unsigned d = row[x - min_x];
        const unsigned s = src[x - gl];
        row[x - min_x] = static_cast<std::uint8_t>(d + s - (d * s + 127) / 255);
      }
    }
  }
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(coverage.data(), CAIRO_FORMAT_A8, width, height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_mask_surface(cr, surface, static_cast<double>(min_x), static_cast<double>(min_y));
  cairo_restore(cr);
  cairo_surface_finish(surface);  // the data goes away with this function
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace svgscene
