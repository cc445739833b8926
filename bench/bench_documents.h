// Documents shared by the benchmarks.
#pragma once

#include <random>
#include <sstream>
#include <string>

namespace fenwa::bench {

// About 100,000 elements (13 MB): 2,000 groups of 49 filled and stroked cubic paths.
inline std::string generated_document() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(0, 1000);
  std::ostringstream out;
  out << "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" "
         "height=\"1000\">\n";
  for (int g = 0; g < 2000; ++g) {
    out << "  <g id=\"g" << g << "\" opacity=\"0.8\" transform=\"translate(" << coord(rng) << " "
        << coord(rng) << ")\">\n";
    for (int i = 0; i < 49; ++i) {
      out << "    <path d=\"M" << coord(rng) << " " << coord(rng) << " C " << coord(rng) << " "
          << coord(rng) << " " << coord(rng) << " " << coord(rng) << " " << coord(rng) << " "
          << coord(rng) << " Z\" fill=\"#3a7bd5\" stroke=\"#102030\" stroke-width=\"1.5\"/>\n";
    }
    out << "  </g>\n";
  }
  out << "</svg>\n";
  return out.str();
}

}  // namespace fenwa::bench
