// The character style commands of the session (report, preview, apply) and the paragraph
// style report of area text.
#include <algorithm>
#include <optional>
#include <utility>

#include "text/editing/text_editor.h"

namespace svgscene {

std::map<std::string, std::string> TextEditor::char_style_report(std::size_t a,
                                                                 std::size_t b) const {
  const CharStyle base = text_base_char_style(scene.find(nid));
  const std::size_t n = grapheme_count();
  std::size_t lo = std::min(a, b);
  const std::size_t hi = std::max(a, b);
  std::size_t end = hi > lo ? hi : lo + 1;
  end = graphemes.empty() ? 0 : std::min(end, n);
  if (lo >= end) lo = end == 0 ? 0 : end - 1;
  std::map<std::string, std::string> result;
  if (lo >= end) {
    for (const char* key : kReportCharStyleKeys) {
      const auto it = base.find(key);
      result[key] = it == base.end() ? std::string() : it->second;
    }
    return result;
  }
  const CharStyle kNone;
  for (std::size_t g = lo; g < end; ++g) {
    const CharStyle& own = g < char_styles.size() ? char_styles[g] : kNone;
    for (const char* key : kReportCharStyleKeys) {
      std::string v;
      if (const auto it = own.find(key); it != own.end() && !it->second.empty()) {
        v = it->second;
      } else if (const auto bt = base.find(key); bt != base.end()) {
        v = bt->second;
      }
      if (g == lo) {
        result[key] = std::move(v);
      } else if (std::string& r = result[key]; r != kMixedMarker && r != v) {
        r = kMixedMarker;
      }
    }
  }
  return result;
}

void TextEditor::merge_char_style(std::size_t from, std::size_t to, const CharStyle& style) {
  const std::size_t n = grapheme_count();
  if (char_styles.size() < n) char_styles.resize(n);
  for (std::size_t g = from; g < to && g < char_styles.size(); ++g) {
    for (const auto& [k, v] : style) {
      if (v.empty()) {
        char_styles[g].erase(k);
      } else {
        char_styles[g][k] = v;
      }
    }
  }
  normalize_char_styles();
}

bool TextEditor::apply_char_style(std::size_t a, std::size_t b, const CharStyle& style) {
  if (!editable) return false;
  end_char_style_preview();
  const std::size_t e = std::min(b, grapheme_count());
  if (a >= e) return false;
  ensureSession();
  goal_x_valid = false;
  merge_char_style(a, e, style);
  writeContent();
  return true;
}

bool TextEditor::preview_char_style(std::size_t a, std::size_t b, const CharStyle& style,
                                    Transaction& t) {
  if (!editable || tx || style.empty() || (is_area && !measure)) return false;
  const std::size_t n = grapheme_count();
  const std::size_t s = std::min(a, n);
  const std::size_t e = std::min(b, n);
  if (a >= e) return false;
  if (preview_active) {
    char_styles = char_styles_backup;
  } else {
    char_styles_backup = char_styles;
    preview_active = true;
  }
  merge_char_style(s, e, style);
  tx.emplace(std::move(t));
  writeContent();
  t = std::move(*tx);
  tx.reset();
  goal_x_valid = false;
  return true;
}

void TextEditor::end_char_style_preview() {
  if (!preview_active) return;
  char_styles = std::move(char_styles_backup);
  char_styles_backup.clear();
  goal_x_valid = false;
  preview_active = false;
}

std::size_t TextEditor::paragraph_of(std::size_t g) const {
  const std::size_t offset =
      graphemes.empty() ? text.size() : graphemes[std::min(g, graphemes.size() - 1)];
  return static_cast<std::size_t>(
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::map<std::string, std::string> TextEditor::para_style_report(std::size_t a,
                                                                 std::size_t b) const {
  std::map<std::string, std::string> result;
  if (!editable || !is_area) return result;
  const AreaAttrs attrs = readAreaAttrs(nid);
  const std::size_t first = paragraph_of(std::min(a, b));
  const std::size_t last = paragraph_of(std::max(a, b));
  for (std::size_t p = first; p <= last; ++p) {
    const AreaPara para = resolve_area_para(attrs, p);
    const std::pair<const char*, std::string> values[] = {
        {"align", para.align},
        {"il", fmt2(para.indent_left)},
        {"ir", fmt2(para.indent_right)},
        {"ifi", fmt2(para.indent_first)},
        {"sb", fmt2(para.space_before)},
        {"sa", fmt2(para.space_after)},
        {"hy", para.hyphenate != 0 ? "1" : "0"},
        {"lead", para.auto_leading ? std::string("auto") : fmt2(para.leading)}};
    for (const auto& [key, value] : values) {
      if (p == first) {
        result[key] = value;
      } else if (std::string& r = result[key]; r != kMixedMarker && r != value) {
        r = kMixedMarker;
      }
    }
  }
  return result;
}

namespace {

// One entry of a paragraph style change on one override: a value sets the field (a "lead"
// replaces both leading fields), an empty value clears it; other keys are ignored.
void apply_para_entry(AreaParaOverride& o, const std::string& key, const std::string& value) {
  if (!value.empty()) {
    if (key == "lead") {
      o.leading.reset();
      o.auto_leading.reset();
    }
    store_para_member(o, key, value);
  } else if (key == "align") {
    o.align.reset();
  } else if (key == "il") {
    o.indent_left.reset();
  } else if (key == "ir") {
    o.indent_right.reset();
  } else if (key == "ifi") {
    o.indent_first.reset();
  } else if (key == "sb") {
    o.space_before.reset();
  } else if (key == "sa") {
    o.space_after.reset();
  } else if (key == "hy") {
    o.hyphenate.reset();
  } else if (key == "lead") {
    o.leading.reset();
    o.auto_leading.reset();
  }
}

}  // namespace

bool TextEditor::apply_para_style(std::size_t a, std::size_t b,
                                  const std::map<std::string, std::string>& style) {
  if (!editable || !is_area || !measure || style.empty()) return false;
  const Node* element = scene.find(nid);
  if (!element) return false;
  const std::size_t n = grapheme_count();
  const std::size_t first = paragraph_of(std::min(std::min(a, b), n));
  const std::size_t last = paragraph_of(std::min(std::max(a, b), n));
  const std::string old_value = element->attr("data-fnwa-para");
  std::vector<AreaParaOverride> paras = decode_area_paras(old_value);
  if (paras.size() < last + 1) paras.resize(last + 1);
  for (std::size_t p = first; p <= last; ++p) {
    for (const auto& [key, value] : style) apply_para_entry(paras[p], key, value);
  }
  const std::string encoded = encode_area_paras(std::move(paras));
  if (encoded == old_value) return true;
  ensureSession();
  goal_x_valid = false;
  tx->set_attr(nid, "data-fnwa-para",
               encoded.empty() ? std::nullopt : std::optional<std::string>(encoded));
  writeAreaContent();
  return true;
}

}  // namespace svgscene
