// Drives the facade's styling, shape and pathfinder methods on small documents with node-id
// arrays of any JSON type, arbitrary strings and numbers: never a crash, a hang or an exception
// leaving a method; each call records one undo step or none, and undoing it gives the document
// back byte for byte (redo then gives the edit back).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "facade/model.h"

namespace {

using nlohmann::json;

const char* const kDocuments[] = {
    "<svg xmlns='http://www.w3.org/2000/svg'><g id='l'><title>L</title>"
    "<rect id='r' width='10' height='10' fill='#f00' stroke='#000' style='fill:blue'/>"
    "<circle id='c' cx='8' cy='5' r='6' fill-rule='evenodd'/>"
    "<path id='p' d='M0 0C10 0 10 10 0 10Z' stroke='#00f' stroke-width='0'/>"
    "<g id='g'><rect x='3' width='4' height='4'/><ellipse cx='5' cy='5' rx='3' ry='1' "
    "transform='rotate(20)'/></g>"
    "<text id='t' data-fnwa-area='20,20' data-fnwa-area-shape='#r'>hi</text></g></svg>",
    "<svg xmlns='http://www.w3.org/2000/svg'><defs><symbol id='s'><path d='M0 0H4V4Z' "
    "fill='green'/></symbol></defs><g><title>A</title><use id='u' href='#s'/>"
    "<polygon points='0,0 9,0 5,7' data-fnwa-diffuse='x' data-fnwa-diffuse-stroke='y'/>"
    "<line x1='0' y1='0' x2='9' y2='9' stroke='red'/>"
    "<g transform='scale(0)'><rect width='2' height='2'/><rect x='1' width='2' height='2'/>"
    "</g></g><g><title>B</title><rect x='4' y='4' width='8' height='8' rx='2'/></g></svg>",
};

const char* const kWords[] = {"fill",    "stroke",        "unite",  "subtract", "intersect",
                              "exclude", "subtract_back", "divide", "crop",     "trim",
                              "merge",   "opacity",       "inside", "outside",  "multiply",
                              "none",    "one",           "#0f0",   "ellipse",  "roundedrect",
                              "text",    "stroke-width",  "Back",   "A",        ""};

std::string word(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return kWords[in.ConsumeIntegralInRange<std::size_t>(0, 24)];
  return in.ConsumeRandomLengthString(12);
}

std::optional<std::string> maybe_word(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 9) == 0) return std::nullopt;
  return word(in);
}

double number(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return std::numeric_limits<double>::quiet_NaN();
    case 1:
      return std::numeric_limits<double>::infinity();
    case 2:
      return -1;
    default:
      return in.ConsumeFloatingPointInRange(-1e4, 1e4);
  }
}

json element(FuzzedDataProvider& in, int depth) {
  switch (in.ConsumeIntegralInRange(0, depth > 1 ? 4 : 6)) {
    case 0:
      return nullptr;
    case 1:
      return in.ConsumeIntegral<int>();
    case 2:
      return in.ConsumeBool();
    case 3:
      return in.ConsumeRandomLengthString(6);
    case 4:
      return std::to_string(in.ConsumeIntegralInRange(0, 16));
    case 5: {
      json a = json::array();
      const int n = in.ConsumeIntegralInRange(0, 4);
      for (int i = 0; i < n; ++i) a.push_back(element(in, depth + 1));
      return a;
    }
    default:
      return json{{"k", element(in, depth + 1)}};
  }
}

json nids(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 7) == 0) return element(in, 0);
  json a = json::array();
  const int n = in.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < n; ++i) {
    a.push_back(in.ConsumeBool() ? json(std::to_string(in.ConsumeIntegralInRange(1, 16)))
                                 : element(in, 1));
  }
  return a;
}

void call(fenwa::FNWASkiaModel& m, FuzzedDataProvider& in) {
  const json ids = nids(in);
  switch (in.ConsumeIntegralInRange(0, 21)) {
    case 0:
      m.masterChangeAttribute(ids, maybe_word(in), number(in));
      break;
    case 1:
      m.masterSetOpacity(ids, number(in));
      break;
    case 2:
      m.masterSetStrokeAttr(ids, maybe_word(in), maybe_word(in));
      break;
    case 3:
      m.masterSetBlendMode(ids, maybe_word(in));
      break;
    case 4:
      m.masterSetStrokeAlign(ids, maybe_word(in));
      break;
    case 5:
      m.masterSetKnockout(ids, in.ConsumeBool());
      break;
    case 6:
      m.masterSetCornerRadius(ids, number(in));
      break;
    case 7:
      m.masterSetNonScalingStroke(ids, in.ConsumeBool());
      break;
    case 8:
      m.masterPaintTargetNids(ids, word(in));
      break;
    case 9:
      m.masterSetColor(ids, maybe_word(in), maybe_word(in));
      break;
    case 10:
      m.masterSetDefaultPaints(ids);
      break;
    case 11:
      m.masterSwitchPaint(ids);
      break;
    case 12:
      m.masterSetColorPreview(ids, maybe_word(in), maybe_word(in));
      break;
    case 13:
      m.masterClearColorPreview();
      break;
    case 14:
      m.masterCreateShape(maybe_word(in), maybe_word(in), number(in), number(in), number(in),
                          number(in));
      break;
    case 15:
      m.masterPathfinder(ids, maybe_word(in));
      break;
    case 16:
      m.masterPathfinderEx(ids, maybe_word(in));
      break;
    case 17:
      m.masterPathfinderOperands();
      break;
    case 18:
      m.setCurrentShapeStrokeWidth(number(in));
      break;
    case 19:
      m.setCurrentShapePaintFill(maybe_word(in), maybe_word(in));
      break;
    case 20:
      m.masterSetPencilOptionsEditSelected(in.ConsumeBool(), number(in));
      break;
    default:
      m.masterSetPencilOpacityLink(in.ConsumeBool(), number(in));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  FuzzedDataProvider in(data, size);
  fenwa::FNWASkiaModel m;
  if (!m.loadMasterSVG(kDocuments[in.ConsumeIntegralInRange(0, 1)])) __builtin_trap();
  m.masterSeedUnmarkedNids();
  for (int round = 0; round < 8 && in.remaining_bytes() > 0; ++round) {
    // A preview may stay open from the round before: the document it started from is the one
    // the next edit must give back on undo.
    m.masterClearColorPreview();
    const std::string before = *m.serializeMaster();
    const std::size_t steps = m.master()->history.steps.size();
    if (in.ConsumeBool()) m.masterSetColorPreview(nids(in), "fill", "#123");
    call(m, in);
    const std::size_t now = m.master()->history.steps.size();
    if (m.master()->in_transaction() && !m.preview()) __builtin_trap();
    if (now > steps + 1) __builtin_trap();
    if (now == steps + 1) {
      m.masterClearColorPreview();
      const std::string after = *m.serializeMaster();
      if (!m.undo()) __builtin_trap();
      if (*m.serializeMaster() != before) __builtin_trap();
      if (!m.redo()) __builtin_trap();
      if (*m.serializeMaster() != after) __builtin_trap();
    }
  }
  return 0;
}
