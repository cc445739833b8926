// Brush, hatch and generator definitions and pencil input from outside, through the facade. The
// first byte picks the path: JSON of any type as an active brush, a stamped brush applied to the
// shapes, a library brush to normalise and preview, a hatch and a generator preview; or the rest
// read as doubles (NaN, huge and repeated values included) for points, time stamps and
// pressures of a pencil stroke and the live stroke description. Nothing may crash or throw, and
// undoing every step must give the document back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "facade/model.h"
#include "scene/scene.h"

namespace {

const char kDoc[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"l\"><title>Base</title>"
    "<rect id=\"r\" x=\"0\" y=\"0\" width=\"100\" height=\"40\" fill=\"#f00\"/>"
    "<path id=\"p\" d=\"M10 100 C40 60 80 140 120 100\" stroke=\"#000\"/>"
    "<text id=\"t\" x=\"5\" y=\"200\">Hi</text></g></svg>";

void check(bool ok) {
  if (!ok) std::abort();
}

std::vector<double> doubles(std::string_view bytes) {
  std::vector<double> out(bytes.size() / sizeof(double));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(double));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fenwa::FNWASkiaModel model;
  check(model.loadMasterSVG(kDoc));
  model.masterSeedUnmarkedNids();
  const std::string before = *model.serializeMaster();
  const std::vector<std::string> marks{"1", "2", "3", "4", "", "x"};
  switch (mode % 4) {
    case 0: {
      model.setActiveBrushJSON(text);
      if (auto made = model.masterApplyBrushToSelection(marks, text)) {
        (void)model.masterUpdateBrushOnSelection(*made, text);
        (void)model.masterRemoveBrushFromSelection(*made);
      }
      break;
    }
    case 1: {
      (void)model.masterApplyHatchToSelection(marks, text);
      (void)model.masterDefineHatchJSON(text);
      (void)fenwa::FNWASkiaModel::masterGeneratorPreview(text, 64, 48);
      (void)fenwa::FNWASkiaModel::masterGeneratorPreview(text, 64, 48, "<rect width='9'/>");
      break;
    }
    case 2: {
      (void)fenwa::FNWASkiaModel::brushNormalizedDefinition(text);
      (void)fenwa::FNWASkiaModel::brushPreviewSVG(text, 64, 24);
      if (auto name = model.masterNewBrush(text, marks)) (void)model.masterDeleteBrush(*name);
      break;
    }
    default: {
      const std::vector<double> v = doubles(text);
      std::vector<std::pair<double, double>> pts;
      std::vector<double> times, pressures;
      for (std::size_t i = 0; i + 1 < v.size() && pts.size() < 300; i += 4) {
        pts.emplace_back(v[i], v[i + 1]);
        if (i + 2 < v.size()) times.push_back(v[i + 2]);
        if (i + 3 < v.size()) pressures.push_back(v[i + 3]);
      }
      const double zoom = v.empty() ? 1 : v.back();
      if (mode & 4) model.setActiveBrushJSON("{\"markup\":\"<rect width='4' height='2'/>\"}");
      if (mode & 8) model.setPencilOptions(true, 12, (mode & 16) != 0, (mode & 32) != 0, 0.5);
      if (mode & 64) model.master()->selection = model.masterNodeIdsForNids({"3"});
      (void)model.masterLiveStrokeSpec((mode & 128) ? "paintbrush" : "fhpath", "x",
                                       pts.empty() ? 0 : pts[0].first,
                                       pts.empty() ? 0 : pts[0].second, zoom);
      if (mode & 128)
        (void)model.masterPaintbrushStroke(pts, times, pressures, zoom, zoom, "");
      else
        (void)model.masterPencilStroke(pts, times, pressures, zoom, std::nullopt, zoom);
      break;
    }
  }
  while (model.canUndo()) model.undo();
  check(*model.serializeMaster() == before);
  return 0;
}
