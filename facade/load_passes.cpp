#include "facade/load_passes.h"

#include <cmath>
#include <vector>

#include "document/layer_load.h"
#include "facade/node_helpers.h"
#include "scene/svg_content.h"
#include "scene/writer.h"
#include "svg/deliverable_util.h"
#include "text/editing/point_lines.h"
#include "text/text_path.h"

namespace fenwa {

using svgnorm::detail::walk_preorder;
using svgscene::Attr;
using svgscene::ElementKind;
using svgscene::localName;
using svgscene::Node;
using svgscene::trim_ascii_space;

namespace {

bool is_blank_text_node(const Node& n) {
  return n.type == svgscene::NodeType::Text && trim_ascii_space(n.text).empty();
}

std::string strip_hash_once(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  return std::string(s);
}

std::string strip_hash(std::string_view s) { return strip_hash_once(trim_ascii_space(s)); }

bool is_coordinate_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

// The first coordinate of an x list: separators skipped, up to the next one.
std::string_view first_coordinate(std::string_view list) {
  std::size_t b = 0;
  while (b < list.size() && is_coordinate_separator(list[b])) ++b;
  std::size_t e = b;
  while (e < list.size() && !is_coordinate_separator(list[e])) ++e;
  return list.substr(b, e - b);
}

}  // namespace

bool fnwa_has_editor_markup(const svgscene::Document& doc) {
  if (const Node* svg = svgscene::svg_content(doc.root)) {
    for (const Attr& a : svg->attrs) {
      if (a.name == "xmlns:se") return true;
    }
  }
  return fnwa_uses_attr_prefix(doc.root, "data-fnwa-") || fnwa_uses_attr_prefix(doc.root, "se:");
}

void fnwa_text_on_path_offsets(Node& root, bool fold) {
  std::vector<Node*> texts;
  walk_preorder(root, [&](Node& n) {
    if (n.is_element() && localName(n.tag) == "text" && fnwa_first_text_path_child(n)) {
      texts.push_back(&n);
      return false;
    }
    return true;
  });
  for (Node* text : texts) {
    Node* path = fnwa_first_text_path_child(*text);
    std::optional<double> x;
    if (fold) {
      if (const Attr* ax = [&]() -> const Attr* {
            for (const Attr& a : text->attrs)
              if (a.name == "x") return &a;
            return nullptr;
          }()) {
        const std::string_view coord = first_coordinate(ax->value);
        if (coord.find('%') == std::string_view::npos) {
          bool ok = false;
          const double v = svgscene::text_path_length_attr(coord, 0, ok);
          if (ok && std::isfinite(v) && v != 0) x = v;
        }
      }
    }
    if (x) {
      double length = 0;
      const std::string ref = strip_hash_once(path->href());
      if (!ref.empty()) {
        if (const Node* target = fnwa_find_element_by_id(root, ref)) {
          length = svgscene::text_path_geom(*target).length;
        }
      }
      const std::string start = path->attr("startOffset");
      if (start.find('%') == std::string::npos || length > 0) {
        bool ok = false;
        double offset = svgscene::text_path_length_attr(start, length, ok);
        if (!ok || !std::isfinite(offset)) offset = 0;
        const double folded = std::round((*x + offset) * 100) / 100;
        fnwa_set_or_remove_attr(
            *path, "startOffset",
            folded != 0 ? std::optional<std::string>(svgscene::js_number_to_string(folded))
                        : std::nullopt);
      }
    }
    fnwa_remove_attrs_named(*text, "x");
    fnwa_remove_attrs_named(*text, "y");
  }
}

void fnwa_unbake_stroke_align(Node& root) {
  walk_preorder(root, [](Node& n) {
    if (!n.is_element()) return true;
    const Attr* bake_attr = n.find("data-fnwa-stroke-align-bake");
    const std::string bake = bake_attr ? fnwa_lower(trim_ascii_space(bake_attr->value)) : "";
    if (bake == "inside" || bake == "outside") {
      const std::string width = fnwa_effective_property(n, "stroke-width");
      double w = 0;
      if (!width.empty() && svgscene::read_c_double(width, w) > 0 && w > 0) {
        fnwa_set_property(n, "stroke-width", svgscene::js_number_to_string(w / 2));
      }
      if (bake == "inside") {
        const std::string url = "url(#fnwa-stroke-align-" + n.attr("id") + ")";
        if (fnwa_effective_property(n, "clip-path") == url) fnwa_remove_property(n, "clip-path");
      } else if (fnwa_lower(fnwa_effective_property(n, "paint-order")) == "stroke fill") {
        fnwa_remove_property(n, "paint-order");
      }
      fnwa_remove_attr_local(n, "data-fnwa-stroke-align-bake");
    }
    const Attr* knockout = n.find("data-fnwa-knockout-bake");
    if (knockout && !trim_ascii_space(knockout->value).empty()) {
      if (fnwa_lower(fnwa_effective_property(n, "isolation")) == "isolate") {
        fnwa_remove_property(n, "isolation");
      }
      fnwa_remove_attr_local(n, "data-fnwa-knockout-bake");
    }
    if (n.kind == ElementKind::defs) {
      std::vector<Node> kept;
      kept.reserve(n.children.size());
      for (Node& c : n.children) {
        if (c.is_element() && c.kind == ElementKind::clipPath &&
            c.attr("id").starts_with("fnwa-stroke-align-")) {
          if (!kept.empty() && is_blank_text_node(kept.back())) kept.pop_back();
          continue;
        }
        kept.push_back(std::move(c));
      }
      n.children = std::move(kept);
    }
    return true;
  });
}

void fnwa_unbake_markers(Node& root) {
  static const std::string kBakes[] = {"data-fnwa-marker-start-bake", "data-fnwa-marker-mid-bake",
                                       "data-fnwa-marker-end-bake"};
  static const std::string kProperties[] = {"marker-start", "marker-mid", "marker-end"};
  walk_preorder(root, [](Node& n) {
    if (!n.is_element()) return true;
    for (int i = 0; i < 3; ++i) {
      const Attr* bake = n.find(kBakes[i]);
      if (!bake) continue;
      const std::string value = trim_ascii_space(bake->value);
      fnwa_remove_attr_local(n, kBakes[i]);
      if (!value.empty()) {
        fnwa_remove_property(n, kProperties[i]);
        fnwa_set_attr_exact(n, kProperties[i], value);
      }
    }
    return true;
  });
}

void fnwa_map_area_text_shapes(Node& root, AreaTextMap& map) {
  walk_preorder(root, [&](Node& n) {
    if (n.is_element() && n.kind == ElementKind::text && n.find("data-fnwa-area")) {
      std::string id = n.attr("id");
      std::string frame = strip_hash(n.attr("data-fnwa-area-shape"));
      if (!id.empty() && !frame.empty()) map[std::move(id)] = std::move(frame);
    }
    return true;
  });
}

void fnwa_unstroke_area_frames(Node& root, const AreaTextMap& map) {
  walk_preorder(root, [&](Node& n) {
    if (!n.is_element() || n.kind != ElementKind::rect) return true;
    const std::string text = strip_hash(n.attr("data-fnwa-area-text"));
    if (text.empty()) return true;
    const auto it = map.find(text);
    if (it == map.end() || it->second != n.attr("id")) return true;
    const std::string fill = fnwa_lower(fnwa_effective_property(n, "fill"));
    const std::string stroke = fnwa_lower(fnwa_effective_property(n, "stroke"));
    const std::string width = fnwa_effective_property(n, "stroke-width");
    const std::string opacity = fnwa_effective_property(n, "stroke-opacity");
    const std::string dash = fnwa_lower(fnwa_effective_property(n, "stroke-dasharray"));
    bool others_empty = true;
    for (std::string_view p : {"stroke-linecap", "stroke-linejoin", "stroke-miterlimit",
                               "stroke-dashoffset", "vector-effect", "paint-order"}) {
      if (!fnwa_effective_property(n, p).empty()) others_empty = false;
    }
    if (fill == "none" && stroke == "#000000" && width == "1" &&
        (opacity.empty() || opacity == "1") && (dash.empty() || dash == "none") && others_empty &&
        !n.find("class")) {
      fnwa_set_property(n, "stroke", "none");
      for (std::string_view p : {"stroke-width", "stroke-opacity", "stroke-dasharray"}) {
        fnwa_remove_property(n, p);
      }
    }
    return true;
  });
}

void fnwa_import_passes(svgscene::Document& doc) {
  Node& root = doc.root;
  fnwa_text_on_path_offsets(root, !fnwa_has_editor_markup(doc));
  svgscene::normalize_imported_point_lines(root);
  fnwa_unbake_stroke_align(root);
  // Parked markers and area text are "data-fnwa-" attributes: documents from other programs
  // skip both walks.
  if (fnwa_uses_attr_prefix(root, "data-fnwa-")) {
    fnwa_unbake_markers(root);
    AreaTextMap areas;
    fnwa_map_area_text_shapes(root, areas);
    if (!areas.empty()) fnwa_unstroke_area_frames(root, areas);
  }
  svgscene::identify_layers_wrap_orphans(root);
}

}  // namespace fenwa
