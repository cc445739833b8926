#include "text/editing/point_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "scene/node_builders.h"
#include "scene/xml_text.h"
#include "text/editing/char_styles.h"
#include "text/editing/text_codecs.h"
#include "text/editing/text_style_values.h"

namespace svgscene {
namespace {

constexpr std::array<std::string_view, 5> kPositioning = {"dx", "dy", "rotate", "textLength",
                                                          "lengthAdjust"};
constexpr std::array<std::string_view, 49> kPresentation = {"fill",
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
                                                            "font",
                                                            "font-family",
                                                            "font-size",
                                                            "font-style",
                                                            "font-weight",
                                                            "font-variant",
                                                            "font-stretch",
                                                            "font-size-adjust",
                                                            "font-kerning",
                                                            "font-feature-settings",
                                                            "font-variation-settings",
                                                            "font-variant-ligatures",
                                                            "font-variant-caps",
                                                            "font-variant-numeric",
                                                            "font-variant-east-asian",
                                                            "font-variant-position",
                                                            "letter-spacing",
                                                            "word-spacing",
                                                            "text-anchor",
                                                            "direction",
                                                            "writing-mode",
                                                            "glyph-orientation-vertical",
                                                            "glyph-orientation-horizontal",
                                                            "visibility",
                                                            "color",
                                                            "paint-order",
                                                            "kerning",
                                                            "text-rendering",
                                                            "text-transform",
                                                            "line-height",
                                                            "text-align",
                                                            "color-interpolation",
                                                            "color-rendering",
                                                            "shape-rendering",
                                                            "image-rendering",
                                                            "white-space",
                                                            "cursor",
                                                            "pointer-events"};
constexpr std::array<std::string_view, 13> kNonInherited = {"text-decoration",
                                                            "baseline-shift",
                                                            "alignment-baseline",
                                                            "dominant-baseline",
                                                            "opacity",
                                                            "filter",
                                                            "mask",
                                                            "clip-path",
                                                            "display",
                                                            "unicode-bidi",
                                                            "isolation",
                                                            "mix-blend-mode",
                                                            "overflow"};
constexpr std::array<std::string_view, 7> kHidden = {"defs",    "symbol", "clipPath", "mask",
                                                     "pattern", "marker", "switch"};

template <std::size_t N>
bool in(const std::array<std::string_view, N>& table, std::string_view name) {
  return std::find(table.begin(), table.end(), name) != table.end();
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool all_blank(std::string_view s) { return std::all_of(s.begin(), s.end(), is_blank); }

bool is_style_property(std::string_view name) {
  return is_presentation_property(name) || in(kNonInherited, name);
}

struct PointLinesPass {
  Node* root = nullptr;
  std::uint64_t next_nid = 1;
  int changed = 0;
};

struct ImportedLine {
  Node* node = nullptr;
  double x = 0;
  double y = 0;
  std::string x_text;
  std::string y_text;
  std::string id;
  std::string xml_space;
  std::string class_list;
  StyleOverrides overrides;
  bool line_only = false;
};

// Read from well-formed markup: a plain start tag, an end tag, and no character data holding a
// '<' (broken markup the reader kept as text). Other elements would not read back the same once
// moved into a new element.
bool cleanly_closed(const Node& element) {
  if (!is_xml_qname(element.tag) || trim(element.start_tail) != ">" || element.raw_end.empty()) {
    return false;
  }
  for (const Attr& a : element.attrs) {
    if (!is_xml_qname(a.name)) return false;
  }
  for (const Node& c : element.children) {
    if (c.type == NodeType::Text && c.text.find('<') != std::string::npos) return false;
  }
  return true;
}

// Reads one line tspan; false when it is not a plain positioned line.
bool read_line(Node& span, ImportedLine& line) {
  line.node = &span;
  if (!cleanly_closed(span)) return false;
  bool has_x = false;
  bool has_y = false;
  const Attr* style = nullptr;
  for (const Attr& a : span.attrs) {
    if (a.name == "x" || a.name == "y") {
      double v = 0;
      if (!parse_px_number(a.value, v)) return false;
      (a.name == "x" ? line.x : line.y) = v;
      (a.name == "x" ? line.x_text : line.y_text) = std::string(trim(a.value));
      (a.name == "x" ? has_x : has_y) = true;
    } else if (a.name == "id") {
      line.id = a.value;
    } else if (a.name == "xml:space") {
      line.xml_space = a.value;
    } else if (a.name == "class") {
      line.class_list = std::string(trim(a.value));
    } else if (a.name == "style") {
      style = &a;
    } else if (a.name.find(':') != std::string::npos) {
      continue;
    } else {
      const std::string name = lower(a.name);
      if (!is_style_property(name)) return false;
      const std::string_view value = trim(a.value);
      if (!value.empty()) set_style_override(line.overrides, name, std::string(value));
    }
  }
  if (!has_x || !has_y) return false;
  if (style) {
    StyleOverrides declared;
    std::string_view rest = style->value;
    while (true) {
      const std::size_t semi = rest.find(';');
      const std::string_view piece = rest.substr(0, semi);
      const std::size_t colon = piece.find(':');
      if (colon != std::string_view::npos) {
        const std::string name = lower(trim(piece.substr(0, colon)));
        const std::string_view value = trim(piece.substr(colon + 1));
        if (!name.empty() && !value.empty()) {
          set_style_override(declared, name, std::string(value));
        }
      }
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
    for (const auto& [name, value] : declared) {
      if (!is_style_property(name)) return false;
      set_style_override(line.overrides, name, value);
    }
  }
  for (const auto& [name, value] : line.overrides) {
    if (in(kNonInherited, name)) line.line_only = true;
    if (name == "font-size" && is_relative_font_size(value)) return false;
    if (name == "font") {
      const std::string words = value + " ";
      std::size_t start = 0;
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] != ' ' && words[i] != ',' && words[i] != '/') continue;
        const std::string_view word = std::string_view(words).substr(start, i - start);
        start = i + 1;
        if (word.empty()) continue;
        if (word == "larger" || word == "smaller") return false;
        const bool numeric = word.front() == '.' || (word.front() >= '0' && word.front() <= '9');
        if (numeric && is_relative_font_size(word)) return false;
      }
    }
  }
  for (const Node& c : span.children) {
    if (c.type == NodeType::Text) continue;
    if (c.is_element() && localName(c.tag) == "tspan" && !c.find("x") && !c.find("y") &&
        is_char_style_span(c) && cleanly_closed(c)) {
      continue;
    }
    return false;
  }
  return true;
}

bool uniform(const std::vector<ImportedLine>& lines) {
  const ImportedLine& r0 = lines.front();
  for (const ImportedLine& l : lines) {
    if (l.line_only || !l.class_list.empty()) return false;
    if (l.overrides.size() != r0.overrides.size()) return false;
    for (const auto& pair : l.overrides) {
      if (std::find(r0.overrides.begin(), r0.overrides.end(), pair) == r0.overrides.end()) {
        return false;
      }
    }
  }
  if (lines.size() == 1) return true;
  const double d = lines[1].y - r0.y;
  if (!(d > 0.01)) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::abs(lines[i].x - r0.x) > 0.01) return false;
    if (i > 0 && std::abs(lines[i].y - lines[i - 1].y - d) > 0.01) return false;
  }
  return true;
}

