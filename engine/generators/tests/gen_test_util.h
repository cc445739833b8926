// Small helpers of the generator tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "generators/generator.h"

namespace svgscene::gen::test {

inline GeneratorDef make(std::string id, double w, double h, ParamList params = {},
                         std::uint64_t seed = 7) {
  GeneratorDef d;
  d.generator = std::move(id);
  d.w = w;
  d.h = h;
  d.params = std::move(params);
  d.seed = seed;
  return d;
}

inline int count(const std::string& s, std::string_view what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

inline std::uint64_t fnv1a(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const unsigned char c : s) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// A run at the palette's preview size with fixed colours and seed, for golden outputs.
inline GeneratorResult golden_run(const char* id) {
  GeneratorDef d = make(id, 600, 400, {}, 42);
  d.fill = "#336699";
  d.stroke = "#aa3300";
  return run_generator(d);
}

}  // namespace svgscene::gen::test
