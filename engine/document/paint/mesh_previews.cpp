#include "document/paint/mesh_previews.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "document/appearance/swatch_library.h"
#include "document/paint/mesh_raster.h"
#include "document/paint/mesh_readback.h"
#include "scene/base64.h"
#include "scene/json_string.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// Straight RGBA rows into PNG bytes; false on any libpng error.
bool encode_rgba_png(const std::vector<std::uint8_t>& pixels, int width, int height,
                     std::vector<std::uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
        pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The writer's text escaping plus double quotes, for a value written between double quotes.
std::string xml_attr_escape(const std::string& s) {
  std::string out;
  for (char c : escape_text(s)) {
    if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string meshPreviewDataURI(const Node& mesh, const Rect& box) {
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  if (!rasterizeMeshBuffer(mesh, box, pixels, w, h)) return "";
  std::vector<std::uint8_t> png;
  if (!encode_rgba_png(pixels, w, h, png) || png.empty()) return "";
  return "data:image/png;base64," +
         base64_encode(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

std::string matrix_text(const Mat3& m) {
  return "matrix(" + format_js_number(m.a) + " " + format_js_number(m.b) + " " +
         format_js_number(m.c) + " " + format_js_number(m.d) + " " + format_js_number(m.e) + " " +
         format_js_number(m.f) + ")";
}

std::string mesh_previews_json(const Scene& scene, const MeshPreviewFn& preview,
                               const MeshSkipFn& skip) {
  std::string out = "{";
  int n = 0;
  if (!preview) return "{}";
  // Pre-order with an explicit stack: documents may nest deeply.
  std::vector<const Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
      stack.push_back(&*it);
    if (!node->is_element() ||
        !(is_basic_shape_kind(node->kind) || node->kind == ElementKind::text))
      continue;
    if (skip && skip(*node)) continue;
    const Node* mesh = nullptr;
    for (PaintTarget t : {PaintTarget::fill, PaintTarget::stroke}) {
      const Node* m = resolve_paint_url(scene, node->attr(paintTargetName(t)));
      if (m != nullptr && localName(m->tag) == "meshgradient") {
        mesh = m;
        break;
      }
    }
    if (mesh == nullptr) continue;
    const Rect box = node_geometry(*node).bbox();
    if (!(box.x0 < box.x1 && box.y0 < box.y1)) continue;
    const std::string uri = preview(*mesh, box);
    if (uri.empty()) continue;
    const std::string own_id = node->attr("id");
    const std::string shape = own_id.empty() ? "fnwa_mesh_shape_" + std::to_string(n) : own_id;
    const std::string clip = "fnwa_mesh_clip_" + std::to_string(n);
    const std::string shape_x = xml_attr_escape(shape);
    const Mat3 abs = absolute_transform(scene.root(), node->nid);
    std::string fragment = "<g data-fnwa-mesh=\"1\" data-fnwa-mesh-shape=\"" + shape_x +
                           "\" pointer-events=\"none\" transform=\"" + matrix_text(abs) + "\">";
    fragment += "<clipPath id=\"" + clip +
                "\" clipPathUnits=\"userSpaceOnUse\" data-fnwa-mesh=\"1\"><use xlink:href=\"#" +
                shape_x + "\"";
    if (!node->attr("transform").empty()) {
      // A singular transform cancels to the identity.
      const Mat3 inv = invert_transform(local_transform(*node)).value_or(Mat3{});
      fragment += " transform=\"" + matrix_text(inv) + "\"";
    }
    fragment += "/></clipPath>";
    const auto side = [](double v) {
      const double c = std::ceil(v);
      return std::to_string(static_cast<long long>(c > 1 && c < 1e15 ? c : (c >= 1e15 ? 1e15 : 1)));
    };
    fragment += "<image width=\"" + side(box.x1 - box.x0) + "\" height=\"" + side(box.y1 - box.y0) +
                "\" x=\"" + format_js_number(box.x0) + "\" y=\"" + format_js_number(box.y0) +
                "\" xlink:href=\"" + uri +
                "\" data-fnwa-mesh=\"1\" pointer-events=\"none\" clip-path=\"url(#" + clip +
                ")\"/></g>";
    if (n > 0) out += ',';
    out += '"';
    out += json_escape(shape);
    out += "\":\"";
    out += json_escape(fragment);
    out += '"';
    ++n;
  }
  out += '}';
  return out;
}

}  // namespace svgscene
