#include "export/export_raster.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "canvas/canvas.h"
#include "export/export_prepare.h"
#include "export/png_writer.h"
#include "export/tiff_owner.h"
#include "render/view_box.h"  // parse_preserve_aspect_ratio
#include "scene/node.h"
#include "scene/writer.h"
#include "svg/normalize.h"

namespace svgexport {
namespace {

void set_error(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
}

int render_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(n, 1u, 8u));
}

// The first svg element: a top-level one, else the first met depth first below a top-level node.
const svgscene::Node* find_root(const svgscene::Node& doc) {
  for (const svgscene::Node& top : doc.children) {
    if (top.is_element() && top.kind == svgscene::ElementKind::svg) return &top;
    std::vector<std::pair<const svgscene::Node*, std::size_t>> stack{{&top, 0}};
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      if (next >= node->children.size()) {
        stack.pop_back();
        continue;
      }
      const svgscene::Node& child = node->children[next++];
      if (child.is_element() && child.kind == svgscene::ElementKind::svg) return &child;
      if (!child.children.empty()) stack.emplace_back(&child, 0);
    }
  }
  return nullptr;
}

bool c_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A length: the leading run of digits and '.', converted; -1 when the run is empty or unreadable.
double read_length(const std::string& v) {
  std::size_t n = 0;
  while (n < v.size() && ((v[n] >= '0' && v[n] <= '9') || v[n] == '.')) ++n;
  if (n == 0) return -1;
  double out = 0;
  if (svgscene::read_c_double(std::string_view(v).substr(0, n), out) == 0) return -1;
  return out;
}

std::string pixels_text(double v) { return svgscene::js_number_to_string(std::round(v)); }

}  // namespace

bool prepare(const std::string& svg, Prepared& page, std::string* error) {
  page.doc = svgscene::parse(svg);
  page.root = find_root(page.doc.root);
  if (page.root == nullptr) {
    set_error(error, "no <svg> root");
    return false;
  }
  const svgscene::Node& root = *page.root;
  std::string vb = root.attr("viewBox");
  if (vb.empty()) vb = root.attr("viewbox");
  {
    std::vector<double> nums;
    std::size_t i = 0;
    while (i < vb.size() && nums.size() < 5) {
      while (i < vb.size() && (c_space(vb[i]) || vb[i] == ',')) ++i;
      if (i >= vb.size()) break;
      double v = 0;
      const std::size_t used = svgscene::read_c_double(std::string_view(vb).substr(i), v);
      if (used == 0) break;
      nums.push_back(v);
      i += used;
    }
    // Non-finite numbers make no usable box (they would give an unbounded page).
    if (nums.size() == 4 && nums[2] > 0 && nums[3] > 0 &&
        std::all_of(nums.begin(), nums.end(), [](double v) { return std::isfinite(v); })) {
      page.has_viewbox = true;
      std::copy(nums.begin(), nums.end(), page.viewbox);
    }
  }
  const double w = read_length(root.attr("width"));
  const double h = read_length(root.attr("height"));
  if (w > 0 && h > 0) {
    page.width = std::max(w, 1.0);
    page.height = std::max(h, 1.0);
  } else if (page.has_viewbox) {
    page.width = std::max(page.viewbox[2], 1.0);
    page.height = std::max(page.viewbox[3], 1.0);
  } else {
    page.width = 612;
    page.height = 792;
    page.content = svgscene::Rect{0, 0, 612, 792};
    return true;
  }
  if (page.has_viewbox) {
    // The root's viewBox is placed on the page by its preserveAspectRatio; what lies outside
    // the viewBox but on the page is drawn too, as in a browser.
    const svgscene::AspectRatio ar =
        svgscene::parse_preserve_aspect_ratio(root.attr("preserveAspectRatio"));
    double sx = page.width / page.viewbox[2], sy = page.height / page.viewbox[3];
    if (!ar.none) sx = sy = ar.slice ? std::max(sx, sy) : std::min(sx, sy);
    page.fit_scale = sx;
    page.fit_scale_y = sy;
    page.offset[0] = (page.width - sx * page.viewbox[2]) * ar.ax;
    page.offset[1] = (page.height - sy * page.viewbox[3]) * ar.ay;
    const double x0 = page.viewbox[0] - page.offset[0] / sx;
    const double y0 = page.viewbox[1] - page.offset[1] / sy;
    page.content = svgscene::Rect{x0, y0, x0 + page.width / sx, y0 + page.height / sy};
  } else {
    page.content = svgscene::Rect{0, 0, page.width, page.height};
  }
  return true;
}

