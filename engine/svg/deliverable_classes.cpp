// CSS class styling of the deliverable writer: presentation attribute sets that two or more
// elements share become one class each, with the rules in a new style element.
#include <algorithm>
#include <map>
#include <utility>

#include "scene/writer.h"
#include "svg/deliverable.h"
#include "svg/deliverable_passes.h"
#include "svg/deliverable_util.h"

namespace svgnorm {

using svgscene::Attr;
using svgscene::Node;
using svgscene::NodeType;
using namespace detail;

namespace {

const NameSet& class_properties() {
  // Built once on first use (thread-safe static initialisation), read-only afterwards.
  static const NameSet names = {
      "fill",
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
      "opacity",
      "font-family",
      "font-size",
      "font-weight",
      "font-style",
      "font-variant",
      "font-stretch",
      "text-anchor",
      "letter-spacing",
      "word-spacing",
      "text-decoration",
      "dominant-baseline",
      "alignment-baseline",
      "baseline-shift",
      "stop-color",
      "stop-opacity",
      "clip-rule",
      "color",
      "visibility",
      "paint-order",
      "vector-effect",
      "shape-rendering",
      "text-rendering",
      "image-rendering",
  };
  return names;
}

const NameSet& generic_font_families() {
  // Built once on first use (thread-safe static initialisation), read-only afterwards.
  static const NameSet names = {"serif",   "sans-serif", "monospace", "cursive",
                                "fantasy", "system-ui",  "inherit"};
  return names;
}

bool is_length_property(std::string_view name) {
  return name == "font-size" || name == "stroke-width" || name == "word-spacing" ||
         name == "letter-spacing" || name == "baseline-shift" || name == "stroke-dasharray" ||
         name == "stroke-dashoffset";
}

// A value that would break out of its rule (or out of every rule after it) inside a style
// sheet: braces, semicolons, escapes, comment openers and unbalanced quotes.
bool is_safe_in_rule(std::string_view value) {
  if (value.find_first_of("{};\\") != std::string_view::npos) return false;
  if (value.find("/*") != std::string_view::npos) return false;
  char quote = 0;
  for (char c : value) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    }
  }
  return quote == 0;
}

// CSS has no "5." or "5.e3": a point without digits after it is dropped.
void append_css_number(std::string& out, std::string_view token) {
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '.' && (i + 1 == token.size() || !is_digit(token[i + 1]))) continue;
    out += token[i];
  }
}

std::string css_length_value(std::string_view v) {
  std::string out;
  std::size_t i = 0;
  while (i < v.size()) {
    const std::size_t k = number_token_length(v, i);
    const bool boundary = i == 0 || (!is_ascii_letter(v[i - 1]) && v[i - 1] != '#');
    if (k > 0 && boundary) {
      const std::string_view token = v.substr(i, k);
      append_css_number(out, token);
      const std::size_t after = i + k;
      if (!(after < v.size() && (is_ascii_letter(v[after]) || v[after] == '%'))) {
        double value = 0;
        svgscene::read_c_double(token, value);
        if (value != 0) out += "px";
      }
      i = after;
    } else {
      out += v[i++];
    }
  }
  return out;
}

std::string css_value(std::string_view name, std::string_view raw_value) {
  const std::string v(svgscene::trim_space_chars(raw_value));
  if (name == "font-family") {
    if (v.find_first_of("\"'") != std::string::npos) return v;
    std::string out, family;
    for (char c : v) {
      if (c == ',') {
        append_font_family(family, out);
      } else {
        family += c;
      }
    }
    append_font_family(family, out);
    return out;
  }
  if (is_length_property(name)) return css_length_value(v);
  return v;
}

bool is_skipped_subtree(const Node& n) {
  if (has_prefix(n.tag)) return true;
  const std::string_view local = svgscene::localName(n.tag);
  return local == "foreignObject" || local == "metadata";
}

}  // namespace

bool is_class_movable(const Attr& attr) {
  return attr.has_value && !attr.value.empty() && class_properties().contains(attr.name) &&
         attr.value.find("url(") == std::string::npos && is_safe_in_rule(attr.value) &&
         !holds_reference(attr.value);
}

void append_font_family(std::string& family, std::string& out) {
  const std::string piece(svgscene::trim_space_chars(family));
  family.clear();
  if (piece.empty()) return;
  if (!out.empty()) out += ',';
  if (generic_font_families().contains(lower_ascii(piece))) {
    out += piece;
  } else {
    out += '\'';
    out += piece;
    out += '\'';
  }
}

std::string base36(std::uint64_t value, std::size_t min_width) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out += kDigits[value % 36];
    value /= 36;
  } while (value != 0);
  while (out.size() < min_width) out += '0';
  std::reverse(out.begin(), out.end());
  return out;
}

