#include "raster/image_sampling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "image/image_loader.h"
#include "scene/hit_index.h"
#include "scene/transforms.h"

namespace svgscene {
namespace {

// Files above this are refused before they are read (the renderer's cap).
constexpr std::uint64_t kMaxImageFileBytes = ImageLoadOptions{}.max_file_bytes;

// The reference's scheme, compared in lower case.
bool has_scheme(std::string_view s, std::string_view lower_scheme) {
  return lowercase_copy(std::string(s.substr(0, lower_scheme.size()))) == lower_scheme;
}

ImageBitmap decode_bytes(const std::vector<unsigned char>& bytes) {
  if (bytes.empty()) return nullptr;
  auto out = std::make_shared<StraightImage>();
  if (decode_image_rgba(bytes.data(), bytes.size(), *out) != ImageDecodeStatus::ok) return nullptr;
  return out;
}

struct CacheEntry {
  std::uint64_t nid = 0;
  std::string href;
  ImageBitmap bitmap;
  std::uint64_t stamp = 0;
};

struct BitmapCache {
  std::mutex mutex;
  std::vector<CacheEntry> entries;
  std::uint64_t counter = 0;
};

constexpr std::size_t kCacheEntries = 6;

BitmapCache& cache() {
  static BitmapCache* c = new BitmapCache;  // lives for the process; never torn down under a user
  return *c;
}

bool is_image_element(const Node& node) {
  return node.is_element() && localName(node.tag) == "image";
}

// Alignment of one axis from the text around the "Y" of an alignment token.
double align_value(std::string_view part) {
  if (part == "Min") return 0;
  if (part == "Max") return 1;
  return 0.5;
}

}  // namespace

ImageBitmap decode_image_href(std::string_view href, std::string_view base_directory) {
  const std::string trimmed = trim_whitespace(href);  // the C locale's isspace set
  href = trimmed;
  if (href.empty()) return nullptr;
  registerImageCodecs();
  if (has_scheme(href, "data:")) {
    const std::size_t comma = href.find(',');
    if (comma == std::string_view::npos) return nullptr;
    std::string header(href.substr(5, comma - 5));
    header = lowercase_copy(std::move(header));
    if (header.find("base64") == std::string::npos) return nullptr;
    return decode_bytes(decode_base64(href.substr(comma + 1)));
  }
  std::string_view path = href;
  if (has_scheme(path, "file://")) path.remove_prefix(7);
  std::string full;
  if (!path.empty() && path.front() == '/') {
    full.assign(path);
  } else {
    full.assign(base_directory.empty() ? std::string_view(".") : base_directory);
    full += '/';
    full.append(path);
  }
  if (full.find('\0') != std::string::npos) return nullptr;
  std::vector<unsigned char> bytes;
  if (!read_regular_file(full, kMaxImageFileBytes, bytes)) return nullptr;
  return decode_bytes(bytes);
}

ImageBitmap image_bitmap(const Node& node, std::string_view base_directory) {
  const std::string href = node.href();
  if (href.empty()) return nullptr;
  if (node.nid == 0) return decode_image_href(href, base_directory);
  BitmapCache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  for (CacheEntry& e : c.entries) {
    if (e.nid == node.nid && e.href == href) {
      e.stamp = ++c.counter;
      return e.bitmap;
    }
  }
  ImageBitmap decoded = decode_image_href(href, base_directory);
  for (CacheEntry& e : c.entries) {
    if (e.nid == node.nid) {
      e.href = href;
      e.bitmap = decoded;
      e.stamp = ++c.counter;
      return decoded;
    }
  }
  if (c.entries.size() >= kCacheEntries) {
    auto oldest = std::min_element(
        c.entries.begin(), c.entries.end(),
        [](const CacheEntry& a, const CacheEntry& b) { return a.stamp < b.stamp; });
    c.entries.erase(oldest);
  }
  c.entries.push_back(CacheEntry{node.nid, href, decoded, ++c.counter});
  return decoded;
}

void clear_image_bitmaps() {
  BitmapCache& c = cache();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.entries.clear();
}

ImagePixelSize image_pixel_size(const Node& node, std::string_view base_directory) {
  if (!is_image_element(node)) return {};
  const ImageBitmap bm = image_bitmap(node, base_directory);
  if (!bm) return {};
  return ImagePixelSize{true, bm->width, bm->height};
}

ImageSample bitmap_pixel_at(const StraightImage& bitmap, std::int64_t x, std::int64_t y) {
  if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) return {};
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                          static_cast<std::size_t>(x)) *
                         4;
  if (at + 4 > bitmap.pixels.size()) return {};
  const unsigned char* p = bitmap.pixels.data() + at;
  return ImageSample{true, p[0], p[1], p[2], p[3] / 255.0, 1};
}

ImageSample image_pixel_at(const Node& node, std::int64_t x, std::int64_t y,
                           std::string_view base_directory) {
  if (!is_image_element(node)) return {};
  const ImageBitmap bm = image_bitmap(node, base_directory);
  if (!bm) return {};
  return bitmap_pixel_at(*bm, x, y);
}

