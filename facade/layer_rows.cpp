#include "facade/layer_rows.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/appearance/colors.h"
#include "document/layers.h"
#include "facade/node_helpers.h"
#include "scene/scene.h"

namespace fenwa {

using svgscene::Node;

namespace {

constexpr std::string_view kGuidesLayer = "fnwa_guides_layer";

std::string strip_hash(std::string_view ref) {
  if (!ref.empty() && ref.front() == '#') ref.remove_prefix(1);
  return std::string(ref);
}

std::string trimmed_attr(const Node& node, std::string_view name) {
  const std::optional<std::string> value = fnwa_attr_exact(node, name);
  return value ? fnwa_trim_lower(*value) : std::string();
}

bool hiding_declaration(std::string_view property, std::string_view value) {
  if (property == "display") return value == "none";
  return property == "visibility" && (value == "hidden" || value == "collapse");
}

struct RowContext {
  const std::unordered_set<std::string>& frame_ids;
  const std::unordered_map<std::string, const Node*>& text_to_frame;
};

// Steps that decide whether a node gets a row at all; the id when it does.
std::optional<std::string> row_id(const Node& node, const RowContext& ctx) {
  if (!node.is_element()) return std::nullopt;
  const std::string_view local = svgscene::localName(node.tag);
  if (local == "title" || local == "desc") return std::nullopt;
  std::optional<std::string> id = fnwa_attr_exact(node, "id");
  if (!id || id->empty() || *id == kGuidesLayer || ctx.frame_ids.count(*id)) return std::nullopt;
  return id;
}

struct Pending {
  const Node* node;
  FNWALayerRowPOD* row;
  std::size_t next_child;
  bool ph;  // passed to the members
  bool pl;
  std::string name;
};

// Fills the row of an accepted node; returns whether its members follow.
bool fill_row(const Node& node, std::string id, bool ph, bool pl, const RowContext& ctx,
              FNWALayerRowPOD& row, std::string& name) {
  const bool hidden = fnwa_is_hidden(node);
  const bool locked = fnwa_is_locked(node);
  row.tag = node.tag;
  row.visible = !hidden;
  row.locked = locked;
  row.ph = ph;
  row.pl = pl;
  name = node_display_name(node);
  row.id = std::move(id);
  const std::optional<std::string> shape = fnwa_attr_exact(node, "data-fnwa-area-shape");
  if (shape && !shape->empty()) {
    row.hasLabel = true;
    row.label = name.empty() ? "Area Text" : name;
    if (ctx.text_to_frame.count(row.id)) {
      row.hasPair = true;
      row.pair = strip_hash(*shape);
    }
    return false;
  }
  if (node.tag != "g") return false;
  row.group = true;
  row.children.reserve(node.children.size());
  return true;
}

// Rows of `parent`'s children, with an explicit stack so deep groups cannot exhaust the call
// stack. Every children list is reserved before rows are added, so row pointers stay valid.
std::vector<FNWALayerRowPOD> build_rows(const Node& parent, const RowContext& ctx) {
  std::vector<FNWALayerRowPOD> rows;
  rows.reserve(parent.children.size());
  std::vector<Pending> stack;
  auto add = [&](const Node& child, std::vector<FNWALayerRowPOD>& into, bool ph, bool pl) {
    std::optional<std::string> id = row_id(child, ctx);
    if (!id) return;
    FNWALayerRowPOD& row = into.emplace_back();
    std::string name;
    if (fill_row(child, std::move(*id), ph, pl, ctx, row, name)) {
      stack.push_back({&child, &row, 0, ph || !row.visible, row.locked || pl, std::move(name)});
    }
  };
  for (const Node& child : parent.children) {
    add(child, rows, false, false);
    while (!stack.empty()) {
      Pending& top = stack.back();
      if (top.next_child < top.node->children.size()) {
        const Node& member = top.node->children[top.next_child++];
        FNWALayerRowPOD* row = top.row;
        add(member, row->children, top.ph, top.pl);
        continue;
      }
      if (!top.name.empty()) {
        top.row->hasLabel = true;
        top.row->label = std::move(top.name);
      }
      stack.pop_back();
    }
  }
  return rows;
}

nlohmann::json row_json(const FNWALayerRowPOD& row);

nlohmann::json rows_json(const std::vector<FNWALayerRowPOD>& rows) {
  nlohmann::json out = nlohmann::json::array();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) out.push_back(row_json(*it));
  return out;
}

// Recursion here follows the snapshot's group depth; deep trees are turned iteratively below.
nlohmann::json row_fields(const FNWALayerRowPOD& row) {
  nlohmann::json out = nlohmann::json::object();
  out["id"] = fnwa_utf8_or_empty(row.id);
  out["tag"] = fnwa_utf8_or_empty(row.tag);
  out["visible"] = row.visible;
  out["locked"] = row.locked;
  out["ph"] = row.ph;
  out["pl"] = row.pl;
  if (row.hasLabel) out["label"] = fnwa_utf8_or_empty(row.label);
  if (row.hasPair) out["pair"] = fnwa_utf8_or_empty(row.pair);
  if (row.group) {
    out["group"] = true;
    out["children"] = nlohmann::json::array();
  }
  return out;
}

nlohmann::json row_json(const FNWALayerRowPOD& row) {
  nlohmann::json out = row_fields(row);
  struct Frame {
    const FNWALayerRowPOD* row;
    nlohmann::json* json;
    std::size_t next;  // counts down: children go top-most first
  };
  std::vector<Frame> stack;
  if (row.group) stack.push_back({&row, &out["children"], row.children.size()});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == 0) {
      stack.pop_back();
      continue;
    }
    const FNWALayerRowPOD& child = top.row->children[--top.next];
    nlohmann::json& arr = *top.json;
    arr.push_back(row_fields(child));
    if (child.group) stack.push_back({&child, &arr.back()["children"], child.children.size()});
  }
  return out;
}

}  // namespace

