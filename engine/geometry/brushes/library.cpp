#include "geometry/brushes/library.h"

#include <algorithm>
#include <cmath>

#include "geometry/brushes/brush_json.h"
#include "geometry/brushes/pressure.h"
#include "scene/node_builders.h"
#include "scene/shapes.h"
#include "scene/tree_helpers.h"
#include "scene/utf8.h"
#include "scene/writer.h"

namespace svgscene::brushlib {
namespace {

const Node* svg_child(const Node& root) {
  for (const Node& c : root.children)
    if (c.is_element() && c.kind == ElementKind::svg) return &c;
  return nullptr;
}

// One reference name between "&" and ";". Code points that have no place in a document (NUL,
// surrogates, beyond U+10FFFF) become U+FFFD, so the text stays valid UTF-8.
bool decode_reference(std::string_view name, std::string& out) {
  if (name == "lt") return out += '<', true;
  if (name == "gt") return out += '>', true;
  if (name == "amp") return out += '&', true;
  if (name == "quot") return out += '"', true;
  if (name == "apos") return out += '\'', true;
  if (name.empty() || name[0] != '#') return false;
  name.remove_prefix(1);
  const bool hex = !name.empty() && (name[0] == 'x' || name[0] == 'X');
  if (hex) name.remove_prefix(1);
  std::uint64_t cp = 0;
  for (const char c : name) {
    const int d = hex ? hex_digit_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) break;
    cp = std::min<std::uint64_t>(cp * (hex ? 16 : 10) + static_cast<std::uint64_t>(d), 0x110000);
  }
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  append_utf8(out, static_cast<std::uint32_t>(cp));
  return true;
}

void append_decoded(std::string& out, std::string_view t) {
  std::size_t i = 0;
  while (i < t.size()) {
    if (t[i] != '&') {
      out += t[i++];
      continue;
    }
    const std::size_t semi = t.find(';', i + 1);
    if (semi != std::string_view::npos && semi - i <= 10 &&
        decode_reference(t.substr(i + 1, semi - i - 1), out)) {
      i = semi + 1;
    } else {
      out += '&';
      ++i;
    }
  }
}

bool has_class_token(const Node& node, std::string_view token) {
  const std::string cls = " " + node.attr("class") + " ";
  return cls.find(" " + std::string(token) + " ") != std::string::npos;
}

// The leading number of a text, and what follows it.
bool leading_number(std::string_view s, double& v, std::string_view& rest) {
  const std::size_t n = read_c_double(s, v);
  if (n == 0) return false;
  rest = s.substr(n);
  return true;
}

}  // namespace

bool is_named_element(const Node& node, std::string_view local) {
  return node.is_element() && localName(node.tag) == local;
}

bool is_definition_container(const Node& node) {
  if (!node.is_element()) return false;
  const std::string_view l = localName(node.tag);
  return l == "defs" || l == "symbol" || l == "clipPath" || l == "mask" || l == "pattern" ||
         l == "marker" || l == "metadata";
}

bool is_shape_element(const Node& node) {
  return node.is_element() && is_basic_shape_kind(node.kind);
}

const Node* library_node(const Node& root) {
  const Node* svg = svg_child(root);
  if (svg == nullptr) return nullptr;
  for (const Node& m : svg->children) {
    if (!is_named_element(m, "metadata")) continue;
    for (const Node& b : m.children)
      if (b.is_element() && b.tag.find(':') != std::string::npos && localName(b.tag) == "brushes")
        return &b;
  }
  return nullptr;
}

std::string library_text(const Node& root) {
  const Node* lib = library_node(root);
  if (lib == nullptr) return {};
  std::string out;
  for (const Node& c : lib->children) {
    if (c.type == NodeType::CData) {
      std::string_view t = c.text;
      if (t.rfind("<![CDATA[", 0) == 0) t.remove_prefix(9);
      if (t.size() >= 3 && t.substr(t.size() - 3) == "]]>") t.remove_suffix(3);
      out += t;
    } else if (c.type == NodeType::Text) {
      append_decoded(out, c.text);
    }
  }
  return out;
}