// Examines the text at `parent.children[i]`. A split puts its first part in the text's place and
// hands the others back in `later`, to go in right after it, so that a parent with many split
// texts is rebuilt once rather than shifted once per split.
void normalize_point_text(PointLinesPass& pass, Node& parent, std::size_t i, bool drawn,
                          std::vector<Node>& later) {
  Node& t = parent.children[i];
  if (t.find("data-fnwa-text") || t.find("data-fnwa-area")) return;
  if (!cleanly_closed(t)) return;
  for (std::string_view name : kPositioning) {
    if (t.find(name)) return;
  }
  double tx = 0;
  double ty = 0;
  if (const Attr* a = t.find("x"); a && !parse_px_number(a->value, tx)) return;
  if (const Attr* a = t.find("y"); a && !parse_px_number(a->value, ty)) return;
  std::vector<ImportedLine> lines;
  for (Node& c : t.children) {
    if (c.type == NodeType::Comment) continue;
    if (c.type == NodeType::Text) {
      if (all_blank(xml_text_decode(c.text))) continue;
      return;
    }
    if (!c.is_element() || localName(c.tag) != "tspan") return;
    ImportedLine line;
    if (!read_line(c, line)) return;
    lines.push_back(std::move(line));
  }
  if (lines.empty()) return;
  const ImportedLine& r0 = lines.front();

  if (uniform(lines)) {
    bool changed = false;
    if (!r0.overrides.empty()) {
      set_node_attr(t, "style", merge_style_overrides(t.attr("style"), r0.overrides));
      for (const ImportedLine& l : lines) {
        auto& attrs = l.node->attrs;
        attrs.erase(std::remove_if(attrs.begin(), attrs.end(), is_hoistable_attr), attrs.end());
      }
      changed = true;
    }
    if (std::abs(tx - r0.x) > 1e-9) {
      set_node_attr(t, "x", r0.x_text);
      changed = true;
    }
    if (std::abs(ty - r0.y) > 1e-9) {
      set_node_attr(t, "y", r0.y_text);
      changed = true;
    }
    if (lines.size() > 1) {
      const double size = leading_number(t.attr("font-size"));
      const std::string fallback = fmt2(size != 0 && std::isfinite(size) ? 1.2 * size : 19.2);
      const std::string measured =
          fmt2((lines.back().y - r0.y) / static_cast<double>(lines.size() - 1));
      const Attr* stored = t.find("data-fnwa-leading");
      if (fallback == measured) {
        if (stored && stored->value != "auto") {
          set_node_attr(t, "data-fnwa-leading", std::nullopt);
          changed = true;
        }
      } else if ((stored ? stored->value : std::string()) != measured) {
        set_node_attr(t, "data-fnwa-leading", measured);
        changed = true;
      }
    }
    if (changed) ++pass.changed;
    return;
  }

  if (!drawn) return;
  const std::string own_id = t.attr("id");
  if (!own_id.empty() && references_id(*pass.root, "#" + own_id)) return;
  if (std::all_of(lines.begin(), lines.end(),
                  [](const ImportedLine& l) { return is_blank_text(*l.node); })) {
    return;
  }
  std::optional<std::string> separator;
  if (i > 0 && parent.children[i - 1].type == NodeType::Text &&
      all_blank(xml_text_decode(parent.children[i - 1].text))) {
    separator = parent.children[i - 1].text;
  }
  const std::string text_class(trim(t.attr("class")));
  const std::string text_style = t.attr("style");
  std::vector<Node> parts;
  for (ImportedLine& l : lines) {
    if (is_blank_text(*l.node)) continue;
    Node n = make_element(t.tag);
    n.kind = t.kind;
    n.nid = parts.empty() ? t.nid : pass.next_nid++;
    for (const Attr& a : t.attrs) {
      if (a.name == "x" || a.name == "y" || a.name == "style" || a.name == "class" ||
          a.name == "id" || (a.name == "xml:space" && !l.xml_space.empty())) {
        continue;
      }
      n.attrs.push_back(a);
    }
    std::string id;
    if (parts.empty() && !own_id.empty()) {
      id = own_id;
    } else {
      id = l.id;
    }
    if (!id.empty()) n.attrs.insert(n.attrs.begin(), make_attr("id", id));
    n.attrs.push_back(make_attr("x", l.x_text));
    n.attrs.push_back(make_attr("y", l.y_text));
    if (!l.xml_space.empty()) n.attrs.push_back(make_attr("xml:space", l.xml_space));
    std::string classes = text_class;
    if (!l.class_list.empty()) classes += (classes.empty() ? "" : " ") + l.class_list;
    if (!classes.empty()) n.attrs.push_back(make_attr("class", classes));
    const std::string style = merge_style_overrides(text_style, l.overrides);
    if (!style.empty()) n.attrs.push_back(make_attr("style", style));
    n.children = std::move(l.node->children);
    if (!parts.empty() && separator) {
      Node sep = make_text(*separator);
      sep.nid = pass.next_nid++;
      parts.push_back(std::move(sep));
    }
    parts.push_back(std::move(n));
  }
  parent.children[i] = std::move(parts.front());
  later.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
  ++pass.changed;
}

