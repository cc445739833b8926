#include "scene/attr_labels.h"

#include <unordered_map>

namespace svgscene {

namespace {

const std::unordered_map<std::string_view, std::string_view>& label_table() {
  // Built once on first use (thread-safe static initialisation), read-only afterwards.
  static const std::unordered_map<std::string_view, std::string_view> table = {
      {"fill", "Fill Color"},
      {"stroke", "Stroke Color"},
      {"fill-opacity", "Fill Opacity"},
      {"stroke-opacity", "Stroke Opacity"},
      {"fill-rule", "Fill Rule"},
      {"opacity", "Opacity"},
      {"mix-blend-mode", "Blend Mode"},
      {"stroke-width", "Stroke Weight"},
      {"stroke-dasharray", "Dash Pattern"},
      {"stroke-dashoffset", "Dash Offset"},
      {"stroke-linecap", "Line Cap"},
      {"stroke-linejoin", "Line Join"},
      {"stroke-miterlimit", "Miter Limit"},
      {"data-fnwa-stroke-align", "Align Stroke"},
      {"vector-effect", "Non-Scaling Stroke"},
      {"paint-order", "Paint Order"},
      {"marker-start", "Start Marker"},
      {"marker-mid", "Mid Marker"},
      {"marker-end", "End Marker"},
      {"font-family", "Font"},
      {"font-size", "Font Size"},
      {"font-weight", "Font Weight"},
      {"font-style", "Font Style"},
      {"font-variant", "Font Variant"},
      {"font-stretch", "Font Width"},
      {"font-variation-settings", "Font Variation"},
      {"letter-spacing", "Tracking"},
      {"data-fnwa-tracking", "Tracking"},
      {"word-spacing", "Word Spacing"},
      {"line-height", "Leading"},
      {"data-fnwa-leading", "Leading"},
      {"text-anchor", "Alignment"},
      {"text-align", "Alignment"},
      {"text-decoration", "Text Decoration"},
      {"text-transform", "Change Case"},
      {"baseline-shift", "Baseline Shift"},
      {"dominant-baseline", "Baseline"},
      {"writing-mode", "Writing Mode"},
      {"direction", "Text Direction"},
      {"x", "Move"},
      {"y", "Move"},
      {"cx", "Move"},
      {"cy", "Move"},
      {"width", "Resize"},
      {"height", "Resize"},
      {"r", "Radius"},
      {"rx", "Radius"},
      {"ry", "Radius"},
      {"corner-radius", "Corner Radius"},
      {"d", "Path"},
      {"points", "Path"},
      {"transform", "Transform"},
      {"id", "Rename"},
      {"href", "Link"},
      {"xlink:href", "Link"},
      {"filter", "Filter"},
      {"clip-path", "Clipping Mask"},
      {"mask", "Mask"},
      {"visibility", "Visibility"},
      {"display", "Visibility"},
  };
  return table;
}

bool is_separator(char c) { return c == ' ' || c == '-' || c == '.' || c == '_'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string attr_change_label(std::string_view name) {
  auto low_byte = [](char c) { return static_cast<unsigned char>(c) < 33; };
  std::size_t b = 0, e = name.size();
  while (b < e && low_byte(name[b])) ++b;
  while (e > b && low_byte(name[e - 1])) --e;
  std::string key;
  key.reserve(e - b);
  for (std::size_t i = b; i < e; ++i) key.push_back(ascii_lower(name[i]));
  if (key.empty()) return "Change";

  const auto& table = label_table();
  if (auto it = table.find(key); it != table.end()) return std::string(it->second);

  std::string_view rest = key;
  constexpr std::string_view kEditorPrefix = "data-fnwa-";
  if (rest.size() >= 11 && rest.substr(0, kEditorPrefix.size()) == kEditorPrefix) {
    rest.remove_prefix(kEditorPrefix.size());
  }
  if (std::size_t colon = rest.find(':');
      colon != std::string_view::npos && colon + 1 < rest.size()) {
    rest.remove_prefix(colon + 1);
  }
  std::string words;
  words.reserve(rest.size());
  bool word_start = true;
  for (char c : rest) {
    if (is_separator(c)) {
      words.push_back(' ');
      word_start = true;
    } else {
      words.push_back(word_start ? ascii_upper(c) : c);
      word_start = false;
    }
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  if (words.empty()) return "Change";
  return words;
}

}  // namespace svgscene
