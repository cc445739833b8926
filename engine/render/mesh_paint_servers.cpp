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
namespace {

// Reading stops after this many patches: a mesh is a grid, and a document could list millions.
constexpr std::size_t kMaxPatches = 65536;

using Edge = std::array<Point, 4>;  // cubic from [0] to [3]

Edge reversed(const Edge& e) { return Edge{e[3], e[2], e[1], e[0]}; }

// One edge from `start` along the stop's "path" (one l, L, c or C segment); a straight line back
// to `fallback_end` when the stop has none.
Edge read_edge(const Node& stop, const Point& start, const Point& fallback_end, bool& ok) {
  const std::string d = trim_whitespace(stop.attr("path"));
  ok = true;
  Point end = fallback_end;
  if (!d.empty()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "M %.17g %.17g ", start.x, start.y);
    const PathData p = parse_path_d(std::string(buf) + d);
    if (!p.ok || p.segs.size() < 2) {
      ok = false;
      return {};
    }
    const PathSeg& s = p.segs[1];
    if (s.kind == SegKind::CubicTo) return Edge{start, s.pts[0], s.pts[1], s.pts[2]};
    if (s.kind == SegKind::QuadTo) {  // quadratic raised to a cubic
      const Point q = s.pts[0], e = s.pts[1];
      return Edge{start,
                  {start.x + 2.0 / 3 * (q.x - start.x), start.y + 2.0 / 3 * (q.y - start.y)},
                  {e.x + 2.0 / 3 * (q.x - e.x), e.y + 2.0 / 3 * (q.y - e.y)},
                  e};
    }
    if (s.kind != SegKind::LineTo) {
      ok = false;
      return {};
    }
    end = s.pts[0];
  }
  return Edge{start,
              {start.x + (end.x - start.x) / 3, start.y + (end.y - start.y) / 3},
              {start.x + 2 * (end.x - start.x) / 3, start.y + 2 * (end.y - start.y) / 3},
              end};
}

std::array<double, 4> stop_color(const Node& stop) {
  std::uint32_t c = 0xFF000000u;
  if (auto v = style_property(stop, "stop-color")) parse_css_color(trim_whitespace(*v), c);
  double opacity = 1;
  if (auto v = style_property(stop, "stop-opacity")) {
    const std::string t = trim_whitespace(*v);
    double v2 = 1;
    if (!t.empty() && read_c_double(t, v2) > 0 && std::isfinite(v2))
      opacity = std::clamp(v2, 0.0, 1.0);
  }
  return {static_cast<double>((c >> 16) & 0xFF), static_cast<double>((c >> 8) & 0xFF),
          static_cast<double>(c & 0xFF), ((c >> 24) & 0xFF) * opacity};
}

std::vector<const Node*> element_children(const Node& n, const char* local) {
  std::vector<const Node*> out;
  for (const Node& c : n.children)
    if (c.is_element() && lowercase_copy(std::string(localName(c.tag))) == local) out.push_back(&c);
  return out;
}

struct Cell {
  std::array<Edge, 4> edges;  // top, right, bottom, left, each in patch order
  std::array<std::array<double, 4>, 4> colors;
};

}  // namespace

bool meshPatches(const Node& mesh, const Rect& box, std::vector<MeshPatch>& out) {
  out.clear();
  const std::string units = trim_whitespace(mesh.attr("gradientUnits"));
  const bool bbox_units = units != "userSpaceOnUse";
  const Mat3 M =
      gradient_unit_to_user(bbox_units, parse_transform(mesh.attr("gradientTransform")), box);
  const Point origin{mesh.num("x", 0), mesh.num("y", 0)};
  std::vector<Cell> above;
  for (const Node* row : element_children(mesh, "meshrow")) {
    std::vector<Cell> current;
    const auto patches = element_children(*row, "meshpatch");
    for (std::size_t c = 0; c < patches.size(); ++c) {
      if (out.size() + current.size() >= kMaxPatches) break;
      const auto stops = element_children(*patches[c], "stop");
      const bool first_row = above.empty();
      const Cell* left = c > 0 ? &current[c - 1] : nullptr;
      const Cell* up = !first_row && c < above.size() ? &above[c] : nullptr;
      if (!first_row && up == nullptr) break;  // a row longer than the one above has no top edge
      Cell cell;
      int e = 0;  // first edge this patch's stops describe
      if (up != nullptr) {
        cell.edges[0] = reversed(up->edges[2]);
        cell.colors[0] = up->colors[3];
        cell.colors[1] = up->colors[2];
        e = 1;
      }
      if (left != nullptr) {
        cell.edges[3] = reversed(left->edges[1]);
        cell.colors[0] = left->colors[1];
        cell.colors[3] = left->colors[2];
      }
      const int last = left != nullptr ? 2 : 3;
      std::size_t k = 0;
      Point at =
          first_row && c == 0 ? origin : (up != nullptr ? up->edges[2][0] : left->edges[1][0]);
      if (up != nullptr) at = cell.edges[0][3];
      bool ok = true;
      for (int edge = e; edge <= last && ok; ++edge, ++k) {
        if (k >= stops.size()) {
          ok = edge == 3;  // the closing edge may be left out
          if (ok) cell.edges[3] = Edge{at, at, cell.edges[0][0], cell.edges[0][0]};
          break;
        }
        const Point back = edge == 3 ? cell.edges[0][0] : at;
        cell.edges[edge] = read_edge(*stops[k], at, back, ok);
        // A corner shared with a neighbour keeps the neighbour's colour.
        const bool shared = (edge == 0 && left != nullptr) || (edge == 1 && up != nullptr);
        if (!shared) cell.colors[edge] = stop_color(*stops[k]);
        at = cell.edges[edge][3];
      }
      if (!ok) return !out.empty();
      if (left != nullptr) cell.edges[3] = reversed(left->edges[1]);
      current.push_back(cell);
    }
    for (const Cell& cell : current) {
      MeshPatch p;
      for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 3; ++i) p.points[s * 3 + i] = M.apply(cell.edges[s][i]);
      p.colors = cell.colors;
      out.push_back(p);
    }
    if (current.empty()) break;
    above = std::move(current);
  }
  return !out.empty();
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