FNWALayerRowPOD::~FNWALayerRowPOD() {
  std::vector<FNWALayerRowPOD> pending = std::move(children);
  while (!pending.empty()) {
    FNWALayerRowPOD last = std::move(pending.back());
    pending.pop_back();
    for (FNWALayerRowPOD& child : last.children) pending.push_back(std::move(child));
    // `last` now holds only emptied rows, so its own teardown goes one level deep.
  }
}

std::string fnwa_trim_lower(std::string_view text) { return svgscene::trim_lower_c_space(text); }

void fnwa_collect_area_text_frames(const Node& root, std::unordered_set<std::string>& frame_ids,
                                   std::unordered_map<std::string, const Node*>* text_to_frame) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->is_element()) {
      if (const std::optional<std::string> area = fnwa_attr_exact(*node, "data-fnwa-area-text")) {
        const std::string id = fnwa_attr_exact(*node, "id").value_or(std::string());
        const std::string ref = strip_hash(*area);
        if (!id.empty() && !ref.empty()) {
          frame_ids.insert(id);
          if (text_to_frame) (*text_to_frame)[ref] = node;
        }
      }
    }
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
      stack.push_back(&*it);
  }
}

bool fnwa_is_hidden(const Node& node) {
  if (trimmed_attr(node, "display") == "none") return true;
  const std::string visibility = trimmed_attr(node, "visibility");
  if (visibility == "hidden" || visibility == "collapse") return true;
  const std::string style = trimmed_attr(node, "style");
  std::size_t pos = 0;
  while (pos <= style.size()) {
    std::size_t end = style.find(';', pos);
    if (end == std::string::npos) end = style.size();
    const std::string_view decl = std::string_view(style).substr(pos, end - pos);
    const std::size_t colon = decl.find(':');
    if (colon != std::string_view::npos &&
        hiding_declaration(fnwa_trim_lower(decl.substr(0, colon)),
                           fnwa_trim_lower(decl.substr(colon + 1)))) {
      return true;
    }
    pos = end + 1;
  }
  return false;
}

bool fnwa_is_locked(const Node& node) {
  for (const svgscene::Attr& attr : node.attrs) {
    const std::string local = fnwa_lower(svgscene::localName(attr.name));
    if (local != "locked" && local != "data-locked" && local != "data-fnwa-locked") continue;
    const std::string value = fnwa_trim_lower(attr.value);
    if (value == "true" || (local == "locked" && value == "1")) return true;
  }
  return false;
}

FNWALayerRows fnwa_layer_rows(const Node& root) {
  std::unordered_set<std::string> frame_ids;
  std::unordered_map<std::string, const Node*> text_to_frame;
  fnwa_collect_area_text_frames(root, frame_ids, &text_to_frame);
  const RowContext ctx{frame_ids, text_to_frame};
  FNWALayerRows out;
  for (const svgscene::LayerInfo& info : svgscene::list_layers(root)) {
    const Node* layer = svgscene::find_node_indexed(root, info.nid);
    if (!layer || info.name.empty() || layer->attr("id") == kGuidesLayer) continue;
    std::vector<FNWALayerRowPOD> rows = build_rows(*layer, ctx);
    auto same = std::find_if(out.begin(), out.end(),
                             [&](const auto& entry) { return entry.first == info.name; });
    if (same != out.end()) {
      same->second = std::move(rows);
    } else {
      out.emplace_back(info.name, std::move(rows));
    }
  }
  return out;
}

nlohmann::json FNWALayerRowsSnapshot::materialize() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, rows] : layers_) out[fnwa_utf8_or_empty(name)] = rows_json(rows);
  return out;
}

}  // namespace fenwa