svgscene::Mat3 page_matrix(const Prepared& page) {
  if (!page.has_viewbox) return svgscene::Mat3{};
  const double sx = page.fit_scale, sy = page.fit_scale_y;
  return svgscene::Mat3{
      sx, 0, 0, sy, page.offset[0] - sx * page.viewbox[0], page.offset[1] - sy * page.viewbox[1]};
}

namespace {

// Draws into a new or factory-made surface; the chosen scale in `scale_out`.
svgscene::CairoSurface draw(const std::string& svg, const std::string& base_directory,
                            const RasterParams& p, const SurfaceFactory* factory,
                            svgscene::RenderStats* stats, int* width, int* height,
                            double* scale_out, std::string* error) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  std::string text = p.normalize ? svgnorm::normalize(svg).text : svg;
  Prepared page;
  if (!prepare(text, page, error)) return nullptr;
  double scale;
  if (p.fit_width > 0 && p.fit_height > 0) {
    scale = std::min(p.fit_width / page.width, p.fit_height / page.height);
  } else if (p.scale > 0) {
    scale = p.scale;
  } else if (p.pixel_width > 0) {
    scale = p.pixel_width / page.width;
  } else {
    if (!std::isfinite(p.dpi) || p.dpi <= 0) {
      set_error(error, "the resolution must be a finite number of dots per inch above 0");
      return nullptr;
    }
    scale = p.dpi / 72.0;
  }
  if (!std::isfinite(scale) || scale <= 0) {
    set_error(error, "the image size must be a finite number of pixels above 0");
    return nullptr;
  }
  const double pw = std::round(page.width * scale), ph = std::round(page.height * scale);
  if (!(pw <= kMaxRasterSide && ph <= kMaxRasterSide)) {
    set_error(error, "the image would be " + pixels_text(pw) + " × " + pixels_text(ph) +
                         " pixels; a side can be at most " + std::to_string(kMaxRasterSide) +
                         " pixels, so lower the resolution or the size");
    return nullptr;
  }
  const int w = std::max(static_cast<int>(pw), 1), h = std::max(static_cast<int>(ph), 1);
  const int pixel_w = pw < 2 ? 1 : w, pixel_h = ph < 2 ? 1 : h;
  if (width != nullptr) *width = pixel_w;
  if (height != nullptr) *height = pixel_h;

  svgscene::CairoSurface surface;
  if (factory != nullptr && *factory) {
    surface = (*factory)(pixel_w, pixel_h);
    if (surface && cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) surface.reset();
    if (!surface) {
      set_error(error, "surface factory failed");
      return nullptr;
    }
  } else {
    surface = svgscene::make_image_surface(pixel_w, pixel_h);
    if (!surface) {
      set_error(error, factory != nullptr ? "surface factory failed" : "SkSurfaces::Raster failed");
      return nullptr;
    }
  }
  {
    svgscene::CairoContext cr(cairo_create(surface.get()));
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    if (p.opaque) {
      cairo_set_source_rgba(cr.get(), 1, 1, 1, 1);
    } else {
      cairo_set_source_rgba(cr.get(), 0, 0, 0, 0);
    }
    cairo_paint(cr.get());
  }
  const svgscene::Mat3 base = svgscene::Mat3{scale, 0, 0, scale, 0, 0}.mul(page_matrix(page));
  svgscene::SceneRenderer renderer(page.doc.root);
  renderer.base_directory = base_directory.empty() ? "." : base_directory;
  svgscene::RenderStats s;
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(surface.get(), &ox, &oy);
  const bool tiled = cairo_surface_get_type(surface.get()) == CAIRO_SURFACE_TYPE_IMAGE &&
                     cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32 &&
                     ox == 0 && oy == 0;
  if (tiled) {
    s = renderer.render_full_parallel(surface.get(), base, page.content, render_threads());
  } else {
    svgscene::CairoContext cr(cairo_create(surface.get()));
    cairo_matrix_t m{base.a, base.b, base.c, base.d, base.e, base.f};
    cairo_set_matrix(cr.get(), &m);
    svgscene::CairoCanvas canvas(cr.get());
    s = renderer.render_full(&canvas, page.content);
  }
  cairo_surface_flush(surface.get());
  if (stats != nullptr) *stats = s;
  if (scale_out != nullptr) *scale_out = scale;
  return surface;
}

}  // namespace