std::string library_raw_text(const Node& root) {
  const Node* lib = library_node(root);
  if (lib == nullptr) return {};
  std::string out = "L";
  for (const Node& c : lib->children)
    if (c.type == NodeType::Text || c.type == NodeType::CData) out += c.text;
  return out;
}

std::vector<Brush> library(const Node& root) {
  if (library_node(root) == nullptr) return defaults();
  std::vector<Brush> parsed = library_from_json(library_text(root));
  const bool legacy = std::any_of(parsed.begin(), parsed.end(), [](const Brush& b) {
    return legacy_brush_name(b.name) != nullptr;
  });
  if (!legacy) return parsed;
  std::vector<Brush> out = defaults();
  for (Brush& b : parsed)
    if (legacy_brush_name(b.name) == nullptr && find(out, b.name) == nullptr)
      out.push_back(std::move(b));
  return out;
}

std::string node_brush(const Node& node) {
  if (!node.is_element()) return {};
  const Attr* a = node.find(kBrushAttr);
  return a != nullptr && a->has_value ? a->value : std::string();
}

bool node_pressure(const Node& node, std::vector<double>& out) {
  out.clear();
  if (!node.is_element()) return false;
  const Attr* a = node.find(pressure::kPressureAttr);
  if (a == nullptr || !a->has_value) return false;
  return pressure::parse(a->value, out);
}

bool pressure_width_active(const Node& node, const std::vector<Brush>& library) {
  if (!is_shape_element(node)) return false;
  const std::string name = node_brush(node);
  if (!name.empty() && find(library, name) != nullptr) return false;
  if (lower_trimmed(node.attr(pressure::kWidthAttr)) == "off") return false;
  std::vector<double> values;
  return node_pressure(node, values) && !pressure::all_full(values);
}

void collect_brush_targets(const Node& node, std::vector<std::uint64_t>& out) {
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!n->is_element() || is_definition_container(*n)) continue;
    if (is_shape_element(*n)) {
      if (std::find(out.begin(), out.end(), n->nid) == out.end()) out.push_back(n->nid);
      continue;
    }
    if (has_class_token(*n, kBrushStrokeClass)) continue;
    if (n->kind == ElementKind::svg || n->kind == ElementKind::g || n->kind == ElementKind::unknown)
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

std::vector<std::uint64_t> brush_targets(const Node& root, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (const std::uint64_t id : ids)
    if (const Node* n = find_node_indexed(root, id)) collect_brush_targets(*n, out);
  return out;
}

bool write_library(Scene& scene, Transaction& tx, const std::vector<Brush>& library) {
  const Node* svg = svg_child(scene.root());
  if (svg == nullptr) return false;
  const std::uint64_t svg_id = svg->nid;
  Node element = make_element("fnwa:brushes");
  element.children.push_back(make_text(escape_text(library_to_json(library))));
  // The prefix is declared on both paths: an element read under another prefix would otherwise
  // leave "fnwa:" unbound.
  declare_namespace(tx, scene, svg_id, "xmlns:fnwa", kFenwaNamespace);
  if (const Node* old = library_node(scene.root())) {
    const Node* parent = find_parent_indexed(scene.root(), old->nid);
    if (parent == nullptr) return false;
    std::size_t index = 0;
    while (index < parent->children.size() && &parent->children[index] != old) ++index;
    const std::uint64_t parent_id = parent->nid;
    tx.remove(old->nid);
    return tx.insert(parent_id, index, std::move(element)) != 0;
  }
  const Node* s = scene.find(svg_id);
  if (s == nullptr) return false;
  std::uint64_t meta = 0;
  for (const Node& c : s->children)
    if (is_named_element(c, "metadata")) {
      meta = c.nid;
      break;
    }
  if (meta == 0) meta = tx.insert(svg_id, 0, make_element("metadata"));
  if (meta == 0) return false;
  meta = open_for_children(scene, tx, meta);
  const Node* m = scene.find(meta);
  if (m == nullptr) return false;
  return tx.insert(meta, m->children.size(), std::move(element)) != 0;
}

