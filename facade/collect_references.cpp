#include "facade/collect_references.h"

namespace fenwa {

namespace {

bool ends_with(std::string_view text, std::size_t end, std::string_view suffix) {
  return end >= suffix.size() && text.substr(end - suffix.size(), suffix.size()) == suffix;
}

bool is_quote(char c) { return c == '"' || c == '\''; }

}  // namespace

void collect_references(std::string_view markup, std::vector<std::string>& out) {
  for (std::size_t hash = markup.find('#'); hash != std::string_view::npos;
       hash = markup.find('#', hash + 1)) {
    const bool quoted = hash > 0 && is_quote(markup[hash - 1]);
    const bool referring =
        ends_with(markup, hash, "url(") ||
        (quoted && (ends_with(markup, hash - 1, "url(") || ends_with(markup, hash - 1, "href=")));
    if (!referring) continue;
    const std::size_t start = hash + 1;
    const std::size_t end = markup.find_first_of(" \"')>", start);
    const std::string_view id =
        markup.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!id.empty()) out.emplace_back(id);
  }
}

}  // namespace fenwa