svgscene::CairoSurface render_surface(const std::string& svg, const std::string& base_directory,
                                      const RasterParams& params, const SurfaceFactory& factory,
                                      svgscene::RenderStats* stats, int* width, int* height,
                                      std::string* error) {
  return draw(svg, base_directory, params, &factory, stats, width, height, nullptr, error);
}

bool render_png(const std::string& svg, const std::string& base_directory,
                const RasterParams& params, std::string& out, svgscene::RenderStats* stats,
                int* width, int* height, std::string* error) {
  double scale = 1;
  int w = 0, h = 0;
  svgscene::CairoSurface surface =
      draw(svg, base_directory, params, nullptr, stats, &w, &h, &scale, error);
  if (!surface) {
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return false;
  }
  if (cairo_surface_get_type(surface.get()) != CAIRO_SURFACE_TYPE_IMAGE) {
    set_error(error, "peekPixels failed");
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!svgscene::encode_png(surface.get(), bytes, render_threads(), 6)) {
    set_error(error, "PNG encode failed");
    return false;
  }
  std::string png(bytes.begin(), bytes.end());
  if (params.png_density) png_set_density(png, 72.0 * scale);
  out = std::move(png);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return true;
}

namespace {

std::uint32_t crc_table_entry(std::uint32_t n) {
  std::uint32_t c = n;
  for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  return c;
}

const std::uint32_t* crc_table() {
  static std::uint32_t table[256];
  static std::once_flag once;  // one-time table, filled on first use
  std::call_once(once, [] {
    for (std::uint32_t n = 0; n < 256; ++n) table[n] = crc_table_entry(n);
  });
  return table;
}

std::uint32_t get32(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

void put32(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v >> 24));
  s.push_back(static_cast<char>(v >> 16));
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v));
}

}  // namespace

bool png_set_density(std::string& png, double dpi) {
  if (!std::isfinite(dpi) || dpi <= 0) return false;
  static const char kSig[] = "\x89PNG\r\n\x1a\n";
  if (png.size() < 33 || png.compare(0, 8, kSig, 8) != 0 || get32(png, 8) != 13 ||
      png.compare(12, 4, "IHDR") != 0)
    return false;
  if (png.size() >= 45) {
    std::size_t at = 33;
    while (true) {
      if (png.size() - at < 12) break;
      const std::uint64_t len = get32(png, at);
      const std::string_view type(png.data() + at + 4, 4);
      if (type == "pHYs") return false;
      if (type == "IDAT") break;
      if (len > png.size() - at - 12) return false;
      at += static_cast<std::size_t>(len) + 12;
    }
  }
  const double ppm = std::round(dpi / 0.0254);
  if (!(ppm >= 1 && ppm <= 4294967295.0)) return false;
  const auto v = static_cast<std::uint32_t>(ppm);
  std::string chunk;
  put32(chunk, 9);
  chunk += "pHYs";
  put32(chunk, v);
  put32(chunk, v);
  chunk.push_back('\x01');
  const std::uint32_t* table = crc_table();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 4; i < chunk.size(); ++i)
    crc = table[(crc ^ static_cast<unsigned char>(chunk[i])) & 0xFF] ^ (crc >> 8);
  put32(chunk, crc ^ 0xFFFFFFFFu);
  png.insert(33, chunk);
  return true;
}

bool render_tiff(const std::string& svg, const std::string& base_directory,
                 const RasterParams& params, std::string& out, svgscene::RenderStats* stats,
                 int* width, int* height, std::string* error) {
  double scale = 1;
  int w = 0, h = 0;
  svgscene::CairoSurface surface =
      draw(svg, base_directory, params, nullptr, stats, &w, &h, &scale, error);
  if (!surface) {
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return false;
  }
  if (cairo_surface_get_type(surface.get()) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32) {
    set_error(error, "readPixels failed");
    return false;
  }
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  std::vector<unsigned char> rgba(row * static_cast<std::size_t>(h), 0);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < h; ++y) {
    const auto* px =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    unsigned char* o = rgba.data() + static_cast<std::size_t>(y) * row;
    for (int x = 0; x < w; ++x, o += 4) {
      const std::uint32_t p = px[x];
      const unsigned a = p >> 24;
      if (a == 0) continue;
      o[0] = static_cast<unsigned char>((((p >> 16) & 0xFF) * 255 + a / 2) / a);
      o[1] = static_cast<unsigned char>((((p >> 8) & 0xFF) * 255 + a / 2) / a);
      o[2] = static_cast<unsigned char>(((p & 0xFF) * 255 + a / 2) / a);
      o[3] = static_cast<unsigned char>(a);
    }
  }
  surface.reset();
  std::string tiff, why;
  if (!encode_tiff_to_memory(rgba.data(), w, h, row, 72.0 * scale, tiff, &why)) {
    set_error(error, "TIFF encode failed: " + why);
    return false;
  }
  out = std::move(tiff);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return true;
}

