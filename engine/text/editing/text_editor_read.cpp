// Opening a session: which layouts of a <text> element the session can edit, and reading the
// element's text and character styles into the session's model.
#include <cmath>
#include <utility>

#include "text/editing/code_points.h"
#include "text/editing/text_codecs.h"
#include "text/editing/text_editor.h"

namespace svgscene {

namespace {

bool is_blank_text(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

bool has_attr(const Node& n, std::string_view name) { return n.find(name) != nullptr; }

// The font size of a text element: its leading number when above 0, else 16.
double element_font_size(const Node& element) {
  const double size = element.num("font-size", 16);
  return size > 0 ? size : 16;
}

// The decoded text of the first character-data child; "" when there is none.
std::string first_text_child(const Node& element) {
  for (const Node& c : element.children) {
    if (c.type == NodeType::Text) return xml_text_decode(c.text);
  }
  return {};
}

// Text gathered with one style per code point.
struct Gathered {
  std::string text;
  std::vector<CharStyle> styles;
  bool styled = false;

  void append(const std::string& piece, const CharStyle& style) {
    const std::size_t n = count_code_points(piece);
    styles.insert(styles.end(), n, style);
    if (!style.empty()) styled = true;
    text += piece;
  }
};

// Every character-data node inside `node`, at any depth, in document order, decoded.
std::string flattened_text(const Node& node) {
  std::string out;
  for_each_text_node(node, [&](const Node& n) { out += xml_text_decode(n.text); });
  return out;
}

bool is_tspan(const Node& n) { return n.is_element() && localName(n.tag) == "tspan"; }

}  // namespace

void TextEditor::reloadFromModel() {
  path_nid = 0;
  editable = multi_line = is_area = on_path = false;
  text.clear();
  char_styles.clear();
  char_styles_backup.clear();
  preview_active = false;
  goal_x_valid = false;
  text_node_nid = 0;
  anchor = caret = 0;

  const Node* element = scene.find(nid);
  if (!element || !element->is_element() || element->kind != ElementKind::text) {
    recomputeGraphemes();
    return;
  }

  // Text on a path: exactly one textPath child, beside nothing but blank text and markup.
  const Node* text_path = nullptr;
  bool disqualified = false;
  for (const Node& c : element->children) {
    if (c.is_element()) {
      const std::string_view local = localName(c.tag);
      if ((local == "textPath" || local == "textpath") && !text_path) {
        text_path = &c;
        continue;
      }
      disqualified = true;
      break;
    }
    if (c.type == NodeType::Text && !is_blank_text(xml_text_decode(c.text))) {
      disqualified = true;
      break;
    }
  }
  if (text_path && !disqualified) {
    editable = on_path = true;
    path_nid = text_path->nid;
    const double size = element_font_size(*element);
    Gathered g;
    bool flattened = false;
    for (const Node& c : text_path->children) {
      if (c.type == NodeType::Text) {
        g.append(xml_text_decode(c.text), {});
      } else if (c.is_element()) {
        if (is_tspan(c) && !has_attr(c, "x") && !has_attr(c, "y") && is_char_style_span(c)) {
          g.append(first_text_child(c), span_char_style(c, size));
        } else {
          flattened = true;
          break;
        }
      }
    }
    if (flattened) {
      text = flattened_text(*text_path);
    } else {
      text = std::move(g.text);
      if (g.styled) char_styles = std::move(g.styles);
    }
    recomputeGraphemes();
    return;
  }

  if (has_attr(*element, "data-fnwa-area")) {
    editable = is_area = true;
    if (const Attr* stored = element->find("data-fnwa-text")) {
      text = xml_text_decode(stored->value);
    } else {
      bool first = true;
      for (const Node& c : element->children) {
        if (!is_tspan(c)) continue;
        for (const Node& t : c.children) {
          if (t.type != NodeType::Text) continue;
          if (!first) text.push_back(' ');
          first = false;
          text += xml_text_decode(t.text);
          break;
        }
      }
    }
    recomputeGraphemes();
    loadCharStyles();
    anchor = caret = 0;
    return;
  }

  // Point text: classify the children.
  std::size_t lines = 0, spans = 0, texts = 0, blanks = 0, comments = 0;
  const Node* only_text = nullptr;
  for (const Node& c : element->children) {
    if (c.is_element()) {
      if (!is_tspan(c)) return recomputeGraphemes();
      const bool x = has_attr(c, "x");
      const bool y = has_attr(c, "y");
      if (x && y) {
        for (const Node& inner : c.children) {
          if (inner.is_element() &&
              (has_attr(inner, "x") || has_attr(inner, "y") || !is_char_style_span(inner))) {
            return recomputeGraphemes();
          }
        }
        ++lines;
      } else if (!x && !y && is_char_style_span(c)) {
        ++spans;
      } else {
        return recomputeGraphemes();
      }
    } else if (c.type == NodeType::Text) {
      ++texts;
      if (is_blank_text(xml_text_decode(c.text))) ++blanks;
      only_text = &c;
    } else if (c.type == NodeType::Comment) {
      ++comments;
    } else {
      return recomputeGraphemes();
    }
  }

  const double size = element_font_size(*element);
  if (lines > 0 && spans == 0 && blanks == texts) {
    editable = true;
    Gathered g;
    bool first = true;
    for (const Node& line : element->children) {
      if (!line.is_element()) continue;
      if (!first) g.append("\n", {});
      first = false;
      for (const Node& c : line.children) {
        if (c.type == NodeType::Text) {
          g.append(xml_text_decode(c.text), {});
        } else if (is_tspan(c)) {
          g.append(first_text_child(c), span_char_style(c, size));
        }
      }
    }
    text = std::move(g.text);
    if (g.styled) char_styles = std::move(g.styles);
  } else if (comments == 0 && lines == 0 && spans > 0) {
    editable = true;
    Gathered g;
    for (const Node& c : element->children) {
      if (c.type == NodeType::Text) {
        g.append(xml_text_decode(c.text), {});
      } else if (c.is_element()) {
        g.append(first_text_child(c), span_char_style(c, size));
      }
    }
    text = std::move(g.text);
    if (g.styled) char_styles = std::move(g.styles);
  } else if (comments == 0 && lines == 0 && spans == 0 && texts <= 1) {
    editable = true;
    if (only_text) {
      text = xml_text_decode(only_text->text);
      text_node_nid = only_text->nid;
    }
  }
  recomputeGraphemes();
  anchor = caret = 0;
}

double TextEditor::pointLeading() const {
  const Node* element = scene.find(nid);
  if (!element) return 19.2;
  double size = element->num("font-size", 0);
  if (size == 0 || !std::isfinite(size)) size = 16;
  const double automatic = std::round(size * 1.2 * 100.0) / 100.0;
  const Attr* leading = element->find("data-fnwa-leading");
  if (!leading || leading->value.empty() || leading->value == "auto") return automatic;
  double v = 0;
  if (!read_c_double(leading->value, v) || v == 0 || !std::isfinite(v)) return automatic;
  return v;
}

bool TextEditor::recoverAreaCharStylesFromRuns() {
  const Node* element = is_area ? scene.find(nid) : nullptr;
  if (!element) return false;
  const double size = element_font_size(*element);
  struct Piece {
    std::string text;
    CharStyle style;
  };
  std::vector<Piece> pieces;
  for (const Node& line : element->children) {
    if (line.type == NodeType::Text) continue;
    if (!is_tspan(line)) return false;
    for (const Node& c : line.children) {
      if (c.type == NodeType::Text) {
        pieces.push_back({xml_text_decode(c.text), {}});
      } else if (is_tspan(c) && is_char_style_span(c)) {
        pieces.push_back({first_text_child(c), span_char_style(c, size)});
      } else {
        return false;
      }
    }
  }
  bool any = false;
  for (const Piece& p : pieces) any = any || (!p.style.empty() && !p.text.empty());
  if (!any) return false;

  const std::size_t n = grapheme_count();
  std::vector<CharStyle> styles(n);
  std::size_t g = 0;
  for (const Piece& piece : pieces) {
    for (std::size_t p = 0; p < piece.text.size();) {
      const std::size_t len = code_point_length(piece.text, p);
      const std::string_view cp = std::string_view(piece.text).substr(p, len);
      while (true) {
        if (g == n) return false;
        const std::size_t b0 = graphemes[g];
        const std::size_t b1 = g + 1 < graphemes.size() ? graphemes[g + 1] : text.size();
        const std::string_view bytes = std::string_view(text).substr(b0, b1 - b0);
        if (bytes == cp) {
          if (!piece.style.empty()) styles[g] = piece.style;
          ++g;
          break;
        }
        if (bytes.size() == 1 &&
            (bytes[0] == ' ' || bytes[0] == '\t' || bytes[0] == '\n' || bytes[0] == '\r')) {
          ++g;
          continue;
        }
        return false;
      }
      p += len;
    }
  }
  char_styles = std::move(styles);
  normalize_char_styles();
  return !char_styles.empty();
}

}  // namespace svgscene
