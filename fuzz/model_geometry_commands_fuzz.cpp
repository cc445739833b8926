// Json of any shape as the marks, numbers and specs of the model's geometry commands
// (conversions, stacking, structure, whole-path edits, filters and distortions) on a small
// document: never a crash, a hang or an escaping exception; at most the undo steps a command may
// make; undoing them (and dropping an open preview) gives the document back byte for byte.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "facade/model.h"

// Font discovery for text outlines keeps its caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libfreetype.so\n";
}

namespace {

constexpr const char* kDocument =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>"
    "<g id='L1'><title>One</title>"
    "<path id='a' d='M0 0 L10 0 L20 5' stroke='black' stroke-width='2' fill='none' "
    "data-fnwa-pressure='0.2 0.5 0.9'/>"
    "<g transform='scale(2)'><path id='b' d='M30 0 C35 5 40 5 45 0'/></g>"
    "<rect id='r' x='50' y='50' width='30' height='20' rx='2' transform='rotate(20)' "
    "fill='red' opacity='0.5'/>"
    "<circle id='c' cx='100' cy='100' r='10' stroke='blue'/>"
    "<path id='cp' d='M0 0 L5 0 L5 5 Z M1 1 L2 1 L2 2 Z' fill-rule='evenodd'/>"
    "<rect id='frame' x='120' y='10' width='50' height='50' data-fnwa-area-text='t'/>"
    "<text id='t' x='120' y='20' data-fnwa-area-shape='#frame'>Hi</text>"
    "<g id='grp'><ellipse cx='5' cy='150' rx='4' ry='2'/><line x1='0' y1='0' x2='9' y2='9' "
    "stroke='black'/></g></g>"
    "<g id='L2'><title>Two</title><polygon id='pg' points='0,0 10,0 5,8'/></g></svg>";

double number(const nlohmann::json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (s == "inf") return std::numeric_limits<double>::infinity();
    if (s == "-inf") return -std::numeric_limits<double>::infinity();
    if (s == "huge") return 1e308;
    if (s == "-huge") return -1e308;
  }
  return 0;
}

std::int64_t whole(const nlohmann::json& v) {
  const double d = number(v);
  if (!(d == d)) return 0;
  if (d >= 9e18) return INT64_MAX;
  if (d <= -9e18) return INT64_MIN;
  return static_cast<std::int64_t>(d);
}

// Any json as marks: strings as they are, numbers as their whole text, the rest dumped.
std::vector<std::string> marks_of(const nlohmann::json& v) {
  std::vector<std::string> out;
  const auto one = [&](const nlohmann::json& e) {
    if (e.is_string())
      out.push_back(e.get<std::string>());
    else if (e.is_number_integer())
      out.push_back(std::to_string(e.get<std::int64_t>()));
    else
      out.push_back(e.dump());
  };
  if (v.is_array()) {
    for (const auto& e : v) one(e);
  } else if (!v.is_null()) {
    one(v);
  }
  return out;
}

std::optional<std::string_view> word(const nlohmann::json& v) {
  if (v.is_string()) return std::string_view(v.get_ref<const std::string&>());
  return std::nullopt;
}

