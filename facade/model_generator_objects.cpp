// Generators filling objects through the facade: node ids cross as decimal text, texts are
// outlined with the renderer's glyph outlines, and the work is the generator engine's.
#include <charconv>

#include "facade/model.h"
#include "generators/markup.h"
#include "generators/object_fill.h"
#include "geometry/distort/text_outlines.h"
#include "render/text_outline_pieces.h"
#include "scene/id_allocator.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace fenwa {
namespace {

std::uint64_t nid_of(std::string_view text) {
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return v;
}

// Replaces each text by a group of its glyph outlines (Create Outlines' own conversion), the
// groups' ids drawn from `ids`; texts with nothing to outline are left alone.
svgscene::gen::TextOutliner glyph_outliner(svgscene::IdAllocator& ids) {
  return [&ids](svgscene::Transaction& tx, const std::vector<std::uint64_t>& texts) {
    return svgscene::text_to_outlines(
               *tx.scene(), tx, texts, [&ids] { return ids.next(); }, svgscene::text_outline_pieces)
        .groups;
  };
}

}  // namespace

std::optional<nlohmann::json> FNWASkiaModel::masterGeneratorObjectTargetForSelection(
    const std::vector<std::string>& nids) const {
  if (!master_) return std::nullopt;
  try {
    std::vector<std::uint64_t> selection;
    for (const std::string& n : nids) selection.push_back(nid_of(n));
    svgscene::gen::GeneratorTargetInfo info;
    if (!svgscene::gen::generator_target_for_selection(*master_, selection, info))
      return std::nullopt;
    return nlohmann::json{{"nid", nids.front()}, {"x", info.x},        {"y", info.y},
                          {"w", info.w},         {"h", info.h},        {"shape", info.shape},
                          {"mask", info.mask},   {"count", info.count}};
  } catch (...) {
    return std::nullopt;
  }
}

std::string FNWASkiaModel::masterGeneratorObjectMask(std::string_view nid) {
  if (!master_ || nid.empty()) return {};
  try {
    const svgscene::Node* node = master_->find(nid_of(nid));
    if (node == nullptr || !node->is_element()) return {};
    // The box follows from the document, so an unchanged revision implies an unchanged box and
    // it is measured (a walk of the whole tree) only to build the mask again; an open preview
    // moves nodes without moving the revision, so then the boxes are compared as well.
    const bool same =
        genMaskScene_ == master_.get() && genMaskGen_ == master_->revision() && genMaskNid_ == nid;
    if (same && !previewTx_) return genMaskMarkup_;
    svgscene::Rect box;
    svgscene::gen::generator_object_box(master_->root(), *node, box);
    // NaN never matches, so such a box is computed afresh each time.
    if (same && box.x0 == genMaskBox_.x0 && box.y0 == genMaskBox_.y0 && box.x1 == genMaskBox_.x1 &&
        box.y1 == genMaskBox_.y1)
      return genMaskMarkup_;
    closePreview();
    svgscene::IdAllocator ids(master_->root());
    std::string markup =
        svgscene::gen::generator_mask_for_node(*master_, nid_of(nid), glyph_outliner(ids)).markup;
    genMaskScene_ = master_.get();
    genMaskGen_ = master_->revision();
    genMaskNid_ = std::string(nid);
    genMaskBox_ = box;
    genMaskMarkup_ = markup;
    return markup;
  } catch (...) {
    return {};
  }
}

std::optional<std::string> FNWASkiaModel::masterGeneratorPreview(std::string_view definition,
                                                                 double width, double height,
                                                                 std::string_view clip) {
  if (clip.empty()) return masterGeneratorPreview(definition, width, height);
  try {
    if (definition.empty() || !(width >= 1) || !(height >= 1)) return std::nullopt;
    svgscene::gen::GeneratorDef def;
    if (!svgscene::gen::generator_def_parse(definition, def)) return std::nullopt;
    def.x = 0;
    def.y = 0;
    def.w = width;
    def.h = height;
    std::string svg = svgscene::gen::generator_preview_masked_svg(def, clip);
    if (svg.empty()) return std::nullopt;
    return svg;
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> FNWASkiaModel::masterGeneratorFillObject(std::string_view definition,
                                                                  std::string_view nid,
                                                                  std::string_view label) {
  if (!master_ || definition.empty() || nid.empty()) return {};
  try {
    closePreview();
    // One counter for the outline groups and the new group and clip path.
    svgscene::IdAllocator ids(master_->root());
    const auto r = svgscene::gen::generator_fill_object_text(
        *master_, nid_of(nid), definition, label, [&ids] { return ids.next(); },
        glyph_outliner(ids));
    if (!r.ok) return {};
    return {std::to_string(r.group)};
  } catch (...) {
    return {};
  }
}

std::vector<std::string> FNWASkiaModel::masterGeneratorRefill(std::string_view definition,
                                                              std::string_view nid,
                                                              std::string_view label) {
  if (!master_) return {};
  try {
    closePreview();
    const auto r = svgscene::gen::generator_refill_text(*master_, nid_of(nid), definition, label);
    if (!r.ok) return {};
    return {std::to_string(r.group)};
  } catch (...) {
    return {};
  }
}

}  // namespace fenwa