// Walks the elements below `root` with an explicit stack: each frame is an element, whether its
// content is drawn, and the index of its next child.
void normalize_point_lines_below(PointLinesPass& pass, Node& root, bool drawn) {
  struct Frame {
    Node* node;
    bool drawn;
    std::size_t next;
    std::vector<std::pair<std::size_t, std::vector<Node>>> inserts;  // parts after child i
  };
  std::vector<Frame> stack;
  stack.push_back({&root, drawn, 0, {}});
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.node->children.size()) {
      if (!f.inserts.empty()) {
        std::size_t total = f.node->children.size();
        for (const auto& insert : f.inserts) total += insert.second.size();
        std::vector<Node> rebuilt;
        rebuilt.reserve(total);
        std::size_t k = 0;
        for (std::size_t c = 0; c < f.node->children.size(); ++c) {
          rebuilt.push_back(std::move(f.node->children[c]));
          if (k < f.inserts.size() && f.inserts[k].first == c) {
            for (Node& part : f.inserts[k].second) rebuilt.push_back(std::move(part));
            ++k;
          }
        }
        f.node->children = std::move(rebuilt);
      }
      stack.pop_back();
      continue;
    }
    Node& child = f.node->children[f.next];
    if (!child.is_element()) {
      ++f.next;
      continue;
    }
    const std::string_view name = localName(child.tag);
    if (name == "text") {
      std::vector<Node> later;
      normalize_point_text(pass, *f.node, f.next, f.drawn, later);
      if (!later.empty()) f.inserts.emplace_back(f.next, std::move(later));
      ++f.next;
      continue;
    }
    const bool child_drawn = f.drawn && !in(kHidden, name);
    ++f.next;
    stack.push_back({&child, child_drawn, 0, {}});  // `f` is not used after this
  }
}

}  // namespace

