// The area-text hyphenator over libhyphen and the dictionaries Debian's hyphen packages install,
// and the start-up step that puts it into the layout's hyphenator slot.
#pragma once

#include <string>

#include "text/editing/area_layout.h"

namespace svgscene {

// Where Debian's hyphen packages put their "hyph_<ll_CC>.dic" files.
inline constexpr const char* kHyphenDictionaryDir = "/usr/share/hyphen";

// A hyphenator over one dictionary file: for a word's UTF-8 bytes (ASCII letters lower-cased
// first) the byte offsets inside the word where a hyphen may go, descending; nothing for an empty
// word or one that is not UTF-8 (or not ASCII, with a dictionary that is not UTF-8). An empty
// callable when the file cannot be loaded.
AreaHyphenator make_dictionary_hyphenator(const std::string& dictionary_path);

// The "ll_CC" part of a POSIX locale name ("de_DE.UTF-8@euro" -> "de_DE"); "" for "C", "POSIX"
// and empty names.
std::string locale_dictionary_name(const std::string& locale);

// Installs the hyphenator of the user's locale (the first non-empty of LC_ALL, LC_CTYPE and LANG)
// when `dictionary_dir` holds its dictionary, else of "en_US" when it holds that one; otherwise
// installs nothing, and area text hyphenates by the letter rule alone. Returns the locale
// installed, "" when none. Called once at start-up, before any layout runs.
std::string install_area_hyphenator(const std::string& dictionary_dir = kHyphenDictionaryDir);

}  // namespace svgscene
