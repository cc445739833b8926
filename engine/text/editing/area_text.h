// Area text: a <text> element whose content flows into a box (its "data-fnwa-area" frame, an
// optional outline from a linked sibling shape, wrap objects pushed aside), and the settings and
// small metrics shared by its readers, its layout and the writers of its stored form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "text/editing/text_codecs.h"

namespace svgscene {

// The font of a run of area text, as handed with the run's text to the measuring function.
struct AreaFont {
  std::string family = "sans-serif";
  double size = 16;
  std::string weight;
  std::string style;
  std::string letter_spacing;  // CSS text as written
  std::string word_spacing;    // CSS text as written
  std::string variation_settings;
  std::string stretch;
  double hscale = 1;
  bool kerning = true;
};

// The measurer of area text: the advance width in px of the whole string set in the font.
// Widths are never assumed to add up: layout always measures a whole stretch.
using AreaMeasure = std::function<double(const std::string&, const AreaFont&)>;

// The box of an area text in the text's own coordinates; never smaller than 1 x 1.
struct AreaFrame {
  double x = 0;
  double y = 0;
  double w = 1;
  double h = 1;
};

// An axis-aligned rectangle (wrap exclusions), in the text's coordinates.
struct AreaRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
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
  std::array<double, 4> insets{};  // top, right, bottom, left
  bool auto_leading = false;
  std::vector<AreaParaOverride> paras;
  bool para_engine = false;
  std::vector<AreaRect> exclusions;
  std::vector<std::vector<Point>> outline;  // closed polygons fitted to the frame
};

// The settings of one paragraph after its override is applied.
struct AreaPara {
  std::string align = "l";
  double indent_left = 0;
  double indent_right = 0;
  double indent_first = 0;
  double space_before = 0;
  double space_after = 0;
  int hyphenate = 0;
  double leading = 19.2;
  bool auto_leading = false;
};

// The frame's settings with paragraph `index`'s override applied on top; an index past the
// overrides gives the frame's own.
AreaPara resolve_area_para(const AreaAttrs& attrs, std::size_t index);

// "data-fnwa-inset": one to four comma-separated numbers (top, right, bottom, left; fewer than
// four give the first on every side), unreadable, negative or non-finite pieces 0, then scaled
// down so that at least 1 px of the frame stays inside in each direction.
std::array<double, 4> resolve_area_insets(std::string_view text, double width, double height);

// The font's letter and word spacing in px: "em" times the size, "pt" times 4/3, anything else
// (px, a percent sign, no unit) as px; "normal", blank and unreadable texts 0.
double area_letter_spacing_px(const AreaFont& font);
double area_word_spacing_px(const AreaFont& font);

// An id reference as stored in editor attributes: trimmed of blanks, tabs, line feeds and
// carriage returns, then one leading '#' dropped. Empty: no reference.
std::string_view trim_id_ref(std::string_view ref);

// The number at the start of the element's attribute; 0 when missing, unreadable or not finite.
double area_attr_number(const Node& element, std::string_view name);

// Unites into `box` the bounding box of `element` and its descendants mapped by `m` (each child
// under its own transform too); defs, title, desc and metadata subtrees are left out. Walks with
// an explicit stack.
void union_subtree_bbox(const Node& element, const Mat3& m, Rect& box);

// The nid of the text's frame shape when `text_nid` is a shaped area text: its
// "data-fnwa-area-shape" names a sibling path, circle, ellipse, polyline or polygon whose
// "data-fnwa-area-text" names the text back. 0 otherwise.
std::uint64_t area_shaped_frame(const Scene& scene, std::uint64_t text_nid);

}  // namespace svgscene
