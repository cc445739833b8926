#include "render/mesh_paint_servers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "canvas/cairo_owner.h"
#include "render/mesh_paint.h"
#include "render/style_values.h"
#include "scene/boxes.h"
#include "scene/transforms.h"

namespace svgscene {

bool is_mesh_kind(ElementKind kind) {
  return kind == ElementKind::meshgradient || kind == ElementKind::meshrow ||
         kind == ElementKind::meshpatch;
}
MeshRaster rasterizeMesh(const Node& mesh, const Rect& box) {
  MeshRaster r;
  if (box.empty()) return r;
  const double w = std::ceil(box.x1 - box.x0), h = std::ceil(box.y1 - box.y0);
  r.width = static_cast<std::int32_t>(std::max(1.0, std::min(w, 4097.0)));
  r.height = static_cast<std::int32_t>(std::max(1.0, std::min(h, 4097.0)));
  if (r.width > 4096 || r.height > 4096) return MeshRaster{};
  std::vector<MeshPatch> patches;
  if (!meshPatches(mesh, box, patches)) return MeshRaster{};
  CairoSurface s = make_image_surface(r.width, r.height);
  if (!s) return MeshRaster{};
  CairoPattern pattern = make_mesh_pattern(patches, 1.0);
  CairoContext cr(cairo_create(s.get()));
  cairo_translate(cr.get(), -box.x0, -box.y0);
  cairo_set_source(cr.get(), pattern.get());
  cairo_paint(cr.get());
  cr.reset();
  cairo_surface_flush(s.get());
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
