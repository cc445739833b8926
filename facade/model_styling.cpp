// The styling face of the model: the frame every edit shares (an open preview rolled back, the
// node-id strings resolved, one engine call, no exception let out), attribute edits, tool
// options, fill and stroke with the live colour preview, and the helpers of styling_helpers.h.
#include <algorithm>
#include <cmath>
#include <exception>

#include "document/appearance/blend.h"
#include "document/appearance/numeric_attrs.h"
#include "document/appearance/paint_colors.h"
#include "document/appearance/stroke_attrs.h"
#include "document/appearance/switch_paint.h"
#include "facade/model.h"
#include "facade/node_helpers.h"
#include "facade/scene_passes.h"
#include "facade/styling_helpers.h"
#include "geometry/corners/live_corner_edits.h"
#include "scene/node_builders.h"
#include "scene/transforms.h"
#include "scene/writer.h"
#include "text/editing/text_editor.h"

namespace fenwa {

using svgscene::Node;

// --- Shared helpers

std::vector<std::string> fnwa_nid_texts(const nlohmann::json& nids) {
  std::vector<std::string> out;
  if (!nids.is_array()) return out;
  out.reserve(nids.size());
  for (const nlohmann::json& e : nids) {
    if (e.is_string()) out.push_back(e.get<std::string>());
  }
  return out;
}

nlohmann::json nidStringsForNodes(svgscene::Scene& scene, const std::vector<std::uint64_t>& nids) {
  nlohmann::json out = nlohmann::json::array();
  std::optional<std::uint64_t> counter;
  for (std::uint64_t nid : nids) {
    Node* n = scene.find(nid);
    if (!n) continue;
    std::string mark = n->attr("data-fnwa-nid");
    if (mark.empty() && n->is_element()) {
      if (!counter) counter = max_numeric_nid(scene.root());
      mark = std::to_string(++*counter);
      fnwa_node_set_attr(*n, "data-fnwa-nid", mark);
      svgscene::forget_nid_text_index();
    }
    out.push_back(fnwa_utf8_or_empty(mark));
  }
  return out;
}

std::vector<std::string> fnwa_nid_strings_for_nodes(svgscene::Scene& scene,
                                                    const std::vector<std::uint64_t>& nids) {
  // The marks themselves come from the frame's nidStringsForNodes; this is its vector form.
  std::vector<std::string> out;
  for (const nlohmann::json& mark : nidStringsForNodes(scene, nids))
    out.push_back(mark.get<std::string>());
  return out;
}

Node fnwa_make_element(const std::string& tag,
                       const std::vector<std::pair<std::string, std::string>>& attrs) {
  return svgscene::make_empty_element(tag, attrs);
}

bool fnwa_parent_and_index(const Node& root, std::uint64_t nid, std::uint64_t& parent,
                           std::size_t& index) {
  const Node* p = svgscene::find_parent_indexed(root, nid);
  if (!p) return false;
  for (std::size_t i = 0; i < p->children.size(); ++i) {
    if (p->children[i].nid == nid) {
      parent = p->nid;
      index = i;
      return true;
    }
  }
  return false;
}

bool fnwa_invert_affine(const svgscene::Mat3& m, svgscene::Mat3& out) {
  const std::optional<svgscene::Mat3> inv = svgscene::invert_transform(m);
  if (inv) out = *inv;
  return inv.has_value();
}

void fnwa_clear_char_style_keys(svgscene::Scene& scene, svgscene::Transaction& tx,
                                const std::vector<std::uint64_t>& texts,
                                const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  for (std::uint64_t nid : texts) {
    svgscene::TextEditor editor(scene, nid);
    if (!editor.editable || !editor.has_char_styles()) continue;
    if (editor.is_area) editor.measure = fnwa_area_measure();
    editor.clear_char_style_keys(keys, tx);
  }
}

std::string fnwa_effective_style_value(const Node& root, const Node& node, std::string_view name) {
  return svgscene::shown_style_value(root, node, name);
}

std::string fnwa_optional_num_text(const std::optional<double>& value, std::string_view fallback) {
  return value ? svgscene::js_num(*value) : std::string(fallback);
}

bool fnwa_paint_is_none(std::string_view paint) {
  return paint.empty() || paint == "none" || paint == "transparent";
}

const Node* fnwa_mutual_area_partner(const Node& root, const Node& node,
                                     std::string_view attribute) {
  const std::string ref = node.attr(attribute);
  if (ref.size() < 2 || ref.front() != '#') return nullptr;
  const Node* partner = fnwa_find_node_by_id(root, std::string_view(ref).substr(1));
  if (!partner) return nullptr;
  const std::string_view kind = svgscene::localName(partner->tag);
  const bool to_shape = attribute == "data-fnwa-area-shape";
  if (to_shape) {
    if (kind != "rect" && kind != "circle" && kind != "ellipse" && kind != "polygon" &&
        kind != "polyline" && kind != "path") {
      return nullptr;
    }
  } else if (kind != "text") {
    return nullptr;
  }
  std::string back = partner->attr(to_shape ? "data-fnwa-area-text" : "data-fnwa-area-shape");
  if (!back.empty()) {
    std::string_view b = back;
    if (b.front() == '#') b.remove_prefix(1);
    const std::string own = node.attr("id");
    if (own.empty() || b != own) return nullptr;
  }
  return partner;
}

// --- The frame

std::vector<std::uint64_t> FNWASkiaModel::editTargets(const nlohmann::json& nids) {
  if (!master_) return {};
  closePreview();
  return fnwa_nids_from_strings(master_->root(), fnwa_nid_texts(nids));
}

bool FNWASkiaModel::masterChangeAttribute(const nlohmann::json& nids,
                                          std::optional<std::string_view> name, double number) {
  if (!master_ || !name) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    return svgscene::change_attribute(*master_, ids, std::string(*name), svgscene::js_num(number))
        .changed;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetOpacity(const nlohmann::json& nids, double percent) {
  if (!master_) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    return svgscene::set_opacity(*master_, ids, percent).changed;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetStrokeAttr(const nlohmann::json& nids,
                                        std::optional<std::string_view> attr,
                                        std::optional<std::string_view> value) {
  if (!master_ || !attr || !value) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    return svgscene::set_stroke_attr(*master_, ids, std::string(*attr), std::string(*value))
        .changed;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetBlendMode(const nlohmann::json& nids,
                                       std::optional<std::string_view> mode) {
  if (!master_ || !mode) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    return svgscene::set_blend_mode(*master_, ids, std::string(*mode)).changed;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetStrokeAlign(const nlohmann::json& nids,
                                         std::optional<std::string_view> mode) {
  if (!master_ || !mode) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    return svgscene::set_stroke_align(*master_, ids, std::string(*mode)).ok;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetKnockout(const nlohmann::json& nids, bool on) {
  if (!master_) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    return svgscene::set_knockout(*master_, ids, on).ok;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetCornerRadius(const nlohmann::json& nids, double radius) {
  if (!master_) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    if (svgscene::set_corner_radius(*master_, ids, radius).ok) return true;
    if (!std::isfinite(radius) || radius < 0) return false;
    svgscene::CornerEdit edit;
    edit.radius = radius;
    edit.set_radius = true;
    return svgscene::set_live_corners(*master_, ids, edit, "Corner Radius").committed;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetNonScalingStroke(const nlohmann::json& nids, bool on) {
  if (!master_) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    return svgscene::set_non_scaling_stroke(*master_, ids, on).changed;
  } catch (...) {
    return false;
  }
}

// --- Tool options

void FNWASkiaModel::masterSetEyedropperOptionsFill(bool fill, bool stroke, bool strokeWeight,
                                                   bool opacity, bool character) {
  tools_.edFill = fill;
  tools_.edStroke = stroke;
  tools_.edStrokeWeight = strokeWeight;
  tools_.edOpacity = opacity;
  tools_.edCharacter = character;
}

void FNWASkiaModel::masterSetPencilOptionsEditSelected(bool editSelected, double withinPx) {
  tools_.pencilEditSelected = editSelected;
  tools_.pencilWithinPx = std::isfinite(withinPx) ? std::clamp(withinPx, 2.0, 20.0) : 12.0;
}

void FNWASkiaModel::masterSetPencilPressureWidth(bool on) { tools_.pencilPressureWidth = on; }

void FNWASkiaModel::masterSetPencilOpacityLink(bool linked, double amount) {
  tools_.pencilOpacityLinked = linked;
  tools_.pencilOpacityAmount = std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 1.0;
}

// --- Paint

nlohmann::json FNWASkiaModel::masterPaintTargetNids(const nlohmann::json& nids,
                                                    std::string_view family) {
  const nlohmann::json input = nids.is_array() ? nids : nlohmann::json::array();
  if (!master_ || input.empty()) return input;
  try {
    const Node& root = master_->root();
    nlohmann::json out = nlohmann::json::array();
    const bool text_family = family == "text";
    for (const nlohmann::json& e : input) {
      out.push_back(e);
      if (!e.is_string()) continue;
      const Node* n = svgscene::find_by_nid_indexed(root, e.get<std::string>());
      if (!n || !n->is_element()) continue;
      const bool is_text = svgscene::localName(n->tag) == "text";
      std::string_view attribute;
      if (is_text && !text_family) attribute = "data-fnwa-area-shape";
      if (!is_text && text_family) attribute = "data-fnwa-area-text";
      if (attribute.empty()) continue;
      const Node* partner = fnwa_mutual_area_partner(root, *n, attribute);
      if (!partner) continue;
      const std::string mark = partner->attr("data-fnwa-nid");
      if (!mark.empty()) out.back() = fnwa_utf8_or_empty(mark);
    }
    return out;
  } catch (...) {
    return input;
  }
}

nlohmann::json FNWASkiaModel::currentPaintForFamily(std::string_view family) const {
  const bool text = family == "text";
  return nlohmann::json{{"fill", fnwa_utf8_or_empty(text ? curTextFill_ : curShapeFill_)},
                        {"stroke", fnwa_utf8_or_empty(text ? curTextStroke_ : curShapeStroke_)}};
}

namespace {

std::vector<std::uint64_t> text_nids(const svgscene::Scene& scene,
                                     const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t nid : ids) {
    const Node* n = scene.find(nid);
    if (n && n->is_element() && svgscene::localName(n->tag) == "text") out.push_back(nid);
  }
  return out;
}

}  // namespace

bool FNWASkiaModel::masterSetColor(const nlohmann::json& nids,
                                   std::optional<std::string_view> target,
                                   std::optional<std::string_view> value) {
  if (!master_ || !target || !value) return false;
  try {
    std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    const bool stroke = *target == "stroke";
    const bool broke =
        fnwa_break_instances_hiding_paint(*master_, ids, {stroke ? "stroke" : "fill"});
    if (broke) ids = fnwa_nids_from_strings(master_->root(), fnwa_nid_texts(nids));
    const std::vector<std::uint64_t> texts =
        stroke ? std::vector<std::uint64_t>{} : text_nids(*master_, ids);
    svgscene::Scene& scene = *master_;
    const svgscene::PaintResult r = svgscene::set_color(
        scene, ids, stroke ? svgscene::PaintTarget::stroke : svgscene::PaintTarget::fill, *value,
        {},
        [&](svgscene::Transaction& tx) {
          fnwa_clear_char_style_keys(scene, tx, texts, {"fill", "fsw"});
        },
        stroke ? fnwa_optional_num_text(curShapeStrokeWidth_, "1") : std::string());
    if (r.changed && broke) scene.merge_last_two_steps("");
    return r.changed || broke;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetDefaultPaints(const nlohmann::json& nids) {
  if (!master_) return false;
  try {
    std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    const bool broke = fnwa_break_instances_hiding_paint(*master_, ids, {"fill", "stroke"});
    if (broke) ids = fnwa_nids_from_strings(master_->root(), fnwa_nid_texts(nids));
    const std::vector<std::uint64_t> texts = text_nids(*master_, ids);
    svgscene::Scene& scene = *master_;
    const svgscene::PaintResult r = svgscene::set_default_paints(
        scene, ids, {},
        [&](svgscene::Transaction& tx) {
          fnwa_clear_char_style_keys(scene, tx, texts, {"fill", "fsw"});
        },
        fnwa_optional_num_text(curShapeStrokeWidth_, "1"));
    if (r.changed && broke) scene.merge_last_two_steps("");
    return r.changed || broke;
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSwitchPaint(const nlohmann::json& nids) {
  if (!master_) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    svgscene::Scene& scene = *master_;
    return svgscene::switch_fill_and_stroke(
        scene, ids, fnwa_optional_num_text(curShapeStrokeWidth_, "1"),
        [&](svgscene::Transaction& tx, const std::vector<std::uint64_t>& texts) {
          fnwa_clear_char_style_keys(scene, tx, texts, {"fill", "fsw"});
        });
  } catch (...) {
    return false;
  }
}

bool FNWASkiaModel::masterSetColorPreview(const nlohmann::json& nids,
                                          std::optional<std::string_view> target,
                                          std::optional<std::string_view> value) {
  if (!master_ || !target || !value) return false;
  try {
    const std::vector<std::uint64_t> ids = editTargets(nids);
    if (ids.empty()) return false;
    // A colour no paint reads is refused rather than previewed as "#" and some text.
    const std::optional<std::string> paint = svgscene::paint_text_for(*value);
    if (!paint) return false;
    const svgscene::PaintTarget which =
        *target == "stroke" ? svgscene::PaintTarget::stroke : svgscene::PaintTarget::fill;
    previewTx_.emplace(master_->begin("paint-preview", true));
    svgscene::tx_apply_color(*master_, *previewTx_, ids, which, *paint, {},
                             fnwa_optional_num_text(curShapeStrokeWidth_, "1"));
    return true;
  } catch (...) {
    closePreview();
    return false;
  }
}

void FNWASkiaModel::masterClearColorPreview() {
  try {
    closePreview();
  } catch (...) {
    previewTx_.reset();
  }
}

}  // namespace fenwa
