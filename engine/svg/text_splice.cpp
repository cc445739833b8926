#include "svg/text_splice.h"

#include <algorithm>

namespace svgnorm {

void scan_tag_attribute_views(std::string_view text, std::uint64_t from, std::uint64_t to,
                              std::vector<TagAttributeView>& out) {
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
    TagAttributeView attr;
    attr.name = text.substr(name_begin, i - name_begin);
    attr.name_begin = name_begin;
    const std::uint64_t name_end = i;
    std::uint64_t j = i;
    while (j < to && is_space_char(text[j])) ++j;
    if (j >= to || text[j] != '=') {
      attr.end = name_end;
      i = name_end;
      out.push_back(attr);
      continue;
    }
    ++j;  // past '='
    while (j < to && is_space_char(text[j])) ++j;
    if (j >= to) {
      attr.value_begin = attr.value_end = attr.end = to;
      i = to;
      out.push_back(attr);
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
    attr.value = text.substr(attr.value_begin, attr.value_end - attr.value_begin);
    i = attr.end;
    out.push_back(attr);
  }
}

void scan_tag_attributes(std::string_view text, std::uint64_t from, std::uint64_t to,
                         std::vector<TagAttribute>& out) {
  std::vector<TagAttributeView> views;
  scan_tag_attribute_views(text, from, to, views);
  out.reserve(out.size() + views.size());
  for (const TagAttributeView& v : views) {
    out.push_back(TagAttribute{std::string(v.name), std::string(v.value), v.name_begin, v.end,
                               v.value_begin, v.value_end, v.quoted});
  }
}

std::string apply_text_splices(std::string_view text, const std::vector<TextSplice>& splices) {
  // Order of application: largest begin first, list order among equal begins. Passes list
  // their splices front to back, so the common case needs no sort.
  std::vector<std::size_t> order(splices.size());
  const bool ascending =
      std::is_sorted(splices.begin(), splices.end(),
                     [](const TextSplice& a, const TextSplice& b) { return a.begin < b.begin; });
  if (ascending) {
    std::size_t out = 0;
    for (std::size_t group_end = splices.size(); group_end > 0;) {
      std::size_t group_begin = group_end - 1;
      while (group_begin > 0 && splices[group_begin - 1].begin == splices[group_end - 1].begin) {
        --group_begin;
      }
      for (std::size_t k = group_begin; k < group_end; ++k) {
        order[out++] = k;
      }
      group_end = group_begin;
    }
  } else {
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return splices[a].begin != splices[b].begin ? splices[a].begin > splices[b].begin : a < b;
    });
  }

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
  for (std::size_t k : order) {
    const TextSplice& s = splices[k];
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
