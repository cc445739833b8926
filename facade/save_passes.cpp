#include "facade/save_passes.h"

#include <cmath>
#include <vector>

#include "document/appearance/blend.h"
#include "document/artboards.h"
#include "facade/load_passes.h"
#include "facade/node_helpers.h"
#include "geometry/path_edit/path_cmd.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"
#include "scene/svg_content.h"
#include "scene/transaction.h"
#include "scene/writer.h"
#include "svg/deliverable_util.h"

namespace fenwa {

using svgnorm::detail::walk_preorder;
using svgnorm::detail::walk_with_context;
using svgscene::Attr;
using svgscene::ElementKind;
using svgscene::localName;
using svgscene::Node;
using svgscene::NodeType;
using svgscene::trim_ascii_space;

namespace {

constexpr std::string_view kPositions[] = {"start", "mid", "end"};

bool is_blank_text(const Node& n) {
  return n.type == NodeType::Text && trim_ascii_space(n.text).empty();
}

bool is_blank(std::string_view s) { return trim_ascii_space(s).empty(); }

// strtod of the text, 0 when nothing reads.
double leading_double(std::string_view text) {
  double v = 0;
  return svgscene::read_c_double(text, v) > 0 ? v : 0;
}

// Rebuilds the children of a defs element without those `drop` accepts; the blank text just
// before a dropped child goes with it. True when something was dropped.
template <class Drop>
bool drop_defs_children(Node& defs, Drop&& drop) {
  bool dropped = false;
  for (const Node& c : defs.children) dropped = dropped || drop(c);
  if (!dropped) return false;
  std::vector<Node> kept;
  kept.reserve(defs.children.size());
  for (Node& c : defs.children) {
    if (drop(c)) {
      if (!kept.empty() && is_blank_text(kept.back())) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(c));
  }
  defs.children = std::move(kept);
  return true;
}

}  // namespace

void fnwa_strip_nid_attrs(Node& node) {
  walk_preorder(node, [](Node& n) {
    if (n.is_element()) fnwa_remove_attrs_named(n, "data-fnwa-nid");
    return true;
  });
}

void fnwa_save_path_data(Node& node) {
  walk_preorder(node, [&](Node& n) {
    if (!n.is_element()) return true;
    for (Attr& a : n.attrs) {
      if (localName(a.name) != "d" || !a.has_value || a.value.empty()) continue;
      std::string saved = svgscene::save_d(a.value);
      if (saved.empty() || saved == a.value) continue;
      a.value = std::move(saved);
      a.rebuild = true;
    }
    return true;
  });
}

namespace {

// The "href" pair of a textPath: both forms, for readers that know only one.
void pair_references(Node& path) {
  std::optional<std::size_t> h, x;
  for (std::size_t i = 0; i < path.attrs.size(); ++i) {
    const std::string& name = path.attrs[i].name;
    if (name == "href") {
      if (!h) h = i;
    } else if (localName(name) == "href") {
      if (!x) x = i;
    }
  }
  if (x && !h) {
    const std::string value = path.attrs[*x].value;
    path.attrs.insert(path.attrs.begin() + static_cast<std::ptrdiff_t>(*x),
                      svgscene::make_attr("href", value));
  } else if (h && !x) {
    const std::string value = path.attrs[*h].value;
    path.attrs.insert(path.attrs.begin() + static_cast<std::ptrdiff_t>(*h) + 1,
                      svgscene::make_attr("xlink:href", value));
  }
}

// The font size of a plain tspan, as a number text; empty when it has none usable.
std::string tspan_font_size(const Node& tspan) {
  std::string size;
  fnwa_for_each_style_piece(tspan.attr("style"),
                            [&](std::string_view, const svgscene::StyleDeclarationView& d) {
                              if (d.name == "font-size") size = std::string(d.value);
                            });
  if (size.empty()) size = tspan.attr("font-size");
  if (size.empty()) return {};
  if (size.size() >= 3 && size.ends_with("px")) size.resize(size.size() - 2);
  double v = 0;
  if (svgscene::read_c_double(size, v) != size.size() || !(v > 0) || !std::isfinite(v)) return {};
  return svgscene::js_number_to_string(v);
}

bool plain_tspan(const Node& e) {
  if (localName(e.tag) != "tspan") return false;
  if (e.find("baseline-shift")) return false;
  if (e.attr("style").find("baseline-shift") != std::string::npos) return false;
  for (std::string_view n : {"x", "y", "dx", "dy"}) {
    if (e.find(n)) return false;
  }
  return true;
}

// "style" without its font-size pieces; blank pieces dropped, the others kept as written.
std::string style_without_font_size(std::string_view style) {
  std::string out;
  fnwa_for_each_style_piece(style,
                            [&](std::string_view piece, const svgscene::StyleDeclarationView& d) {
                              const std::string_view property = d.name.empty() ? piece : d.name;
                              if (trim_ascii_space(property) != "font-size" && !is_blank(piece)) {
                                out += piece;
                                out += ';';
                              }
                            });
  return out;
}

void collapse_font_size(Node& text, Node& path) {
  if (path.find("font-size")) return;
  if (path.attr("style").find("font-size") != std::string::npos) return;
  if (text.attr("style").find("font-size") != std::string::npos) return;
  std::string common;
  for (const Node& c : path.children) {
    if (c.type == NodeType::Text) {
      if (!c.text.empty()) return;
      continue;
    }
    if (!c.is_element()) continue;
    if (!plain_tspan(c)) return;
    const std::string size = tspan_font_size(c);
    if (size.empty()) return;
    if (common.empty()) {
      common = size;
    } else if (size != common) {
      return;
    }
  }
  if (common.empty()) return;
  fnwa_set_or_remove_attr(text, "font-size", common);
  std::string space = fnwa_attr_exact(text, "xml:space").value_or("");
  if (space.empty()) space = fnwa_attr_exact(path, "xml:space").value_or("");

  std::vector<Node> rebuilt;
  rebuilt.reserve(path.children.size());
  for (Node& c : path.children) {
    if (!c.is_element()) {
      rebuilt.push_back(std::move(c));
      continue;
    }
    fnwa_remove_attrs_named(c, "font-size");
    for (auto it = c.attrs.begin(); it != c.attrs.end(); ++it) {
      if (it->name != "style") continue;
      const std::string value = style_without_font_size(it->value);
      if (value.empty()) {
        c.attrs.erase(it);
      } else if (value != it->value) {
        it->value = value;
        it->rebuild = true;
      }
      break;
    }
    bool bare = true;
    for (const Attr& a : c.attrs) {
      if (a.name != "xml:space" || a.value != space) bare = false;
    }
    if (bare) {
      for (Node& g : c.children) rebuilt.push_back(std::move(g));
    } else {
      rebuilt.push_back(std::move(c));
    }
  }
  path.children = std::move(rebuilt);
}

}  // namespace

void fnwa_text_on_path_save_pass(Node& root) {
  fnwa_text_on_path_offsets(root, false);
  walk_preorder(root, [](Node& n) {
    if (!n.is_element() || localName(n.tag) != "text") return true;
    Node* path = fnwa_first_text_path_child(n);
    if (!path) return true;
    pair_references(*path);
    collapse_font_size(n, *path);
    return false;
  });
}

void fnwa_declare_namespaces(Node& root) {
  Node* svg = svgscene::svg_content(root);
  if (!svg) return;
  struct Pair {
    std::string_view prefix, name, uri;
  };
  const Pair pairs[] = {{"xlink:", "xmlns:xlink", svgscene::kXLinkNamespace},
                        {"se:", "xmlns:se", svgscene::kSvgEditNamespace}};
  for (const Pair& p : pairs) {
    bool declared = false;
    for (const Attr& a : svg->attrs) declared = declared || a.name == p.name;
    if (!declared && fnwa_uses_attr_prefix(root, p.prefix))
      svg->attrs.push_back(svgscene::make_attr(std::string(p.name), std::string(p.uri)));
  }
}

void fnwa_hide_guides_layer(Node& root) {
  Node* svg = svgscene::svg_content(root);
  if (!svg) return;
  for (Node& c : svg->children) {
    if (!c.is_element() || localName(c.tag) != "g") continue;
    if (c.attr("id") != "fnwa_guides_layer" && c.attr("data-fnwa-guides-layer").empty()) continue;
    for (const Attr& a : c.attrs) {
      if (a.name == "display") {
        if (a.has_value && a.value == "none") return;
        break;
      }
    }
    fnwa_set_attr_exact(c, "display", "none");
    return;
  }
}

namespace {

constexpr std::string_view kClipCopyDropped[] = {"id",
                                                 "style",
                                                 "clip-path",
                                                 "mask",
                                                 "filter",
                                                 "fill",
                                                 "stroke",
                                                 "stroke-width",
                                                 "stroke-dasharray",
                                                 "stroke-dashoffset",
                                                 "opacity",
                                                 "fill-opacity",
                                                 "stroke-opacity",
                                                 "marker-start",
                                                 "marker-mid",
                                                 "marker-end",
                                                 "vector-effect",
                                                 "paint-order",
                                                 "data-fnwa-stroke-align",
                                                 "data-fnwa-stroke-align-bake"};

Node clip_copy(const Node& element) {
  Node copy = element;
  walk_preorder(copy, [](Node& n) {
    std::erase_if(n.attrs, [](const Attr& a) {
      const std::string_view local = localName(a.name);
      for (std::string_view d : kClipCopyDropped) {
        if (local == d) return true;
      }
      return false;
    });
    return true;
  });
  return copy;
}

void bake_element(Node& e, std::vector<Node>& clips) {
  for (std::string_view baked : {"data-fnwa-stroke-align-bake", "data-fnwa-knockout-bake"}) {
    const Attr* a = e.find(baked);
    if (a && !a->value.empty()) return;
  }
  const Attr* align_attr = e.find("data-fnwa-stroke-align");
  const std::string align = align_attr ? fnwa_lower(trim_ascii_space(align_attr->value)) : "";
  if ((align == "inside" || align == "outside") && svgscene::is_basic_shape_kind(e.kind) &&
      !e.find("transform")) {
    const std::string stroke = fnwa_lower(fnwa_effective_property(e, "stroke"));
    const double w = leading_double(fnwa_effective_property(e, "stroke-width"));
    const bool stroked = !stroke.empty() && stroke != "none" && w > 0;
    const std::string id = e.attr("id");
    const std::string doubled = svgscene::js_number_to_string(2 * w);
    if (align == "inside") {
      bool plain = stroked && !id.empty();
      for (std::string_view p : {"clip-path", "mask", "marker-start", "marker-mid", "marker-end"}) {
        plain = plain && fnwa_effective_property(e, p).empty();
      }
      if (plain) {
        const std::string clip_id = "fnwa-stroke-align-" + id;
        Node clip = svgscene::make_element("clipPath");
        fnwa_set_attr_exact(clip, "id", clip_id);
        fnwa_set_attr_exact(clip, "clipPathUnits", "userSpaceOnUse");
        clip.children.push_back(clip_copy(e));
        clips.push_back(std::move(clip));
        fnwa_set_property(e, "clip-path", "url(#" + clip_id + ")");
        fnwa_set_property(e, "stroke-width", doubled);
        fnwa_set_attr_exact(e, "data-fnwa-stroke-align-bake", "inside");
      }
    } else if (stroked) {
      const std::string fill = fnwa_lower(fnwa_effective_property(e, "fill"));
      const std::string fill_opacity = fnwa_effective_property(e, "fill-opacity");
      if (!fill.empty() && fill != "none" &&
          (fill_opacity.empty() || leading_double(fill_opacity) >= 1) &&
          fnwa_effective_property(e, "paint-order").empty()) {
        fnwa_set_property(e, "paint-order", "stroke fill");
        fnwa_set_property(e, "stroke-width", doubled);
        fnwa_set_attr_exact(e, "data-fnwa-stroke-align-bake", "outside");
      }
    }
  }
  if (e.kind == ElementKind::g && svgscene::knockout_of(e) &&
      fnwa_effective_property(e, "isolation").empty()) {
    fnwa_set_property(e, "isolation", "isolate");
    fnwa_set_attr_exact(e, "data-fnwa-knockout-bake", "isolation");
  }
}

}  // namespace

void fnwa_bake_stroke_align_pass(Node& root) {
  std::vector<Node> clips;
  walk_preorder(root, [&](Node& n) {
    if (n.is_element()) bake_element(n, clips);
    return true;
  });
  if (clips.empty()) return;
  Node* svg = svgscene::svg_content(root);
  if (!svg) return;
  Node* defs = nullptr;
  for (Node& c : svg->children) {
    if (c.is_element() && c.kind == ElementKind::defs) {
      defs = &c;
      break;
    }
  }
  if (!defs) {
    svg->children.insert(svg->children.begin(), svgscene::make_element("defs"));
    defs = &svg->children.front();
  }
  for (Node& clip : clips) defs->children.push_back(std::move(clip));
}

void fnwa_collect_url_refs(std::string_view text, IdSet& ids) {
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find("url(", from);
    if (at == std::string_view::npos) return;
    const std::size_t close = text.find(')', at + 4);
    if (close == std::string_view::npos) return;
    std::string_view inner = text.substr(at + 4, close - at - 4);
    auto trimmed = [](char c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'';
    };
    while (!inner.empty() && trimmed(inner.front())) inner.remove_prefix(1);
    while (!inner.empty() && trimmed(inner.back())) inner.remove_suffix(1);
    if (inner.size() >= 2 && inner[0] == '#') ids.emplace(inner.substr(1));
    from = close + 1;
  }
}