namespace {

// A growing in-memory file for libtiff.
struct MemoryFile {
  std::string data;
  std::size_t pos = 0;
};

tmsize_t mem_read(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (size <= 0 || f->pos >= f->data.size()) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(size), f->data.size() - f->pos);
  std::memcpy(buf, f->data.data() + f->pos, n);
  f->pos += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t mem_write(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  if (size <= 0) return 0;
  const std::size_t n = static_cast<std::size_t>(size);
  if (f->pos + n > f->data.size()) f->data.resize(f->pos + n);
  std::memcpy(f->data.data() + f->pos, buf, n);
  f->pos += n;
  return size;
}
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->data.size() : 0;
  const std::uint64_t to = base + off;
  if (to > (std::uint64_t{1} << 40)) return static_cast<toff_t>(-1);
  f->pos = static_cast<std::size_t>(to);
  return to;
}
int mem_close(thandle_t) { return 0; }
toff_t mem_size(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
int mem_map(thandle_t, void**, toff_t*) { return 0; }
void mem_unmap(thandle_t, void*, toff_t) {}

int tiff_error(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* msg = static_cast<std::string*>(user);
  if (msg->empty()) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    *msg = buf;
  }
  return 1;  // handled: nothing reaches the process-wide handler
}
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

bool encode(MemoryFile& file, const unsigned char* pixels, int width, int height,
            unsigned long row_bytes, double dpi, std::string* error) {
  if (width <= 0 || height <= 0 || pixels == nullptr ||
      row_bytes < static_cast<unsigned long>(width) * 4) {
    set_error(error, "bad raster");
    return false;
  }
  std::string why;
  TiffOptions opts(TIFFOpenOptionsAlloc());
  if (!opts) {
    set_error(error, "dest create");
    return false;
  }
  TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), tiff_error, &why);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), tiff_warning, nullptr);
  TiffHandle tif(TIFFClientOpenExt("memory", "w", &file, mem_read, mem_write, mem_seek, mem_close,
                                   mem_size, mem_map, mem_unmap, opts.get()));
  if (!tif) {
    set_error(error, why.empty() ? "dest create" : "dest create (" + why + ")");
    return false;
  }
  const float res = std::isfinite(dpi) && dpi > 0 ? static_cast<float>(dpi) : 72.0f;
  const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
  TIFF* t = tif.get();
  bool ok =
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) &&
      TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) &&
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4) &&
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra) &&
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
      TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
      TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
      TIFFSetField(t, TIFFTAG_XRESOLUTION, res) && TIFFSetField(t, TIFFTAG_YRESOLUTION, res) &&
      TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
  for (int y = 0; ok && y < height; ++y) {
    auto* row = const_cast<unsigned char*>(pixels + static_cast<std::size_t>(y) * row_bytes);
    ok = TIFFWriteScanline(t, row, static_cast<uint32_t>(y), 0) >= 0;
  }
  ok = ok && TIFFWriteDirectory(t) != 0;
  tif.reset();
  if (!ok) {
    set_error(error, why.empty() ? "finalize" : "finalize (" + why + ")");
    return false;
  }
  return true;
}

}  // namespace

bool encode_tiff_to_memory(const unsigned char* pixels, int width, int height,
                           unsigned long row_bytes, double dpi, std::string& out,
                           std::string* error) {
  MemoryFile file;
  if (!encode(file, pixels, width, height, row_bytes, dpi, error)) return false;
  out = std::move(file.data);
  return true;
}

bool encode_tiff(const std::string& path, const unsigned char* pixels, int width, int height,
                 unsigned long row_bytes, double dpi, std::string* error) {
  MemoryFile file;
  if (!encode(file, pixels, width, height, row_bytes, dpi, error)) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    set_error(error, "dest create");
    return false;
  }
  const bool ok = std::fwrite(file.data.data(), 1, file.data.size(), f) == file.data.size();
  if (std::fclose(f) != 0 || !ok) {
    set_error(error, "finalize");
    return false;
  }
  return true;
}

}  // namespace svgexport
