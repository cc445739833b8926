// The text pencil: text laid along a drawn stroke, with sizes and colours that may follow the
// drawing speed. The canvas asks for slices while the user draws; the finished stroke becomes an
// invisible path and a text on it, in one "Text Pencil" step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace svgscene {

class Scene;

struct TextPencilRun {
  std::string text;
  double scale = 1;
  std::string fill;  // empty: the text element's own fill
};

struct TextPencilStyle {
  std::string fill;         // empty: "#000000"
  std::string stroke;       // empty or "none": none
  std::string font_family;  // empty: "Helvetica"
  double font_size = 24;    // <= 0: 24
  double letter_spacing = 0;
};

struct TextPencilResult {
  bool ok = false;
  std::uint64_t path_nid = 0;
  std::uint64_t text_nid = 0;
  std::string path_id;
  std::string text_id;
  std::string label;
};

struct TextPencilSpeedProfile {
  bool size_by_speed = false;
  bool color_by_speed = false;
  std::vector<double> positions;  // distance along the stroke, ascending
  std::vector<double> speeds;
  double speed_ref = 1;
  double min_scale = 1;
  double max_scale = 1;
  double ratio_base = 3;
  int smooth_radius = 0;
  std::string slow_color;
  std::string fast_color;
};

struct TextPencilSliceOptions {
  int per_word = 0;         // 1: end only after a whole word
  int natural_spacing = 0;  // 1: spread the characters over the whole stroke
  std::size_t start = 0;    // used when the requested start lies beyond the text
  TextPencilSpeedProfile profile;
};

struct TextPencilSlice {
  std::size_t first = 0;
  std::size_t next = 0;
  std::size_t count = 0;
  std::string text;
  double natural_length = 0;
  double letter_spacing = 0;
  std::vector<TextPencilRun> runs;
  std::vector<double> scales;
  std::vector<std::string> fills;
};

TextPencilResult text_pencil_stroke(Scene& scene, std::uint64_t parent, std::size_t index,
                                    const std::string& d, const std::vector<TextPencilRun>& runs,
                                    const TextPencilStyle& style,
                                    const std::function<std::string()>& make_id, bool select);
TextPencilResult text_pencil_stroke_text(Scene& scene, std::uint64_t parent, std::size_t index,
                                         const std::string& d, const std::string& text,
                                         const TextPencilStyle& style,
                                         const std::function<std::string()>& make_id, bool select);

// How much of the text fits along `length`. Advance k spans bytes [boundaries[k],
// boundaries[k + 1]); boundaries that decrease or pass the text's size give the
// empty slice, like counts that do not match.
TextPencilSlice text_pencil_slice(const std::string& text, const std::vector<double>& advances,
                                  const std::vector<std::size_t>& boundaries,
                                  std::size_t requested_start,
                                  const TextPencilSliceOptions& options, double length);

double text_pencil_speed_scale(const TextPencilSpeedProfile& profile, double speed);
double text_pencil_speed_mix(const TextPencilSpeedProfile& profile, double speed);
// "#rrggbb" between the two colours; empty when either cannot be read.
std::string mix_hex_colors(const std::string& a, const std::string& b, double factor);
// "#rgb", "#rrggbb" or "#rrggbbaa" (the "#" optional, blanks and tabs trimmed).
bool parse_hex_rgb(const std::string& color, std::array<int, 3>& rgb);

}  // namespace svgscene
