// Minification passes of the deliverable writer: unreferenced ids, restated default presentation
// values, an unneeded XLink declaration, comments, blank text and start-tag spacing.
#include <array>
#include <charconv>

#include "svg/deliverable.h"
#include "svg/deliverable_passes.h"
#include "svg/deliverable_util.h"

namespace svgnorm {

using svgscene::Attr;
using svgscene::Node;
using svgscene::NodeType;
using namespace detail;

namespace {

bool local_is(std::string_view qualified, std::string_view name) {
  return svgscene::localName(qualified) == name;
}

bool is_blank_text(const Node& n) { return n.type == NodeType::Text && is_all_blank(n.text); }

void add_url_ids(std::string_view value, NameSet& ids) {
  std::size_t pos = 0;
  while ((pos = value.find("url(", pos)) != std::string_view::npos) {
    std::size_t i = pos + 4;
    while (i < value.size() && (is_space_char(value[i]) || value[i] == '"' || value[i] == '\'')) {
      ++i;
    }
    if (i < value.size() && value[i] == '#') {
      const std::size_t start = ++i;
      while (i < value.size() && !is_space_char(value[i]) && value[i] != '"' && value[i] != '\'' &&
             value[i] != ')') {
        ++i;
      }
      if (i > start) ids.emplace(value.substr(start, i - start));
    }
    pos = i;
  }
}

void add_blank_separated(std::string_view value, NameSet& ids) {
  std::size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && is_space_char(value[i])) ++i;
    std::size_t j = i;
    while (j < value.size() && !is_space_char(value[j])) ++j;
    if (j > i) ids.emplace(value.substr(i, j - i));
    i = j;
  }
}

void add_timing_ids(std::string_view value, NameSet& ids) {
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(';', start);
    if (end == std::string_view::npos) end = value.size();
    const std::string piece(svgscene::trim_space_chars(value.substr(start, end - start)));
    const std::size_t dot = piece.find('.');
    if (dot != std::string::npos && dot > 0) ids.emplace(piece.substr(0, dot));
    start = end + 1;
  }
}

void add_sheet_ids(std::string_view text, NameSet& ids) {
  auto id_char = [](char c) { return is_ascii_letter(c) || is_digit(c) || c == '_' || c == '-'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '#') continue;
    std::size_t j = i + 1;
    while (j < text.size() && id_char(text[j])) ++j;
    if (j > i + 1) ids.emplace(text.substr(i + 1, j - i - 1));
    i = j - 1;
  }
}

// The 18 inherited properties, in table order.
const std::array<std::string_view, 18>& inherited_properties() {
  static constexpr std::array<std::string_view, 18> names = {"fill",
                                                             "fill-opacity",
                                                             "fill-rule",
                                                             "stroke",
                                                             "stroke-width",
                                                             "stroke-opacity",
                                                             "stroke-linecap",
                                                             "stroke-linejoin",
                                                             "stroke-miterlimit",
                                                             "stroke-dasharray",
                                                             "stroke-dashoffset",
                                                             "clip-rule",
                                                             "font-family",
                                                             "font-size",
                                                             "font-weight",
                                                             "font-style",
                                                             "text-anchor",
                                                             "visibility"};
  return names;
}

std::string_view initial_value(std::string_view property) {
  // A constant table: nothing to build at run time.
  static constexpr std::pair<std::string_view, std::string_view> table[] = {
      {"fill-rule", "nonzero"},     {"clip-rule", "nonzero"},   {"stroke-linecap", "butt"},
      {"stroke-linejoin", "miter"}, {"stroke-miterlimit", "4"}, {"stroke-dasharray", "none"},
      {"stroke-dashoffset", "0"},
  };
  for (const auto& [name, value] : table)
    if (name == property) return value;
  return {};
}

bool is_reuse_container(std::string_view local) {
  return local == "pattern" || local == "clipPath" || local == "defs" || local == "mask" ||
         local == "symbol" || local == "marker" || local == "linearGradient" ||
         local == "radialGradient" || local == "filter";
}

