// Mesh gradients and diffusion-curve paints on shapes: Coons patches as cairo mesh patterns (or a
// cached raster of the mesh), diffusion triangle meshes cached per node, and the trim of sharply
// turning curve ends that bevel-joined strokes get.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/cairo_owner.h"
#include "canvas/canvas.h"
#include "render/mesh_paint_servers.h"
#include "scene/path_data.h"

namespace svgscene {

struct Ctx;

// A cairo mesh pattern of the patches; corner alphas scaled by `opacity`.
CairoPattern make_mesh_pattern(const std::vector<MeshPatch>& patches, double opacity);

// A diffusion mesh kept for one node and role, relative to the shape box's top-left corner.
struct DiffusionEntry {
  std::uint64_t key = 0;
  bool valid = false;
  bool has_mesh = false;
  std::vector<Point> positions;
  std::vector<std::uint32_t> colors;  // ARGB, not premultiplied
  std::vector<std::uint16_t> indices;
  Rect bounds;
  // The colours premultiplied with the opacity they were made for (-1: none yet).
  std::vector<std::uint32_t> premul;
  float opacity = -1;
};

// Triangle meshes with more triangles than this are filled by our rasteriser instead of as cairo
// mesh patches: measured (render_cache_bench) ours is already twice as fast at 32 triangles and
// ten times at 20,000.
inline constexpr std::size_t kRasteriseTrianglesAbove = 16;

// The stroke width scale rounded up to a power of two (0 for non-positive or non-finite).
double diffusion_width_scale(double scale);
// The cache key of a diffusion paint: attribute text, fill rule, width scale and the geometry
// relative to the box.
std::uint64_t diffusion_key(std::string_view text, bool even_odd, double width_scale,
                            const PathData& geometry, const Rect& box);

// Draws the node's diffusion paint (fill, or stroke with `stroke`) inside `clip`; false when there
// is none and the caller falls back to the mesh gradient.
bool drawDiffusionPaint(Ctx& ctx, const Node& node, const PathData& geometry, const Rect& box,
                        const CanvasPath& clip, bool stroke, double widthScale, double opacity,
                        bool evenOdd);
// Draws the mesh gradient over `box` filling `clip` (or stroking it with `stroke_paint`'s stroke
// settings when given); false when neither patches nor a raster could be made.
bool drawMeshPaint(Ctx& ctx, const Node& mesh, const Rect& box, const CanvasPath& clip,
                   double opacity, const Paint* stroke_paint = nullptr);

bool trimBevelEnds(const PathData& in, PathData& out, double halfWidth);
double sharpStartParam(const Point& p0, const Point& p1, const Point& p2, const Point& p3,
                       double distance);

}  // namespace svgscene
