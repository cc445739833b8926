// Editing SVG as text: the attributes of one start tag as found in the source, and splices that
// replace ranges of a text. Splices are applied from the last position to the first, so every
// byte that no splice touches stays exactly as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/markup_scan.h"

namespace svgnorm {

// One attribute of a start tag, positions are byte offsets into the scanned text.
struct TagAttribute {
  std::string name;   // exactly as written, prefix included
  std::string value;  // raw text of the value, entity references not decoded
  std::uint64_t name_begin = 0;
  // Just after the attribute: after the closing quote, after an unquoted value, or after the
  // name when there is no value.
  std::uint64_t end = 0;
  // The value's range (inside the quotes when quoted); both 0 for an attribute without '='.
  std::uint64_t value_begin = 0;
  std::uint64_t value_end = 0;
  bool quoted = false;
};

// Replaces [begin, end) by `replacement`; begin == end inserts.
struct TextSplice {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::string replacement;
};

// The same attribute as views into the scanned text, for passes that only read it.
struct TagAttributeView {
  std::string_view name;
  std::string_view value;
  std::uint64_t name_begin = 0;
  std::uint64_t end = 0;
  std::uint64_t value_begin = 0;
  std::uint64_t value_end = 0;
  bool quoted = false;
};

// Appends the attributes found in text[from, to): the part of one start tag after its name and
// before its closing "/>" or ">". Tolerant: never fails, never reads outside [from, to).
void scan_tag_attributes(std::string_view text, std::uint64_t from, std::uint64_t to,
                         std::vector<TagAttribute>& out);

void scan_tag_attribute_views(std::string_view text, std::uint64_t from, std::uint64_t to,
                              std::vector<TagAttributeView>& out);

// A copy of `text` with the splices applied one after another from the largest `begin` to the
// smallest (equal begins keep their list order). A splice whose range lies beyond the current
// length of the copy, or whose end lies before its begin, is skipped. Runs in time linear in
// the text and the splices, whatever their number.
std::string apply_text_splices(std::string_view text, const std::vector<TextSplice>& splices);

// Space characters of XML and CSS: space, tab, line feed, form feed, carriage return.
using svgscene::is_space_char;

}  // namespace svgnorm
