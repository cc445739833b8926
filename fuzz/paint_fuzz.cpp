// Arbitrary bytes as meshgradient markup through the reader, the renderer's patches and the
// rasteriser, and through mesh authoring: never a crash, hang or unbounded allocation; every
// grid is finite and sized R and C from its rows; the buffer matches the reported size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/paint/mesh_authoring.h"
#include "document/paint/mesh_gradient.h"
#include "document/paint/mesh_raster.h"
#include "scene/reader.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) std::abort();
}

const Node* find_mesh(const Node& n) {
  // Iterative: the fuzzer may nest deeply.
  std::vector<const Node*> stack{&n};
  while (!stack.empty()) {
    const Node* at = stack.back();
    stack.pop_back();
    if (at->is_element() && localName(at->tag) == "meshgradient") return at;
    for (auto it = at->children.rbegin(); it != at->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

void mesh_markup(const std::string& text, double bw, double bh) {
  const Document doc = parse("<svg>" + text + "</svg>");
  const Node* mesh = find_mesh(doc.root);
  if (!mesh) return;
  const Rect box{3, 5, 3 + bw, 5 + bh};
  MeshGrid g;
  if (readMeshGrid(*mesh, box, g)) {
    check(g.rows() >= 1 && g.cols() >= 1 &&
          static_cast<long long>(g.rows()) * g.cols() <= kMaxMeshPatches);
    check(g.corner_colors.size() == static_cast<std::size_t>(g.rows()) + 1);
    for (const auto& row : g.points) {
      check(row.size() == static_cast<std::size_t>(3 * g.cols() + 1));
      for (const Point& p : row) check(std::isfinite(p.x) && std::isfinite(p.y));
    }
  }
  std::vector<MeshPatch> patches;
  meshPatches(*mesh, box, patches);
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
  if (rasterizeMeshBuffer(*mesh, box, px, w, h))
    check(w >= 1 && h >= 1 && w <= kMaxMeshRasterSide && h <= kMaxMeshRasterSide &&
          px.size() == static_cast<std::size_t>(w) * h * 4);
}

void authoring(const std::string& text, int rows, int cols) {
  check(normalize_mesh_color(normalize_mesh_color(text)) == normalize_mesh_color(text));
  format_mesh_coord(static_cast<double>(rows) * 1e-3 - static_cast<double>(cols));
  MeshSpec spec;
  spec.rows = rows;
  spec.cols = cols;
  spec.base_color = text;
  const auto node = build_mesh_node(spec, Rect{0, 0, 10, 10});
  if (!node) return;
  MeshGrid g;
  check(readMeshGrid(*node, Rect{0, 0, 10, 10}, g));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  mesh_markup(text, 1 + data[0] % 200, 1 + data[1] % 200);
  authoring(text.substr(0, 32), data[0] % 24 - 2, data[1] % 24 - 2);
  return 0;
}
