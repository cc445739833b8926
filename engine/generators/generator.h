// Pattern generators: the catalogue of generators and their parameters, the definition that
// says how to run one, running it into SVG markup, and the JSON texts that carry the catalogue
// and definitions to the palette and into documents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generators/draw.h"

namespace svgscene::gen {

enum class ParamKind : std::int32_t { Int = 0, Float = 1, Bool = 2, Enum = 3 };

struct ParamDesc {
  std::string key;
  std::string label;
  std::string help;
  ParamKind kind = ParamKind::Float;
  double min = 0;
  double max = 0;
  double step = 0;
  double def = 0;  // an Enum's default option index; a Bool's 1 or 0
  std::vector<std::string> options;
};

struct GeneratorInfo {
  std::string id;
  std::string name;
  std::string category;
  std::string summary;
  bool seeded = true;
  bool stroked = false;
  std::vector<ParamDesc> params;
};

using DrawFn = void (*)(Ctx&);

struct GeneratorEntry : GeneratorInfo {
  DrawFn draw = nullptr;
};

// The public list, in catalogue order; built once on first use, then only read.
const std::vector<GeneratorInfo>& generator_catalogue();
// The entry whose id equals `id` byte for byte, or null.
const GeneratorEntry* find_generator(std::string_view id);
ParamList default_params(const GeneratorEntry& entry);
// One pair per descriptor in descriptor order: supplied (first occurrence) or default value,
// non-finite values defaulted, clamped, whole for every kind but Float.
ParamList resolve_params(const GeneratorEntry& entry, const ParamList& supplied);
double param_value(const ParamList& list, std::string_view key, double fallback);
void set_param_value(ParamList& list, std::string_view key, double value);

struct GeneratorDef {
  std::string generator;
  ParamList params;
  std::uint64_t seed = 1;
  std::string fill = "#000000";
  std::string stroke = "#000000";
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  std::string mode;  // "object" for a definition made for an object fill
  std::string background;
};

struct GeneratorResult {
  bool ok = false;
  std::string svg;
  std::int32_t elements = 0;
  std::int64_t points = 0;
  bool truncated = false;
};

// Runs the definition into a run of elements (no wrapper). Never throws for bad input.
GeneratorResult run_generator(const GeneratorDef& def);
std::string pick_color(std::string_view first, std::string_view second);
std::string background_color(std::string_view color);

// JSON texts.
std::string json_quote(std::string_view text);
std::string json_number(double v);
std::string generator_catalogue_json();
std::string generator_def_json(const GeneratorDef& def);
// Overlays the text on `def`; false (def unchanged) when the text is unreadable, not an object,
// too deep, or names no known generator.
bool generator_def_parse(std::string_view text, GeneratorDef& def);

// Escaping for a double-quoted XML attribute value and its inverse.
std::string xml_attr_escape(std::string_view text);
std::string xml_attr_unescape(std::string_view text);

}  // namespace svgscene::gen
