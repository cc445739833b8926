#include "document/structure_helpers.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "document/layers.h"
#include "scene/node_builders.h"
#include "scene/writer.h"

namespace svgscene {

namespace {

bool is_trim_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim4(std::string_view s) {
  while (!s.empty() && is_trim_char(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_trim_char(s.back())) s.remove_suffix(1);
  return s;
}

// Calls `fn(declaration)` for each piece of `style` between semicolons.
template <typename Fn>
void for_each_declaration(std::string_view style, Fn fn) {
  std::size_t start = 0;
  while (true) {
    std::size_t semi = style.find(';', start);
    fn(style.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
}

}  // namespace

std::vector<std::uint64_t> resolved_elements(const Scene& scene,
                                             const std::vector<std::uint64_t>& nids) {
  std::vector<std::uint64_t> out;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id : nids) {
    const Node* n = scene.find(id);
    if (!n || !n->is_element()) continue;
    if (seen.insert(id).second) out.push_back(id);
  }
  return out;
}

bool is_clip_or_mask_group(const Node& node) {
  if (!node.is_element() || localName(node.tag) != "g") return false;
  return !clip_path_ref(node).empty() || !mask_ref(node).empty();
}

std::string presentation_value(const Node& node, std::string_view name) {
  const std::string style = node.attr("style");
  if (!style.empty()) {
    std::string v = style_property(style, name);
    if (!v.empty()) return v;
  }
  return std::string(trim4(node.attr(name)));
}

std::string style_property(std::string_view style, std::string_view name) {
  std::optional<std::string> found;
  for_each_declaration(style, [&](std::string_view decl) {
    if (found) return;
    std::size_t colon = decl.find(':');
    if (colon == std::string_view::npos) return;
    if (trim4(decl.substr(0, colon)) == name) found = std::string(trim4(decl.substr(colon + 1)));
  });
  return found.value_or(std::string());
}

std::string style_set_property(std::string_view style, std::string_view name,
                               const std::optional<std::string>& value) {
  std::string out;
  bool written = false;
  auto append = [&](std::string_view piece) {
    if (!out.empty()) out += "; ";
    out += piece;
  };
  auto append_own = [&] {
    std::string decl(name);
    decl += ": ";
    decl += *value;
    append(decl);
    written = true;
  };
  for_each_declaration(style, [&](std::string_view decl) {
    std::size_t colon = decl.find(':');
    std::string_view key =
        colon == std::string_view::npos ? std::string_view() : trim4(decl.substr(0, colon));
    if (colon != std::string_view::npos && key == name) {
      if (value && !written) append_own();
      return;
    }
    std::string_view whole = trim4(decl);
    if (!whole.empty()) append(whole);
  });
  if (value && !written) append_own();
  return out;
}

std::string url_ref_id(std::string_view value) {
  if (value.find("url(") == std::string_view::npos) return {};
  std::size_t hash = value.find('#');
  if (hash == std::string_view::npos) return {};
  std::size_t end = hash + 1;
  while (end < value.size()) {
    char c = value[end];
    if (c == ' ' || c == '"' || c == '\'' || c == ')') break;
    ++end;
  }
  return std::string(value.substr(hash + 1, end - hash - 1));
}

std::string clip_path_ref(const Node& node) {
  return url_ref_id(presentation_value(node, "clip-path"));
}

std::string mask_ref(const Node& node) { return url_ref_id(presentation_value(node, "mask")); }

}  // namespace svgscene
