#include "raster/object_mosaic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "raster/image_sampling.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"
#include "scene/transaction.h"
#include "scene/transforms.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

constexpr std::int32_t kMaxTiles = 100;

std::int32_t clamp_tiles(std::int32_t n) { return std::clamp(n, 1, kMaxTiles); }

double planning_spacing(double s) { return s > 0 ? s : 0; }  // NaN and negatives count as 0

double writing_spacing(double s) { return s > 0 && std::isfinite(s) ? s : 0; }

std::string hex_colour(double r, double g, double b) {
  auto byte = [](double v) { return static_cast<int>(std::clamp(std::round(v), 0.0, 255.0)); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(r), byte(g), byte(b));
  return buf;
}

}  // namespace

Rect image_local_bounds(const Node& node) {
  if (!node.is_element()) return {};
  const double w = node.num("width", 0), h = node.num("height", 0);
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return {};
  const double x = node.num("x", 0), y = node.num("y", 0);
  if (!std::isfinite(x) || !std::isfinite(y)) return {};
  return Rect{x, y, x + w, y + h};
}

bool mosaic_eligible(const Scene& scene, std::uint64_t nid) {
  const Node* n = scene.find(nid);
  return n != nullptr && n->is_element() && localName(n->tag) == "image" && !n->href().empty() &&
         !image_local_bounds(*n).empty();
}

