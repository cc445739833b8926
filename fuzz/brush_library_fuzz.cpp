// The brush library's readers. The first byte picks one:
//   0: jsonlite::parse never crashes, fails cleanly past 512 levels, and agrees with nlohmann on
//      the strict JSON that nlohmann accepts (kinds, numbers, strings, sizes, unique members);
//   1: library_from_json, written, read and written again, gives the same text;
//   2: library_text and library on any content of the library element (no NUL appears that the
//      input did not hold).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/brushes/brush_json.h"
#include "geometry/brushes/library.h"
#include "jsonlite/jsonlite.h"
#include "scene/reader.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Walks both trees side by side with an explicit stack.
void agree(const jsonlite::Value& root, const nlohmann::json& jroot) {
  std::vector<std::pair<const jsonlite::Value*, const nlohmann::json*>> stack{{&root, &jroot}};
  while (!stack.empty()) {
    const auto [v, j] = stack.back();
    stack.pop_back();
    switch (v->kind) {
      case jsonlite::Kind::Null:
        check(j->is_null());
        break;
      case jsonlite::Kind::Bool:
        check(j->is_boolean() && j->get<bool>() == v->boolean);
        break;
      case jsonlite::Kind::Number:
        check(j->is_number() && j->get<double>() == v->number);
        break;
      case jsonlite::Kind::String:
        check(j->is_string() && j->get<std::string>() == v->string);
        break;
      case jsonlite::Kind::Array:
        check(j->is_array() && j->size() == v->items.size());
        for (std::size_t i = 0; i < v->items.size(); ++i) stack.push_back({&v->items[i], &(*j)[i]});
        break;
      case jsonlite::Kind::Object: {
        check(j->is_object());
        const std::set<std::string> names(v->keys.begin(), v->keys.end());
        check(names.size() == j->size());
        if (names.size() != v->keys.size()) break;  // repeated names: nlohmann keeps the last
        for (std::size_t i = 0; i < v->keys.size(); ++i)
          stack.push_back({&v->items[i], &j->at(v->keys[i])});
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: {
      jsonlite::Value v;
      std::string err;
      const bool ok = jsonlite::parse(text, v, &err);
      check(ok == err.empty());
      if (!ok) check(v.kind == jsonlite::Kind::Null && v.items.empty());
      // nlohmann takes a NUL byte for the end of the text: no oracle there.
      if (text.find('\0') != std::string_view::npos) break;
      const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
      if (!j.is_discarded() && err.rfind("nesting too deep", 0) != 0) {
        check(ok);
        agree(v, j);
      }
      break;
    }
    case 1: {
      const auto lib = svgscene::brushlib::library_from_json(text);
      const std::string once = svgscene::brushlib::library_to_json(lib);
      const auto back = svgscene::brushlib::library_from_json(once);
      check(back.size() == lib.size());
      check(svgscene::brushlib::library_to_json(back) == once);
      break;
    }
    default: {
      const std::string doc =
          "<svg><metadata><f:brushes>" + std::string(text) + "</f:brushes></metadata></svg>";
      const svgscene::Document d = svgscene::parse(doc);
      const std::string t = svgscene::brushlib::library_text(d.root);
      if (text.find('\0') == std::string_view::npos) check(t.find('\0') == std::string::npos);
      (void)svgscene::brushlib::library(d.root);
      break;
    }
  }
  return 0;
}
