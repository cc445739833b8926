#include "render/mesh_paint_servers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "canvas/cairo_owner.h"
#include "document/paint/mesh_raster.h"
#include "render/mesh_paint.h"

namespace svgscene {

bool is_mesh_kind(ElementKind kind) {
  return kind == ElementKind::meshgradient || kind == ElementKind::meshrow ||
         kind == ElementKind::meshpatch;
}
MeshRaster rasterizeMesh(const Node& mesh, const Rect& box) {
  MeshRaster r;
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!rasterizeMeshBuffer(mesh, box, rgba, w, h)) return r;
  CairoSurface s = make_image_surface(w, h);
  if (!s) return r;
  cairo_surface_flush(s.get());
  // cairo holds premultiplied native-endian ARGB; the buffer is straight RGBA.
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const std::uint8_t* in = &rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4];
    for (int x = 0; x < w; ++x, in += 4) {
      const std::uint32_t a = in[3];
      auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = a << 24 | pm(in[0]) << 16 | pm(in[1]) << 8 | pm(in[2]);
    }
  }
  cairo_surface_mark_dirty(s.get());
  r.width = w;
  r.height = h;
  r.image = share_surface(s.release());
  return r;
}

namespace {
std::mutex builder_mutex;
DiffusionMeshBuilder& builder_slot() {
  static DiffusionMeshBuilder slot;
  return slot;
}
}  // namespace

void set_diffusion_mesh_builder(DiffusionMeshBuilder builder) {
  std::lock_guard<std::mutex> lock(builder_mutex);
  builder_slot() = std::move(builder);
}

bool build_diffusion_mesh(const Node& element, const PathData& geometry, std::string_view paint,
                          const DiffusionBuildOptions& options, DiffusionMesh& out) {
  DiffusionMeshBuilder b;
  {
    std::lock_guard<std::mutex> lock(builder_mutex);
    b = builder_slot();
  }
  return b ? b(element, geometry, paint, options, out) : false;
}

}  // namespace svgscene
