// Small documents through the cutting tools and the new shapes with random track points (NaN,
// 1e300, repeats), widths, region path data, sources and spray options: never a crash or a hang;
// a call either commits one step that changed the document or leaves no step and the text as it
// was; no step writes a number that is not finite; undo restores the document byte for byte and
// redo brings the step back.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "facade/model.h"

namespace {

const char* const kDocuments[] = {
    "<g id='L'><title>L</title><rect id='a' x='10' y='10' width='80' height='60' fill='red' "
    "data-fnwa-nid='1'/><circle id='b' cx='60' cy='50' r='30' fill='none' stroke='#000' "
    "data-fnwa-nid='2'/><path id='c' d='M0 40 C 40 0 80 80 120 40 M0 90 L120 90' fill='none' "
    "stroke='blue' data-fnwa-pressure='1 0.5 1' data-fnwa-nid='3'/></g>",
    "<g id='L'><title>L</title><g id='g' transform='rotate(30 50 50) scale(2)' data-fnwa-nid='1'>"
    "<ellipse cx='20' cy='20' rx='15' ry='8' data-fnwa-nid='2'/><line x1='0' y1='0' x2='50' "
    "y2='50' stroke='#000' data-fnwa-nid='3'/></g><polygon points='0,0 100,0 50,80' "
    "fill-rule='evenodd' visibility='hidden' data-fnwa-nid='4'/><text data-fnwa-nid='5'><tspan "
    "fill='#0f0'>T</tspan></text></g>",
    "<g id='L' se:locked='1' xmlns:se='http://svg-edit.googlecode.com'><title>L</title>"
    "<rect width='50' height='50' data-fnwa-nid='1'/></g><g id='M'><title>M</title><rect x='20' "
    "y='20' width='50' height='50' transform='matrix(0 0 0 0 0 0)' data-fnwa-nid='2'/><polyline "
    "points='0,0 30,60 90,10' data-fnwa-nid='3'/><rect x='5' y='5' width='90' height='90' rx='10' "
    "data-fnwa-diffuse='x' data-fnwa-nid='4'/></g>",
};

double pick_number(FuzzedDataProvider& in, double previous) {
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return in.ConsumeBool() ? 1e300 : -1e300;
    case 2:
      return std::numeric_limits<double>::infinity();
    case 3:
      return previous;
    case 4:
      return in.ConsumeFloatingPoint<double>();
    default:
      return in.ConsumeFloatingPointInRange<double>(-60, 260);
  }
}

nlohmann::json points(FuzzedDataProvider& in) {
  nlohmann::json out = nlohmann::json::array();
  const int n = in.ConsumeIntegralInRange<int>(0, 14);
  double x = 0;
  double y = 0;
  for (int i = 0; i < n; ++i) {
    x = pick_number(in, x);
    y = pick_number(in, y);
    out.push_back({x, y});
  }
  return out;
}

std::vector<std::string> marks(FuzzedDataProvider& in) {
  std::vector<std::string> out;
  const int n = in.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < n; ++i) out.push_back(std::to_string(in.ConsumeIntegralInRange<int>(0, 9)));
  return out;
}

nlohmann::json spray_params(FuzzedDataProvider& in) {
  static const char* const kNumbers[] = {"width",   "density",    "dotWidth", "dotVariance",
                                         "opacity", "opacityVar", "edgeFade", "direction",
                                         "spread",  "seed"};
  static const char* const kTexts[] = {"shape", "origin", "rotate"};
  static const char* const kWords[] = {"square", "star", "center", "edges", "random", "x"};
  nlohmann::json out = nlohmann::json::object();
  for (const char* key : kNumbers) {
    if (!in.ConsumeBool()) continue;
    double v = pick_number(in, 0);
    if (std::string_view(key) == "density") v = std::min(v, 200.0);  // work per point
    out[key] = v;
  }
  for (const char* key : kTexts) {
    if (in.ConsumeBool()) out[key] = kWords[in.ConsumeIntegralInRange<int>(0, 5)];
  }
  return out;
}

