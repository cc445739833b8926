// The deliverable writer's pipeline, its style passes, layer unwrapping and the shared helpers.
#include "svg/deliverable.h"

#include <algorithm>
#include <utility>

#include "scene/reader.h"
#include "scene/writer.h"
#include "svg/deliverable_passes.h"
#include "svg/deliverable_util.h"

namespace svgnorm {

using svgscene::Attr;
using svgscene::Node;
using svgscene::NodeType;
using namespace detail;

// ---- Helpers ---------------------------------------------------------------------------------

std::size_t number_token_length(std::string_view text, std::size_t pos) {
  const std::size_t n = text.size();
  std::size_t i = pos;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t int_digits = 0;
  while (i < n && is_digit(text[i])) ++i, ++int_digits;
  std::size_t frac_digits = 0;
  if (i < n && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < n && is_digit(text[j])) ++j, ++frac_digits;
    if (int_digits + frac_digits > 0) i = j;
  }
  if (int_digits + frac_digits == 0) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < n && is_digit(text[j])) ++j, ++exp_digits;
    if (exp_digits > 0) i = j;
  }
  return i - pos;
}

namespace {

// The value ends in "!important" (any letter case), only blanks after its last occurrence.
bool ends_important(std::string_view value) {
  constexpr std::string_view kMarker = "!important";
  if (value.size() < kMarker.size()) return false;
  for (std::size_t p = value.size() - kMarker.size() + 1; p-- > 0;) {
    std::size_t k = 0;
    while (k < kMarker.size() && to_lower_ascii(value[p + k]) == kMarker[k]) ++k;
    if (k == kMarker.size()) return is_all_blank(value.substr(p + kMarker.size()));
  }
  return false;
}

// Appends the declaration of one piece; false when the piece is malformed.
bool append_declaration(std::string_view piece, std::vector<StyleDeclaration>& out) {
  if (is_all_blank(piece)) return true;
  const std::size_t colon = piece.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view name = svgscene::trim_space_chars(piece.substr(0, colon));
  if (name.empty()) return false;
  StyleDeclaration& d = out.emplace_back();
  d.name.assign(name);
  for (char& c : d.name) c = to_lower_ascii(c);
  d.value.assign(svgscene::trim_space_chars(piece.substr(colon + 1)));
  d.important = ends_important(d.value);
  return true;
}

}  // namespace

bool parse_style_attribute(std::string_view text, std::vector<StyleDeclaration>& out) {
  if (text.find("/*") != std::string_view::npos) return false;
  const std::size_t first = out.size();
  auto fail = [&] {
    out.resize(first);
    return false;
  };
  char quote = 0;
  long depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ';' && depth <= 0) {
      if (!append_declaration(text.substr(start, i - start), out)) return fail();
      start = i + 1;
    }
  }
  if (quote || depth != 0) return fail();
  if (!append_declaration(text.substr(start), out)) return fail();
  return true;
}

std::string join_style_declarations(const std::vector<StyleDeclaration>& list) {
  std::string out;
  for (const auto& d : list) {
    if (!out.empty()) out += ';';
    out += d.name;
    out += ':';
    out += d.value;
  }
  return out;
}

void set_attr_value(Attr& attr, std::string_view value) {
  if (attr.value == value && !attr.rebuild) return;
  attr.value.assign(value);
  attr.has_value = true;
  if (attr.quote == 0) attr.quote = '"';
  attr.rebuild = true;
  attr.raw.clear();
}

void set_or_append_attr(Node& node, std::string_view name, std::string_view value) {
  for (Attr& a : node.attrs) {
    if (a.name == name) {
      set_attr_value(a, value);
      return;
    }
  }
  Attr a;
  a.lead = " ";
  a.name.assign(name);
  a.has_value = true;
  a.quote = '"';
  a.value.assign(value);
  a.rebuild = true;
  node.attrs.push_back(std::move(a));
}

void remove_attr(Node& node, std::string_view name) {
  auto it = std::find_if(node.attrs.begin(), node.attrs.end(),
                         [&](const Attr& a) { return a.name == name; });
  if (it != node.attrs.end()) node.attrs.erase(it);
}

namespace {

Attr* first_attr_named(Node& node, std::string_view name) {
  for (Attr& a : node.attrs)
    if (a.name == name) return &a;
  return nullptr;
}

bool local_name_is(const Node& node, std::string_view name) {
  return node.type == NodeType::Element && svgscene::localName(node.tag) == name;
}

bool is_sheet_child(const Node& child) {
  return child.type == NodeType::Text || child.type == NodeType::CData;
}

}  // namespace

// ---- Finding things --------------------------------------------------------------------------

const Node* find_svg_element(const Node& node) {
  if (local_name_is(node, "svg")) return &node;
  for (const Node& child : node.children) {
    if (child.type != NodeType::Element) continue;
    return svgscene::localName(child.tag) == "svg" ? &child : nullptr;
  }
  return nullptr;
}

