// Copy and cut of the selection as an SVG clipboard fragment. Cut is one undo step and ends an
// open preview first, so a previewed matrix can never outlive the cut's undo.
#include <cmath>
#include <exception>

#include "document/area_partners.h"
#include "document/clipboard.h"
#include "document/clipboard_fragment.h"
#include "document/svg_import.h"
#include "facade/load_passes.h"
#include "facade/model.h"
#include "facade/object_marks.h"
#include "facade/save_passes.h"
#include "facade/scene_passes.h"
#include "geometry/baking/offset_move.h"
#include "scene/id_allocator.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/tree_helpers.h"
#include "svg/normalize.h"
#include "text/editing/point_lines.h"

namespace fenwa {

using svgscene::Node;

namespace {

void prepare_copy(Node& copy) {
  fnwa_strip_nid_attrs(copy);
  fnwa_text_on_path_offsets(copy, false);
}

}  // namespace

std::optional<std::string> FNWASkiaModel::masterCopySelectionSVG(
    const std::vector<std::string>& marks) const {
  if (!master_) return std::nullopt;
  try {
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    if (nids.empty()) return std::nullopt;
    return svgscene::clipboard_fragment(root, svgscene::fnwa_with_area_text_partners(root, nids),
                                        prepare_copy);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterCutSelectionSVG(
    const std::vector<std::string>& marks) {
  if (!master_) return std::nullopt;
  try {
    closePreview();
    std::optional<std::string> text = masterCopySelectionSVG(marks);
    if (!text) return std::nullopt;
    const Node& root = master_->root();
    const std::vector<std::uint64_t> nids = fnwa_nids_from_strings(root, marks);
    svgscene::Transaction tx = master_->begin("Cut Elements");
    for (const std::uint64_t nid : svgscene::fnwa_with_area_text_partners(root, nids)) {
      tx.remove(nid);
    }
    tx.set_selection({});
    if (tx.set.empty()) {
      master_->rollback(tx);
    } else {
      master_->commit(tx);
    }
    return text;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<std::string> FNWASkiaModel::masterPasteSVG(std::string_view text,
                                                       std::optional<std::string_view> currentLayer,
                                                       std::optional<std::string_view> place,
                                                       std::optional<std::string_view> anchorNid,
                                                       std::optional<svgscene::Point> centerAt,
                                                       std::optional<std::string_view> label) {
  return masterPasteSVG(text, currentLayer, place, anchorNid, centerAt,
                        std::optional<svgscene::Point>(), label);
}

std::vector<std::string> FNWASkiaModel::masterPasteSVG(std::string_view text,
                                                       std::optional<std::string_view> currentLayer,
                                                       std::optional<std::string_view> place,
                                                       std::optional<std::string_view> anchorNid,
                                                       std::optional<svgscene::Point> centerAt,
                                                       std::optional<svgscene::Point> offsetBy,
                                                       std::optional<std::string_view> label) {
  std::vector<svgscene::Point> offsets;
  if (offsetBy) offsets.push_back(*offsetBy);
  return masterPasteSVG(text, currentLayer, place, anchorNid, centerAt, offsets, label);
}

std::vector<std::string> FNWASkiaModel::masterPasteSVG(std::string_view text,
                                                       std::optional<std::string_view> currentLayer,
                                                       std::optional<std::string_view> place,
                                                       std::optional<std::string_view> anchorNid,
                                                       std::optional<svgscene::Point> centerAt,
                                                       const std::vector<svgscene::Point>& offsets,
                                                       std::optional<std::string_view> label) {
  if (!master_ || text.empty()) return {};
  try {
    closePreview();
    // Non-finite placement would be written as numbers that read back as 0.
    if (centerAt && (!std::isfinite(centerAt->x) || !std::isfinite(centerAt->y))) return {};
    for (const svgscene::Point& o : offsets) {
      if (!std::isfinite(o.x) || !std::isfinite(o.y)) return {};
    }
    svgscene::Document doc = svgscene::parse(svgnorm::normalize(std::string(text)).text);
    fnwa_text_on_path_offsets(doc.root, !fnwa_has_editor_markup(doc));
    svgscene::normalize_imported_point_lines(doc.root);
    Node* container = &doc.root;
    for (Node& c : doc.root.children) {
      if (c.is_element() && svgscene::localName(c.tag) == "svg") {
        container = &c;
        break;
      }
    }
    std::vector<Node> content;
    for (Node& c : container->children) {
      if (c.is_element()) content.push_back(std::move(c));
    }
    std::vector<Node> definitions = svgscene::split_definitions(content);
    if (content.empty()) return {};
    if (container != &doc.root) svgscene::fnwa_map_viewbox_content(*container, content, true);

    const std::string_view word = place.value_or("top");
    Node& root = master_->root();
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if ((word == "front" || word == "back") && anchorNid && !anchorNid->empty()) {
      const Node* anchor = svgscene::find_by_nid_indexed(root, std::string(*anchorNid));
      const Node* p = anchor ? svgscene::find_parent_indexed(root, anchor->nid) : nullptr;
      if (p) {
        for (std::size_t k = 0; k < p->children.size(); ++k) {
          if (p->children[k].nid != anchor->nid) continue;
          parent = p->nid;
          index = word == "front" ? k + 1 : k;
          break;
        }
      }
    }
    if (parent == 0) {
      parent = fnwa_target_layer_nid(root, currentLayer.value_or(""), currentLayer_);
      if (parent == 0) return {};
      const Node* layer = master_->find(parent);
      index = word == "back" || !layer ? 0 : layer->children.size();
    }

    svgscene::IdAllocator ids(root);
    svgscene::Transaction tx = master_->begin(std::string(label.value_or("Paste elements")));
    parent = svgscene::open_for_children(*master_, tx, parent);
    if (parent == 0) {
      master_->rollback(tx);
      return {};
    }
    const svgscene::PasteHook hook = [](Node& copy, const svgscene::RenameMap& map) {
      fnwa_strip_nid_attrs(copy);
      retarget_area_and_thread_links(copy, map);
    };
    const std::vector<svgscene::Point> steps =
        offsets.empty() ? std::vector<svgscene::Point>{{0, 0}} : offsets;
    std::vector<std::vector<std::uint64_t>> batches;
    std::vector<std::uint64_t> all;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      svgscene::PasteResult r =
          svgscene::paste_svg(*master_, tx, ids, definitions, content, parent, index, hook);
      index += r.nids.size();
      all.insert(all.end(), r.nids.begin(), r.nids.end());
      batches.push_back(std::move(r.nids));
    }
    if (centerAt && word == "top" && !all.empty()) {
      svgscene::Rect box;
      for (const std::uint64_t nid : all) {
        if (const Node* n = master_->find(nid)) box.unite(fnwa_visual_bounds(root, *n));
      }
      if (!box.empty()) {
        const svgscene::Point shift{centerAt->x - (box.x0 + box.x1) / 2,
                                    centerAt->y - (box.y0 + box.y1) / 2};
        for (const std::uint64_t nid : all)
          svgscene::fnwa_translate_node_in_tx(root, tx, nid, shift);
      }
    }
    for (std::size_t i = 0; i < batches.size(); ++i) {
      for (const std::uint64_t nid : batches[i]) {
        svgscene::fnwa_translate_node_in_tx(root, tx, nid, steps[i]);
      }
    }
    tx.set_selection(all);
    if (tx.set.empty()) {
      master_->rollback(tx);
      return {};
    }
    master_->commit(tx);
    std::uint64_t counter = max_numeric_nid(root);
    std::vector<std::string> out;
    for (const std::uint64_t nid : all) {
      if (Node* node = master_->find(nid)) out.push_back(fnwa_mark_of(*node, counter));
    }
    return out;
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<std::string> FNWASkiaModel::aiPreviewMarkupFromSVG(std::string_view svg) {
  try {
    return svgscene::ai_preview_markup(svg);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fenwa
