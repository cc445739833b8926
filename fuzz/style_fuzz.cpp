// Feeds arbitrary text to every style and font-setting reader, and to the cascade as a "style"
// attribute and as presentation attributes: never a crash, a hang or a non-finite length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/computed_style.h"
#include "render/style_values.h"
#include "text/font_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace svgscene;
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::uint32_t color = 0;
  parse_css_color(text, color);
  const PaintValue paint = read_paint(text);
  if (paint.server_id.size() > text.size()) __builtin_trap();
  if (!std::isfinite(parse_length(text, 16, 0))) __builtin_trap();
  if (!std::isfinite(parse_number_or_percent(text, 0))) __builtin_trap();
  for (double v : parse_number_list(text)) {
    if (!std::isfinite(v)) __builtin_trap();
  }
  parse_style_declarations(text);
  parse_font_variation_settings(text);
  parse_font_feature_settings(text);
  int width_class = 0;
  double pct = 0;
  if (parse_font_stretch(text, width_class, pct) && (width_class < 1 || width_class > 9)) {
    __builtin_trap();
  }
  decode_xml_entities(text);

  Node node;
  node.type = NodeType::Element;
  node.tag = "text";
  node.kind = ElementKind::text;
  for (const char* name : {"style", "fill", "stroke-dasharray", "font-size", "baseline-shift"}) {
    Attr a;
    a.name = name;
    a.has_value = true;
    a.value = text;
    node.attrs.push_back(a);
  }
  const ComputedStyle s = resolve_style(ComputedStyle{}, node);
  if (s.dashArray.size() % 2 != 0) __builtin_trap();
  if (s.fontWeight < 1 || s.fontWeight > 1000) __builtin_trap();
  if (s.fillOpacity < 0 || s.fillOpacity > 1) __builtin_trap();
  return 0;
}
