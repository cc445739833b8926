#include <exception>
#include <unordered_set>

#include "document/layers.h"
#include "facade/layer_rows.h"
#include "facade/layer_thumbs.h"
#include "facade/model.h"
#include "facade/node_helpers.h"
#include "facade/scene_passes.h"
#include "scene/svg_content.h"
#include "scene/writer.h"

namespace fenwa {

using svgscene::Node;

namespace {

// Above this a definition is left out of thumbnails, with what only it refers to.
constexpr std::size_t kMaxDefinitionBytes = 4194304;

}  // namespace

void FNWASkiaModel::fnwa_refreshThumbIndex() {
  // An open preview edits the tree without moving the counters, so the index is rebuilt then.
  if (thumbScene_ == master_.get() && thumbGen_ == master_->revision() &&
      thumbShape_ == master_->structure_revision() && !thumbById_.empty() &&
      !(previewTx_ && previewTx_->is_open())) {
    return;
  }
  thumbById_.clear();
  thumbFrameOf_.clear();
  thumbScene_ = master_.get();
  thumbGen_ = master_->revision();
  thumbShape_ = master_->structure_revision();
  std::vector<const Node*> stack{&master_->root()};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->is_element()) {
      if (std::optional<std::string> id = fnwa_attr_exact(*node, "id")) {
        thumbById_.emplace(std::move(*id), node->nid);
      }
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
      stack.push_back(&*it);
    }
  }
  std::unordered_set<std::string> frames;
  std::unordered_map<std::string, const Node*> frame_of;
  fnwa_collect_area_text_frames(master_->root(), frames, &frame_of);
  for (const auto& [id, frame] : frame_of) thumbFrameOf_.emplace(id, frame->nid);
}

std::string FNWASkiaModel::fnwa_thumbWrap(const std::string& body,
                                          const std::vector<const Node*>& nodes,
                                          const std::string& viewBox,
                                          const nlohmann::json& meshes) {
  std::string mesh_text;
  if (meshes.is_object() && !meshes.empty()) {
    for (const Node* top : nodes) {
      std::vector<const Node*> stack{top};
      while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        if (node->is_element()) {
          if (const std::optional<std::string> id = fnwa_attr_exact(*node, "id")) {
            const auto it = meshes.find(*id);
            if (it != meshes.end() && it->is_string()) mesh_text += it->get<std::string>();
          }
        }
        for (auto c = node->children.rbegin(); c != node->children.rend(); ++c) {
          stack.push_back(&*c);
        }
      }
    }
  }

  std::vector<std::string> refs;
  collect_references(body, refs);
  std::unordered_set<std::string> seen;
  std::string definitions;
  for (std::size_t i = 0; i < refs.size(); ++i) {
    if (!seen.insert(refs[i]).second) continue;
    const auto found = thumbById_.find(refs[i]);
    if (found == thumbById_.end()) continue;
    const Node* def = master_->find(found->second);
    if (!def || std::find(nodes.begin(), nodes.end(), def) != nodes.end()) continue;
    const std::string markup = svgscene::serialize(*def);
    if (markup.size() > kMaxDefinitionBytes) continue;
    collect_references(markup, refs);
    definitions += markup;
  }

  const Node* svg = svgscene::svg_content(master_->root());
  const std::string styles = svg ? fnwa_defs_style_sheets(*svg) : std::string();

  std::string out =
      fnwa_thumb_start_tag("viewBox=\"" + svgscene::escape_attribute_value(viewBox) + "\"");
  if (!styles.empty() || !definitions.empty()) out += "<defs>" + styles + definitions + "</defs>";
  out += body;
  out += mesh_text;
  out += "</svg>";
  return fnwa_utf8_or_empty(fnwa_empty_base64_images(std::move(out)));
}

std::optional<std::string> FNWASkiaModel::masterLayerThumbSVGForElementId(
    std::string_view id, const nlohmann::json& meshes, std::int64_t maxBytes) {
  if (!master_ || id.empty()) return std::nullopt;
  try {
    fnwa_refreshThumbIndex();
    const std::string key(id);
    auto found = thumbById_.find(key);
    const Node* target = found == thumbById_.end() ? nullptr : master_->find(found->second);
    if (!target) {
      thumbById_.clear();
      fnwa_refreshThumbIndex();
      found = thumbById_.find(key);
      target = found == thumbById_.end() ? nullptr : master_->find(found->second);
      if (!target) return std::nullopt;
    }
    const Node& element = *target;
    std::int64_t total = 0;
    if (maxBytes > 0 && fnwa_thumb_size_exceeds(element, total, maxBytes)) return std::string();

    std::vector<const Node*> nodes{&element};
    std::string body;
    const std::optional<std::string> shape = fnwa_attr_exact(element, "data-fnwa-area-shape");
    if (shape && !shape->empty()) {
      const auto frame = thumbFrameOf_.find(key);
      if (const Node* shape_node =
              frame == thumbFrameOf_.end() ? nullptr : master_->find(frame->second)) {
        body += svgscene::serialize(*shape_node);
        nodes.push_back(shape_node);
      }
    }
    body += fnwa_is_hidden(element) ? svgscene::serialize(fnwa_unhidden_copy(element))
                                    : svgscene::serialize(element);
    const std::string view_box = fnwa_thumb_viewbox(master_->root(), element);
    return fnwa_thumbWrap(body, nodes, view_box, meshes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> FNWASkiaModel::masterLayerThumbSVGForLayer(std::string_view name,
                                                                      const nlohmann::json& meshes,
                                                                      std::int64_t maxBytes) {
  if (!master_ || name.empty()) return std::nullopt;
  try {
    fnwa_refreshThumbIndex();
    std::uint64_t layer_nid = 0;
    for (const svgscene::LayerInfo& info : svgscene::list_layers(master_->root())) {
      if (info.name == name) layer_nid = info.nid;
    }
    const Node* layer = layer_nid ? master_->find(layer_nid) : nullptr;
    if (!layer) return std::nullopt;
    std::vector<const Node*> nodes;
    std::int64_t total = 0;
    for (const Node& child : layer->children) {
      if (!child.is_element()) continue;
      const std::string_view local = svgscene::localName(child.tag);
      if (local == "title" || local == "desc") continue;
      if (maxBytes > 0 && fnwa_thumb_size_exceeds(child, total, maxBytes)) return std::string();
      nodes.push_back(&child);
    }
    if (nodes.empty()) return std::string();
    std::string body;
    for (const Node* node : nodes) body += svgscene::serialize(*node);
    return fnwa_thumbWrap(body, nodes, fnwa_document_viewbox(master_->root()), meshes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace fenwa
