// Font lookup over fontconfig. `FontManager` is the system manager: exact family matches, the
// legacy lookup (fontconfig's own best match, its aliases and substitutions applied) and
// per-character matches. `fnwafont::WebKitCompatFontMgr` wraps it and reads the legacy family as a
// CSS font-family list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "text/typeface.h"

namespace svgscene {

class FontManager {
 public:
  virtual ~FontManager() = default;

  // The system manager; null when fontconfig cannot be initialised or knows no font at all.
  static std::shared_ptr<FontManager> makeSystem();

  // The face of exactly this family (compared ignoring ASCII case) closest to `style`; null when
  // the system has no such family.
  virtual std::shared_ptr<const Typeface> matchFamilyStyle(const std::string& family,
                                                           FontStyle style) const;
  // Fontconfig's best face for the family with aliases applied, so generic names such as
  // "serif" resolve to the configured family; an empty family gives the default family.
  virtual std::shared_ptr<const Typeface> legacyMakeTypeface(const std::string& family,
                                                             FontStyle style) const;
  // The face closest to family and style that really has a glyph for `code_point`; null when no
  // installed font has one.
  virtual std::shared_ptr<const Typeface> matchFamilyStyleCharacter(const std::string& family,
                                                                    FontStyle style,
                                                                    std::uint32_t code_point) const;
};

}  // namespace svgscene

namespace fnwafont {

// Reads the legacy family as a CSS font-family list: entries are tried in order, generic names
// map through fontconfig's aliases, and when nothing matches the serif default is used.
class WebKitCompatFontMgr : public svgscene::FontManager {
 public:
  explicit WebKitCompatFontMgr(std::shared_ptr<svgscene::FontManager> wrapped);

  std::shared_ptr<const svgscene::Typeface> matchFamilyStyle(
      const std::string& family, svgscene::FontStyle style) const override;
  std::shared_ptr<const svgscene::Typeface> legacyMakeTypeface(
      const std::string& family, svgscene::FontStyle style) const override;
  std::shared_ptr<const svgscene::Typeface> matchFamilyStyleCharacter(
      const std::string& family, svgscene::FontStyle style,
      std::uint32_t code_point) const override;

 private:
  std::shared_ptr<svgscene::FontManager> wrapped_;
};

}  // namespace fnwafont
