#include "artwork_ops/style_props.h"

#include <cmath>

#include "document/document_settings.h"
#include "scene/style_decl.h"

namespace svgscene {

StyleOrAttr read_style_or_attr(const Node& node, std::string_view name) {
  const Attr* style = node.find("style");
  if (style) {
    const std::string_view text = style->value;
    if (const auto hit = scan_style_property(text, name)) {
      std::string value =
          trim_whitespace(text.substr(hit->colon + 1, hit->value_end - hit->colon - 1));
      if (!value.empty()) return {std::move(value), true};
    }
  }
  return {node.attr(name), false};
}

StyleOrAttr read_style_or_attr_trimmed(const Node& node, std::string_view name) {
  StyleOrAttr r = read_style_or_attr(node, name);
  if (!r.from_style) r.value = trim_ascii_space(r.value);
  return r;
}

std::string style_with_property(std::string_view style, std::string_view name,
                                std::string_view value) {
  std::string out;
  if (const auto hit = scan_style_property(style, name)) {
    out.reserve(style.size() + value.size());
    out.append(style.substr(0, hit->colon + 1));
    out.append(value);
    out.append(style.substr(hit->value_end));
    return out;
  }
  out.assign(style);
  if (!out.empty() && out.back() != ';') out += ';';
  out.append(name);
  out += ':';
  out.append(value);
  out += ';';
  return out;
}

void write_style_or_attr(Node& node, const std::string& name, const std::string& value,
                         bool from_style) {
  if (!from_style) {
    set_attr_in_place(node, name, value);
    return;
  }
  set_attr_in_place(node, "style", style_with_property(node.attr("style"), name, value));
}

bool read_leading_number(std::string_view text, double& out) {
  double v = 0;
  if (text.empty() || read_c_double(text, v) == 0 || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace svgscene
