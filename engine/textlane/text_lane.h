// Text lane recording and playback. A document is recorded once through a tracking canvas that
// sits in front of a draw list: every glyph run the lane can draw becomes glyph instances and is
// marked in the list with a "textgpu/skip" annotation (the run itself stays in the list, so a
// plain replay still draws all text with cairo), and every other draw that overlaps the glyphs
// collected so far first closes the current slab with a "textgpu/slab" annotation. At playback
// each slab's glyphs are drawn by the lane exactly where its marker stands, so text and other
// content keep the document's stacking order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "text/text_engine.h"
#include "textlane/glyph_lane.h"

namespace textgpu {

inline constexpr const char* kSkipKey = "textgpu/skip";
inline constexpr const char* kSlabKey = "textgpu/slab";

// Laid-out text as separate paint operations: the description a text operation carries to a
// canvas that wants it (the tracking canvas).
class GlyphTextDetail final : public svgscene::TextDetail {
 public:
  explicit GlyphTextDetail(std::shared_ptr<const svgscene::TextPieces> p) : pieces(std::move(p)) {}
  std::shared_ptr<const svgscene::TextPieces> pieces;
};

// The detail of text chunks (shaped once here); null when nothing would be painted.
std::shared_ptr<const svgscene::TextDetail> make_text_detail(
    const svgscene::TextEngine& engine, const std::vector<svgscene::TextChunk>& chunks);

struct SlabRange {
  std::uint32_t first = 0;  // index into the instances
  std::uint32_t count = 0;
};

struct TextLaneCounters {
  std::uint64_t blobs_pulled = 0;
  std::uint64_t glyphs_pulled = 0;
  std::uint64_t blobs_left = 0;  // left to cairo
  std::uint64_t glyphs_left = 0;
  // Why blobs were left to cairo.
  std::uint64_t inside_layer = 0;
  std::uint64_t paint = 0;
  std::uint64_t clip = 0;
  std::uint64_t matrix = 0;
  std::uint64_t font = 0;
  std::uint64_t glyph = 0;
  std::uint64_t slab_limit = 0;
};

struct TextLanePicture {
  std::shared_ptr<const svgscene::DrawList> picture;
  svgscene::Rect bounds;  // the recording's bounds (empty: unbounded)
  std::vector<Instance> instances;
  std::vector<SlabRange> slabs;
  TextLaneCounters counters;
  std::uint32_t slab_count = 1;
};

// Converts an sRGB colour (unpremultiplied, 0..1) into the target's colour space in place; null
// when the target is sRGB.
using ColourConvert = std::function<void(std::array<float, 3>& rgb)>;

class TrackingCanvas;

class TextLaneRecorder {
 public:
  // `scale`: the size of one output pixel in recording units (boxes are widened by half of it and
  // the occlusion grid counts in it); `max_slabs`: text beyond that many slabs stays with cairo.
  TextLaneRecorder(GlyphAtlas* atlas, ColourConvert convert, float scale, int max_slabs);
  ~TextLaneRecorder();
  TextLaneRecorder(const TextLaneRecorder&) = delete;
  TextLaneRecorder& operator=(const TextLaneRecorder&) = delete;

  // Starts a recording (discarding an unfinished one) and returns the canvas to draw into; its
  // user space is the recording's world space.
  svgscene::Canvas* begin_recording(const svgscene::Rect& bounds);
  // Ends the recording; the recorder is idle again.
  TextLanePicture finish();

 private:
  GlyphAtlas* atlas_;
  ColourConvert convert_;
  float scale_;
  int max_slabs_;
  svgscene::Rect bounds_;
  std::shared_ptr<svgscene::DrawList> list_;
  std::vector<Instance> instances_;
  TextLaneCounters counters_;
  std::uint32_t slab_count_ = 1;
  std::unique_ptr<TrackingCanvas> canvas_;
};

// Replays a recorded picture into `target`: pulled runs are dropped, the markers are not
// forwarded, everything else is. `draw_slab` is called with a slab's index at its marker and, at
// the end, for the slabs not yet drawn, in increasing order; only for slabs holding instances.
void play_text_lane(const svgscene::DrawList* picture, const TextLanePicture& lane,
                    svgscene::Canvas* target, const std::function<void(int)>& draw_slab);

// The lane's matrix (9 floats, row order) of a canvas matrix.
std::array<float, 9> lane_matrix(const svgscene::Mat3& m);

}  // namespace textgpu
