#include "document/appearance/panel_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "document/appearance/stroke_attrs.h"
#include "scene/json_string.h"
#include "scene/markup_scan.h"
#include "scene/shapes.h"
#include "scene/tree_helpers.h"

namespace svgscene {

void write_json_string(std::string& out, std::string_view text) {
  out += '"';
  append_json_escaped(out, text);
  out += '"';
}

namespace {

// Writes the trimmed fixed text into `buf` (room for 400 characters); returns its end.
char* fixed_chars(char* buf, double value, int decimals) {
  if (!std::isfinite(value)) {
    *buf = '0';
    return buf + 1;
  }
  // The largest double has 309 integer digits.
  const auto r = std::to_chars(buf, buf + 400, value, std::chars_format::fixed, decimals);
  char* end = r.ptr;
  if (std::find(buf, end, '.') != end) {
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
  }
  return end;
}

}  // namespace

std::string fixed_decimals_text(double value, int decimals) {
  std::array<char, 400> buf;
  return std::string(buf.data(), fixed_chars(buf.data(), value, decimals));
}

std::string fixed_number_text(double value) { return fixed_decimals_text(value, 6); }

void append_fixed_number(std::string& out, double value) {
  std::array<char, 400> buf;
  out.append(buf.data(), fixed_chars(buf.data(), value, 6));
}

const Node* IdLookup::find(std::string_view id) {
  if (!built_ && walks_ < 4) {
    ++walks_;
    return find_element_by_id(root_, id);
  }
  if (!built_) {
    built_ = true;
    std::vector<const Node*> stack{&root_};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->is_element())
        if (const Attr* a = n->find("id")) index_.emplace(a->value, n);
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
  }
  const auto it = index_.find(id);
  return it == index_.end() ? nullptr : it->second;
}

std::string panel_style_property(const Node& element, std::string_view name) {
  const Attr* style = element.find("style");
  if (!style || style->value.empty()) return {};
  const std::string_view text = style->value;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view decl = text.substr(pos, end - pos);
    const std::size_t colon = decl.find(':');
    if (colon != std::string_view::npos && trim_blanks(decl.substr(0, colon)) == name)
      return std::string(trim_blanks(decl.substr(colon + 1)));
    pos = end + 1;
  }
  return {};
}

std::string attr_trim_lower(const Node& element, std::string_view name) {
  std::string s = trim_whitespace(element.attr(name));
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

double opacity_percent(const Node& element) {
  const std::string style = panel_style_property(element, "opacity");
  double v = 0;
  if (!style.empty() && read_c_double(style, v) > 0 && std::isfinite(v)) return v * 100;
  if (element.find("opacity")) return element.num("opacity", 1) * 100;
  return 100;
}

double first_blur_deviation(const Node& node) {
  // Pre-order; a blur with a negative deviation is passed over (its children too), as a search
  // that takes the first result that is not negative does.
  std::vector<const Node*> stack{&node};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && localName(n->tag) == "feGaussianBlur") {
      const double v = n->num("stdDeviation", 0);
      if (std::isnan(v)) return 0;
      if (v >= 0) return v;
      continue;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return -1;
}

double blur_std_deviation(IdLookup& ids, const Node& element) {
  const std::string filter = element.attr("filter");
  const std::size_t hash = filter.find('#');
  if (hash == std::string::npos) return 0;
  const std::size_t close = filter.find(')', hash);
  if (close == std::string::npos) return 0;
  std::string_view id = std::string_view(filter).substr(hash + 1, close - hash - 1);
  auto junk = [](char c) { return c == ' ' || c == '\t' || c == '"' || c == '\''; };
  while (!id.empty() && junk(id.back())) id.remove_suffix(1);
  while (!id.empty() && junk(id.front())) id.remove_prefix(1);
  if (id.empty()) return 0;
  const Node* f = ids.find(id);
  if (!f) return 0;
  const double v = first_blur_deviation(*f);
  return v > 0 ? v : 0;
}

double blur_std_deviation(const Node& root, const Node& element) {
  IdLookup ids(root);
  return blur_std_deviation(ids, element);
}

std::string panel_blend_mode(const Node& element) {
  std::string mode = attr_trim_lower(element, "data-fnwa-blend");
  if (mode.empty()) mode = panel_style_property(element, "mix-blend-mode");
  if (mode.empty()) mode = attr_trim_lower(element, "mix-blend-mode");
  return mode.empty() ? "normal" : mode;
}

namespace {

std::string attr_or(const Node& element, std::string_view name, const char* fallback) {
  std::string v = element.attr(name);
  return v.empty() ? std::string(fallback) : v;
}

bool is_group(const Node& n) { return localName(n.tag) == "g"; }

}  // namespace

bool path_closed(const PathData& path) {
  bool any_move = false;
  bool subpath_closed = true;
  for (const PathSeg& s : path.segs) {
    if (s.kind == SegKind::MoveTo) {
      if (any_move && !subpath_closed) return false;
      any_move = true;
      subpath_closed = false;
    } else if (s.kind == SegKind::Close) {
      subpath_closed = true;
    }
  }
  return any_move && subpath_closed;
}

std::string stroke_dash_style(const Node& element) {
  return attr_or(element, "stroke-dasharray", "none");
}
std::string stroke_linecap_of(const Node& element) {
  return attr_or(element, "stroke-linecap", "butt");
}
std::string stroke_linejoin_of(const Node& element) {
  return attr_or(element, "stroke-linejoin", "miter");
}

void collect_ungrouped(const Node& element, std::vector<const Node*>& out) {
  if (!is_group(element)) {
    out.push_back(&element);
    return;
  }
  std::vector<const Node*> stack;
  for (auto it = element.children.rbegin(); it != element.children.rend(); ++it)
    if (it->is_element()) stack.push_back(&*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (!is_group(*n)) {
      out.push_back(n);
      continue;
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
      if (it->is_element()) stack.push_back(&*it);
  }
}

StrokeAlignSummary selection_stroke_align(const std::vector<const Node*>& elements) {
  std::vector<const Node*> leaves;
  for (const Node* e : elements) collect_ungrouped(*e, leaves);
  StrokeAlignSummary out;
  if (leaves.empty()) return out;
  out.align = stroke_align_of(*leaves.front());
  for (std::size_t i = 1; i < leaves.size(); ++i) {
    if (stroke_align_of(*leaves[i]) != out.align) {
      out.align = "mixed";
      break;
    }
  }
  out.closed = true;
  for (const Node* leaf : leaves) {
    if (!path_closed(node_geometry(*leaf))) {
      out.closed = false;
      break;
    }
  }
  return out;
}

}  // namespace svgscene
