#include "render/conditional_processing.h"

#include <cstdlib>
#include <string>

#include "render/style_values.h"

namespace svgscene {
namespace {

bool is_list_separator(char c) {
  return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The primary language of the process's locale settings, lower case ("en", "de-ch"); "en" when
// the locale names none (C, POSIX, unset).
const std::string& user_language() {
  static const std::string language = [] {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* v = std::getenv(name);
      if (v == nullptr || *v == '\0') continue;
      std::string tag(v);
      tag = tag.substr(0, tag.find_first_of(":.@"));  // first of a list; no codeset or modifier
      if (tag == "C" || tag == "POSIX" || tag.empty()) continue;
      for (char& c : tag) c = c == '_' ? '-' : c;
      return lowercase_copy(tag);
    }
    return std::string("en");
  }();
  return language;
}

bool prefix_tag(std::string_view prefix, std::string_view tag) {
  return tag.size() > prefix.size() && tag.substr(0, prefix.size()) == prefix &&
         tag[prefix.size()] == '-';
}

}  // namespace

bool system_language_matches(std::string_view list, std::string_view user) {
  const std::string lower_user = lowercase_copy(std::string(user));
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && is_list_separator(list[i])) ++i;
    std::size_t j = i;
    while (j < list.size() && !is_list_separator(list[j])) ++j;
    if (j > i) {
      const std::string tag = lowercase_copy(std::string(list.substr(i, j - i)));
      if (tag == lower_user || prefix_tag(lower_user, tag) || prefix_tag(tag, lower_user))
        return true;
    }
    i = j;
  }
  return false;
}

bool conditions_hold(const Node& element) {
  if (element.find("requiredExtensions") != nullptr) return false;
  if (const Attr* a = element.find("systemLanguage"); a != nullptr)
    return system_language_matches(a->value, user_language());
  return true;
}

const Node* switch_choice(const Node& switch_element) {
  for (const Node& child : switch_element.children) {
    if (!child.is_element() || !conditions_hold(child)) continue;
    if (localName(child.tag) == "foreignObject") continue;
    return &child;
  }
  return nullptr;
}

}  // namespace svgscene
