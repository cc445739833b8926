// The settings of area text as the editing session reads them: the frame-wide font and
// paragraph settings of a text element, with the per-paragraph overrides of "data-fnwa-para".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/editing/text_codecs.h"

namespace svgscene {

// The font of a run of area text, as handed with the run's text to the measuring function.
struct AreaFont {
  std::string family = "sans-serif";
  double size = 16;
  std::string weight;
  std::string style;
  std::string letter_spacing;
  std::string word_spacing;
  std::string variation_settings;
  std::string stretch;
  double hscale = 1;
  bool kerning = true;
};

// The attributes of an area-text frame that paragraphs resolve against.
struct AreaAttrs {
  AreaFont font;
  double leading = 19.2;
  std::string align = "l";
  std::string valign = "top";
  double indent_left = 0;
  double indent_right = 0;
  double indent_first = 0;
  double space_before = 0;
  double space_after = 0;
  double baseline = 0;
  bool hyphenate = false;
  bool auto_leading = false;
  std::vector<AreaParaOverride> paras;
  bool para_engine = false;
};

// The settings of one paragraph after its override is applied.
struct AreaPara {
  std::string align;
  double indent_left = 0;
  double indent_right = 0;
  double indent_first = 0;
  double space_before = 0;
  double space_after = 0;
  int hyphenate = 0;
  double leading = 0;
  bool leading_auto = false;
};

// The frame's settings with paragraph `index`'s override applied on top.
AreaPara resolve_area_para(const AreaAttrs& attrs, std::size_t index);

}  // namespace svgscene
