#include "facade/layer_thumbs.h"

#include <cmath>
#include <utility>
#include <vector>

#include "document/artboards.h"
#include "facade/fnwa_visual_bounds.h"
#include "facade/layer_rows.h"
#include "facade/node_helpers.h"
#include "scene/svg_content.h"
#include "scene/transaction.h"
#include "scene/writer.h"

namespace fenwa {

using svgscene::Node;

namespace {

std::int64_t attr_estimate(const svgscene::Attr& attr) {
  if (!attr.rebuild && !attr.raw.empty()) return static_cast<std::int64_t>(attr.raw.size());
  return static_cast<std::int64_t>(attr.name.size() + attr.value.size() + 4);
}

double round2(double v) {
  const double scaled = v * 100;
  return std::trunc(scaled + std::copysign(0.49999999999999994, scaled)) / 100;
}

std::string attr_or(const Node& node, std::string_view name, std::string fallback) {
  std::optional<std::string> value = fnwa_attr_exact(node, name);
  return value ? std::move(*value) : fallback;
}

}  // namespace

bool fnwa_thumb_size_exceeds(const Node& node, std::int64_t& total, std::int64_t max_bytes) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* at = stack.back();
    stack.pop_back();
    total += 1 + static_cast<std::int64_t>(at->tag.size() + at->text.size() +
                                           at->start_tail.size() + at->raw_end.size());
    for (const svgscene::Attr& attr : at->attrs) total += attr_estimate(attr);
    if (total > max_bytes) return true;
    for (auto it = at->children.rbegin(); it != at->children.rend(); ++it) stack.push_back(&*it);
  }
  return false;
}

std::string fnwa_document_viewbox(const Node& root) {
  const Node* svg = svgscene::svg_content(root);
  if (!svg) return "0 0 100 100";
  Node scratch;
  scratch.type = svgscene::NodeType::Root;
  Node copy;
  copy.type = svg->type;
  copy.kind = svg->kind;
  copy.tag = svg->tag;
  copy.attrs = svg->attrs;
  for (const Node& child : svg->children) {
    if (child.is_element() && svgscene::localName(child.tag) == "metadata") {
      copy.children.push_back(child);
    }
  }
  scratch.children.push_back(std::move(copy));
  try {
    svgscene::apply_union_page_to_document(scratch);
  } catch (const std::exception&) {
    // The page as written serves.
  }
  const Node& page = scratch.children.front();
  const std::string box = attr_or(page, "viewBox", "");
  if (!box.empty()) return box;
  return "0 0 " + attr_or(page, "width", "100") + " " + attr_or(page, "height", "100");
}

std::string fnwa_thumb_viewbox(const Node& root, const Node& element) {
  const svgscene::Rect b = fnwa_visual_bounds(root, element);
  if (b.x0 <= b.x1 && b.y0 < b.y1 && b.x0 < b.x1) {
    const double w = round2(b.x1 - b.x0);
    const double h = round2(b.y1 - b.y0);
    if (w > 0 && h > 0) {
      const double pad = 0.08 * std::max(w, h);
      using svgscene::js_number_to_string;
      return js_number_to_string(round2(b.x0) - pad) + " " +
             js_number_to_string(round2(b.y0) - pad) + " " + js_number_to_string(w + 2 * pad) +
             " " + js_number_to_string(h + 2 * pad);
    }
  }
  return fnwa_document_viewbox(root);
}

Node fnwa_unhidden_copy(const Node& element) {
  Node copy = element;
  fnwa_remove_attrs_named(copy, "display");
  fnwa_remove_attrs_named(copy, "visibility");
  const std::optional<std::string> style = fnwa_attr_exact(copy, "style");
  if (!style) return copy;
  std::string kept;
  std::size_t pos = 0;
  while (pos <= style->size()) {
    std::size_t end = style->find(';', pos);
    if (end == std::string::npos) end = style->size();
    const std::string_view piece = std::string_view(*style).substr(pos, end - pos);
    pos = end + 1;
    const std::size_t colon = piece.find(':');
    if (colon != std::string_view::npos) {
      const std::string property = fnwa_trim_lower(piece.substr(0, colon));
      if (property == "display" || property == "visibility") continue;
    }
    if (fnwa_trim_lower(piece).empty()) continue;
    if (!kept.empty()) kept += ';';
    kept += piece;
  }
  if (kept.empty()) {
    fnwa_remove_attrs_named(copy, "style");
    return copy;
  }
  for (auto it = copy.attrs.rbegin(); it != copy.attrs.rend(); ++it) {
    if (it->name == "style" && it->has_value) {
      it->value = std::move(kept);
      it->quote = '"';
      it->rebuild = true;
      break;
    }
  }
  return copy;
}

std::string fnwa_defs_style_sheets(const Node& svg) {
  std::string out;
  for (const Node& defs : svg.children) {
    if (!defs.is_element() || svgscene::localName(defs.tag) != "defs") continue;
    for (const Node& child : defs.children) {
      if (child.is_element() && svgscene::localName(child.tag) == "style") {
        out += svgscene::serialize(child);
      }
    }
  }
  return out;
}

std::string fnwa_empty_base64_images(std::string text) {
  if (text.size() < 7 || text.find("base64,") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    const std::size_t data = text.find("data:", pos);
    if (data == std::string::npos) break;
    out.append(text, pos, data - pos);
    // The URI also ends at a "<": base64 data never holds one, and a "data:" in text content
    // or in a value left unclosed must not swallow the markup after it.
    std::size_t end = text.find_first_of("\"'<", data);
    if (end == std::string::npos) end = text.size();
    if (std::string_view(text).substr(data + 1, end - data - 1).find("base64,") !=
        std::string_view::npos) {
      out += "data:,";
    } else {
      out.append(text, data, end - data);
    }
    pos = end;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::string fnwa_thumb_start_tag(std::string_view attrs) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"";
  out += svgscene::kXLinkNamespace;
  out += "\" xmlns:se=\"";
  out += svgscene::kSvgEditNamespace;
  out += "\" ";
  out += attrs;
  out += '>';
  return out;
}

}  // namespace fenwa
