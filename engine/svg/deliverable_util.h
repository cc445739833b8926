// Small tools of the deliverable passes: tree walks with an explicit stack (so that deep
// documents cannot overflow the call stack), character classes and number reading.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "scene/markup_scan.h"
#include "scene/node.h"

namespace svgnorm::detail {

// Pre-order walk; `enter(node)` returns false to pass over the node's children. `enter` may
// change the node's own attributes and children (before they are visited) but not its siblings.
template <class NodeT, class Enter>
void walk_preorder(NodeT& root, Enter&& enter) {
  if (!enter(root)) return;
  std::vector<std::pair<NodeT*, std::size_t>> stack;
  stack.emplace_back(&root, 0);
  while (!stack.empty()) {
    NodeT* node = stack.back().first;
    std::size_t index = stack.back().second;
    if (index >= node->children.size()) {
      stack.pop_back();
      continue;
    }
    stack.back().second = index + 1;
    NodeT* child = &node->children[index];
    if (enter(*child) && !child->children.empty()) stack.emplace_back(child, 0);
  }
}

// Pre-order walk that hands each node the context its parent passed down. `enter(node, ctx)`
// may change `ctx` (its copy for the node's children) and returns false to skip the children.
// The context is copied once per node: keep it small.
template <class NodeT, class Ctx, class Enter>
void walk_with_context(NodeT& root, Ctx start, Enter&& enter) {
  struct Frame {
    NodeT* node;
    std::size_t next;
    Ctx ctx;
  };
  Ctx root_ctx = std::move(start);
  if (!enter(root, root_ctx)) return;
  std::vector<Frame> stack;
  stack.push_back(Frame{&root, 0, std::move(root_ctx)});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.node->children.size()) {
      stack.pop_back();
      continue;
    }
    NodeT* child = &top.node->children[top.next++];
    Ctx ctx = top.ctx;  // copy before push_back may move the frame
    if (enter(*child, ctx) && !child->children.empty()) {
      stack.push_back(Frame{child, 0, std::move(ctx)});
    }
  }
}

using svgscene::is_space_char;

inline bool is_all_blank(std::string_view s) {
  for (char c : s)
    if (!is_space_char(c)) return false;
  return true;
}

inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline char to_lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

inline std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_lower_ascii(c);
  return out;
}

inline bool has_prefix(std::string_view tag) { return tag.find(':') != std::string_view::npos; }

// A value keeps every character reference other than the five predefined entities as written,
// so its '&' would be escaped when the attribute is rebuilt and the reference would be lost.
// Passes that rebuild an attribute leave such values as they are.
inline bool holds_reference(std::string_view value) {
  return value.find('&') != std::string_view::npos;
}

// Whether `text` contains `lower_needle` (ASCII lower case) in any letter case.
inline bool contains_ci(std::string_view text, std::string_view lower_needle) {
  if (lower_needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + lower_needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < lower_needle.size() && to_lower_ascii(text[i + k]) == lower_needle[k]) ++k;
    if (k == lower_needle.size()) return true;
  }
  return false;
}

// The value of a number token (see number_token_length), read as strtod reads it in the C
// locale. from_chars takes the common case; overflow and underflow, where it reports an error
// instead of strtod's infinity or zero, go to the strtod reading.
inline double token_number(std::string_view token) {
  std::string_view t = token;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return v;
  v = 0;
  svgscene::read_c_double(token, v);
  return v;
}

}  // namespace svgnorm::detail
