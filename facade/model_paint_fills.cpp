// The model's mesh, diffusion and pattern fills: argument reading, limits and the dictionaries
// the palettes show. Authoring the paint servers is the paint-server engine's.
#include <algorithm>
#include <cmath>

#include "document/paint/diffusion_anchor_edit.h"
#include "document/paint/diffusion_apply.h"
#include "document/paint/mesh_authoring.h"
#include "document/paint/mesh_readback.h"
#include "document/paint/pattern_fill.h"
#include "document/paint/pattern_tiles.h"
#include "facade/model.h"
#include "facade/paint_args.h"
#include "facade/scene_passes.h"
#include "scene/id_allocator.h"
#include "scene/markup_scan.h"
#include "scene/shapes.h"

namespace fenwa {

namespace {

using svgscene::PaintTarget;

PaintTarget target_of(std::string_view word) {
  return fnwa_is_stroke_word(word) ? PaintTarget::stroke : PaintTarget::fill;
}

std::optional<double> finite_opacity(std::optional<double> v) {
  return v && std::isfinite(*v) ? v : std::nullopt;
}

// Corner colours of exactly (rows + 1) x (cols + 1) dictionaries; empty when any line or corner
// is malformed, so the mesh takes its default colours as a whole.
std::vector<std::vector<svgscene::MeshColor>> mesh_colors(const nlohmann::json& colors, int rows,
                                                          int cols) {
  std::vector<std::vector<svgscene::MeshColor>> out;
  if (!colors.is_array() || colors.size() != static_cast<std::size_t>(rows) + 1) return {};
  for (const nlohmann::json& line : colors) {
    if (!line.is_array() || line.size() != static_cast<std::size_t>(cols) + 1) return {};
    std::vector<svgscene::MeshColor>& row = out.emplace_back();
    for (const nlohmann::json& corner : line) {
      if (!corner.is_object()) return {};
      svgscene::MeshColor c{"#808080", 1};
      if (const auto it = corner.find("color"); it != corner.end()) {
        if (!it->is_string()) return {};
        c.css = it->get<std::string>();
      }
      if (const auto it = corner.find("opacity"); it != corner.end())
        c.opacity = finite_opacity(fnwa_json_double(*it)).value_or(1);
      row.push_back(std::move(c));
    }
  }
  return out;
}

nlohmann::json diffusion_json(const svgscene::DiffusionInfo& d, std::string_view target) {
  nlohmann::json anchors = nlohmann::json::array();
  for (const auto& a : d.anchors)
    anchors.push_back({{"index", a.index},
                       {"color", a.color},
                       {"opacity", a.opacity},
                       {"listed", a.listed},
                       {"x", a.position.x},
                       {"y", a.position.y}});
  return {{"target", std::string(target)},
          {"mode", "diffuse"},
          {"def", d.id},
          {"anchorCount", d.anchor_count},
          {"anchors", std::move(anchors)}};
}

bool valid_attr_name(const std::string& name) {
  if (name.empty() || name == "id") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// The cell's elements as the caller describes them: [tag, name, value, ...] of a plain shape
// with at least one attribute. Any malformed child refuses the whole cell.
std::optional<std::vector<svgscene::PatternChild>> cell_children(const nlohmann::json& children) {
  static constexpr std::string_view kTags[] = {"rect", "circle",  "ellipse", "line",
                                               "path", "polygon", "polyline"};
  if (!children.is_array() || children.empty()) return std::nullopt;
  std::vector<svgscene::PatternChild> out;
  for (const nlohmann::json& child : children) {
    if (!child.is_array() || child.size() < 3 || child.size() % 2 == 0) return std::nullopt;
    for (const nlohmann::json& word : child)
      if (!word.is_string()) return std::nullopt;
    svgscene::PatternChild c;
    c.tag = child[0].get<std::string>();
    if (std::find(std::begin(kTags), std::end(kTags), c.tag) == std::end(kTags))
      return std::nullopt;
    for (std::size_t i = 1; i + 1 < child.size(); i += 2) {
      std::string name = child[i].get<std::string>();
      if (!valid_attr_name(name)) return std::nullopt;
      c.attrs.emplace_back(std::move(name), child[i + 1].get<std::string>());
    }
    c.self_closing = true;
    out.push_back(std::move(c));
  }
  return out;
}

// The tile kind of a word; absent for a word that names no tile.
std::optional<std::int32_t> tile_kind(std::optional<std::string_view> tile) {
  static constexpr std::pair<std::string_view, std::int32_t> kKinds[] = {
      {"dots", svgscene::kTileDots},
      {"stripes", svgscene::kTileStripesV},
      {"stripes-v", svgscene::kTileStripesV},
      {"stripes-h", svgscene::kTileStripesH},
      {"stripes-d", svgscene::kTileStripesD},
      {"grid", svgscene::kTileGrid},
      {"crosshatch", svgscene::kTileCrosshatch},
      {"checker", svgscene::kTileChecker},
      {"image", svgscene::kTileImage}};
  if (!tile || tile->empty()) return svgscene::kTileDots;
  for (const auto& [word, kind] : kKinds)
    if (word == *tile) return kind;
  return std::nullopt;
}

std::vector<std::string> swatch_link_names(PaintTarget target) {
  return {target == PaintTarget::stroke ? "se:stroke-swatch" : "se:fill-swatch"};
}

}  // namespace

bool FNWASkiaModel::masterApplyMesh(const std::vector<std::string>& marks,
                                    std::optional<std::string_view> target, std::int64_t rows,
                                    std::int64_t cols, const nlohmann::json& colors) {
  if (!master_ || !target) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    svgscene::MeshSpec spec;
    // Clamped in 64 bits, so a huge count never wraps into range.
    spec.rows = static_cast<int>(std::clamp<std::int64_t>(rows, 1, 20));
    spec.cols = static_cast<int>(std::clamp<std::int64_t>(cols, 1, 20));
    spec.colors = mesh_colors(colors, spec.rows, spec.cols);
    svgscene::IdAllocator ids(master_->root());
    return svgscene::set_mesh_gradient(*master_, nids, target_of(*target), spec, ids.next()).ok;
  } catch (...) {
    return false;
  }
}

std::optional<nlohmann::json> FNWASkiaModel::masterGetDiffusion(
    const std::vector<std::string>& marks, std::optional<std::string_view> target) {
  if (!master_ || !target) return std::nullopt;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return std::nullopt;
    const svgscene::DiffusionInfo d =
        svgscene::get_diffusion_gradient(*master_, nids, target_of(*target));
    if (!d.ok) return std::nullopt;
    return diffusion_json(d, *target);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<nlohmann::json> FNWASkiaModel::masterGetMesh(const std::vector<std::string>& marks,
                                                           std::optional<std::string_view> target) {
  if (!master_ || !target) return std::nullopt;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return std::nullopt;
    const svgscene::MeshInfo m = svgscene::get_mesh_gradient(*master_, nids, target_of(*target));
    if (!m.ok) return std::nullopt;
    nlohmann::json colors = nlohmann::json::array();
    for (const auto& line : m.colors) {
      nlohmann::json row = nlohmann::json::array();
      for (const auto& c : line) row.push_back({{"color", c.css}, {"opacity", c.opacity}});
      colors.push_back(std::move(row));
    }
    nlohmann::json out = {{"target", std::string(*target)},
                          {"type", m.type.empty() ? "bilinear" : m.type},
                          {"units", m.object_bbox ? "objectBoundingBox" : "userSpaceOnUse"},
                          {"rows", m.rows},
                          {"cols", m.cols},
                          {"colors", std::move(colors)},
                          {"mode", "grid"}};
    const svgscene::DiffusionInfo d =
        svgscene::get_diffusion_gradient(*master_, nids, target_of(*target));
    if (d.ok) {
      const nlohmann::json diff = diffusion_json(d, *target);
      out["mode"] = "diffuse";
      for (const char* key : {"def", "anchorCount", "anchors"}) out[key] = diff[key];
    }
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

bool FNWASkiaModel::masterApplyDiffusion(const std::vector<std::string>& marks,
                                         std::optional<std::string_view> target,
                                         const nlohmann::json& colors) {
  if (!master_ || !target) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    svgscene::DiffusionSpec spec;
    const bool given = colors.is_array() && !colors.empty();
    if (given) {
      for (const nlohmann::json& entry : colors) {
        if (!entry.is_object()) continue;
        const auto index = entry.find("index");
        const auto color = entry.find("color");
        if (index == entry.end() || color == entry.end() || !color->is_string()) continue;
        const std::optional<std::int32_t> i = fnwa_json_i32(*index);
        if (!i) continue;
        svgscene::DiffusionAnchor a;
        a.index = *i;
        a.color = color->get<std::string>();
        if (const auto op = entry.find("opacity"); op != entry.end())
          a.opacity = finite_opacity(fnwa_json_double(*op)).value_or(1);
        spec.anchors.push_back(std::move(a));
      }
      if (spec.anchors.empty()) return false;
    }
    svgscene::IdAllocator ids(master_->root());
    return svgscene::set_diffusion_gradient(*master_, nids, target_of(*target), spec, ids.next())
        .ok;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetDiffusionAnchor(const std::vector<std::string>& marks,
                                             std::optional<std::string_view> target,
                                             std::int64_t index,
                                             std::optional<std::string_view> css,
                                             std::optional<double> opacity) {
  if (!master_ || !target || !css) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    return svgscene::set_diffusion_anchor_color(*master_, nids, target_of(*target),
                                                fnwa_saturate_i32(index), std::string(*css),
                                                finite_opacity(opacity));
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterPaintDiffusionAnchors(const std::vector<std::string>& marks,
                                                std::optional<std::string_view> target,
                                                const nlohmann::json& indices,
                                                std::optional<std::string_view> css) {
  if (!master_ || !target || !css || !indices.is_array() || indices.empty()) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    std::vector<int> taken;
    for (const nlohmann::json& v : indices)
      if (const std::optional<std::int32_t> i = fnwa_json_i32(v)) taken.push_back(*i);
    svgscene::IdAllocator ids(master_->root());
    return svgscene::paint_diffusion_anchors(*master_, nids, target_of(*target), taken,
                                             std::string(*css), ids.next());
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetMeshCorner(const std::vector<std::string>& marks,
                                        std::optional<std::string_view> target, std::int64_t row,
                                        std::int64_t col, std::optional<std::string_view> css,
                                        std::optional<double> opacity) {
  if (!master_ || !target || !css) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    return svgscene::set_mesh_corner_color(*master_, nids, target_of(*target),
                                           fnwa_saturate_i32(row), fnwa_saturate_i32(col),
                                           std::string(*css), finite_opacity(opacity));
  } catch (...) {
    return false;
  }
}

std::string FNWASkiaModel::masterMeshSeedFill(const std::vector<std::string>& marks) {
  if (!master_) return {};
  try {
    const svgscene::Node* element = nullptr;
    for (std::uint64_t nid : fnwa_nids_from_strings(master_->root(), marks)) {
      const svgscene::Node* n = master_->find(nid);
      if (n != nullptr && n->is_element()) {
        element = n;
        break;
      }
    }
    if (element == nullptr) return {};
    const svgscene::Rect box = svgscene::node_geometry(*element).bbox();
    if (!(box.x1 - box.x0 > 0) || !(box.y1 - box.y0 > 0)) return {};
    std::string paint = element->attr("fill");
    if (paint.empty()) {
      const std::string style = element->attr("style");
      for (std::size_t at = style.find("fill:"); at != std::string::npos;
           at = style.find("fill:", at + 1)) {
        if (at != 0 && style[at - 1] != ' ' && style[at - 1] != '\t' && style[at - 1] != ';')
          continue;
        const std::size_t begin = at + 5;
        const std::size_t end = std::min(style.find(';', begin), style.size());
        paint = std::string(
            svgscene::trim_space_chars(std::string_view(style).substr(begin, end - begin)));
        break;
      }
    }
    if (paint.empty()) paint = "#000000";
    if (paint == "none" || paint == "transparent" || paint.rfind("url(", 0) == 0) return {};
    return paint;
  } catch (...) {
    return {};
  }
}

bool FNWASkiaModel::masterSetPattern(const std::vector<std::string>& marks,
                                     std::optional<std::string_view> target,
                                     std::optional<std::string_view> tile,
                                     std::optional<std::string_view> color,
                                     std::optional<std::string_view> background, double size,
                                     std::optional<std::string_view> href, double imageWidth,
                                     double imageHeight) {
  if (!master_ || !target) return false;
  try {
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    svgscene::PatternTileSpec spec;
    spec.kind = tile_kind(tile).value_or(svgscene::kTileDots);
    spec.size = size > 0 ? size : 12;
    spec.color = color ? std::string(*color) : "#000000";
    if (background) spec.background = std::string(*background);
    if (href) spec.href = std::string(*href);
    spec.image_width = imageWidth;
    spec.image_height = imageHeight;
    svgscene::IdAllocator ids(master_->root());
    const PaintTarget t = target_of(*target);
    return svgscene::set_pattern_fill(*master_, nids, t, spec, 0, 0, {}, ids.next(),
                                      swatch_link_names(t))
        .ok;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetPatternChildren(const nlohmann::json& children,
                                             const std::vector<std::string>& marks,
                                             std::optional<std::string_view> target, double cellW,
                                             double cellH,
                                             std::optional<std::string_view> patternTransform) {
  if (!master_ || !target) return false;
  if (!(std::isfinite(cellW) && cellW > 0) || !(std::isfinite(cellH) && cellH > 0)) return false;
  try {
    std::optional<std::vector<svgscene::PatternChild>> cell = cell_children(children);
    if (!cell) return false;
    closePreview();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return false;
    svgscene::PatternSpec spec;
    spec.width = cellW;
    spec.height = cellH;
    if (patternTransform) spec.transform = std::string(*patternTransform);
    spec.children = std::move(*cell);
    svgscene::IdAllocator ids(master_->root());
    const PaintTarget t = target_of(*target);
    return svgscene::set_pattern_fill(*master_, nids, t, spec, ids.next(), swatch_link_names(t)).ok;
  } catch (...) {
    return false;
  }
}

std::optional<std::string> FNWASkiaModel::patternTileMarkup(
    std::optional<std::string_view> tile, std::optional<std::string_view> color,
    std::optional<std::string_view> background, double size) {
  try {
    const std::optional<std::int32_t> kind = tile_kind(tile);
    if (!kind || *kind == svgscene::kTileImage) return std::nullopt;
    if (!(std::isfinite(size) && size > 0)) return std::nullopt;
    svgscene::PatternTileSpec spec;
    spec.kind = *kind;
    spec.size = size;
    spec.color = color && !color->empty() ? std::string(*color) : "#000000";
    if (background) spec.background = std::string(*background);
    std::string out = svgscene::pattern_tile_markup(spec);
    if (out.empty()) return std::nullopt;
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace fenwa
