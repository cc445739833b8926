#include <cmath>

#include "generators/generator.h"

namespace svgscene::gen {

std::string pick_color(std::string_view first, std::string_view second) {
  std::string c = normalize_color(first);
  if (!c.empty() && c != "none") return c;
  c = normalize_color(second);
  if (!c.empty() && c != "none") return c;
  return "#000000";
}

std::string background_color(std::string_view color) {
  std::string c = normalize_color(color);
  if (c == "none") c.clear();
  return c;
}

GeneratorResult run_generator(const GeneratorDef& def) {
  GeneratorResult result;
  const GeneratorEntry* entry = find_generator(def.generator);
  if (entry == nullptr) return result;
  // NaN fails the first two tests.
  if (!(def.w >= 1) || !(def.h >= 1) || def.w > 100000 || def.h > 100000 || !std::isfinite(def.x) ||
      !std::isfinite(def.y)) {
    return result;
  }
  const ParamList params = resolve_params(*entry, def.params);
  Sink sink;
  sink.ox = def.x;
  sink.oy = def.y;
  Ctx ctx;
  ctx.params = &params;
  ctx.w = def.w;
  ctx.h = def.h;
  ctx.seed = def.seed == 0 ? 1 : def.seed;
  ctx.fill = pick_color(def.fill, def.stroke);
  ctx.stroke = pick_color(def.stroke, def.fill);
  ctx.out = &sink;
  entry->draw(ctx);

  result.ok = !sink.svg.empty();
  result.elements = sink.elements;
  const std::string bg = background_color(def.background);
  if (result.ok && !bg.empty()) {
    std::string rect = "<rect";
    if (def.x != 0) {
      rect += " x=\"";
      append_format_number(rect, def.x);
      rect += '"';
    }
    if (def.y != 0) {
      rect += " y=\"";
      append_format_number(rect, def.y);
      rect += '"';
    }
    rect += " width=\"";
    append_format_number(rect, def.w);
    rect += "\" height=\"";
    append_format_number(rect, def.h);
    rect += '"';
    rect += fill_attrs(bg);
    rect += "/>";
    sink.svg.insert(0, rect);
    ++result.elements;
  }
  result.svg = std::move(sink.svg);
  result.points = sink.points;
  result.truncated = sink.truncated;
  return result;
}

}  // namespace svgscene::gen