bool is_text_container(std::string_view local) {
  return local == "text" || local == "desc" || local == "tspan" || local == "title" ||
         local == "style" || local == "script" || local == "textPath" || local == "flowRoot" ||
         local == "flowPara";
}

// Values that cannot be compared with a parent's: a relative length resolves against the
// element's own font size (and a percentage against its viewport), and currentColor against its
// own color, so the same text may draw differently on parent and child.
bool is_context_dependent(std::string_view property, std::string_view canonical) {
  if (canonical.find("currentcolor") != std::string_view::npos) return true;
  if (property == "font-size" || property == "stroke-width" || property == "stroke-dasharray" ||
      property == "stroke-dashoffset") {
    return canonical.find('%') != std::string_view::npos ||
           canonical.find("em") != std::string_view::npos ||
           canonical.find("ex") != std::string_view::npos ||
           canonical.find("ch") != std::string_view::npos ||
           canonical.find("smaller") != std::string_view::npos ||
           canonical.find("larger") != std::string_view::npos ||
           canonical.find('(') != std::string_view::npos;
  }
  return false;
}

}  // namespace

// ---- Unreferenced ids ------------------------------------------------------------------------

void collect_referenced_ids(const Node& node, NameSet& ids) {
  walk_preorder(node, [&](const Node& n) {
    if (n.type != NodeType::Element) return true;
    for (const Attr& a : n.attrs) {
      if (!a.has_value || a.value.empty()) continue;
      add_url_ids(a.value, ids);
      const std::string_view local = svgscene::localName(a.name);
      if (local == "href" && a.value.size() > 1 && a.value[0] == '#') {
        ids.emplace(a.value.substr(1));
      }
      if (a.name.starts_with("aria-")) add_blank_separated(a.value, ids);
      if (local == "begin" || local == "end") add_timing_ids(a.value, ids);
    }
    if (local_is(n.tag, "style")) {
      for (const Node& c : n.children) {
        if (c.type == NodeType::Text || c.type == NodeType::CData) add_sheet_ids(c.text, ids);
      }
    }
    return true;
  });
}

void remove_unreferenced_ids(Node& node, const NameSet& ids) {
  walk_preorder(node, [&](Node& n) {
    if (n.type != NodeType::Element || has_prefix(n.tag)) return true;
    for (const Attr& a : n.attrs) {
      if (a.name != "id") continue;
      if (!ids.contains(a.value)) remove_attr(n, "id");
      break;
    }
    return true;
  });
}

// ---- Default presentation values -------------------------------------------------------------

void collect_use_targets(const Node& node, NameSet& targets) {
  walk_preorder(node, [&](const Node& n) {
    if (n.type == NodeType::Element && local_is(n.tag, "use")) {
      const std::string ref = n.href();
      if (ref.size() > 1 && ref[0] == '#') targets.insert(ref.substr(1));
    }
    return true;
  });
}

std::string canonical_presentation_value(std::string_view value) {
  std::string t = lower_ascii(svgscene::trim_space_chars(value));
  if (t == "black") return "#000000";
  if (t == "white") return "#ffffff";
  auto is_hex = [](char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); };
  if (t.size() == 4 && t[0] == '#' && is_hex(t[1]) && is_hex(t[2]) && is_hex(t[3])) {
    return std::string{'#', t[1], t[1], t[2], t[2], t[3], t[3]};
  }
  const std::size_t k = number_token_length(t, 0);
  if (k > 0 && (k == t.size() || std::string_view(t).substr(k) == "px")) {
    const double v = token_number(std::string_view(t).substr(0, k));
    // Shortest form at ten significant digits, as printf's %.10g writes it.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    return std::string(buf, r.ptr);
  }
  return t;
}

std::string canonical_presentation_value(const Attr& attr) {
  return canonical_presentation_value(attr.value);
}

bool style_declares(bool parsed, const std::vector<StyleDeclaration>& declarations,
                    std::string_view name) {
  if (!parsed) return true;
  for (const auto& d : declarations)
    if (d.name == name) return true;
  return false;
}

