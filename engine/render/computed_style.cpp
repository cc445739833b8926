#include "render/computed_style.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <utility>

#include "render/style_values.h"
#include "scene/style_decl.h"

namespace svgscene {

namespace {

// The properties the cascade reads, in the order it applies them: "color" before the paints (so
// currentColor means the element's own colour), "marker" before the three single markers,
// "font-size" before the lengths measured in em.
enum Prop : int {
  kColor,
  kFill,
  kFillOpacity,
  kFillRule,
  kStroke,
  kStrokeOpacity,
  kStrokeWidth,
  kStrokeLinecap,
  kStrokeLinejoin,
  kStrokeMiterlimit,
  kStrokeDashoffset,
  kStrokeDasharray,
  kVisibility,
  kMarker,
  kMarkerStart,
  kMarkerMid,
  kMarkerEnd,
  kFont,  // the CSS shorthand: before its longhands, which may then change it
  kFontFamily,
  kFontSize,
  kFontWeight,
  kFontStyle,
  kFontStretch,
  kFontVariationSettings,
  kFontFeatureSettings,
  kTextAnchor,
  kSpace,  // xml:space: an attribute only, never a declaration
  kTextDecoration,
  kTextTransform,
  kFontVariant,
  kLetterSpacing,
  kWordSpacing,
  kFontKerning,
  kFnwaKerning,
  kFnwaHScale,
  kFnwaVScale,
  kBaselineShift,
  kPaintOrder,
  kPropCount
};

constexpr std::string_view kPropNames[kPropCount] = {
    "color",
    "fill",
    "fill-opacity",
    "fill-rule",
    "stroke",
    "stroke-opacity",
    "stroke-width",
    "stroke-linecap",
    "stroke-linejoin",
    "stroke-miterlimit",
    "stroke-dashoffset",
    "stroke-dasharray",
    "visibility",
    "marker",
    "marker-start",
    "marker-mid",
    "marker-end",
    "font",
    "font-family",
    "font-size",
    "font-weight",
    "font-style",
    "font-stretch",
    "font-variation-settings",
    "font-feature-settings",
    "text-anchor",
    "space",
    "text-decoration",
    "text-transform",
    "font-variant",
    "letter-spacing",
    "word-spacing",
    "font-kerning",
    "data-fnwa-kerning",
    "data-fnwa-hscale",
    "data-fnwa-vscale",
    "baseline-shift",
    "paint-order",
};

constexpr std::size_t kMaxPropName = 23;  // "font-variation-settings"

// Property index of a name, or -1. A linear scan over a small table is cheaper than hashing for
// the one or two dozen attributes an element has; the first character and the length reject
// nearly every other name at once.
int prop_index(std::string_view name) {
  if (name.empty() || name.size() > kMaxPropName) return -1;
  switch (name[0]) {
    case 'b':
    case 'c':
    case 'd':
    case 'f':
    case 'l':
    case 'm':
    case 'p':
    case 's':
    case 't':
    case 'v':
    case 'w':
      break;
    default:
      return -1;
  }
  for (int i = 0; i < kPropCount; ++i) {
    const std::string_view p = kPropNames[i];
    if (p.size() == name.size() && p[0] == name[0] && p == name) return i;
  }
  return -1;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_view(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_space(s[b])) ++b;
  while (e > b && is_space(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Trimmed and lower-cased keyword text. Keywords are short; longer values are cut, which can only
// make them match no keyword (they are still searched as substrings where a row asks for that,
// so those rows use lowered_full instead).
struct Keyword {
  char buf[32];
  std::size_t n = 0;
  bool truncated = false;

  explicit Keyword(std::string_view v) {
    v = trim_view(v);
    truncated = v.size() > sizeof buf;
    n = truncated ? sizeof buf : v.size();
    for (std::size_t i = 0; i < n; ++i) buf[i] = lower(v[i]);
  }
  bool is(std::string_view k) const { return !truncated && std::string_view(buf, n) == k; }
};

std::string lowered_full(std::string_view v) { return lowercase_copy(std::string(trim_view(v))); }

// Where each property's value comes from: a declaration of the "style" attribute beats the
// attribute of the same local name; the first attribute of a name is the one that counts, and
// one without a value counts as absent.
struct Slots {
  std::string_view value[kPropCount];
  bool present[kPropCount] = {};
  bool attr_seen[kPropCount] = {};
};

void collect(const Node& node, Slots& slots) {
  const Attr* style = nullptr;
  for (const Attr& a : node.attrs) {
    const std::string_view local = localName(a.name);
    if (!style && local == "style") {
      style = &a;
      continue;
    }
    const int i = prop_index(local);
    // "marker" is a shorthand of CSS alone: as an attribute it means nothing.
    if (i < 0 || i == kMarker || slots.attr_seen[i]) continue;
    slots.attr_seen[i] = true;
    if (a.has_value) {
      slots.value[i] = a.value;
      slots.present[i] = true;
    }
  }
  if (!style || !style->has_value) return;
  bool important[kPropCount] = {};
  std::size_t pos = 0;
  StyleDeclarationView d;
  while (next_style_declaration(style->value, pos, d)) {
    const std::string_view name = d.name;
    if (name.empty() || name.size() > kMaxPropName) continue;
    char buf[kMaxPropName];
    for (std::size_t k = 0; k < name.size(); ++k) buf[k] = lower(name[k]);
    const int i = prop_index(std::string_view(buf, name.size()));
    // A later declaration wins unless an earlier one of the name is important and it is not.
    if (i < 0 || i == kSpace || (important[i] && !d.important)) continue;
    slots.value[i] = d.value;
    slots.present[i] = true;
    important[i] = d.important;
  }
}

// "fill" or "stroke" onto its three fields.
void apply_paint(std::string_view value, std::uint32_t current_color, bool& none,
                 std::uint32_t& color, std::string& server) {
  // "inherit" keeps the parent's paint as it is, "none" included.
  if (Keyword(value).is("inherit")) return;
  const PaintValue p = read_paint(value);
  none = p.none;
  server.clear();
  if (p.none) return;
  if (!p.server_id.empty()) {
    server = p.server_id;
  } else if (p.current_color) {
    color = current_color;
    return;
  }
  if (p.has_color) color = p.color;
}

// "context-fill" and "context-stroke": the paint of the element the content is drawn for.
bool apply_context_paint(std::string_view value, const ComputedStyle& s, bool& none,
                         std::uint32_t& color, std::string& server) {
  const Keyword k(value);
  const ContextPaint* paint = k.is("context-fill")     ? &s.contextFill
                              : k.is("context-stroke") ? &s.contextStroke
                                                       : nullptr;
  if (paint == nullptr) return false;
  none = paint->none;
  color = paint->color;
  server = paint->server;
  return true;
}

// "normal", or fill, stroke and markers in some order (those left out follow in their own
// order); anything else keeps the inherited order.
void apply_paint_order(std::string_view value, std::array<std::uint8_t, 3>& order) {
  const std::string v = lowered_full(value);
  if (v == "inherit") return;
  if (v == "normal") {
    order = {0, 1, 2};
    return;
  }
  std::array<std::uint8_t, 3> out{};
  std::size_t n = 0;
  bool used[3] = {};
  std::size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < v.size() && !(v[j] == ' ' || v[j] == '\t' || v[j] == '\n' || v[j] == '\r')) ++j;
    if (j == i) break;
    const std::string_view word = std::string_view(v).substr(i, j - i);
    const int k = word == "fill" ? 0 : word == "stroke" ? 1 : word == "markers" ? 2 : -1;
    if (k < 0 || used[k] || n == 3) return;
    used[k] = true;
    out[n++] = static_cast<std::uint8_t>(k);
    i = j;
  }
  if (n == 0) return;
  for (std::uint8_t k = 0; k < 3; ++k)
    if (!used[k]) out[n++] = k;
  order = out;
}

double clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A length of a stroke property: units, em against the font size, a percentage of the
// viewport's normalised diagonal (when known; else the fallback, as for unreadable text).
double style_length(std::string_view value, double font_size, double diagonal, double fallback) {
  const std::string_view t = trim_view(value);
  if (!t.empty() && t.back() == '%') {
    double pct = 0;
    if (diagonal > 0 && read_style_number(t, pct) > 0) return pct * diagonal / 100;
    return fallback;
  }
  return parse_length(t, font_size, fallback);
}

void apply_dasharray(std::string_view value, double font_size, double diagonal,
                     std::vector<float>& dash) {
  const Keyword k(value);
  dash.clear();
  if (k.is("none") || k.is("")) return;
  // Lengths separated by white space and commas; one that does not read makes the list invalid.
  std::vector<double> nums;
  std::size_t i = 0;
  auto separator = [](char c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  while (i < value.size()) {
    while (i < value.size() && separator(value[i])) ++i;
    std::size_t j = i;
    while (j < value.size() && !separator(value[j])) ++j;
    if (j == i) break;
    const std::string_view token = value.substr(i, j - i);
    double n = 0;
    if (read_style_number(token, n) == 0) return;
    const double v = style_length(token, font_size, diagonal, std::nan(""));
    if (std::isnan(v)) return;
    nums.push_back(v);
    i = j;
  }
  std::vector<float> intervals;
  intervals.reserve(nums.size() * 2);
  bool any_nonzero = false;
  for (double v : nums) {
    if (v < 0) return;  // a negative interval makes the whole list invalid: solid
    // Judged after narrowing, so that intervals too small for a float count as the zeros they
    // become (an all-zero pattern would never advance along the path).
    const float f = static_cast<float>(v > FLT_MAX ? FLT_MAX : v);
    if (f != 0) any_nonzero = true;
    intervals.push_back(f);
  }
  if (!any_nonzero) return;
  if (intervals.size() % 2 == 1) {
    const std::size_t n = intervals.size();
    for (std::size_t i = 0; i < n; ++i) intervals.push_back(intervals[i]);
  }
  dash = std::move(intervals);
}

std::string marker_id(std::string_view value) {
  PaintValue p = read_paint(value);
  if (p.none) return std::string();
  return std::move(p.server_id);
}

int font_weight(std::string_view value, int inherited) {
  const Keyword k(value);
  if (k.is("bold")) return 700;
  if (k.is("normal")) return 400;
  if (k.is("bolder")) return inherited < 600 ? inherited + 300 : 900;
  if (k.is("lighter")) return inherited <= 400 ? 100 : inherited - 300;
  double v = 0;
  if (read_style_number(trim_view(value), v) == 0) return inherited;
  v = std::round(v);
  if (v < 1) return inherited;
  return v > 1000 ? 1000 : static_cast<int>(v);
}

double spacing(std::string_view value, double em_size) {
  const Keyword k(value);
  if (k.is("normal") || k.is("")) return 0;
  return parse_length(value, em_size, 0);
}

void apply_scale(std::string_view value, double& scale) {
  double v = 0;
  if (read_style_number(trim_view(value), v) > 0 && v > 0) scale = v / 100.0;
}

void apply_baseline_shift(std::string_view value, ComputedStyle& s) {
  const Keyword k(value);
  if (k.is("super")) {
    s.baselineShiftKind = 1;
    return;
  }
  if (k.is("sub")) {
    s.baselineShiftKind = 2;
    return;
  }
  if (k.is("baseline") || k.is("0") || k.is("0px") || k.is("initial") || k.is("")) return;
  const std::string_view t = trim_view(value);
  const double shift = (!t.empty() && t.back() == '%') ? parse_number(t, 0) / 100.0 * s.fontSize
                                                       : parse_length(t, s.fontSize, 0);
  if (shift != 0) {
    s.baselineShiftKind = 3;
    s.baselineShift = shift;
  }
}

// The CSS font shorthand: [style] [variant] [weight] [stretch] size[/line-height] family. Text
// that does not read leaves the style alone.
void apply_font_shorthand(std::string_view value, ComputedStyle& s) {
  const std::string v = std::string(trim_view(value));
  std::size_t i = 0;
  auto next_token = [&]() -> std::string_view {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < v.size() && !(v[i] == ' ' || v[i] == '\t' || v[i] == '\n' || v[i] == '\r')) ++i;
    return std::string_view(v).substr(start, i - start);
  };
  int slant = 0, weight = 400;
  bool small_caps = false;
  double size = -1;
  while (i < v.size()) {
    std::string_view token = next_token();
    if (token.empty()) break;
    const std::string k = lowercase_copy(std::string(token));
    if (k == "normal") continue;
    if (k == "italic" || k == "oblique") {
      slant = k == "italic" ? 1 : 2;
      continue;
    }
    if (k == "small-caps") {
      small_caps = true;
      continue;
    }
    if (k == "bold" || k == "bolder" || k == "lighter" ||
        (k.size() == 3 && k[0] >= '1' && k[0] <= '9' && k[1] == '0' && k[2] == '0')) {
      weight = font_weight(k, s.fontWeight);
      continue;
    }
    if (k.find("condensed") != std::string::npos || k.find("expanded") != std::string::npos)
      continue;
    // The size, with a line height after "/" (not used by SVG text).
    std::string size_text = k.substr(0, k.find('/'));
    static const std::pair<const char*, double> keywords[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13},   {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}};
    for (const auto& [name, px] : keywords)
      if (size_text == name) size = px;
    if (size < 0) {
      double n = 0;
      if (read_style_number(size_text, n) == 0) return;  // not a font shorthand after all
      size =
          size_text.back() == '%' ? s.fontSize * n / 100 : parse_length(size_text, s.fontSize, n);
    }
    break;
  }
  if (size < 0) return;
  // Everything after the size (and a line height given apart) is the family list.
  std::string_view rest = trim_view(std::string_view(v).substr(i));
  if (!rest.empty() && rest.front() == '/') {
    rest.remove_prefix(1);
    rest = trim_view(rest);
    std::size_t j = 0;
    while (j < rest.size() && rest[j] != ' ') ++j;
    rest = trim_view(rest.substr(j));
  }
  if (rest.empty()) return;
  s.fontSlant = slant;
  s.fontWeight = weight;
  s.smallCaps = small_caps;
  s.fontSize = size;
  s.fontFamily.assign(rest);
}

}  // namespace

ComputedStyle resolve_style(const ComputedStyle& parent, const Node& node) {
  ComputedStyle s = parent;
  s.baselineShiftKind = 0;  // baseline-shift is never inherited
  s.baselineShift = 0;
  if (node.attrs.empty()) return s;

  Slots slots;
  collect(node, slots);
  for (int i = 0; i < kPropCount; ++i) {
    if (!slots.present[i]) continue;
    const std::string_view v = slots.value[i];
    switch (static_cast<Prop>(i)) {
      case kColor:
        parse_css_color(v, s.color);
        break;
      case kFill:
        if (!apply_context_paint(v, s, s.fillNone, s.fillColor, s.fillServer))
          apply_paint(v, s.color, s.fillNone, s.fillColor, s.fillServer);
        break;
      case kPaintOrder:
        apply_paint_order(v, s.paintOrder);
        break;
      case kFillOpacity:
        s.fillOpacity = clamp01(parse_number_or_percent(v, s.fillOpacity));
        break;
      case kFillRule:
        s.fillEvenOdd = Keyword(v).is("evenodd");
        break;
      case kStroke:
        if (!apply_context_paint(v, s, s.strokeNone, s.strokeColor, s.strokeServer))
          apply_paint(v, s.color, s.strokeNone, s.strokeColor, s.strokeServer);
        break;
      case kStrokeOpacity:
        s.strokeOpacity = clamp01(parse_number_or_percent(v, s.strokeOpacity));
        break;
      case kStrokeWidth:
        // The em is the inherited font size: the element's own is applied further down.
        s.strokeWidth = style_length(v, s.fontSize, s.viewportDiagonal, s.strokeWidth);
        break;
      case kStrokeLinecap: {
        const Keyword k(v);
        s.lineCap = k.is("round") ? 1 : k.is("square") ? 2 : 0;
        break;
      }
      case kStrokeLinejoin: {
        const Keyword k(v);
        s.lineJoin = k.is("round") ? 1 : k.is("bevel") ? 2 : 0;
        break;
      }
      case kStrokeMiterlimit:
        s.miterLimit = parse_number(v, s.miterLimit);
        break;
      case kStrokeDashoffset:
        s.dashOffset = style_length(v, s.fontSize, s.viewportDiagonal, s.dashOffset);
        break;
      case kStrokeDasharray:
        apply_dasharray(v, s.fontSize, s.viewportDiagonal, s.dashArray);
        break;
      case kVisibility: {
        const Keyword k(v);
        if (k.is("hidden") || k.is("collapse")) s.visible = false;
        if (k.is("visible")) s.visible = true;
        break;
      }
      case kMarker: {
        std::string id = marker_id(v);
        s.markerStart = id;
        s.markerMid = id;
        s.markerEnd = std::move(id);
        break;
      }
      case kMarkerStart:
        s.markerStart = marker_id(v);
        break;
      case kMarkerMid:
        s.markerMid = marker_id(v);
        break;
      case kMarkerEnd:
        s.markerEnd = marker_id(v);
        break;
      case kFont:
        apply_font_shorthand(v, s);
        break;
      case kFontFamily: {
        const std::string_view t = trim_view(v);
        if (!t.empty()) s.fontFamily.assign(t);
        break;
      }
      case kFontSize: {
        const std::string_view t = trim_view(v);
        if (!t.empty() && t.back() == '%') {
          double pct = 0;
          if (read_style_number(t, pct) > 0) s.fontSize = s.fontSize * pct / 100.0;
        } else {
          s.fontSize = parse_length(t, s.fontSize, s.fontSize);
        }
        break;
      }
      case kFontWeight:
        s.fontWeight = font_weight(v, s.fontWeight);
        break;
      case kFontStyle: {
        const Keyword k(v);
        s.fontSlant = k.is("italic") ? 1 : k.is("oblique") ? 2 : 0;
        break;
      }
      case kFontStretch:
        parse_font_stretch(v, s.fontWidth, s.fontStretchPct);
        break;
      case kFontVariationSettings:
        s.fontAxes = parse_font_variation_settings(v);
        break;
      case kFontFeatureSettings:
        s.fontFeatures = parse_font_feature_settings(v);
        break;
      case kTextAnchor: {
        const Keyword k(v);
        s.textAnchor = k.is("middle") ? 1 : k.is("end") ? 2 : 0;
        break;
      }
      case kSpace:
        s.preserveSpace = Keyword(v).is("preserve");
        break;
      case kTextDecoration: {
        const std::string l = lowered_full(v);
        if (l.find("none") != std::string::npos) {
          s.decoration = 0;
        } else {
          s.decoration = (l.find("underline") != std::string::npos ? 1 : 0) |
                         (l.find("overline") != std::string::npos ? 2 : 0) |
                         (l.find("line-through") != std::string::npos ? 4 : 0);
        }
        break;
      }
      case kTextTransform: {
        const Keyword k(v);
        s.textTransform = k.is("uppercase") ? 1 : k.is("lowercase") ? 2 : 0;
        break;
      }
      case kFontVariant:
        s.smallCaps = lowered_full(v).find("small-caps") != std::string::npos;
        break;
      case kLetterSpacing:
        s.letterSpacing = spacing(v, s.fontSize);
        break;
      case kWordSpacing:
        s.wordSpacing = spacing(v, s.fontSize);
        break;
      case kFontKerning: {
        const Keyword k(v);
        if (k.is("none")) s.kerning = false;
        if (k.is("normal") || k.is("auto")) s.kerning = true;
        break;
      }
      case kFnwaKerning: {
        const Keyword k(v);
        if (k.is("0") || k.is("off") || k.is("none")) s.kerning = false;
        if (k.is("auto") || k.is("normal")) s.kerning = true;
        break;
      }
      case kFnwaHScale:
        apply_scale(v, s.hScale);
        break;
      case kFnwaVScale:
        apply_scale(v, s.vScale);
        break;
      case kBaselineShift:
        apply_baseline_shift(v, s);
        break;
      case kPropCount:
        break;
    }
  }
  return s;
}

void set_context_paints(ComputedStyle& content, const ComputedStyle& element) {
  content.contextFill = ContextPaint{element.fillNone, element.fillColor, element.fillServer};
  content.contextStroke =
      ContextPaint{element.strokeNone, element.strokeColor, element.strokeServer};
}

double viewport_diagonal(double width, double height) {
  const double d = std::sqrt((width * width + height * height) / 2);
  return std::isfinite(d) && d > 0 ? d : 0;
}

}  // namespace svgscene
