// Normalises and sanitises arbitrary bytes: never a crash or a hang; the sanitiser only cuts;
// and a document without style sheets, DOCTYPE or class attributes comes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "svg/normalize.h"
#include "svg/sanitize.h"

namespace {

// The input with every word that could start a style sheet, a DOCTYPE or a class attribute
// spoilt by one letter, so the property below is checked on every input, not only on the rare
// ones that lack those words.
std::string without_styling(std::string text) {
  for (std::string_view word : {"style", "DOCTYPE", "class"}) {
    for (std::size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at + word.size())) {
      text[at + 1] = '_';
    }
  }
  return text;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  svgnorm::NormalizeResult plain = svgnorm::normalize(text);
  check(plain.changed || plain.text == text);
  svgnorm::Options keep;
  keep.keep_style_sheets = true;
  keep.keep_doctype = true;
  svgnorm::NormalizeResult kept = svgnorm::normalize(text, keep);
  check(kept.changed || kept.text == text);
  check(!kept.doctype_removed && kept.classes_removed == 0);

  const std::string bare = without_styling(text);
  for (const svgnorm::Options& options : {svgnorm::Options{}, keep}) {
    svgnorm::NormalizeResult r = svgnorm::normalize(bare, options);
    check(r.text == bare && !r.changed);
  }

  svgnorm::SanitizeResult clean = svgnorm::sanitize(text);
  // Every cut removes at least one byte.
  check(clean.changed ? clean.text.size() < text.size() : clean.text == text);
  return 0;
}
