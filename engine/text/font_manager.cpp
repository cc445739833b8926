#include "text/font_manager.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include "text/fc_owner.h"

namespace svgscene {

namespace {

// fontconfig's configuration is process-wide; lookups are serialised (they are cached above).
std::mutex& fc_mutex() {
  static std::mutex m;
  return m;
}

bool fc_ready() {
  static const bool ok = FcInit() == FcTrue;  // thread-safe one-time initialisation
  return ok;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

int fc_width(int width_class) {
  static constexpr int kWidths[9] = {
      FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
      FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
      FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};
  return kWidths[std::clamp(width_class, 1, 9) - 1];
}

int fc_slant(FontSlant slant) {
  switch (slant) {
    case FontSlant::Italic:
      return FC_SLANT_ITALIC;
    case FontSlant::Oblique:
      return FC_SLANT_OBLIQUE;
    default:
      return FC_SLANT_ROMAN;
  }
}

// A pattern for family and style with the configuration's substitutions applied.
FcPatternPtr request_pattern(const std::string& family, FontStyle style, FcCharSet* chars) {
  FcPatternPtr p(FcPatternCreate());
  if (!p) return nullptr;
  if (!family.empty()) {
    FcPatternAddString(p.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddDouble(p.get(), FC_WEIGHT,
                     FcWeightFromOpenTypeDouble(std::clamp(style.weight, 1, 1000)));
  FcPatternAddInteger(p.get(), FC_WIDTH, fc_width(style.width));
  FcPatternAddInteger(p.get(), FC_SLANT, fc_slant(style.slant));
  if (chars) FcPatternAddCharSet(p.get(), FC_CHARSET, chars);
  FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
  FcDefaultSubstitute(p.get());
  return p;
}

bool file_of(FcPattern* font, std::string& file, int& index) {
  FcChar8* f = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &f) != FcResultMatch || !f) return false;
  FcBool outline = FcTrue;
  if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) return false;
  int idx = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &idx);
  file = reinterpret_cast<const char*>(f);
  index = idx & 0xFFFF;  // the upper bits name an instance of a variable font
  return true;
}

bool has_family(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (name && equal_ignoring_case(reinterpret_cast<const char*>(name), family)) return true;
  }
  return false;
}

}  // namespace

std::shared_ptr<FontManager> FontManager::makeSystem() {
  // Whether fontconfig knows any font at all is asked once per process.
  static const bool has_fonts = [] {
    if (!fc_ready()) return false;
    std::lock_guard<std::mutex> lock(fc_mutex());
    FcPatternPtr any(FcPatternCreate());
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSetPtr set(FcFontList(nullptr, any.get(), os));
    FcObjectSetDestroy(os);
    return set && set->nfont > 0;
  }();
  if (!has_fonts) return nullptr;
  return std::make_shared<FontManager>();
}

std::shared_ptr<const Typeface> FontManager::matchFamilyStyle(const std::string& family,
                                                              FontStyle style) const {
  if (family.empty() || !fc_ready()) return nullptr;
  std::string file;
  int index = 0;
  {
    std::lock_guard<std::mutex> lock(fc_mutex());
    FcPatternPtr p = request_pattern(family, style, nullptr);
    if (!p) return nullptr;
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(nullptr, p.get(), &result));
    if (!match || !has_family(match.get(), family) || !file_of(match.get(), file, index)) {
      return nullptr;
    }
  }
  return Typeface::fromFile(file, index);
}

std::shared_ptr<const Typeface> FontManager::legacyMakeTypeface(const std::string& family,
                                                                FontStyle style) const {
  if (!fc_ready()) return nullptr;
  std::string file;
  int index = 0;
  {
    std::lock_guard<std::mutex> lock(fc_mutex());
    FcPatternPtr p = request_pattern(family, style, nullptr);
    if (!p) return nullptr;
    FcResult result = FcResultNoMatch;
    FcPatternPtr match(FcFontMatch(nullptr, p.get(), &result));
    if (!match || !file_of(match.get(), file, index)) return nullptr;
  }
  return Typeface::fromFile(file, index);
}