bool declared_property(const Node& node, std::string_view property, std::string& out) {
  bool found = false;
  if (const Attr* style = node.find("style"); style != nullptr && style->has_value) {
    std::string_view s = style->value;
    while (!s.empty()) {
      const std::size_t semi = s.find(';');
      const std::string_view piece = s.substr(0, semi);
      s = semi == std::string_view::npos ? std::string_view() : s.substr(semi + 1);
      const std::size_t colon = piece.find(':');
      if (colon == std::string_view::npos) continue;
      if (lower_trimmed(piece.substr(0, colon)) != property) continue;
      std::string value = trim_whitespace(piece.substr(colon + 1));
      if (const std::size_t bang = value.find("!important"); bang != std::string::npos)
        value = trim_whitespace(std::string_view(value).substr(0, bang));
      out = value;
      found = true;
    }
  }
  if (found) return true;
  if (const Attr* a = node.find(property); a != nullptr && a->has_value) {
    out = trim_whitespace(a->value);
    return true;
  }
  return false;
}

void inherit_from(Inh& inh, const Node& element) {
  std::pair<const char*, std::string*> fields[] = {{"stroke", &inh.stroke},
                                                   {"stroke-width", &inh.stroke_width},
                                                   {"stroke-opacity", &inh.stroke_opacity},
                                                   {"fill", &inh.fill},
                                                   {"color", &inh.color}};
  for (auto& [name, field] : fields) {
    std::string v;
    if (declared_property(element, name, v) && !v.empty() && lower_trimmed(v) != "inherit")
      *field = std::move(v);
  }
}

Inh inherited_paint(const Node& root, const Node& node) {
  Inh inh;
  std::vector<const Node*> chain;
  if (node.nid != 0 && find_chain_indexed(root, node.nid, chain) && !chain.empty() &&
      chain.back() == &node) {
    for (const Node* n : chain)
      if (n->is_element()) inherit_from(inh, *n);
  } else if (node.is_element()) {
    inherit_from(inh, node);
  }
  return inh;
}

StrokeInfo stroke_info(const Inh& inh) {
  StrokeInfo info;
  const std::string paint = trim_whitespace(inh.stroke);
  const std::string t = lower_trimmed(paint);
  if (t.empty() || t == "none" || t == "transparent") return info;
  info.has_stroke = true;
  info.paint = paint;
  if (t.rfind("url(", 0) == 0) {
    info.plain_color = false;
  } else if (t == "currentcolor") {
    info.plain_color = parse_color(trim_whitespace(inh.color), info.color);
    info.paint = to_hex(info.color);
  } else if (!parse_color(paint, info.color)) {
    // A paint text the brush colours cannot read ("darkred", hsl(), #rrggbbaa) keeps its text for
    // drawing and expansion; black serves colorization only.
    info.plain_color = true;
    info.color = RGB{};
  } else {
    info.plain_color = true;
  }
  double v = 0;
  std::string_view rest;
  const std::string w = lower_trimmed(inh.stroke_width);
  if (leading_number(w, v, rest) && std::isfinite(v) && (rest.empty() || rest[0] != '%'))
    info.width = v;
  const std::string o = trim_whitespace(inh.stroke_opacity);
  if (leading_number(o, v, rest) && std::isfinite(v)) {
    if (!rest.empty() && rest[0] == '%') v /= 100;
    info.opacity = std::max(0.0, std::min(1.0, v));
  }
  return info;
}

}  // namespace svgscene::brushlib
