// The element sanitiser: a text-to-text pass that makes outside SVG safe to read. Elements not
// on the engine's allow-list are unwrapped (their tags are cut, their content stays), `use`
// elements that do not point into the document are unwrapped the same way, references to
// anything outside the document are cut from reference attributes, and event-handler
// attributes and script links are cut. Every byte that is not cut stays as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace svgnorm {

struct SanitizeResult {
  std::string text;                   // the cleaned text; a copy of the input when nothing was cut
  std::int32_t removed_elements = 0;  // unlisted elements unwrapped
  std::int32_t removed_uses = 0;      // `use` elements unwrapped for a non-local reference
  std::int32_t removed_hrefs = 0;     // href attributes cut (non-local or script links)
  std::int32_t removed_urls = 0;      // reference attributes cut for a non-local url() target
  // Unwrapped elements whose end tag was never found: only their start tag was cut.
  std::int32_t unclosed = 0;
  std::vector<std::string> removed_names;  // distinct unwrapped unlisted names, byte order
  bool changed = false;
  std::int32_t removed_handlers = 0;  // event-handler attributes ("on...") cut
};

// Ordered by name; looked up with any string type.
using SanitizeAllowList = std::map<std::string, std::set<std::string>, std::less<>>;

SanitizeResult sanitize(const std::string& text);

// Whether a link value would run script when followed ("javascript:" or "vbscript:", read as a
// browser reads it: character references decoded, white space and controls ignored, any case).
bool is_script_link(std::string_view value);

// Whether an attribute name is an event handler ("on..." by local name, any case).
bool is_event_handler(std::string_view name);

// The allow-list: every allowed element name (exact, prefix included) with the attribute names
// that belong to it. Built once per process on first use.
const SanitizeAllowList& sanitizeWhitelist();

}  // namespace svgnorm