void collect_class_declarations(Node& node, std::vector<ClassDeclaration>& list, bool top) {
  std::vector<std::pair<std::string, std::string>> pairs;
  walk_with_context(node, top, [&](Node& n, bool& is_top) {
    if (n.type != NodeType::Element) return false;
    if (is_skipped_subtree(n)) return false;
    if (!is_top) {
      pairs.clear();
      for (const Attr& a : n.attrs) {
        if (!is_class_movable(a)) continue;
        // Only the first of duplicate attributes is ever written, so only it counts.
        const bool seen = std::any_of(pairs.begin(), pairs.end(),
                                      [&](const auto& p) { return p.first == a.name; });
        if (!seen) pairs.emplace_back(a.name, css_value(a.name, a.value));
      }
      if (!pairs.empty()) {
        std::sort(pairs.begin(), pairs.end());
        std::string text;
        for (const auto& [name, value] : pairs) {
          text += name;
          text += ':';
          text += value;
          text += ';';
        }
        list.push_back(ClassDeclaration{&n, std::move(text)});
      }
    }
    is_top = false;
    return true;
  });
}

namespace {

Node text_node(std::string text) {
  Node n;
  n.type = NodeType::Text;
  n.text = std::move(text);
  return n;
}

}  // namespace

void apply_css_class_styling(Node& svg, bool minify) {
  // New unprefixed elements under a prefixed svg element would not be in its namespace, so the
  // rules would match nothing.
  if (has_prefix(svg.tag)) return;

  std::vector<ClassDeclaration> list;
  collect_class_declarations(svg, list, true);

  std::map<std::string_view, std::size_t> counts;
  std::vector<std::string_view> distinct;
  for (const auto& rec : list) {
    if (counts[rec.text]++ == 0) distinct.push_back(rec.text);
  }
  std::vector<std::string_view> shared;
  for (std::string_view t : distinct)
    if (counts[t] >= 2) shared.push_back(t);
  if (shared.empty()) return;

  // 32-bit FNV-1a over the shared texts in order: the names depend only on them.
  std::uint32_t hash = 2166136261u;
  for (std::string_view t : shared) {
    for (unsigned char c : t) {
      hash ^= c;
      hash *= 16777619u;
    }
  }
  const std::string prefix = "v" + base36(hash % 46656u, 3);

  std::map<std::string_view, std::string> class_of;
  std::string sheet;
  for (std::size_t i = 0; i < shared.size(); ++i) {
    std::string name = prefix + base36(i, 1);
    sheet += '.';
    sheet += name;
    sheet += '{';
    sheet.append(shared[i].substr(0, shared[i].size() - 1));
    sheet += '}';
    if (!minify) sheet += '\n';
    class_of.emplace(shared[i], std::move(name));
  }

  for (const auto& rec : list) {
    auto it = class_of.find(rec.text);
    if (it == class_of.end()) continue;
    Node& n = *rec.element;
    auto class_attr = [&n]() -> Attr* {
      for (Attr& a : n.attrs)
        if (a.name == "class") return &a;
      return nullptr;
    };
    // A class value that cannot be rebuilt faithfully keeps the element as it is.
    if (Attr* old = class_attr(); old && holds_reference(old->value)) continue;
    std::erase_if(n.attrs, [](const Attr& a) { return is_class_movable(a); });
    if (Attr* cls = class_attr()) {
      const std::string old(svgscene::trim_space_chars(n.attr("class")));
      set_attr_value(*cls, old.empty() ? it->second : old + " " + it->second);
    } else {
      set_or_append_attr(n, "class", it->second);
    }
  }

  Node style;
  style.type = NodeType::Element;
  style.kind = svgscene::ElementKind::unknown;
  style.tag = "style";
  style.self_closing = false;
  style.start_tail = ">";
  style.raw_end = "</style>";
  style.nid = 0;
  if (!minify) style.children.push_back(text_node("\n"));
  style.children.push_back(text_node(svgscene::escape_text(sheet)));
  if (!minify) style.children.push_back(text_node(" "));

  std::size_t place = 0;
  for (std::size_t i = 0; i < svg.children.size(); ++i) {
    const Node& c = svg.children[i];
    if (c.type != NodeType::Element) continue;
    const std::string_view local = svgscene::localName(c.tag);
    if (local != "title" && local != "desc") break;
    place = i + 1;
  }
  auto at = svg.children.begin() + static_cast<std::ptrdiff_t>(place);
  if (!minify) {
    at = svg.children.insert(at, text_node("\n "));
    ++at;
  }
  svg.children.insert(at, std::move(style));
}

}  // namespace svgnorm
