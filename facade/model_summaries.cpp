#include <exception>
#include <mutex>

#include "document/appearance/selection_panel.h"
#include "document/layers.h"
#include "facade/fnwa_nids_from_strings.h"
#include "facade/layer_rows.h"
#include "facade/model.h"
#include "facade/node_helpers.h"
#include "scene/svg_content.h"
#include "text/font_settings.h"
#include "text/text_engine.h"

namespace fenwa {

using svgscene::Node;

namespace {

bool is_shape_name(std::string_view local) {
  return local == "path" || local == "rect" || local == "circle" || local == "ellipse" ||
         local == "line" || local == "polyline" || local == "polygon";
}

std::size_t element_children(const Node& node) {
  std::size_t n = 0;
  for (const Node& child : node.children) n += child.is_element() ? 1 : 0;
  return n;
}

// What one top-level element adds to the object count.
std::int64_t object_count_of(const Node& element) {
  const std::string_view local = svgscene::localName(element.tag);
  if (local == "svg" || local == "g") {
    if (element.attr("id") == "fnwa_guides_layer") return 0;
    return static_cast<std::int64_t>(element_children(element));
  }
  if (is_shape_name(local)) return element.attr("data-fnwa-area-text").empty() ? 1 : 0;
  if (local == "text" || local == "image" || local == "use") return 1;
  if (local == "a" || local == "switch")
    return static_cast<std::int64_t>(element_children(element));
  return 0;
}

std::optional<std::string> utf8_text(std::string text) {
  std::string valid = fnwa_utf8_or_empty(text);
  if (valid.size() != text.size()) return std::nullopt;
  return valid;
}

}  // namespace

std::vector<std::string> FNWASkiaModel::masterSelectionNids() const {
  std::vector<std::string> out;
  if (!master_) return out;
  try {
    for (const std::uint64_t nid : master_->selection) {
      const Node* node = master_->find(nid);
      if (!node) continue;
      const std::optional<std::string> mark = fnwa_attr_exact(*node, "data-fnwa-nid");
      if (!mark || mark->empty()) continue;
      out.push_back(fnwa_utf8_or_empty(*mark));
    }
  } catch (const std::exception&) {
    // The marks gathered so far stand.
  }
  return out;
}

std::vector<std::uint64_t> FNWASkiaModel::masterNodeIdsForNids(
    const std::vector<std::string>& marks) const {
  if (!master_ || marks.empty()) return {};
  try {
    return fnwa_nids_from_strings(marks, master_->root());
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<std::string> FNWASkiaModel::selectedPanelJSONWithPathEdit(bool pathEdit) const {
  if (!master_) return std::nullopt;
  try {
    return utf8_text(svgscene::selected_panel_json(master_->root(), master_->selection, pathEdit));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::selectedPanelJSONForNids(
    const std::vector<std::string>& marks, bool pathEdit) const {
  if (!master_) return std::nullopt;
  try {
    return utf8_text(svgscene::selected_panel_json(
        master_->root(), fnwa_nids_from_strings(marks, master_->root()), pathEdit));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

nlohmann::json FNWASkiaModel::masterDocumentCounts() const {
  if (!master_) return nlohmann::json::object();
  try {
    std::int64_t layers = 0;
    for (const svgscene::LayerInfo& info : svgscene::list_layers(master_->root())) {
      const Node* node = master_->find(info.nid);
      if (!node || node->attr("id") != "fnwa_guides_layer") ++layers;
    }
    std::int64_t objects = 0;
    if (const Node* svg = svgscene::svg_content(master_->root())) {
      for (const Node& child : svg->children) {
        if (child.is_element()) objects += object_count_of(child);
      }
    }
    return {{"objects", objects}, {"layers", layers}};
  } catch (const std::exception&) {
    return nlohmann::json::object();
  }
}

nlohmann::json FNWASkiaModel::fontVariationAxes(std::optional<std::string_view> family) {
  nlohmann::json out = nlohmann::json::array();
  if (!family || family->empty()) return out;
  try {
    // One engine for the process, made on first use; callers on several threads take turns, as
    // the engine and its font services are not safe for concurrent use.
    static std::once_flag once;
    static svgscene::TextEngine* engine = nullptr;
    static std::mutex engine_mutex;
    std::call_once(once, [] { engine = new svgscene::TextEngine(); });
    if (!engine) return out;
    std::vector<svgscene::VariationAxisInfo> axes;
    {
      const std::lock_guard<std::mutex> lock(engine_mutex);
      if (!engine->usable()) return out;
      axes = engine->variationAxes(std::string(*family), 400, 0);
    }
    for (const auto& axis : axes) {
      const std::string tag = svgscene::font_axis_tag_name(axis.tag);
      if (tag.size() != 4) continue;
      out.push_back({{"tag", fnwa_utf8_or_empty(tag)},
                     {"min", axis.min},
                     {"def", axis.def},
                     {"max", axis.max},
                     {"hidden", axis.hidden}});
    }
  } catch (const std::exception&) {
    return nlohmann::json::array();
  }
  return out;
}

}  // namespace fenwa
