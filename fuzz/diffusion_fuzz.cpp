// Diffusion paint values and outlines from arbitrary bytes: the value reader and writer (the
// canonical text is stable on a second round trip), re-numbering, and the live mesh over random
// outlines: never a crash, hang or unbounded allocation, and every triangle index names a vertex.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/paint/diffusion_anchors.h"
#include "document/paint/diffusion_field.h"
#include "document/paint/diffusion_mesh.h"
#include "scene/reader.h"
#include "scene/shapes.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) std::abort();
}

void values(const std::string& text) {
  const std::string once = diffusion_serialize(diffusion_parse(text));
  const std::string twice = diffusion_serialize(diffusion_parse(once));
  check(once == twice);
  const std::vector<Point> a{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<Point> b{{1, 0}, {10, 2}, {0, 10}};
  const std::string moved = diffusion_reanchor(text, a, b);
  check(moved == diffusion_serialize(diffusion_parse(moved)));
}

// Bytes after the first: point count and subpath breaks, then coordinates; the rest is the value.
void outline(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::size_t points = std::min<std::size_t>(data[0] % 64 + 1, (size - 1) / 2);
  std::string d;
  std::size_t at = 1;
  for (std::size_t i = 0; i < points; ++i, at += 2) {
    const bool move = i == 0 || ((data[at] & 0x80) != 0 && (data[at + 1] & 0x80) != 0);
    const double x = static_cast<std::int8_t>(data[at]) * (data[0] & 0x40 ? 0.01 : 1.5);
    const double y = static_cast<std::int8_t>(data[at + 1]) * (data[0] & 0x40 ? 0.01 : 1.5);
    d += (move ? (i ? " Z M" : "M") : " L") + std::to_string(x) + " " + std::to_string(y);
  }
  d += " Z";
  const std::string value(reinterpret_cast<const char*>(data + at), size - at);
  const Document doc = parse("<svg xmlns='http://www.w3.org/2000/svg'><path d='" + d + "'/></svg>");
  const Node* el = nullptr;
  for (const Node& c : doc.root.children.back().children)
    if (c.is_element()) el = &c;
  if (el == nullptr) return;
  const PathData g = node_geometry(*el);
  DiffusionBuildOptions o;
  o.even_odd = data[0] & 1;
  o.margin = data[0] & 2 ? 7.5 : 0;
  DiffusionMesh mesh;
  const bool ok = build_diffusion_mesh(*el, g, value.empty() ? "0:#ff0000" : value, o, mesh);
  if (!ok) return;
  check(mesh.colors.size() == mesh.vertices.size());
  check(mesh.vertices.size() <= kMaxDiffusionMeshVertices);
  check(mesh.indices.size() % 3 == 0 && !mesh.indices.empty());
  for (int i : mesh.indices) check(i >= 0 && static_cast<std::size_t>(i) < mesh.vertices.size());
  for (const auto& c : mesh.colors)
    for (float v : c) check(v >= 0 && v <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 4096) return 0;
  if (data[0] & 0x20) {
    values(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  } else {
    outline(data + 1, size - 1);
  }
  return 0;
}