std::uint64_t max_nid(const Node& root) {
  std::uint64_t best = 0;
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    best = std::max(best, n->nid);
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return best;
}

int normalize_imported_point_lines(Node& root) {
  PointLinesPass pass;
  pass.root = &root;
  pass.next_nid = max_nid(root) + 1;
  normalize_point_lines_below(pass, root, true);
  return pass.changed;
}

bool parse_px_number(std::string_view value, double& out) {
  std::string_view s = trim(value);
  if (s.empty()) return false;
  if (s.size() >= 3 && s.substr(s.size() - 2) == "px") s.remove_suffix(2);
  double v = 0;
  if (s.empty() || read_c_double(s, v) != s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

void set_style_override(StyleOverrides& overrides, const std::string& name,
                        const std::string& value) {
  for (auto& pair : overrides) {
    if (pair.first == name) {
      pair.second = value;
      return;
    }
  }
  overrides.emplace_back(name, value);
}

std::string merge_style_overrides(std::string_view style, const StyleOverrides& overrides) {
  std::string out;
  while (!style.empty()) {
    const std::size_t semi = style.find(';');
    const std::string_view piece = trim(style.substr(0, semi));
    style = semi == std::string_view::npos ? std::string_view() : style.substr(semi + 1);
    if (piece.empty()) continue;
    const std::string name = lower(trim(piece.substr(0, piece.find(':'))));
    const bool overridden = std::any_of(overrides.begin(), overrides.end(),
                                        [&](const auto& p) { return p.first == name; });
    if (overridden) continue;
    out.append(piece);
    out += ';';
  }
  for (const auto& [name, value] : overrides) out += name + ":" + value + ";";
  return out;
}

bool is_presentation_property(std::string_view name) {
  return in(kPresentation, name) || name.substr(0, 10) == "-inkscape-";
}

bool is_relative_font_size(std::string_view value) {
  const std::string v = lower(trim(value));
  if (v == "larger" || v == "smaller" || v.find('%') != std::string::npos) return true;
  if (v.size() < 3) return false;
  const std::string_view unit = std::string_view(v).substr(v.size() - 2);
  return unit == "em" || unit == "ex" || unit == "ch";
}

bool is_hoistable_attr(const Attr& attr) {
  if (attr.name == "style") return true;
  if (attr.name.find(':') != std::string::npos) return false;
  return is_presentation_property(lower(localName(attr.name)));
}

bool is_blank_text(const Node& element) {
  std::vector<const Node*> stack{&element};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->type == NodeType::Text && !all_blank(xml_text_decode(n->text))) return false;
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return true;
}

bool references_id(const Node& node, std::string_view ref) {
  const std::string url = "url(" + std::string(ref) + ")";
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      for (const Attr& a : n->attrs) {
        if (localName(a.name) == "href" && a.value == ref) return true;
        if (a.value.find(url) != std::string::npos) return true;
      }
    }
    for (const Node& c : n->children) stack.push_back(&c);
  }
  return false;
}

void set_node_attr(Node& node, const std::string& name, const std::optional<std::string>& value) {
  const auto it = std::find_if(node.attrs.begin(), node.attrs.end(),
                               [&](const Attr& a) { return a.name == name; });
  if (it == node.attrs.end()) {
    if (value) node.attrs.push_back(make_attr(name, *value));
    return;
  }
  if (!value) {
    node.attrs.erase(it);
    return;
  }
  if (it->has_value && it->value == *value) return;
  it->value = *value;
  it->has_value = true;
  it->rebuild = true;
  if (it->quote != '"' && it->quote != '\'') it->quote = '"';
}

}  // namespace svgscene
