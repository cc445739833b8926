// Generator definitions from outside: the text is read as a definition and, when it reads, run
// (its size kept as read, so huge areas and parameters meet the limits) and written; writing
// what was read, reading that and writing again must give the same text. The same bytes also go
// through the attribute decoder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "generators/generator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)svgscene::gen::xml_attr_unescape(text);

  svgscene::gen::GeneratorDef def;
  if (!svgscene::gen::generator_def_parse(text, def)) return 0;
  const svgscene::gen::GeneratorResult r = svgscene::gen::run_generator(def);
  if (r.elements > svgscene::gen::kMaxElements + 1) std::abort();
  if (r.ok != !r.svg.empty()) std::abort();

  const std::string first = svgscene::gen::generator_def_json(def);
  auto small = [](double v) { return std::fabs(v) < 1e15; };
  if (!small(def.w) || !small(def.h) || !small(def.x) || !small(def.y)) return 0;
  svgscene::gen::GeneratorDef back;
  if (!svgscene::gen::generator_def_parse(first, back)) std::abort();
  if (svgscene::gen::generator_def_json(back) != first) std::abort();
  return 0;
}