std::optional<MosaicTarget> mosaic_target(const Scene& scene,
                                          const std::vector<std::uint64_t>& selection) {
  for (std::uint64_t nid : selection) {
    if (!mosaic_eligible(scene, nid)) continue;
    const Rect local = image_local_bounds(*scene.find(nid));
    const Mat3 m = absolute_transform(scene.root(), nid);
    Rect box;
    for (const Point& p : {Point{local.x0, local.y0}, Point{local.x1, local.y0},
                           Point{local.x0, local.y1}, Point{local.x1, local.y1}})
      box.add(m.apply(p));
    if (box.empty()) return std::nullopt;
    return MosaicTarget{nid, box.x1 - box.x0, box.y1 - box.y0};
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> mosaic_tile_colors(const Scene& scene, std::uint64_t nid,
                                                           const MosaicParams& params,
                                                           bool grayscale) {
  const Node* node = scene.find(nid);
  if (node == nullptr) return std::nullopt;
  const std::int32_t tw = clamp_tiles(params.tiles_wide), th = clamp_tiles(params.tiles_high);
  const Rect local = image_local_bounds(*node);
  if (local.empty()) return std::nullopt;
  const double sx = planning_spacing(params.spacing_x), sy = planning_spacing(params.spacing_y);
  const double tile_w = (local.x1 - local.x0 - (tw - 1) * sx) / tw;
  const double tile_h = (local.y1 - local.y0 - (th - 1) * sy) / th;
  if (!(tile_w > 0 && tile_h > 0)) return std::nullopt;
  const ImagePixelSize px = image_pixel_size(*node, "");
  if (!px.ok || px.width <= 0 || px.height <= 0) return std::nullopt;
  const std::int32_t n = std::clamp(std::min(px.width / tw, px.height / th), 1, 16);

  const Mat3 m = absolute_transform(scene.root(), nid);
  std::vector<std::string> colors;
  colors.reserve(static_cast<std::size_t>(tw) * th);
  for (std::int32_t r = 0; r < th; ++r) {
    for (std::int32_t c = 0; c < tw; ++c) {
      PathData tile = rect_to_path(local.x0 + c * (tile_w + sx), local.y0 + r * (tile_h + sy),
                                   tile_w, tile_h, 0, 0);
      tile.applyTransform(m);
      const ImageSample s = image_average_in_region(scene.root(), *node, tile, false, n, "");
      // A tile whose only sample is a fully transparent pixel has nothing to show either.
      if (!s.ok || !(s.alpha > 0)) {
        colors.emplace_back();
        continue;
      }
      if (grayscale) {
        const double y = 0.2126 * s.r + 0.7152 * s.g + 0.0722 * s.b;
        colors.push_back(hex_colour(y, y, y));
      } else {
        colors.push_back(hex_colour(s.r, s.g, s.b));
      }
    }
  }
  return colors;
}

MosaicResult object_mosaic(Scene& scene, std::uint64_t nid, const MosaicParams& params,
                           const std::vector<std::string>& colors, const IdSource& ids) {
  const Node* node = scene.find(nid);
  if (node == nullptr) return {};
  const Rect local = image_local_bounds(*node);
  if (local.empty()) return {};
  const std::int32_t tw = clamp_tiles(params.tiles_wide), th = clamp_tiles(params.tiles_high);
  if (colors.size() != static_cast<std::size_t>(tw) * static_cast<std::size_t>(th)) return {};
  const double sx = writing_spacing(params.spacing_x), sy = writing_spacing(params.spacing_y);
  const double tile_w = (local.x1 - local.x0 - (tw - 1) * sx) / tw;
  const double tile_h = (local.y1 - local.y0 - (th - 1) * sy) / th;
  if (!(tile_w > 0 && tile_h > 0)) return {};
  std::uint64_t parent = 0;
  std::size_t index = 0;
  if (!find_parent_and_index(scene.root(), nid, parent, index)) return {};

  const std::string transform = node->attr("transform");
  Transaction tx = scene.begin("Object Mosaic");
  const std::string id = ids ? ids() : std::string();
  std::vector<std::pair<std::string, std::string>> group_attrs;
  if (!id.empty()) group_attrs.emplace_back("id", id);
  if (!transform.empty()) group_attrs.emplace_back("transform", transform);
  MosaicResult result;
  result.group = tx.insert(parent, index, make_element("g", group_attrs));
  if (result.group == 0) {
    scene.rollback(tx);
    return {};
  }
  result.created.push_back(result.group);
  for (std::int32_t r = 0; r < th; ++r) {
    for (std::int32_t c = 0; c < tw; ++c) {
      const std::string& colour = colors[static_cast<std::size_t>(r) * tw + c];
      if (colour.empty()) continue;
      Node rect =
          make_empty_element("rect", {{"x", js_number_to_string(c * (tile_w + sx) + local.x0)},
                                      {"y", js_number_to_string(local.y0 + r * (tile_h + sy))},
                                      {"width", js_number_to_string(tile_w)},
                                      {"height", js_number_to_string(tile_h)},
                                      {"fill", colour},
                                      {"stroke", "none"}});
      const std::uint64_t rid = tx.insert(result.group, ~std::uint64_t{0}, std::move(rect));
      if (rid == 0) {
        scene.rollback(tx);
        return {};
      }
      result.created.push_back(rid);
      ++result.tile_count;
    }
  }
  if (result.tile_count == 0) {
    scene.rollback(tx);
    return {};
  }
  if (params.delete_raster) {
    tx.remove(nid);
    result.raster_deleted = true;
  }
  tx.set_selection({result.group});
  scene.commit(tx);
  result.ok = true;
  return result;
}

MosaicResult make_object_mosaic(Scene& scene, const std::vector<std::uint64_t>& selection,
                                const MosaicParams& params, bool grayscale, const IdSource& ids) {
  const std::optional<MosaicTarget> target = mosaic_target(scene, selection);
  if (!target) return {};
  MosaicParams clamped = params;
  clamped.tiles_wide = clamp_tiles(params.tiles_wide);
  clamped.tiles_high = clamp_tiles(params.tiles_high);
  const std::optional<std::vector<std::string>> colors =
      mosaic_tile_colors(scene, target->nid, clamped, grayscale);
  if (!colors) return {};
  return object_mosaic(scene, target->nid, clamped, *colors, ids);
}

}  // namespace svgscene