void fnwa_collect_refs(const Node& node, IdSet& ids) {
  walk_preorder(node, [&](const Node& n) {
    if (!n.is_element()) return true;
    for (const Attr& a : n.attrs) {
      if (!a.has_value || a.value.empty()) continue;
      fnwa_collect_url_refs(a.value, ids);
      if (localName(a.name) == "href" && a.value.size() >= 2 && a.value[0] == '#') {
        ids.emplace(a.value.substr(1));
      }
    }
    if (localName(n.tag) == "style") {
      for (const Node& c : n.children) {
        if (c.type == NodeType::Text || c.type == NodeType::CData) {
          fnwa_collect_url_refs(c.text, ids);
        }
      }
    }
    return true;
  });
}

void fnwa_gc_unused_defs_pass(Node& root) {
  for (int pass = 0; pass < 64; ++pass) {
    IdSet ids;
    fnwa_collect_refs(root, ids);
    bool dropped = false;
    walk_preorder(root, [&](Node& n) {
      if (n.is_element() && n.kind == ElementKind::defs) {
        dropped |= drop_defs_children(n, [&](const Node& c) {
          if (!c.is_element()) return false;
          const std::string id = c.attr("id");
          if (id.empty() || ids.count(id)) return false;
          switch (c.kind) {
            case ElementKind::linearGradient:
            case ElementKind::radialGradient:
            case ElementKind::pattern:
            case ElementKind::filter:
              return true;
            default:
              return localName(c.tag) == "marker";
          }
        });
      }
      return true;
    });
    if (!dropped) return;
  }
}