Node* find_svg_element(Node& node) {
  return const_cast<Node*>(find_svg_element(static_cast<const Node&>(node)));
}

bool has_style_sheet_text(const Node& node) {
  bool found = false;
  walk_preorder(node, [&](const Node& n) {
    if (found) return false;
    if (local_name_is(n, "style")) {
      for (const Node& c : n.children) {
        if (is_sheet_child(c) && !is_all_blank(c.text)) {
          found = true;
          return false;
        }
      }
    }
    return true;
  });
  return found;
}

void collect_sheet_property_names(const Node& node, NameSet& names) {
  auto is_name_char = [](char c) { return is_ascii_letter(c) || is_digit(c) || c == '-'; };
  walk_preorder(node, [&](const Node& n) {
    if (!local_name_is(n, "style")) return true;
    for (const Node& c : n.children) {
      if (!is_sheet_child(c)) continue;
      const std::string& t = c.text;
      for (std::size_t colon = t.find(':'); colon != std::string::npos;
           colon = t.find(':', colon + 1)) {
        std::size_t end = colon;
        while (end > 0 && is_space_char(t[end - 1])) --end;
        std::size_t begin = end;
        while (begin > 0 && is_name_char(t[begin - 1])) --begin;
        if (begin < end) names.insert(lower_ascii(std::string_view(t).substr(begin, end - begin)));
      }
    }
    return true;
  });
}

// ---- Style passes ----------------------------------------------------------------------------

const NameSet& presentation_attribute_names() {
  // Built once on first use (thread-safe static initialisation), read-only afterwards.
  static const NameSet names = {
      "alignment-baseline",
      "baseline-shift",
      "clip",
      "clip-path",
      "clip-rule",
      "color",
      "color-interpolation",
      "color-interpolation-filters",
      "color-profile",
      "color-rendering",
      "cursor",
      "direction",
      "display",
      "dominant-baseline",
      "enable-background",
      "fill",
      "fill-opacity",
      "fill-rule",
      "filter",
      "flood-color",
      "flood-opacity",
      "font-family",
      "font-size",
      "font-size-adjust",
      "font-stretch",
      "font-style",
      "font-variant",
      "font-weight",
      "glyph-orientation-horizontal",
      "glyph-orientation-vertical",
      "image-rendering",
      "kerning",
      "letter-spacing",
      "lighting-color",
      "marker-end",
      "marker-mid",
      "marker-start",
      "mask",
      "opacity",
      "overflow",
      "pointer-events",
      "shape-rendering",
      "stop-color",
      "stop-opacity",
      "stroke",
      "stroke-dasharray",
      "stroke-dashoffset",
      "stroke-linecap",
      "stroke-linejoin",
      "stroke-miterlimit",
      "stroke-opacity",
      "stroke-width",
      "text-anchor",
      "text-decoration",
      "text-rendering",
      "unicode-bidi",
      "visibility",
      "word-spacing",
      "writing-mode",
      "paint-order",
      "vector-effect",
  };
  return names;
}

bool is_pointer_events_inherit(const StyleDeclaration& declaration) {
  return declaration.name == "pointer-events" && lower_ascii(declaration.value) == "inherit";
}

void strip_pointer_events_inherit(Node& node) {
  std::vector<StyleDeclaration> decls;
  walk_preorder(node, [&](Node& n) {
    if (n.type != NodeType::Element || has_prefix(n.tag)) return true;
    Attr* style = first_attr_named(n, "style");
    if (!style) return true;
    if (is_all_blank(style->value)) {
      remove_attr(n, "style");
      return true;
    }
    // Without the property's name nothing can be dropped: skip the parse.
    if (!contains_ci(style->value, "pointer-events") || holds_reference(style->value)) return true;
    decls.clear();
    if (!parse_style_attribute(style->value, decls)) return true;
    const std::size_t before = decls.size();
    std::erase_if(decls, is_pointer_events_inherit);
    if (decls.size() == before) return true;
    if (decls.empty()) {
      remove_attr(n, "style");
    } else {
      set_attr_value(*style, join_style_declarations(decls));
    }
    return true;
  });
}

namespace {

// The same property, "all", or a shorthand and one of its longhands (font and font-size).
bool same_family(std::string_view a, std::string_view b) {
  if (a == b || a == "all" || b == "all") return true;
  auto longhand_of = [](std::string_view longer, std::string_view shorter) {
    return longer.size() > shorter.size() + 1 && longer.starts_with(shorter) &&
           longer[shorter.size()] == '-';
  };
  return longhand_of(a, b) || longhand_of(b, a);
}

// A style sheet rule for a shorthand or a longhand of `name` would beat the attribute where it
// lost to the style declaration.
bool sheet_family_conflict(std::string_view name, const NameSet& sheet_names) {
  if (sheet_names.contains("all")) return true;
  for (std::size_t dash = name.find('-'); dash != std::string_view::npos;
       dash = name.find('-', dash + 1)) {
    if (sheet_names.contains(name.substr(0, dash))) return true;
  }
  const std::string longer = std::string(name) + "-";
  auto it = sheet_names.lower_bound(longer);
  return it != sheet_names.end() && it->starts_with(longer);
}

}  // namespace