std::shared_ptr<const Typeface> FontManager::matchFamilyStyleCharacter(
    const std::string& family, FontStyle style, std::uint32_t code_point) const {
  if (!fc_ready() || code_point > 0x10FFFF) return nullptr;
  std::vector<std::pair<std::string, int>> candidates;
  {
    std::lock_guard<std::mutex> lock(fc_mutex());
    FcCharSetPtr chars(FcCharSetCreate());
    if (!chars) return nullptr;
    FcCharSetAddChar(chars.get(), code_point);
    FcPatternPtr p = request_pattern(family, style, chars.get());
    if (!p) return nullptr;
    FcResult result = FcResultNoMatch;
    FcFontSetPtr set(FcFontSort(nullptr, p.get(), FcTrue, nullptr, &result));
    if (!set) return nullptr;
    for (int i = 0; i < set->nfont && candidates.size() < 4; ++i) {
      FcCharSet* cs = nullptr;
      if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch || !cs ||
          !FcCharSetHasChar(cs, code_point)) {
        continue;
      }
      std::string file;
      int index = 0;
      if (file_of(set->fonts[i], file, index)) candidates.emplace_back(file, index);
    }
  }
  // The character map is the judge: a font whose coverage claims the character but maps it to
  // no glyph is no substitute.
  for (const auto& [file, index] : candidates) {
    auto tf = Typeface::fromFile(file, index);
    if (tf && tf->hasGlyph(code_point)) return tf;
  }
  return nullptr;
}

}  // namespace svgscene

namespace fnwafont {

using svgscene::FontStyle;
using svgscene::Typeface;

WebKitCompatFontMgr::WebKitCompatFontMgr(std::shared_ptr<svgscene::FontManager> wrapped)
    : wrapped_(std::move(wrapped)) {}

std::shared_ptr<const Typeface> WebKitCompatFontMgr::matchFamilyStyle(const std::string& family,
                                                                      FontStyle style) const {
  return wrapped_ ? wrapped_->matchFamilyStyle(family, style) : nullptr;
}

std::shared_ptr<const Typeface> WebKitCompatFontMgr::matchFamilyStyleCharacter(
    const std::string& family, FontStyle style, std::uint32_t code_point) const {
  return wrapped_ ? wrapped_->matchFamilyStyleCharacter(family, style, code_point) : nullptr;
}

std::shared_ptr<const Typeface> WebKitCompatFontMgr::legacyMakeTypeface(const std::string& family,
                                                                        FontStyle style) const {
  if (!wrapped_) return nullptr;
  // Generic names go to fontconfig's aliases of the same name, which the legacy lookup expands.
  auto generic = [](const std::string& lower) -> const char* {
    static constexpr const char* kGeneric[] = {"serif",   "sans-serif", "monospace",
                                               "cursive", "fantasy",    "system-ui"};
    for (const char* g : kGeneric) {
      if (lower == g) return g;
    }
    return nullptr;
  };
  auto resolve_mapped = [&](const std::string& name) {
    auto tf = wrapped_->matchFamilyStyle(name, style);
    return tf ? tf : wrapped_->legacyMakeTypeface(name, style);
  };

  std::size_t pos = 0;
  while (pos <= family.size() && !family.empty()) {
    std::size_t comma = family.find(',', pos);
    if (comma == std::string::npos) comma = family.size();
    std::string entry = family.substr(pos, comma - pos);
    pos = comma + 1;
    auto is_trim = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t a = 0;
    std::size_t b = entry.size();
    while (a < b && is_trim(entry[a])) ++a;
    while (b > a && is_trim(entry[b - 1])) --b;
    entry = entry.substr(a, b - a);
    if (entry.size() >= 2 && (entry.front() == '"' || entry.front() == '\'') &&
        entry.back() == entry.front()) {
      entry = entry.substr(1, entry.size() - 2);
    }
    if (entry.empty()) continue;
    std::string lower = entry;
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (const char* g = generic(lower)) return resolve_mapped(g);
    if (auto tf = wrapped_->matchFamilyStyle(entry, style)) return tf;
  }
  return resolve_mapped("serif");
}

}  // namespace fnwafont
