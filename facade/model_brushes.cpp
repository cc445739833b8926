// Brushes and the pencil through the facade: the active stamped brush, stamped-brush definitions
// of the selection, the document's brush library, stamped and library brushes on shapes, pencil
// and paintbrush strokes and the live stroke description. The work is the engine's; these
// methods turn marks into nids, keep the active brush and the pencil options, and answer marks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "brushes/art_selection.h"
#include "brushes/brush.h"
#include "brushes/brush_json.h"
#include "brushes/library.h"
#include "brushes/operations.h"
#include "brushes/pieces.h"
#include "document/clipboard.h"
#include "document/symbols.h"
#include "facade/fnwa_visual_bounds.h"
#include "facade/model.h"
#include "facade/styling_helpers.h"
#include "facade/object_marks.h"
#include "facade/save_passes.h"
#include "facade/scene_passes.h"
#include "freehand/brush_expand.h"
#include "freehand/brush_stroke.h"
#include "freehand/curve_fit.h"
#include "freehand/pencil.h"
#include "freehand/stamped_brush.h"
#include "geometry/distort/text_outlines.h"
#include "geometry/path_effects.h"
#include "render/text_outline_pieces.h"
#include "scene/id_allocator.h"
#include "scene/shape_path_d.h"
#include "scene/writer.h"