void styles_to_presentation_attributes(Node& node, const NameSet& sheet_names) {
  const NameSet& presentation = presentation_attribute_names();
  std::vector<StyleDeclaration> decls, stay, move;
  std::vector<bool> keep;
  walk_preorder(node, [&](Node& n) {
    if (n.type != NodeType::Element) return true;
    if (svgscene::localName(n.tag) == "foreignObject") return false;
    if (has_prefix(n.tag)) return true;
    Attr* style = first_attr_named(n, "style");
    if (!style || holds_reference(style->value)) return true;
    decls.clear();
    if (!parse_style_attribute(style->value, decls) || decls.empty()) return true;
    keep.assign(decls.size(), false);
    for (std::size_t i = 0; i < decls.size(); ++i) {
      const StyleDeclaration& d = decls[i];
      // A var() reference is allowed in a style declaration but not in a presentation
      // attribute, so moving it would change the drawing.
      keep[i] = d.important || !presentation.contains(d.name) || d.value.empty() ||
                contains_ci(d.value, "var(") || sheet_names.contains(d.name) ||
                sheet_family_conflict(d.name, sheet_names);
    }
    // A declaration that stays outranks every attribute, so a moved one that it would have
    // lost to or beaten by source order (the same property, or a shorthand and its longhand)
    // stays with it. Repeat until nothing more stays.
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t i = 0; i < decls.size(); ++i) {
        if (keep[i]) continue;
        for (std::size_t j = 0; j < decls.size(); ++j) {
          if (keep[j] && !decls[j].important && !decls[j].value.empty() &&
              same_family(decls[i].name, decls[j].name)) {
            keep[i] = true;
            changed = true;
            break;
          }
        }
      }
    }
    stay.clear();
    move.clear();
    for (std::size_t i = 0; i < decls.size(); ++i) {
      (keep[i] ? stay : move).push_back(std::move(decls[i]));
    }
    if (move.empty()) return true;
    for (const auto& d : move) set_or_append_attr(n, d.name, d.value);
    // The attribute list may have grown: find the style attribute again.
    if (stay.empty()) {
      remove_attr(n, "style");
    } else {
      set_attr_value(*first_attr_named(n, "style"), join_style_declarations(stay));
    }
    return true;
  });
}

void unwrap_layer_groups(Node& svg, const std::set<std::uint64_t>& layer_nids) {
  auto unwraps = [&](const Node& c) {
    return c.type == NodeType::Element && c.attrs.empty() && layer_nids.contains(c.nid) &&
           svgscene::localName(c.tag) == "g";
  };
  // Count first so the new list is allocated once.
  std::size_t total = 0;
  bool any = false;
  for (const Node& c : svg.children) {
    const bool u = unwraps(c);
    any = any || u;
    total += u ? c.children.size() : 1;
  }
  if (!any) return;
  auto blank_text = [](const Node& n) { return n.type == NodeType::Text && is_all_blank(n.text); };
  std::vector<Node> out;
  out.reserve(total);
  for (Node& c : svg.children) {
    if (unwraps(c)) {
      std::size_t b = 0, e = c.children.size();
      while (b < e && blank_text(c.children[b])) ++b;
      while (e > b && blank_text(c.children[e - 1])) --e;
      for (std::size_t i = b; i < e; ++i) out.push_back(std::move(c.children[i]));
    } else {
      out.push_back(std::move(c));
    }
  }
  svg.children = std::move(out);
}

// ---- Pipeline --------------------------------------------------------------------------------