namespace {

const Attr* first_named(const Node& n, std::string_view name) {
  for (const Attr& a : n.attrs)
    if (a.name == name) return &a;
  return nullptr;
}

// Stands in the inherited values for a value that no canonical value equals.
constexpr std::string_view kUnknownValue = "\x01unknown";

// The inherited values of the 18 properties, changed in place while the walk goes down and put
// back from an undo log when it comes up, so no element copies a map.
struct Inherited {
  std::array<std::string, 18> value;
  std::array<bool, 18> present{};
};

struct InheritedUndo {
  std::size_t index;
  bool present;
  std::string value;
};

void set_inherited(Inherited& state, std::vector<InheritedUndo>& undo, std::size_t i, bool present,
                   std::string value) {
  if (state.present[i] == present && (!present || state.value[i] == value)) return;
  undo.push_back(InheritedUndo{i, state.present[i], std::move(state.value[i])});
  state.present[i] = present;
  state.value[i] = present ? std::move(value) : std::string();
}

void restore_inherited(Inherited& state, std::vector<InheritedUndo>& undo, std::size_t mark) {
  while (undo.size() > mark) {
    InheritedUndo& u = undo.back();
    state.present[u.index] = u.present;
    state.value[u.index] = std::move(u.value);
    undo.pop_back();
  }
}

// One element's part of remove_default_presentation: removals compare with `state` as the
// parent left it; then the element's own values are entered for its children. Returns false
// when the element's subtree is left alone.
bool remove_defaults_at(Node& n, Inherited& state, std::vector<InheritedUndo>& undo, bool top,
                        bool& reuse, const NameSet& use_targets,
                        std::vector<StyleDeclaration>& decls) {
  if (n.type != NodeType::Element || has_prefix(n.tag)) return false;
  const std::string_view local = svgscene::localName(n.tag);
  if (local == "foreignObject") return false;
  if (is_reuse_container(local)) reuse = true;
  if (const Attr* id = n.find("id"); id && !id->value.empty() && use_targets.contains(id->value)) {
    reuse = true;
  }

  decls.clear();
  bool parsed = true;
  if (const Attr* style = first_named(n, "style")) {
    parsed = parse_style_attribute(style->value, decls);
    if (!parsed) decls.clear();
  }

  const auto& props = inherited_properties();
  if (!top && !reuse) {
    for (std::string_view prop : {std::string_view("opacity"), std::string_view("display")}) {
      const Attr* a = first_named(n, prop);
      const std::string_view neutral = prop == "opacity" ? "1" : "inline";
      if (a && canonical_presentation_value(*a) == neutral &&
          !style_declares(parsed, decls, prop)) {
        remove_attr(n, prop);
      }
    }
    if (parsed) {
      for (std::size_t i = 0; i < props.size(); ++i) {
        const Attr* a = first_named(n, props[i]);
        if (!a || style_declares(true, decls, props[i])) continue;
        const std::string canon = canonical_presentation_value(*a);
        const std::string_view reference =
            state.present[i] ? std::string_view(state.value[i]) : initial_value(props[i]);
        // currentColor and relative lengths resolve on the element itself, so they never
        // equal the parent's computed value for certain.
        const bool same =
            !reference.empty() && canon == reference && !is_context_dependent(props[i], canon);
        if (canon == "inherit" || same) remove_attr(n, props[i]);
      }
    }
  }

  // The element's own values become the reference for its children. The svg element's values
  // are entered too: a descendant restating an initial value under an svg element that sets
  // another value must keep its attribute.
  for (std::size_t i = 0; i < props.size(); ++i) {
    if (!parsed) {
      // A style the parser refused may set any property: children compare with nothing, not
      // with the initial value, which the refused style may have overridden.
      set_inherited(state, undo, i, true, std::string(kUnknownValue));
      continue;
    }
    std::string_view value;
    for (auto it = decls.rbegin(); it != decls.rend(); ++it) {
      if (it->name == props[i]) {
        value = it->value;
        break;
      }
    }
    if (value.empty()) {
      if (const Attr* a = first_named(n, props[i])) value = a->value;
    }
    if (value.empty()) continue;
    std::string canon = canonical_presentation_value(value);
    if (canon == "inherit") continue;
    // A value whose computed form is not its text cannot be compared with a child's either.
    if (is_context_dependent(props[i], canon)) canon = kUnknownValue;
    set_inherited(state, undo, i, true, std::move(canon));
  }
  return true;
}

}  // namespace