LocalPlacement image_local_placement(const Node& node, std::int32_t bitmap_width,
                                     std::int32_t bitmap_height) {
  const double x = node.num("x", 0), y = node.num("y", 0);
  const double width = node.num("width", 0), height = node.num("height", 0);
  if (!(bitmap_width > 0 && bitmap_height > 0 && width > 0 && height > 0)) return {};

  std::vector<std::string_view> tokens;
  const std::string par = node.attr("preserveAspectRatio");
  const std::string trimmed = trim_whitespace(par);
  std::string_view rest = trimmed;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
    tokens.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
      rest.remove_prefix(1);
  }
  std::size_t i = 0;
  if (!tokens.empty() && lowercase_copy(std::string(tokens[0])) == "defer") i = 1;
  double ax = 0.5, ay = 0.5;
  bool uniform = true;
  if (i < tokens.size()) {
    const std::string_view tok = tokens[i++];
    if (lowercase_copy(std::string(tok)) == "none") {
      uniform = false;
    } else {
      const std::size_t ypos = tok.find('Y');
      if (ypos != std::string_view::npos && tok.size() > 3) {
        const std::string_view xpart = ypos == 0 ? tok.substr(1) : tok.substr(1, ypos - 1);
        ax = align_value(xpart);
        ay = align_value(tok.substr(ypos + 1));
      }
    }
  }
  const bool slice = i < tokens.size() && lowercase_copy(std::string(tokens[i])) == "slice";

  double sx = width / bitmap_width, sy = height / bitmap_height;
  if (uniform) sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
  const double tx = x + (width - bitmap_width * sx) * ax;
  const double ty = y + (height - bitmap_height * sy) * ay;
  return LocalPlacement{true, Mat3{sx, 0, 0, sy, tx, ty}};
}

ImagePlacement image_placement(const Node& root, const Node& node,
                               std::string_view base_directory) {
  ImagePlacement out;
  if (!is_image_element(node)) return out;
  const ImageBitmap bm = image_bitmap(node, base_directory);
  if (!bm) return out;
  const LocalPlacement local = image_local_placement(node, bm->width, bm->height);
  if (!local.ok) return out;
  const Mat3 abs = node.nid == 0 ? Mat3{} : absolute_transform(root, node.nid);
  const Mat3 m = abs.mul(local.matrix);
  out.forward = m;
  const double det = m.a * m.d - m.b * m.c;
  if (!(std::fabs(det) > 1e-12)) return out;
  out.inverse = Mat3{m.d / det,
                     -m.b / det,
                     -m.c / det,
                     m.a / det,
                     (m.c * m.f - m.d * m.e) / det,
                     (m.b * m.e - m.a * m.f) / det};
  out.ok = true;
  return out;
}

ImageSample image_average_in_region(const Node& root, const Node& node, const PathData& region,
                                    bool even_odd, std::int32_t samples,
                                    std::string_view base_directory) {
  if (region.segs.empty() || !is_image_element(node)) return {};
  const ImageBitmap bm = image_bitmap(node, base_directory);
  if (!bm) return {};
  const ImagePlacement pl = image_placement(root, node, base_directory);
  if (!pl.ok) return {};
  const Rect box = region.bbox();
  if (box.empty()) return {};

  Rect px;
  for (const Point& corner :
       {Point{box.x0, box.y0}, Point{box.x1, box.y0}, Point{box.x0, box.y1}, Point{box.x1, box.y1}})
    px.add(pl.inverse.apply(corner));
  // Clamped while still doubles: a cast of a huge or NaN coordinate to int is undefined.
  const double lo_x = std::max(std::floor(px.x0), 0.0), lo_y = std::max(std::floor(px.y0), 0.0);
  const double hi_x = std::min(std::ceil(px.x1), static_cast<double>(bm->width));
  const double hi_y = std::min(std::ceil(px.y1), static_cast<double>(bm->height));
  if (!(hi_x > lo_x && hi_y > lo_y)) return {};
  const std::int64_t x0 = static_cast<std::int64_t>(lo_x), y0 = static_cast<std::int64_t>(lo_y);
  const std::int64_t x1 = static_cast<std::int64_t>(hi_x), y1 = static_cast<std::int64_t>(hi_y);

  const std::int64_t n = samples < 1 ? 32 : samples;
  const std::int64_t step_x = std::max<std::int64_t>(1, (n + (x1 - 1) - x0) / n);
  const std::int64_t step_y = std::max<std::int64_t>(1, (n + (y1 - 1) - y0) / n);
  // Flattened once, as PathData::contains would flatten it for every sample.
  const std::vector<Polyline> outline = region.flatten(0.05);
  double sr = 0, sg = 0, sb = 0, sw = 0;
  std::uint64_t count = 0;
  for (std::int64_t y = y0; y < y1; y += step_y) {
    for (std::int64_t x = x0; x < x1; x += step_x) {
      const Point centre = pl.forward.apply(Point{x + 0.5, y + 0.5});
      if (!polylines_contain(outline, centre, even_odd)) continue;
      const unsigned char* p =
          bm->pixels.data() + (static_cast<std::size_t>(y) * bm->width + x) * 4;
      const double w = p[3] / 255.0;
      sr += p[0] * w;
      sg += p[1] * w;
      sb += p[2] * w;
      sw += w;
      ++count;
    }
  }
  if (count > 0 && sw > 0) {
    auto channel = [&](double sum) {
      return static_cast<std::int32_t>(std::round(std::clamp(sum / sw, 0.0, 255.0)));
    };
    return ImageSample{true, channel(sr), channel(sg), channel(sb), sw / count, count};
  }
  if (count > 0) {
    ImageSample none;
    none.count = count;
    return none;
  }
  const Point c = pl.inverse.apply(Point{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2});
  const double fx = std::floor(c.x), fy = std::floor(c.y);
  if (!(fx >= 0 && fy >= 0 && fx < bm->width && fy < bm->height)) return {};
  return bitmap_pixel_at(*bm, static_cast<std::int64_t>(fx), static_cast<std::int64_t>(fy));
}

}  // namespace svgscene