void write_deliverable_svg(Node& root, const DeliverableOptions& options) {
  Node* svg = find_svg_element(root);
  if (!svg) return;
  const bool has_sheet = has_style_sheet_text(root);
  NameSet sheet_names;
  if (has_sheet) collect_sheet_property_names(root, sheet_names);
  if (options.strip_editor_data) strip_pointer_events_inherit(root);

  DeliverableStyling styling = options.styling;
  if (styling != DeliverableStyling::presentation_attributes &&
      styling != DeliverableStyling::css_classes) {
    styling = DeliverableStyling::keep_style;
  }
  if (styling == DeliverableStyling::css_classes && has_sheet) {
    styling = DeliverableStyling::presentation_attributes;
  }
  if (styling != DeliverableStyling::keep_style)
    styles_to_presentation_attributes(root, sheet_names);

  if (options.decimals > 0) {
    rewrite_deliverable_numbers(root, std::min(options.decimals, 6), options.minify);
  }

  if (options.minify) {
    if (options.strip_editor_data) {
      NameSet referenced;
      collect_referenced_ids(root, referenced);
      remove_unreferenced_ids(root, referenced);
    }
    if (!has_sheet) {
      NameSet use_targets;
      collect_use_targets(root, use_targets);
      remove_default_presentation(*svg, InheritedValues{}, true, false, use_targets);
    }
    if (!uses_xlink_names(root)) remove_attr(*svg, "xmlns:xlink");
  }

  // Unwrapping changes which selectors of a style sheet match (child and sibling combinators,
  // structural pseudo-classes), so a document with a sheet keeps its layer groups.
  if (options.strip_editor_data && !has_sheet) unwrap_layer_groups(*svg, options.layer_nids);

  if (styling == DeliverableStyling::css_classes) apply_css_class_styling(*svg, options.minify);

  if (options.minify) {
    strip_top_level_nodes(root);
    if (Node* again = find_svg_element(root)) {
      strip_whitespace_nodes(*again, false);
      normalize_tag_spacing(*again);
    }
  }
}

// ---- Preparing a copy and the text face ------------------------------------------------------

namespace {

bool is_editor_tag(std::string_view tag) {
  return tag.starts_with("se:") || tag.starts_with("fnwa:");
}

bool is_editor_attr(std::string_view name) {
  return name.starts_with("se:") || name.starts_with("fnwa:") || name.starts_with("data-fnwa-") ||
         name == "xmlns:se" || name == "xmlns:fnwa";
}

// Removes the children that `drop` accepts, each with a blank text node just before it, so no
// empty line is left where the element stood.
template <class Pred>
void remove_children_if(Node& parent, Pred drop) {
  std::vector<Node> kept;
  kept.reserve(parent.children.size());
  for (Node& c : parent.children) {
    if (drop(c)) {
      if (!kept.empty() && kept.back().type == NodeType::Text && is_all_blank(kept.back().text)) {
        kept.pop_back();
      }
      continue;
    }
    kept.push_back(std::move(c));
  }
  parent.children = std::move(kept);
}

}  // namespace

std::set<std::uint64_t> prepare_deliverable_copy(Node& root, bool strip_editor_data) {
  std::set<std::uint64_t> layers;
  Node* svg = find_svg_element(root);
  if (svg) {
    for (const Node& c : svg->children) {
      if (!local_name_is(c, "g")) continue;
      const bool titled = std::any_of(c.children.begin(), c.children.end(),
                                      [](const Node& k) { return local_name_is(k, "title"); });
      if (titled) layers.insert(c.nid);
    }
    // The guides layer is the editor's own and never part of a deliverable.
    remove_children_if(*svg, [](Node& c) {
      if (!local_name_is(c, "g")) return false;
      const Attr* id = first_attr_named(c, "id");
      return id && id->value == "fnwa_guides_layer";
    });
  }
  if (!strip_editor_data) return layers;

  walk_preorder(root, [&](Node& n) {
    if (n.type != NodeType::Element && n.type != NodeType::Root) return false;
    std::erase_if(n.attrs, [](const Attr& a) { return is_editor_attr(a.name); });
    remove_children_if(
        n, [](const Node& c) { return c.type == NodeType::Element && is_editor_tag(c.tag); });
    return true;
  });

  // Removing children rebuilt the child vectors: find the svg element again.
  svg = find_svg_element(root);
  if (svg) {
    for (Node& c : svg->children) {
      if (c.type != NodeType::Element || !layers.contains(c.nid)) continue;
      remove_children_if(c, [](const Node& k) { return local_name_is(k, "title"); });
      if (Attr* cls = first_attr_named(c, "class"); cls && !holds_reference(cls->value)) {
        std::string kept;
        std::size_t i = 0;
        const std::string& v = cls->value;
        while (i < v.size()) {
          while (i < v.size() && is_space_char(v[i])) ++i;
          std::size_t j = i;
          while (j < v.size() && !is_space_char(v[j])) ++j;
          std::string_view token = std::string_view(v).substr(i, j - i);
          if (!token.empty() && token != "layer") {
            if (!kept.empty()) kept += ' ';
            kept += token;
          }
          i = j;
        }
        if (kept.empty()) {
          remove_attr(c, "class");
        } else {
          set_attr_value(*cls, kept);
        }
      }
    }
  }
  return layers;
}

std::string deliverable_svg_text(std::string_view document_text, DeliverableOptions options) {
  svgscene::Document doc = svgscene::parse(document_text);
  options.layer_nids = prepare_deliverable_copy(doc.root, options.strip_editor_data);
  write_deliverable_svg(doc.root, options);
  return svgscene::serialize(doc.root);
}

}  // namespace svgnorm
