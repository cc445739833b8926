// The style normaliser: turns the rules of <style> sheets in an SVG text into presentation
// attributes on the elements they select, before the reader sees the text. It works on the
// text, never on a tree: every change is a splice, and every byte no splice touches stays as
// it was (comments, CDATA, whitespace, attribute order, quotes, entity references, "style").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgnorm {

struct Options {
  // false: every <style> element and every "class" attribute is removed once the sheets are
  // applied; true: both stay.
  bool keep_style_sheets = false;
  // false: a DOCTYPE with an internal subset has its entities expanded and is removed.
  bool keep_doctype = false;
};

struct NormalizeResult {
  std::string text;  // the normalised document; a copy of the input when nothing changed
  std::int32_t rules_parsed = 0;
  std::int32_t rules_with_selectors = 0;
  std::int32_t rules_skipped = 0;
  std::int32_t elements_styled = 0;
  std::int32_t attributes_written = 0;
  std::int32_t classes_removed = 0;
  std::int32_t entities_expanded = 0;
  bool doctype_removed = false;
  std::vector<std::string> warnings;
  bool changed = false;
};

// Entity expansion never lets the text grow beyond this multiple of the input's size; past
// it, references stay as written and a warning says so.
inline constexpr std::uint64_t kEntityGrowthLimit = 16;

NormalizeResult normalize(const std::string& text);
NormalizeResult normalize(const std::string& text, const Options& options);

}  // namespace svgnorm
