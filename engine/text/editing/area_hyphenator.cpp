#include "text/editing/area_hyphenator.h"

#include <hyphen.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "text/editing/code_points.h"

namespace svgscene {

namespace {

// Longer "words" (runs without blanks) are not worth a dictionary look-up.
constexpr std::size_t kMaxWordBytes = 1024;

struct DictionaryFree {
  void operator()(HyphenDict* dict) const { hnj_hyphen_free(dict); }
};

// The byte offset of every code point of a well-formed UTF-8 word, then its size; empty when
// the word holds a byte that starts no whole sequence.
std::vector<std::size_t> code_point_starts(const std::string& word) {
  std::vector<std::size_t> starts;
  for (std::size_t p = 0; p < word.size();) {
    const std::size_t len = code_point_length(word, p);
    if (len == 1 && static_cast<unsigned char>(word[p]) >= 0x80) return {};
    starts.push_back(p);
    p += len;
  }
  starts.push_back(word.size());
  return starts;
}

std::vector<unsigned long> hyphenate(HyphenDict* dict, const std::string& word) {
  if (word.empty() || word.size() > kMaxWordBytes) return {};
  std::vector<std::size_t> starts = code_point_starts(word);
  if (starts.empty()) return {};
  const bool ascii = starts.size() == word.size() + 1;
  if (!dict->utf8 && !ascii) return {};
  std::string lower = word;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const int size = static_cast<int>(lower.size());
  std::vector<char> hyphens(lower.size() + 5, '0');
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  const int failed =
      hnj_hyphen_hyphenate2(dict, lower.data(), size, hyphens.data(), nullptr, &rep, &pos, &cut);
  std::vector<unsigned long> out;
  // With a UTF-8 dictionary the marks count code points, not bytes: mark i allows a break after
  // code point i.
  const std::size_t units = dict->utf8 ? starts.size() - 1 : lower.size();
  for (std::size_t i = 0; failed == 0 && i + 1 < units; ++i) {
    // Breaks that replace letters (non-standard hyphenation) cannot be shown by a plain hyphen.
    if ((hyphens[i] & 1) == 0 || (rep && rep[i])) continue;
    out.push_back(dict->utf8 ? starts[i + 1] : i + 1);
  }
  if (rep) {
    for (int i = 0; i < size; ++i) std::free(rep[i]);
    std::free(rep);
  }
  std::free(pos);
  std::free(cut);
  std::sort(out.rbegin(), out.rend());
  return out;
}

}  // namespace

AreaHyphenator make_dictionary_hyphenator(const std::string& dictionary_path) {
  // A shared_ptr calls its deleter even on null, and hnj_hyphen_free does not take null.
  HyphenDict* loaded = hnj_hyphen_load(dictionary_path.c_str());
  if (!loaded) return {};
  std::shared_ptr<HyphenDict> dict(loaded, DictionaryFree{});
  return [dict](const std::string& word) { return hyphenate(dict.get(), word); };
}

std::string locale_dictionary_name(const std::string& locale) {
  const std::string name = locale.substr(0, locale.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return {};
  return name;
}

std::string install_area_hyphenator(const std::string& dictionary_dir) {
  std::string locale;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  std::vector<std::string> candidates;
  if (std::string name = locale_dictionary_name(locale); !name.empty()) {
    candidates.push_back(std::move(name));
  }
  candidates.emplace_back("en_US");
  for (const std::string& name : candidates) {
    const std::filesystem::path path =
        std::filesystem::path(dictionary_dir) / ("hyph_" + name + ".dic");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    AreaHyphenator hyphenator = make_dictionary_hyphenator(path.string());
    if (!hyphenator) continue;
    set_area_hyphenator(std::move(hyphenator));
    return name;
  }
  return {};
}

}  // namespace svgscene
