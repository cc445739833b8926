#include "svg/text_splice.h"

#include <algorithm>

namespace svgnorm {

void scan_tag_attributes(std::string_view text, std::uint64_t from, std::uint64_t to,
                         std::vector<TagAttribute>& out) {
  if (to > text.size()) to = text.size();
  std::uint64_t i = from;
  while (i < to) {
    while (i < to && (is_space_char(text[i]) || text[i] == '/')) ++i;
    if (i >= to) break;
    const std::uint64_t name_begin = i;
    while (i < to && !is_space_char(text[i]) && text[i] != '/' && text[i] != '=' &&
           text[i] != '>') {
      ++i;
    }
    if (i == name_begin) {  // standing on '=' or '>': pass over it
      ++i;
      continue;
    }
    TagAttribute attr;
    attr.name.assign(text.substr(name_begin, i - name_begin));
    attr.name_begin = name_begin;
    const std::uint64_t name_end = i;
    std::uint64_t j = i;
    while (j < to && is_space_char(text[j])) ++j;
    if (j >= to || text[j] != '=') {
      attr.end = name_end;
      i = name_end;
      out.push_back(std::move(attr));
      continue;
    }
    ++j;  // past '='
    while (j < to && is_space_char(text[j])) ++j;
    if (j >= to) {
      attr.value_begin = attr.value_end = attr.end = to;
      i = to;
      out.push_back(std::move(attr));
      continue;
    }
    if (text[j] == '"' || text[j] == '\'') {
      const char quote = text[j];
      attr.quoted = true;
      attr.value_begin = j + 1;
      std::uint64_t k = j + 1;
      while (k < to && text[k] != quote) ++k;
      attr.value_end = k;
      attr.end = k < to ? k + 1 : to;
    } else {
      attr.value_begin = j;
      std::uint64_t k = j;
      while (k < to && !is_space_char(text[k]) && text[k] != '>') ++k;
      attr.value_end = k;
      attr.end = k;
    }
    attr.value.assign(text.substr(attr.value_begin, attr.value_end - attr.value_begin));
    i = attr.end;
    out.push_back(std::move(attr));
  }
}

std::string apply_text_splices(std::string_view text, std::vector<TextSplice> splices) {
  std::stable_sort(splices.begin(), splices.end(),
                   [](const TextSplice& a, const TextSplice& b) { return a.begin > b.begin; });

  // The copy is kept as the untouched original prefix [0, boundary) followed by a tail of
  // pieces (views of the original or of replacements). `pieces` holds the tail back to front,
  // so the tail's first piece is pieces.back(). This gives the result of applying the splices
  // one by one without moving the text once per splice.
  struct Piece {
    const char* data;
    std::size_t size;
  };
  std::vector<Piece> pieces;
  std::uint64_t boundary = text.size();
  std::uint64_t tail_size = 0;
  for (const TextSplice& s : splices) {
    const std::uint64_t length = boundary + tail_size;
    if (s.begin > length || s.end > length || s.end < s.begin) continue;
    if (s.end <= boundary) {
      if (boundary > s.end) {
        pieces.push_back({text.data() + s.end, static_cast<std::size_t>(boundary - s.end)});
        tail_size += boundary - s.end;
      }
    } else {
      // The range reaches into the tail: drop that many bytes from its front.
      std::uint64_t drop = s.end - boundary;
      while (drop > 0 && !pieces.empty()) {
        Piece& front = pieces.back();
        if (front.size <= drop) {
          drop -= front.size;
          tail_size -= front.size;
          pieces.pop_back();
        } else {
          front.data += drop;
          front.size -= drop;
          tail_size -= drop;
          drop = 0;
        }
      }
    }
    if (!s.replacement.empty()) {
      pieces.push_back({s.replacement.data(), s.replacement.size()});
      tail_size += s.replacement.size();
    }
    boundary = s.begin;
  }

  std::string result;
  result.reserve(boundary + tail_size);
  result.append(text.substr(0, boundary));
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) result.append(it->data, it->size);
  return result;
}

}  // namespace svgnorm