namespace fenwa {

namespace {

using svgscene::Node;
namespace brushlib = svgscene::brushlib;

constexpr std::size_t kDefsBudget = 262144;

bool is_stroke_group(const Node& node) {
  svgscene::BrushMeta meta;
  return node.is_element() && svgscene::brush_has_class(node, brushlib::kBrushStrokeClass) &&
         svgscene::brush_meta_read(node, meta);
}

// The stroke colour of library brushes: the current shape stroke, black when it draws nothing.
std::string visible_stroke(const std::string& stroke) {
  return stroke.empty() || stroke == "none" || stroke == "transparent" ? "#000000" : stroke;
}

svgscene::CurShapePaint current_paint(const std::string& fill, const std::string& stroke,
                                      const std::optional<double>& width) {
  svgscene::CurShapePaint paint;
  paint.stroke = stroke;
  paint.fill = fill;
  paint.stroke_width = width ? *width : 1;
  return paint;
}

// The stamped-brush definition of the listed nodes of `root`; null when none serialises.
std::optional<std::string> brush_definition_json(const Node& root,
                                                 const std::vector<std::uint64_t>& nids,
                                                 const svgscene::Scene& scene) {
  std::string markup;
  nlohmann::json markups = nlohmann::json::array();
  svgscene::Rect box;
  for (std::uint64_t nid : nids) {
    const Node* node = scene.find(nid);
    if (node == nullptr) continue;
    Node copy = *node;
    fnwa_strip_nid_attrs(copy);
    std::string text = svgscene::serialize(copy);
    if (text.empty()) continue;
    markup += text;
    markups.push_back(std::move(text));
    const svgscene::Rect b = fnwa_visual_bounds(root, *node);
    if (!b.empty()) {
      box.add(b.x0, b.y0);
      box.add(b.x1, b.y1);
    }
  }
  if (markup.empty()) return std::nullopt;
  if (box.empty()) box = svgscene::brush_markup_bounds(markup);
  const bool has_box = !box.empty();
  nlohmann::json out{{"markup", markup},
                     {"markups", std::move(markups)},
                     {"defs", svgscene::brush_markup_defs(root, markup, kDefsBudget)},
                     {"x", has_box ? box.x0 : 0.0},
                     {"y", has_box ? box.y0 : 0.0},
                     {"w", has_box ? box.x1 - box.x0 : 0.0},
                     {"h", has_box ? box.y1 - box.y0 : 0.0},
                     {"count", nids.size()}};
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The `use` elements at and below the listed nodes, depth first in document order.
void collect_use_nids(const svgscene::Scene& scene, const std::vector<std::uint64_t>& nids,
                      std::vector<std::uint64_t>& out) {
  for (std::uint64_t nid : nids) {
    const Node* top = scene.find(nid);
    if (top == nullptr) continue;
    std::vector<const Node*> stack{top};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element() && n->kind == svgscene::ElementKind::use) out.push_back(n->nid);
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
}

// The listed nodes that still exist, with the new nodes that no kept node holds, in document
// order without repeats.
std::vector<std::uint64_t> merge_replaced_nids(const svgscene::Scene& scene,
                                               const std::vector<std::uint64_t>& list,
                                               const std::vector<std::uint64_t>& added) {
  std::unordered_set<std::uint64_t> kept;
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : list)
    if (scene.find(nid) != nullptr && kept.insert(nid).second) out.push_back(nid);
  for (std::uint64_t nid : added) {
    if (scene.find(nid) == nullptr) continue;
    bool inside = false;
    for (const Node* up = scene.parent_of(nid); up != nullptr && !inside;
         up = scene.parent_of(up->nid))
      inside = kept.count(up->nid) != 0 && up->nid != 0;
    if (!inside) out.push_back(nid);
  }
  std::vector<std::uint64_t> order;
  svgscene::collect_descendant_nids(scene.root(), order);
  std::unordered_map<std::uint64_t, std::size_t> position;
  for (std::size_t i = 0; i < order.size(); ++i) position.emplace(order[i], i);
  std::erase_if(out, [&position](std::uint64_t nid) { return !position.count(nid); });
  std::sort(out.begin(), out.end(), [&position](std::uint64_t a, std::uint64_t b) {
    return position.at(a) < position.at(b);
  });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Replaces or appends attributes outside any transaction (the node is not in the scene yet).
void set_attr_outside(Node& node, const std::string& name, const std::string& value) {
  const std::string_view local = svgscene::localName(name);
  for (svgscene::Attr& a : node.attrs) {
    if (svgscene::localName(a.name) != local) continue;
    a.value = value;
    a.has_value = true;
    a.raw.clear();
    a.rebuild = true;
    return;
  }
  svgscene::Attr a;
  a.lead = " ";
  a.name = name;
  a.has_value = true;
  a.value = value;
  a.rebuild = true;
  node.attrs.push_back(std::move(a));
}

void copy_stroke_attrs(const Node& from, Node& to) {
  for (const svgscene::Attr& a : from.attrs) {
    const std::string_view name = a.name;
    if (name == "id" || name == "class" || name == "style" || name == "data-fnwa-nid" ||
        name.rfind("data-fnwa-brush-", 0) == 0)
      continue;
    set_attr_outside(to, a.name, a.value);
  }
}

std::vector<svgscene::BrushPt> brush_points(const std::vector<std::pair<double, double>>& pts) {
  std::vector<svgscene::BrushPt> out;
  out.reserve(pts.size());
  for (const auto& [x, y] : pts) out.push_back({x, y});
  return out;
}

// A number at the start of the text (a unit after it is ignored); ok only when finite.
double numeric_prefix(const std::string& text, bool& ok) {
  double v = 0;
  ok = svgscene::read_c_double(text, v) > 0 && std::isfinite(v);
  return v;
}

}  // namespace

// --- The active stamped brush and definitions

void FNWASkiaModel::setActiveBrushJSON(std::string_view json) {
  brushMarkup_.clear();
  brushSpacing_ = 0;
  brushScale_ = 1;
  brushFollow_ = true;
  brushBBoxHint_ = svgscene::Rect{};
  brushId_.clear();
  brushJSON_.clear();
  brushDef_ = svgscene::BrushDef{};
  try {
    svgscene::StampedBrushJSON read = svgscene::stamped_brush_from_json(json);
    if (!read.ok) return;
    brushMarkup_ = read.def.markup;
    brushJSON_ = std::string(json);
    brushId_ = std::move(read.id);
    brushSpacing_ = read.def.spacing;
    brushScale_ = read.def.scale;
    brushFollow_ = read.def.follow;
    brushDef_ = std::move(read.def);
    brushBBoxHint_ = read.hint;
  } catch (...) {
    brushMarkup_.clear();
    brushJSON_.clear();
    brushId_.clear();
    brushDef_ = svgscene::BrushDef{};
  }
}

std::optional<std::string> FNWASkiaModel::masterDefineBrushJSON(
    const std::vector<std::string>& marks) {
  if (!master_) return std::nullopt;
  try {
    const std::vector<std::uint64_t> nids =
        fnwa_current_or_scene_selection(master_->root(), marks, *master_);
    if (nids.empty()) return std::nullopt;
    return brush_definition_json(master_->root(), nids, *master_);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterDefinePatternJSON(
    const std::vector<std::string>& marks) {
  if (!master_) return std::nullopt;
  try {
    std::vector<std::uint64_t> nids =
        fnwa_current_or_scene_selection(master_->root(), marks, *master_);
    if (nids.empty()) return std::nullopt;
    // Everything below happens on a copy; the master and its history never see it.
    svgscene::Scene scratch(master_->doc);
    for (int pass = 0; pass < 4; ++pass) {
      std::vector<std::uint64_t> uses;
      collect_use_nids(scratch, nids, uses);
      if (uses.empty()) break;
      const svgscene::BreakLinkResult r = svgscene::symbol_break_link(scratch, uses);
      if (!r.ok || r.nids.empty()) break;
      nids = merge_replaced_nids(scratch, nids, r.nids);
    }
    svgscene::IdAllocator allocator(scratch.root());
    const svgscene::IdSource ids = [&allocator] { return allocator.next(); };
    const svgscene::TextOutlineResult outlined =
        svgscene::create_outlines(scratch, nids, ids, svgscene::text_outline_pieces);
    if (outlined.ok && !outlined.groups.empty())
      nids = merge_replaced_nids(scratch, nids, outlined.groups);
    if (nids.empty()) return std::nullopt;
    return brush_definition_json(scratch.root(), nids, scratch);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterDefineHatchJSON(std::string_view marksJSON) {
  std::vector<std::string> marks;
  if (svgscene::definition_json_nesting_ok(marksJSON)) {
    const nlohmann::json list = nlohmann::json::parse(marksJSON, nullptr, false);
    if (list.is_array())
      for (const nlohmann::json& m : list)
        if (m.is_string()) marks.push_back(m.get<std::string>());
  }
  return masterDefineBrushJSON(marks);
}

std::optional<std::string> FNWASkiaModel::masterDefsMarkupForMarkup(std::string_view markup) const {
  if (!master_ || markup.empty()) return std::nullopt;
  try {
    std::string defs =
        svgscene::brush_markup_defs(master_->root(), std::string(markup), kDefsBudget);
    if (defs.empty()) return std::nullopt;
    return defs;
  } catch (...) {
    return std::nullopt;
  }
}

// --- The document's brush library

std::optional<std::string> FNWASkiaModel::masterBrushLibraryJSON() const {
  if (!master_) return std::nullopt;
  try {
    const Node& root = master_->root();
    std::string out = "{\"stored\":";
    out += brushlib::library_node(root) != nullptr ? "true" : "false";
    out += ",\"brushes\":";
    out += brushlib::library_to_json(brushlib::library(root));
    out += "}";
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterBrushDefinition(
    std::optional<std::string_view> name) const {
  if (!master_ || !name) return std::nullopt;
  try {
    const std::vector<brushlib::Brush> lib = brushlib::library(master_->root());
    const brushlib::Brush* brush = brushlib::find(lib, *name);
    if (brush == nullptr) return std::nullopt;
    return brushlib::brush_to_json(*brush);
  } catch (...) {
    return std::nullopt;
  }
}

std::string FNWASkiaModel::masterSelectionBrushName(const std::vector<std::string>& marks) const {
  if (!master_) return {};
  try {
    const Node& root = master_->root();
    for (std::uint64_t nid : brushlib::brush_targets(root, fnwa_nids_from_strings(root, marks))) {
      const Node* node = master_->find(nid);
      if (node == nullptr) continue;
      std::string name = brushlib::node_brush(*node);
      if (!name.empty()) return name;
    }
    return {};
  } catch (...) {
    return {};
  }
}

std::optional<std::string> FNWASkiaModel::masterNewBrush(std::optional<std::string_view> json,
                                                         const std::vector<std::string>& marks) {
  if (!master_ || !json) return std::nullopt;
  try {
    closePreview();
    brushlib::Brush brush;
    if (!brushlib::brush_from_json(*json, brush)) return std::nullopt;
    if (brush.kind == brushlib::Kind::scatter || brush.kind == brushlib::Kind::art ||
        brush.kind == brushlib::Kind::pattern) {
      const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
      if (nids.empty()) return std::nullopt;
      brushlib::ArtNode art;
      if (!brushlib::art_from_selection(master_->root(), nids, art)) return std::nullopt;
      if (brush.kind == brushlib::Kind::scatter) brush.scatter.art = std::move(art);
      if (brush.kind == brushlib::Kind::art) brush.art.art = std::move(art);
      if (brush.kind == brushlib::Kind::pattern) brush.pattern.side = std::move(art);
    }
    std::string name;
    if (!brushlib::add_brush(*master_, std::move(brush), &name)) return std::nullopt;
    return name;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterSetBrushOptions(
    std::optional<std::string_view> name, std::optional<std::string_view> json) {
  if (!master_ || !name || !json) return std::nullopt;
  try {
    closePreview();
    brushlib::Brush brush;
    if (!brushlib::brush_from_json(*json, brush)) return std::nullopt;
    std::string final_name;
    if (!brushlib::replace_brush(*master_, std::string(*name), std::move(brush), &final_name))
      return std::nullopt;
    return final_name;
  } catch (...) {
    return std::nullopt;
  }
}

bool FNWASkiaModel::masterDeleteBrush(std::optional<std::string_view> name) {
  if (!master_ || !name) return false;
  try {
    closePreview();
    return brushlib::delete_brush(*master_, std::string(*name));
  } catch (...) {
    return false;
  }
}

std::optional<std::string> FNWASkiaModel::masterDuplicateBrush(
    std::optional<std::string_view> name) {
  if (!master_ || !name) return std::nullopt;
  try {
    closePreview();
    std::string copy;
    if (!brushlib::duplicate_brush(*master_, std::string(*name), &copy)) return std::nullopt;
    return copy;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::brushPreviewSVG(std::optional<std::string_view> json,
                                                          double width, double height) {
  if (!json || !(width > 0) || !(height > 0)) return std::nullopt;
  try {
    brushlib::Brush brush;
    if (!brushlib::brush_from_json(*json, brush)) return std::nullopt;
    return brushlib::preview_svg(brush, width, height);
  } catch (...) {
    return std::nullopt;
  }
}

std::string FNWASkiaModel::brushDefaultLibraryJSON() {
  try {
    return brushlib::library_to_json(brushlib::defaults());
  } catch (...) {
    return {};
  }
}

std::optional<std::string> FNWASkiaModel::brushNormalizedDefinition(
    std::optional<std::string_view> json) {
  if (!json) return std::nullopt;
  try {
    brushlib::Brush brush;
    if (!brushlib::brush_from_json(*json, brush)) return std::nullopt;
    return brushlib::brush_to_json(brush);
  } catch (...) {
    return std::nullopt;
  }
}

// --- Stamped and library brushes on shapes

std::optional<std::vector<std::string>> FNWASkiaModel::masterApplyBrushToSelection(
    const std::vector<std::string>& marks, std::string_view json) {
  if (!master_ || json.empty()) return std::nullopt;
  try {
    const svgscene::StampedBrushJSON read = svgscene::stamped_brush_from_json(json);
    if (!read.ok) return std::nullopt;
    svgscene::Rect box = svgscene::brush_markup_bounds(read.def.markup);
    if (box.empty()) box = read.hint;
    if (box.empty() || !(box.x1 - box.x0 > 0 || box.y1 - box.y0 > 0)) return std::nullopt;
    const svgscene::BrushBBox bbox{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    const std::string def_text = svgscene::definition_json_with_box(json, box);
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return std::nullopt;
    closePreview();
    svgscene::IdAllocator allocator(master_->root());
    const std::function<std::string()> ids = [&allocator] { return allocator.next(); };
    std::vector<std::uint64_t> made;
    for (std::uint64_t nid : nids) {
      const Node* node = master_->find(nid);
      const Node* parent = master_->parent_of(nid);
      if (node == nullptr || parent == nullptr || !node->is_element()) continue;
      std::size_t index = 0;
      if (svgscene::locate_in_parent(*parent, nid, index) == nullptr) continue;
      svgscene::BrushMeta old;
      const bool restamp = is_stroke_group(*node) && svgscene::brush_meta_read(*node, old);
      svgscene::BrushMeta meta;
      meta.spine = restamp ? old.spine : svgscene::shape_to_spine_d(*node);
      if (meta.spine.empty()) continue;
      meta.brush_id = read.id;
      meta.def = def_text;
      if (restamp) meta.id = node->attr("id");
      const std::unique_ptr<svgscene::ArcSampler> sampler = svgscene::make_arc_sampler(meta.spine);
      if (!sampler) continue;
      svgscene::BrushPaint paint = svgscene::brush_paint_read(*node);
      if (paint.fill.empty()) paint.fill = curShapeFill_;
      if (paint.stroke.empty()) paint.stroke = curShapeStroke_;
      svgscene::BrushBuild build =
          svgscene::brush_stamp_build(*sampler, bbox, read.def, ids, &meta, nullptr, &paint);
      if (!build.ok) continue;
      if (restamp) {
        copy_stroke_attrs(*node, build.group);
      } else if (const std::string t = node->attr("transform"); !t.empty()) {
        set_attr_outside(build.group, "transform", t);
      }
      const std::uint64_t parent_nid = parent->nid;
      svgscene::Transaction tx = master_->begin("Apply Brush");
      const std::uint64_t group = tx.insert(parent_nid, index, std::move(build.group));
      tx.remove(nid);
      tx.set_selection({group});
      master_->commit(tx);
      if (group != 0) made.push_back(group);
    }
    if (made.empty()) return std::nullopt;
    return fnwa_nid_strings_for_nodes(*master_, made);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> FNWASkiaModel::masterUpdateBrushOnSelection(
    const std::vector<std::string>& marks, std::string_view json) {
  if (!master_ || json.empty() || marks.empty()) return std::nullopt;
  try {
    const nlohmann::json obj = svgscene::definition_json_object(json);
    const auto id = obj.is_object() ? obj.find("id") : obj.end();
    if (!obj.is_object() || id == obj.end() || !id->is_string() ||
        id->get_ref<const std::string&>().empty())
      return std::nullopt;
    std::vector<std::string> kept;
    for (const std::string& mark : marks) {
      if (mark.empty()) continue;
      const Node* node = svgscene::find_by_nid_indexed(master_->root(), mark);
      svgscene::BrushMeta meta;
      if (node != nullptr && is_stroke_group(*node) && svgscene::brush_meta_read(*node, meta) &&
          meta.brush_id == id->get_ref<const std::string&>())
        kept.push_back(mark);
    }
    if (kept.empty()) return std::nullopt;
    return masterApplyBrushToSelection(kept, json);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> FNWASkiaModel::masterRemoveBrushFromSelection(
    const std::vector<std::string>& marks) {
  if (!master_) return std::nullopt;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return std::nullopt;
    closePreview();
    svgscene::IdAllocator allocator(master_->root());
    const std::function<std::string()> ids = [&allocator] { return allocator.next(); };
    const svgscene::CurShapePaint paint =
        current_paint(curShapeFill_, curShapeStroke_, curShapeStrokeWidth_);
    std::vector<std::uint64_t> made;
    for (std::uint64_t nid : nids) {
      const Node* node = master_->find(nid);
      const Node* parent = master_->parent_of(nid);
      svgscene::BrushMeta meta;
      if (node == nullptr || parent == nullptr || !is_stroke_group(*node) ||
          !svgscene::brush_meta_read(*node, meta))
        continue;
      std::size_t index = 0;
      if (svgscene::locate_in_parent(*parent, nid, index) == nullptr) continue;
      std::vector<std::pair<std::string, std::string>> extra;
      if (const std::string t = node->attr("transform"); !t.empty())
        extra.emplace_back("transform", t);
      const svgscene::PencilResult r = svgscene::brush_unstamp(
          *master_, parent->nid, index, nid, meta, paint, ids, true, extra, "Remove Brush");
      if (r.ok && r.nid != 0) made.push_back(r.nid);
    }
    if (made.empty()) return std::nullopt;
    return fnwa_nid_strings_for_nodes(*master_, made);
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> FNWASkiaModel::masterApplyBrushStroke(
    const std::vector<std::string>& marks, std::string_view name) {
  if (!master_ || name.empty()) return {};
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return {};
    closePreview();
    if (!brushlib::apply_brush(*master_, nids, std::string(name), visible_stroke(curShapeStroke_)))
      return {};
    return marks;
  } catch (...) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterRemoveBrushStroke(
    const std::vector<std::string>& marks) {
  if (!master_) return {};
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), marks);
    if (nids.empty()) return {};
    closePreview();
    if (!brushlib::remove_brush(*master_, nids)) return {};
    return marks;
  } catch (...) {
    return {};
  }
}

// --- The pencil, the paintbrush and the live stroke

void FNWASkiaModel::setPencilOptions(bool editSelected, double withinPx, bool pressureWidth,
                                     bool opacityLinked, double opacityAmount) {
  pencilEditSelected_ = editSelected;
  if (std::isfinite(withinPx) && withinPx >= 0) pencilWithinPx_ = withinPx;
  pencilPressureWidth_ = pressureWidth;
  pencilOpacityLinked_ = opacityLinked;
  if (std::isfinite(opacityAmount)) pencilOpacityAmount_ = std::clamp(opacityAmount, 0.0, 1.0);
}

std::optional<std::string> FNWASkiaModel::masterPencilStroke(
    const std::vector<std::pair<double, double>>& points, const std::vector<double>& times,
    const std::vector<double>& pressures, std::optional<double> opacityInput,
    std::optional<std::string_view> layer, double zoom) {
  if (!master_ || points.size() < 2) return std::nullopt;
  try {
    closePreview();
    const double z = std::isfinite(zoom) && zoom > 0 ? zoom : 1;
    svgscene::Scene& scene = *master_;
    const std::uint64_t target =
        svgscene::pencil_edit_target(scene, pencilEditSelected_, points.front().first,
                                     points.front().second, pencilWithinPx_ / z);
    std::uint64_t parent = 0;
    std::size_t index = 0;
    svgscene::PencilRedraw redraw;
    const Node* target_parent = target != 0 ? scene.parent_of(target) : nullptr;
    if (target_parent != nullptr && svgscene::locate_in_parent(*target_parent, target, index)) {
      parent = target_parent->nid;
      redraw.nid = target;
      redraw.label = "Redraw";
      const Node* node = scene.find(target);
      if (node != nullptr && svgscene::localName(node->tag) == "path") {
        for (const svgscene::Attr& a : node->attrs) {
          const std::string_view n = svgscene::localName(a.name);
          if (n == "d" || n == "transform" || n == "data-fnwa-nid" || n == "data-fnwa-pressure" ||
              n == "data-fnwa-pressure-width" || (pencilOpacityLinked_ && n == "stroke-opacity"))
            continue;
          redraw.attrs.emplace_back(a.name, a.value);
        }
      }
    } else {
      parent = fnwa_target_layer_nid(scene.root(), layer.value_or(""), currentLayer_);
      if (parent == 0) return std::nullopt;
      const Node* p = scene.find(parent);
      if (p == nullptr) return std::nullopt;
      index = p->children.size();
    }
    const bool redrawing = redraw.nid != 0;
    const std::vector<svgscene::BrushPt> pts = brush_points(points);
    svgscene::IdAllocator allocator(scene.root());
    const std::function<std::string()> ids = [&allocator] { return allocator.next(); };
    svgscene::CurShapePaint paint =
        current_paint(curShapeFill_, curShapeStroke_, curShapeStrokeWidth_);

    if (!brushMarkup_.empty()) {
      std::vector<svgscene::FitPoint> fit;
      fit.reserve(pts.size());
      for (const auto& p : pts) fit.push_back({p.x, p.y});
      // The sanitised zoom: a zero, negative or NaN zoom would give no usable tolerance.
      const std::string spine = svgscene::simplify_points(fit, 2.5 / z);
      const std::unique_ptr<svgscene::ArcSampler> sampler = svgscene::make_arc_sampler(spine);
      svgscene::Rect box = svgscene::brush_markup_bounds(brushMarkup_);
      if (box.empty()) box = brushBBoxHint_;
      if (sampler && !box.empty() && (box.x1 - box.x0 > 0 || box.y1 - box.y0 > 0)) {
        svgscene::BrushDef def = brushDef_;
        def.markup = brushMarkup_;
        const svgscene::BrushBBox bbox{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
        svgscene::BrushMeta meta;
        meta.spine = spine;
        meta.brush_id = brushId_;
        meta.def = svgscene::definition_json_with_box(brushJSON_, box);
        svgscene::BrushVelocity velocity;
        if (def.size_velocity != 0 || def.opacity_velocity != 0 || def.spacing_velocity != 0)
          velocity = svgscene::stroke_speed_profile(zoom, pts, times);
        const svgscene::BrushPaint stamp_paint{curShapeFill_, curShapeStroke_};
        const svgscene::BrushStampResult r =
            svgscene::brush_stamp(scene, parent, index, *sampler, bbox, def, ids, true, redraw.nid,
                                  redrawing ? "Redraw" : "", &meta,
                                  velocity.usable() ? &velocity : nullptr, &stamp_paint);
        if (r.ok && r.nid != 0) {
          const auto marks = fnwa_nid_strings_for_nodes(*master_, {r.nid});
          if (!marks.empty()) return marks.front();
        }
      }
    }

    svgscene::PencilPressure pressure;
    if (pressures.size() == points.size()) {
      for (double p : pressures) pressure.values.push_back(std::isfinite(p) ? p : 1);
      pressure.width_off = !pencilPressureWidth_;
    }
    if (opacityInput && pencilOpacityLinked_ && std::isfinite(*opacityInput))
      paint.stroke_opacity = svgscene::pencil_linked_opacity(paint.stroke_opacity, *opacityInput,
                                                             pencilOpacityAmount_);
    const double fit_zoom =
        pencilFitScale_ > 0 && pencilFitScale_ != 1 ? z / pencilFitScale_ : zoom;
    const svgscene::PencilResult r = svgscene::pencil_stroke(
        scene, parent, index, pts, fit_zoom, paint, ids, true, redrawing ? &redraw : nullptr,
        pressure.values.empty() ? nullptr : &pressure);
    if (!r.ok || r.nid == 0) return std::nullopt;
    const auto marks = fnwa_nid_strings_for_nodes(*master_, {r.nid});
    if (marks.empty()) return std::nullopt;
    return marks.front();
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterPaintbrushStroke(
    const std::vector<std::pair<double, double>>& points, const std::vector<double>& times,
    const std::vector<double>& pressures, std::optional<double> opacityInput, double zoom,
    std::optional<std::string_view> brush) {
  if (!master_ || points.size() < 2) return std::nullopt;
  std::string name(brush.value_or(""));
  double fit = 1;
  try {
    const std::vector<brushlib::Brush> lib = brushlib::library(master_->root());
    const brushlib::Brush* found = brushlib::find(lib, name);
    if (found == nullptr && !lib.empty()) {
      found = &lib.front();
      name = found->name;
    }
    if (found != nullptr && brush && !brush->empty()) fit = brushlib::fit_scale(*found);
  } catch (...) {
    return std::nullopt;
  }
  std::string saved = std::move(brushMarkup_);
  brushMarkup_.clear();
  pencilFitScale_ = std::isfinite(fit) ? fit : 1;
  std::optional<std::string> mark =
      masterPencilStroke(points, times, pressures, opacityInput, std::nullopt, zoom);
  brushMarkup_ = std::move(saved);
  pencilFitScale_ = 1;
  if (!mark || !brush || brush->empty()) return mark;
  try {
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(master_->root(), {*mark});
    if (nids.empty()) return mark;
    const std::string pencil_label = undoLabel();
    if (brushlib::apply_brush(*master_, nids, name, visible_stroke(curShapeStroke_)))
      master_->merge_last_two_steps(pencil_label == "Redraw" ? "Redraw" : "Paintbrush");
  } catch (...) {
  }
  return mark;
}

std::optional<nlohmann::json> FNWASkiaModel::masterLiveStrokeSpec(
    std::string_view tool, std::optional<std::string_view> brush, double x, double y,
    double zoom) const {
  if (!master_ || (tool != "paintbrush" && tool != "fhpath")) return std::nullopt;
  try {
    const double z = std::isfinite(zoom) && zoom > 0 ? zoom : 1;
    const svgscene::Scene& scene = *master_;
    const std::uint64_t target =
        svgscene::pencil_edit_target(scene, pencilEditSelected_, x, y, pencilWithinPx_ / z);
    const svgscene::PencilPaint resolved = svgscene::resolve_pencil_paint(
        current_paint(curShapeFill_, curShapeStroke_, curShapeStrokeWidth_));
    std::string stroke = resolved.color;
    double width = resolved.stroke_width, stroke_opacity = resolved.stroke_opacity,
           opacity = resolved.opacity;
    std::string target_brush;
    const Node* node = target != 0 ? scene.find(target) : nullptr;
    if (node != nullptr && svgscene::localName(node->tag) == "path") {
      for (const svgscene::Attr& a : node->attrs) {
        const std::string_view n = svgscene::localName(a.name);
        bool ok = false;
        if (n == "stroke") {
          stroke = a.value;
        } else if (n == "stroke-width") {
          const double v = numeric_prefix(a.value, ok);
          if (ok) width = v;
        } else if (n == "opacity") {
          const double v = numeric_prefix(a.value, ok);
          if (ok) opacity = v;
        } else if (n == "stroke-opacity" && !pencilOpacityLinked_) {
          const double v = numeric_prefix(a.value, ok);
          if (ok) stroke_opacity = v;
        } else if (n == brushlib::kBrushAttr) {
          target_brush = a.value;
        }
      }
    }
    const std::vector<brushlib::Brush> lib = brushlib::library(scene.root());
    const brushlib::Brush* chosen = nullptr;
    std::string mode;
    double fit = 1;
    if (tool == "paintbrush") {
      chosen = brushlib::find(lib, brush.value_or(""));
      if (chosen == nullptr && !lib.empty()) chosen = &lib.front();
      if (svgscene::paint_is_none(stroke) || stroke.empty()) stroke = curShapeStroke_;
      stroke = visible_stroke(stroke);
      if (!(width > 0)) width = 1;
      mode = chosen != nullptr ? "brush" : "line";
      if (chosen != nullptr) fit = brushlib::fit_scale(*chosen);
    } else if (!brushMarkup_.empty()) {
      mode = "line";
    } else if (!target_brush.empty() && (chosen = brushlib::find(lib, target_brush)) != nullptr) {
      mode = "brush";
    } else {
      mode = pencilPressureWidth_ ? "pressureWidth" : "line";
    }
    nlohmann::json out{{"mode", mode},
                       {"fitScale", fit},
                       {"stroke", stroke},
                       {"width", width},
                       {"strokeOpacity", stroke_opacity},
                       {"opacity", opacity}};
    if (mode == "brush" && chosen != nullptr) out["brush"] = brushlib::brush_to_json(*chosen);
    return out;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace fenwa
