// Feeds arbitrary bytes to the text editing session's stored-data readers and codecs, and opens
// arbitrary text markup as a session that is edited and written back: never a crash, a hang or
// invalid UTF-8 out of valid input, and what the readers decode writes back to the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scene/base64.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"
#include "text/editing/char_styles.h"
#include "text/editing/text_codecs.h"
#include "text/editing/text_editor.h"

namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

void check_stored_values(const std::string& text) {
  using namespace svgscene;
  for (const std::string& value : {text, base64_encode(text)}) {
    // Character style runs: what is read writes back to a value that reads the same.
    const std::vector<CharStyleRun> runs = parse_char_style_runs(value);
    const std::string encoded = encode_char_style_runs(runs);
    const std::vector<CharStyleRun> again = parse_char_style_runs(encoded);
    if (again.size() != runs.size()) __builtin_trap();
    if (encode_char_style_runs(again) != encoded) __builtin_trap();
    std::string out;
    if (retint_charstyles_fill_swatch(value, "sw", "#fff", out) &&
        parse_char_style_runs(out).size() != runs.size()) {
      __builtin_trap();
    }

    // Paragraph overrides: re-encoding a decoded list gives the same value.
    const std::vector<AreaParaOverride> paras = decode_area_paras(value);
    const std::string stored = encode_area_paras(paras);
    if (decode_area_paras(stored).size() != paras.size()) __builtin_trap();
    if (encode_area_paras(decode_area_paras(stored)) != stored) __builtin_trap();
    std::string cleared;
    if (clear_para_align_override(value, cleared)) {
      for (const AreaParaOverride& p : decode_area_paras(cleared)) {
        if (p.align) __builtin_trap();
      }
    }
  }
}

void check_session(const std::string& text, std::uint8_t flags, bool input_valid) {
  using namespace svgscene;
  static const char* const kAttrs[] = {"", "data-fnwa-area=\"90,40\" ", "font-size=\"12\" ",
                                       "data-fnwa-area=\"9,9\" data-fnwa-text=\"a&#10;b\" "};
  const std::string markup = "<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"1\" y=\"2\" " +
                             std::string(kAttrs[flags & 3]) + ">" + text + "</text></svg>";
  Scene scene(parse(markup));
  std::uint64_t nid = 0;
  for (const Node& c : scene.root().children) {
    for (const Node& t : c.children) {
      if (t.kind == ElementKind::text) nid = t.nid;
    }
  }
  {
    TextEditor editor(scene, nid);
    if (input_valid && !valid_utf8(editor.text)) __builtin_trap();
    if (!editor.editable) return;
    const std::size_t n = editor.grapheme_count();
    editor.anchor = n / 2;
    editor.caret = n;
    editor.insert_text((flags & 4) ? "&<\n" : "x");
    editor.apply_char_style(0, editor.grapheme_count() / 2 + 1, {{"fw", "700"}, {"fill", "red"}});
    editor.delete_backward();
    editor.char_style_report(0, editor.grapheme_count());
    editor.para_style_report(0, editor.grapheme_count());
    if (flags & 8) editor.set_grapheme_boundaries({0, editor.text.size()});
    editor.anchor = 0;
    editor.caret = editor.grapheme_count();
    editor.apply_char_style(0, 1, {{"fw", ""}});
    editor.end_session();
    if (input_valid && !valid_utf8(serialize(scene.doc))) __builtin_trap();
  }
  TextEditor reopened(scene, nid);
  if (input_valid && !valid_utf8(reopened.text)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  const std::uint8_t flags = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool input_valid = valid_utf8(text);

  const std::string decoded = svgscene::xml_text_decode(text);
  if (input_valid && !valid_utf8(decoded)) __builtin_trap();
  if (svgscene::xml_text_decode(svgscene::xml_text_encode(text)) != text) __builtin_trap();

  check_stored_values(text);
  check_session(text, flags, input_valid);
  return 0;
}