// Occurrences of "nan" and "inf" in the text, letter case ignored.
std::size_t non_finite_words(const std::string& text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t count = 0;
  for (const char* word : {"nan", "inf"}) {
    for (std::size_t at = lower.find(word); at != std::string::npos;
         at = lower.find(word, at + 1)) {
      ++count;
    }
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  FuzzedDataProvider in(data, size);
  const std::string region = in.ConsumeRandomLengthString(200);
  std::string doc = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>";
  doc += kDocuments[in.ConsumeIntegralInRange<int>(0, 2)];
  doc += "</svg>";
  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(doc)) __builtin_trap();
  for (int step = 0; step < 4 && in.remaining_bytes() > 0; ++step) {
    const std::string before = *model.serializeMaster();
    const std::int64_t cursor = model.undoCursor();
    const std::string layer = in.ConsumeBool() ? "L" : "nope";
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
      case 0:
        model.masterEraseStroke(points(in), pick_number(in, 0));
        break;
      case 1: {
        const nlohmann::json p = points(in);
        model.masterPathErase(p, pick_number(in, 0), marks(in));
        break;
      }
      case 2: {
        const nlohmann::json p = points(in);
        model.masterKnifeCut(p, marks(in));
        break;
      }
      case 3: {
        const std::vector<std::string> sources = marks(in);
        const bool remove = in.ConsumeBool();
        const std::string from = std::to_string(in.ConsumeIntegralInRange<int>(0, 9));
        const std::string d = in.ConsumeBool() ? region : "M20 20 L90 20 L90 70 L20 70 Z";
        model.masterShapeBuilder(d, sources, remove, from);
        break;
      }
      case 4: {
        const nlohmann::json p = points(in);
        model.masterSprayStroke(p, layer, spray_params(in));
        break;
      }
      case 5:
        model.masterCreatePolygon(layer, pick_number(in, 0), pick_number(in, 0), pick_number(in, 0),
                                  in.ConsumeIntegral<std::int64_t>(), pick_number(in, 0));
        break;
      case 6:
        model.masterCreateStar(layer, pick_number(in, 0), pick_number(in, 0), pick_number(in, 0),
                               pick_number(in, 0), in.ConsumeIntegralInRange<std::int64_t>(-5, 300),
                               pick_number(in, 0));
        break;
      case 7:
        model.masterCreateLine(layer, pick_number(in, 0), pick_number(in, 0), pick_number(in, 0),
                               pick_number(in, 0));
        break;
      case 8:
        model.masterCreateRoundedRect(layer, pick_number(in, 0), pick_number(in, 0),
                                      pick_number(in, 0), pick_number(in, 0), pick_number(in, 0));
        break;
      case 9:
        model.masterPlaceShapePath(region, pick_number(in, 0), pick_number(in, 0),
                                   pick_number(in, 0), layer);
        break;
      case 10:
        model.masterCreatePath(region, layer, in.ConsumeBool());
        break;
      default:
        model.masterShaperCreate(in.ConsumeBool() ? "rect" : "circle",
                                 {"x", "1", "width", std::to_string(in.ConsumeIntegral<int>())});
        break;
    }
    const std::string after = *model.serializeMaster();
    if (model.undoCursor() == cursor) {
      if (after != before) __builtin_trap();
      continue;
    }
    if (model.undoCursor() != cursor + 1 || after == before) __builtin_trap();
    // The region text is the caller's and may spell anything; only the tools' own numbers count.
    if (non_finite_words(after) > non_finite_words(before) + 2 * non_finite_words(region)) {
      __builtin_trap();
    }
    if (!model.undo() || *model.serializeMaster() != before) __builtin_trap();
    if (!model.redo() || *model.serializeMaster() != after) __builtin_trap();
  }
  return 0;
}
