#include "text/editing/text_style_values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "scene/markup_scan.h"
#include "scene/node_builders.h"
#include "text/editing/text_codecs.h"

namespace svgscene {

namespace {

// Fixed notation with `decimals` digits, then trailing zeros and a trailing point dropped.
std::string fixed_trimmed(double value, int decimals) {
  std::array<char, 512> buf{};
  const auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  std::string out(buf.data(), r.ptr);
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  if (out.empty() || out == "-0") return "0";
  return out;
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string fmt2(double value) {
  if (!std::isfinite(value)) return "0";
  // Beyond 2^53 / 100 a double has no hundredths to round, and value * 100 could overflow.
  const double r = std::fabs(value) < 9e13 ? round2(value) : value;
  return fixed_trimmed(r, 2);
}

std::string r6str(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  return fixed_trimmed(value, 6);
}

double leading_number(std::string_view text) {
  double v = 0;
  return read_c_double(text, v) ? v : 0.0;
}

std::string normalize_font_size(std::string_view value) {
  if (value.size() >= 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
  return fmt2(leading_number(value));
}

std::string normalize_baseline_shift(std::string_view value) {
  const std::string_view v = trim_blanks(value);
  if (v.empty()) return {};
  if (v == "super" || v == "sub") return std::string(v);
  if (v == "baseline" || v == "normal" || v == "0") return "0";
  double n = 0;
  if (!read_c_double(v, n)) return {};
  return fmt2(n);
}

std::string letter_spacing_to_tracking(std::string_view value, double font_size) {
  const std::string_view v = trim_blanks(value);
  if (v.empty()) return {};
  if (v == "normal" || v == "0") return "0";
  double n = 0;
  const std::size_t used = read_c_double(v, n);
  if (used == 0) return {};
  const std::string_view unit = v.substr(used);
  double em = 0;
  if (starts_with(unit, "em")) {
    em = n;
  } else if (!(font_size > 0)) {
    return {};
  } else if (starts_with(unit, "pt")) {
    em = n * 4.0 / 3.0 / font_size;
  } else {
    em = n / font_size;
  }
  return r6str(round2(em * 1000.0));
}

std::string tracking_to_em(std::string_view tracking) {
  if (tracking.empty()) return {};
  return r6str(leading_number(tracking) / 1000.0) + "em";
}

const std::string* copy_attr_to_style(const Node& element, CharStyle& style, std::string_view name,
                                      const std::string& key) {
  const Attr* a = element.find(name);
  if (!a || a->value.empty()) return nullptr;
  std::string& slot = style[key];
  slot = a->value;
  return &slot;
}

std::string attr_or(const Node* element, std::string_view name, std::string_view fallback) {
  if (element) {
    const Attr* a = element->find(name);
    if (a && !a->value.empty()) return a->value;
  }
  return std::string(fallback);
}

std::string style_or_attr(const Node* element, std::string_view property) {
  if (!element) return {};
  if (const Attr* style = element->find("style"); style && !style->value.empty()) {
    std::string found;
    for_each_style_declaration(style->value, [&](std::string_view name, std::string_view value) {
      if (name == property && !value.empty()) found = value;
      return found.empty();
    });
    if (!found.empty()) return found;
  }
  if (const Attr* a = element->find(property); a && !a->value.empty()) return a->value;
  return {};
}

void append_css_decl(std::string& style, std::string_view name, std::string_view value) {
  if (value.empty()) return;
  style.append(name);
  style.push_back(':');
  style.append(value);
  style.push_back(';');
}

Node make_styled_run_tspan(const CharStyle& style, const std::string& escaped_text,
                           bool point_order, double base_size) {
  auto get = [&](const char* key) -> std::string_view {
    const auto it = style.find(key);
    return it == style.end() ? std::string_view() : std::string_view(it->second);
  };
  Node span = make_element("tspan");
  if (const std::string_view fill = get("fill"); !fill.empty()) {
    span.attrs.push_back(make_attr("fill", std::string(fill)));
  }
  if (const std::string_view swatch = get("fsw"); !swatch.empty()) {
    span.attrs.push_back(make_attr("se:fill-swatch", std::string(swatch)));
  }
  const std::string_view bs = get("bs");
  const bool shifted = bs == "sub" || bs == "super";
  const std::string_view fs = get("fs");
  std::string size_text;
  if (!fs.empty()) {
    const double n = leading_number(fs);
    size_text = fmt2(shifted ? n * 0.583 : n) + "px";
  } else if (shifted) {
    size_text = fmt2(base_size * 0.583) + "px";
  }
  std::string shift_text;
  if (shifted) {
    shift_text = std::string(bs);
  } else if (!bs.empty()) {
    const double n = leading_number(bs);
    if (n != 0) shift_text = fmt2(n) + "pt";
  }
  const std::string spacing_text = tracking_to_em(get("ts"));

  std::string css;
  if (point_order) {
    append_css_decl(css, "text-decoration", get("td"));
    append_css_decl(css, "baseline-shift", shift_text);
    if (!fs.empty()) append_css_decl(css, "font-size", size_text);
    append_css_decl(css, "font-variant", get("fv"));
    append_css_decl(css, "text-transform", get("tt"));
    append_css_decl(css, "font-family", get("ff"));
    append_css_decl(css, "font-weight", get("fw"));
    append_css_decl(css, "font-style", get("fi"));
    if (fs.empty()) append_css_decl(css, "font-size", size_text);
  } else {
    append_css_decl(css, "font-family", get("ff"));
    append_css_decl(css, "font-weight", get("fw"));
    append_css_decl(css, "font-style", get("fi"));
    append_css_decl(css, "text-decoration", get("td"));
    append_css_decl(css, "text-transform", get("tt"));
    append_css_decl(css, "font-variant", get("fv"));
    append_css_decl(css, "baseline-shift", shift_text);
    append_css_decl(css, "font-size", size_text);
  }
  append_css_decl(css, "letter-spacing", spacing_text);
  append_css_decl(css, "font-variation-settings", get("vf"));
  if (!css.empty()) span.attrs.push_back(make_attr("style", css));
  span.attrs.push_back(make_attr("xml:space", "preserve"));
  if (!escaped_text.empty()) span.children.push_back(make_text(escaped_text));
  return span;
}

Node make_run_node(const CharStyle& style, const std::string& signature, std::string_view plain,
                   bool point_order, double base_size) {
  const std::string escaped = xml_text_encode(plain);
  if (signature.empty()) return make_text(escaped);
  return make_styled_run_tspan(style, escaped, point_order, base_size);
}

void flush_point_run(PointRunState& run) {
  if (run.pending != 1) return;
  if (run.parent) {
    run.parent->children.push_back(
        make_run_node(run.style, run.signature, run.buffer, true, run.base_size));
  }
  run.buffer.clear();
  run.pending = 0;
}

AreaFont run_area_font(const AreaFont& base, const CharStyle& style) {
  AreaFont f = base;
  auto has = [&](const char* key) { return style.find(key) != style.end(); };
  auto get = [&](const char* key) -> const std::string& { return style.find(key)->second; };
  if (has("ff")) f.family = get("ff");
  if (has("fs")) {
    const double size = leading_number(get("fs"));
    if (size > 0 && std::isfinite(size)) f.size = size;
  }
  if (has("fw")) f.weight = get("fw");
  if (has("fi")) f.style = get("fi");
  if (has("bs") && (get("bs") == "super" || get("bs") == "sub")) f.size *= 0.583;
  if (has("ts")) f.letter_spacing = tracking_to_em(get("ts"));
  if (has("vf")) f.variation_settings = get("vf");
  return f;
}

void collect_text(const Node& element, std::string& out) {
  for_each_text_node(element, [&](const Node& n) { out += n.text; });
}

}  // namespace svgscene