void fnwa_bake_unstroked_markers(Node& root) {
  struct Inherited {
    std::string stroke = "none";
    std::string width = "1";
    bool markers_above = false;
  };
  walk_with_context(root, Inherited{}, [](Node& e, Inherited& in) {
    // Without attributes an element inherits everything and has no marker to park.
    if (!e.is_element() || e.attrs.empty()) return true;
    const std::string stroke = fnwa_lower(fnwa_effective_property(e, "stroke"));
    if (!stroke.empty() && stroke != "inherit") in.stroke = stroke;
    const std::string width = fnwa_effective_property(e, "stroke-width");
    if (!width.empty() && fnwa_lower(width) != "inherit") in.width = width;
    // Marker properties live in "style" or in "marker..." attributes; most elements have neither.
    bool may_mark = false;
    for (const Attr& a : e.attrs) {
      const std::string_view local = localName(a.name);
      if (local == "style" || local.starts_with("marker")) {
        may_mark = true;
        break;
      }
    }
    if (!may_mark) return true;
    const bool stroked = !in.stroke.empty() && in.stroke != "none" && leading_double(in.width) > 0;
    if (!stroked) {
      for (std::string_view pos : kPositions) {
        const std::string property = "marker-" + std::string(pos);
        const std::string value = fnwa_effective_property(e, property);
        if (value.empty()) continue;
        IdSet ids;
        fnwa_collect_url_refs(value, ids);
        if (ids.size() != 1 || !ids.begin()->starts_with("fnwa_marker_")) continue;
        fnwa_remove_property(e, property);
        if (in.markers_above) fnwa_set_attr_exact(e, property, "none");
        fnwa_set_attr_exact(e, "data-fnwa-marker-" + std::string(pos) + "-bake", value);
      }
    }
    if (!in.markers_above) {
      for (std::string_view p : {"marker", "marker-start", "marker-mid", "marker-end"}) {
        if (!fnwa_effective_property(e, p).empty()) {
          in.markers_above = true;
          break;
        }
      }
    }
    return true;
  });
}

void fnwa_save_passes(Node& root) {
  fnwa_strip_nid_attrs(root);
  fnwa_save_path_data(root);
  fnwa_text_on_path_save_pass(root);
  fnwa_declare_namespaces(root);
  fnwa_hide_guides_layer(root);
  fnwa_bake_stroke_align_pass(root);
  fnwa_gc_unused_defs_pass(root);
  fnwa_bake_unstroked_markers(root);
  svgscene::apply_union_page_to_document(root);
}

}  // namespace fenwa