// Runs one command; answers the most undo steps it may make.
int run(fenwa::FNWASkiaModel& m, int op, const std::vector<std::string>& ids,
        const nlohmann::json& spec, const nlohmann::json& args) {
  const auto n = [&](std::size_t i) { return i < args.size() ? number(args[i]) : 0.0; };
  const auto w = [&](std::size_t i) { return i < args.size() ? whole(args[i]) : 0; };
  const nlohmann::json none;
  const nlohmann::json& a0 = args.empty() ? none : args[0];
  bool b1 = false, b2 = false, b3 = false;
  switch (op) {
    case 0:
      m.masterConvertToPath(ids);
      return 1;
    case 1:
      m.masterResetBoundingBox(ids);
      return 1;
    case 2:
      m.masterCanResetBoundingBox(ids);
      return 0;
    case 3:
      m.masterOutlineStroke(ids);
      return 1;
    case 4:
      m.masterCanOutlineStroke(ids);
      return 0;
    case 5:
      m.masterOffsetPath(ids, n(0), word(spec));
      return 1;
    case 6:
      m.masterCanOffsetPath(ids);
      return 0;
    case 7:
      m.masterExpandSelection(ids, n(0) != 0);
      return 2;
    case 8:
      m.masterCreateOutlines(ids);
      return 1;
    case 9:
      m.masterExpandAppearance(ids);
      return 2;
    case 10:
      m.masterCanExpandAppearance(ids);
      return 0;
    case 11:
      m.masterFlattenTransparency(ids, word(spec));
      return 1;
    case 12:
      m.masterCanFlattenTransparency(ids);
      return 0;
    case 13:
      m.masterZOrder(ids, word(spec));
      return 1;
    case 14:
      m.masterReorder(ids, n(0) != 0, w(1));
      return 1;
    case 15:
      m.masterReorderElementId(word(a0).value_or(""), n(1) != 0, w(2));
      return 1;
    case 16:
      m.masterMoveElementIds(ids, word(spec));
      return 1;
    case 17:
      m.masterDistribute(ids, word(spec));
      return 1;
    case 18:
      m.masterCompoundMake(ids);
      return 1;
    case 19:
      m.masterCompoundRelease(ids);
      return 1;
    case 20:
      m.masterBlendMake(ids, w(0));
      return 1;
    case 21:
      m.masterBlendSetSteps(ids, w(0));
      return 1;
    case 22:
      m.masterBlendRelease(ids);
      return 1;
    case 23:
      m.masterBlendCaps(ids);
      return 0;
    case 24:
      m.masterCropMarksMake(ids);
      return 1;
    case 25:
      m.masterCropMarksRelease();
      return 1;
    case 26:
      m.masterCropMarksCaps(ids);
      return 0;
    case 27:
      m.masterSetIsolationContext(static_cast<std::uint64_t>(w(0)));
      m.masterGroup(ids, word(spec));
      return 1;
    case 28:
      m.masterUngroup(ids);
      return 1;
    case 29:
      m.masterClipMake(ids);
      return 1;
    case 30:
      m.masterClipRelease(ids);
      return 1;
    case 31:
      m.masterSymbolCreate(ids);
      return 1;
    case 32:
      m.masterClipCaps(ids, &b1, nullptr);
      m.masterStructureCaps(ids, &b1, nullptr, &b3);
      m.masterStructureCaps(ids, nullptr, &b2, nullptr);
      return 0;
    case 33:
      m.masterJoinPaths(ids);
      return 1;
    case 34:
      m.masterJoinCloseOpenPath(ids);
      return 1;
    case 35:
      m.masterJoinMode(ids);
      return 0;
    case 36:
      m.masterSmoothPaths(ids);
      return 1;
    case 37:
      m.masterAddAnchorPoints(ids);
      return 1;
    case 38:
      m.masterSubdividePaths(ids);
      return 1;
    case 39:
      m.masterRoundCorners(ids, n(0));
      return 1;
    case 40:
      m.masterRoughen(ids, n(0), n(1), static_cast<std::uint32_t>(w(2)));
      return 1;
    case 41:
      m.masterTrimPath(ids, n(0), n(1), n(2) != 0);
      return 1;
    case 42:
      m.masterHatchFill(ids, n(0), n(1), n(2), word(spec));
      return 1;
    case 43:
      m.masterPatternAlongPath(ids, w(0), n(1), n(2), n(3), w(4));
      return 1;
    case 44:
      m.masterPunkBloat(ids, n(0));
      return 1;
    case 45:
      m.masterTwirl(ids, n(0));
      return 1;
    case 46:
      m.masterZigZag(ids, n(0), w(1), n(2) != 0);
      return 1;
    case 47:
      m.masterTweak(ids, n(0), n(1), n(2) != 0, n(3) != 0, n(4) != 0, w(5));
      return 1;
    case 48:
      m.masterFreeDistort(ids, n(0), n(1), n(2), n(3), n(4), n(5), n(6), n(7));
      return 1;
    case 49:
      m.masterDistortEdit(ids, spec);
      return 1;
    case 50:
      m.masterDistortPreview(ids, spec, n(0) != 0);
      return 0;
    default:
      m.masterLiveDistort(ids);
      return 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const nlohmann::json input =
      nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (!input.is_array()) return 0;

  fenwa::FNWASkiaModel model;
  if (!model.loadMasterSVG(kDocument)) __builtin_trap();
  model.masterSeedUnmarkedNids();
  const std::string before = model.serializeMaster().value_or("");
  const std::int64_t cursor = model.undoCursor();

  // [[op, ids, spec, [numbers...]], ...]: a few commands in a row.
  int budget = 0;
  std::size_t count = 0;
  for (const nlohmann::json& cmd : input) {
    if (++count > 4) break;
    if (!cmd.is_array() || cmd.empty()) continue;
    const int op = static_cast<int>(whole(cmd[0]) % 52 + 52) % 52;
    const nlohmann::json none;
    const nlohmann::json& args = cmd.size() > 3 && cmd[3].is_array() ? cmd[3] : none;
    const std::int64_t at = model.undoCursor();
    const int most =
        run(model, op, marks_of(cmd.size() > 1 ? cmd[1] : none), cmd.size() > 2 ? cmd[2] : none,
            args.is_array() ? args : nlohmann::json::array());
    const std::int64_t made = model.undoCursor() - at;
    if (made < 0 || made > most) __builtin_trap();
    budget += static_cast<int>(made);
  }
  model.closePreview();
  for (int i = 0; i < budget; ++i)
    if (!model.undo()) __builtin_trap();
  if (model.undoCursor() != cursor) __builtin_trap();
  if (model.serializeMaster().value_or("") != before) __builtin_trap();
  return 0;
}