void remove_default_presentation(Node& node, const InheritedValues& inherited, bool top, bool reuse,
                                 const NameSet& use_targets) {
  Inherited state;
  const auto& props = inherited_properties();
  for (std::size_t i = 0; i < props.size(); ++i) {
    if (auto it = inherited.find(props[i]); it != inherited.end()) {
      state.present[i] = true;
      state.value[i] = it->second;
    }
  }
  struct Frame {
    Node* node;
    std::size_t next;
    std::size_t undo_mark;
    bool reuse;
  };
  std::vector<InheritedUndo> undo;
  std::vector<StyleDeclaration> decls;
  bool node_reuse = reuse;
  if (!remove_defaults_at(node, state, undo, top, node_reuse, use_targets, decls)) return;
  std::vector<Frame> stack;
  stack.push_back(Frame{&node, 0, 0, node_reuse});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->children.size()) {
      restore_inherited(state, undo, f.undo_mark);
      stack.pop_back();
      continue;
    }
    Node* child = &f.node->children[f.next++];
    if (child->type != NodeType::Element) continue;
    const std::size_t mark = undo.size();
    bool child_reuse = f.reuse;
    if (remove_defaults_at(*child, state, undo, false, child_reuse, use_targets, decls) &&
        !child->children.empty()) {
      stack.push_back(Frame{child, 0, mark, child_reuse});
    } else {
      restore_inherited(state, undo, mark);
    }
  }
}

// ---- XLink declaration -----------------------------------------------------------------------

bool uses_xlink_names(const Node& node) {
  bool found = false;
  walk_preorder(node, [&](const Node& n) {
    if (found) return false;
    if (n.type != NodeType::Element) return true;
    if (n.tag.starts_with("xlink:")) {
      found = true;
      return false;
    }
    for (const Attr& a : n.attrs) {
      if (a.name.starts_with("xlink:")) {
        found = true;
        return false;
      }
    }
    return true;
  });
  return found;
}

// ---- Markup compaction -----------------------------------------------------------------------

void strip_top_level_nodes(Node& root) {
  std::erase_if(root.children,
                [](const Node& c) { return c.type == NodeType::Comment || is_blank_text(c); });
}

void strip_whitespace_nodes(Node& element, bool preserve) {
  walk_with_context(element, preserve, [](Node& n, bool& keep_blanks) {
    if (n.type != NodeType::Element) return false;
    const std::string_view local = svgscene::localName(n.tag);
    // Blank text between HTML inline elements inside a foreignObject is drawn, so it stays.
    if (is_text_container(local) || local == "foreignObject") keep_blanks = true;
    std::erase_if(n.children, [&](const Node& c) {
      return c.type == NodeType::Comment || (!keep_blanks && is_blank_text(c));
    });
    return true;
  });
}

void normalize_tag_spacing(Node& element) {
  walk_preorder(element, [](Node& n) {
    if (n.type != NodeType::Element) return false;
    for (Attr& a : n.attrs) {
      if (a.lead == " ") continue;
      if (!a.rebuild && holds_reference(a.value) && a.raw.starts_with(a.lead)) {
        // Rebuilding would escape the '&' of a character reference: keep the source text and
        // change only the white space before it.
        a.raw = " " + a.raw.substr(a.lead.size());
        a.lead = " ";
        continue;
      }
      a.lead = " ";
      if (!a.rebuild) {
        a.rebuild = true;
        a.raw.clear();
      }
    }
    n.start_tail = n.self_closing ? "/>" : ">";
    return true;
  });
}

}  // namespace svgnorm
