#include "svg/sanitize.h"

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

#include "scene/markup_scan.h"
#include "scene/node.h"
#include "svg/text_splice.h"

namespace svgnorm {

namespace {

using Names = std::initializer_list<const char*>;

constexpr Names kPaintGroup = {"class",
                               "clip-path",
                               "clip-rule",
                               "fill",
                               "fill-opacity",
                               "fill-rule",
                               "filter",
                               "id",
                               "mask",
                               "opacity",
                               "requiredFeatures",
                               "stroke",
                               "stroke-dasharray",
                               "stroke-dashoffset",
                               "stroke-linecap",
                               "stroke-linejoin",
                               "stroke-miterlimit",
                               "stroke-opacity",
                               "stroke-width",
                               "style",
                               "systemLanguage",
                               "transform",
                               "vector-effect"};

constexpr Names kPrimitiveGroup = {
    "class", "color-interpolation-filters", "id", "in", "requiredFeatures", "result"};

constexpr Names kTextExtra = {
    "baseline-shift",  "font-family",    "font-size",   "font-stretch",   "font-variation-settings",
    "font-style",      "font-variant",   "font-weight", "letter-spacing", "text-anchor",
    "text-decoration", "text-transform", "x",           "xml:space",      "y"};

std::set<std::string> names(std::initializer_list<Names> groups, Names without = {}) {
  std::set<std::string> out;
  for (const Names& g : groups) {
    for (const char* n : g) out.emplace(n);
  }
  for (const char* n : without) out.erase(n);
  return out;
}

SanitizeAllowList build_allow_list() {
  SanitizeAllowList list;
  auto add = [&](std::initializer_list<const char*> elements, std::set<std::string> attrs) {
    for (const char* e : elements) list.emplace(e, attrs);
  };
  const Names stroke_align = {"data-fnwa-stroke-align"};
  const Names markers = {"marker-end", "marker-mid", "marker-start"};
  const Names font = {
      "font-family", "font-size", "font-stretch", "font-style", "font-variation-settings",
      "font-weight"};

  add({"a"}, names({kPaintGroup, {"xlink:href", "xlink:title"}}, {"requiredFeatures"}));
  add({"circle"}, names({kPaintGroup, stroke_align, {"cx", "cy", "r"}}));
  add({"ellipse"}, names({kPaintGroup, stroke_align, {"cx", "cy", "rx", "ry"}}));
  add({"line"},
      names({kPaintGroup, stroke_align, {"shape-rendering"}, markers, {"x1", "x2", "y1", "y2"}}));
  add({"path"}, names({kPaintGroup, stroke_align, {"d"}, markers}));
  add({"polygon", "polyline"}, names({kPaintGroup, stroke_align, markers, {"points"}}));
  add({"rect"}, names({kPaintGroup,
                       stroke_align,
                       {"shape-rendering", "height", "rx", "ry", "width", "x", "y"}}));
  add({"g"}, names({kPaintGroup, {"display"}, font, {"text-anchor", "data-locked"}}));
  add({"use"}, names({kPaintGroup, stroke_align, {"height", "width", "x", "xlink:href", "y"}},
                     {"opacity", "requiredFeatures", "systemLanguage"}));
  add({"symbol"}, names({kPaintGroup, font, {"preserveAspectRatio", "viewBox"}},
                        {"clip-path", "clip-rule", "mask", "vector-effect"}));
  add({"text"}, names({kPaintGroup, kTextExtra}));
  add({"tspan"}, names({kPaintGroup, kTextExtra, {"dx", "dy", "rotate", "textLength"}}));
  add({"textPath"}, names({{"baseline-shift",
                            "class",
                            "data-fnwa-tp-align",
                            "data-fnwa-tp-effect",
                            "data-fnwa-tp-flip",
                            "dominant-baseline",
                            "dy",
                            "font-stretch",
                            "font-variation-settings",
                            "id",
                            "lengthAdjust",
                            "letter-spacing",
                            "method",
                            "requiredFeatures",
                            "side",
                            "spacing",
                            "startOffset",
                            "style",
                            "systemLanguage",
                            "textLength",
                            "transform",
                            "xlink:href",
                            "href"}}));
  add({"image"}, names({{"class", "clip-path", "clip-rule", "filter", "height", "id", "mask",
                         "opacity", "requiredFeatures", "style", "systemLanguage", "transform",
                         "width", "x", "xlink:href", "xlink:title", "y"}}));
  add({"svg"}, names({{"class",
                       "clip-path",
                       "clip-rule",
                       "data-fnwa-color-mode",
                       "data-fnwa-grid-origin",
                       "data-fnwa-grid-subdiv-x",
                       "data-fnwa-grid-subdiv-y",
                       "data-fnwa-ruler-origin",
                       "filter",
                       "id",
                       "height",
                       "mask",
                       "preserveAspectRatio",
                       "requiredFeatures",
                       "style",
                       "systemLanguage",
                       "viewBox",
                       "width",
                       "x",
                       "xmlns",
                       "xmlns:se",
                       "xmlns:fnwa",
                       "xmlns:xlink",
                       "y"}}));
  add({"foreignObject"}, names({{"class", "font-size", "height", "id", "opacity",
                                 "requiredFeatures", "style", "transform", "width", "x", "y"}}));
  add({"switch"}, names({{"class", "id", "requiredFeatures", "systemLanguage"}}));
  add({"clipPath"}, names({{"class", "clipPathUnits", "clip-path", "id", "transform"}}));
  add({"mask"},
      names({{"class", "height", "id", "maskContentUnits", "maskUnits", "width", "x", "y"}}));
  add({"marker"}, names({{"id", "class", "markerHeight", "markerUnits", "markerWidth", "orient",
                          "preserveAspectRatio", "refX", "refY", "systemLanguage", "viewBox"}}));
  add({"pattern"}, names({{"class", "height", "id", "patternContentUnits", "patternTransform",
                           "patternUnits", "requiredFeatures", "style", "systemLanguage", "viewBox",
                           "width", "x", "xlink:href", "y"}}));
  add({"linearGradient"},
      names({{"class", "id", "gradientTransform", "gradientUnits", "requiredFeatures",
              "spreadMethod", "systemLanguage", "x1", "x2", "xlink:href", "y1", "y2"}}));
  add({"radialGradient"},
      names({{"class", "cx", "cy", "fx", "fy", "fr", "gradientTransform", "gradientUnits", "id",
              "r", "requiredFeatures", "spreadMethod", "systemLanguage", "xlink:href"}}));
  add({"meshgradient"},
      names({{"class", "id", "x", "y", "gradientUnits", "gradientTransform", "type", "spreadMethod",
              "requiredFeatures", "systemLanguage", "xlink:href"}}));
  add({"meshrow", "meshpatch", "metadata"}, names({{"class", "id"}}));
  add({"stop"}, names({{"class", "id", "offset", "path", "requiredFeatures", "stop-color",
                        "stop-opacity", "style", "systemLanguage"}}));
  add({"style"}, names({{"type"}}));
  add({"defs", "desc", "title"}, {});
  add({"filter"}, names({{"class", "color-interpolation-filters", "data-fnwa-imgfx", "filterRes",
                          "filterUnits", "height", "id", "primitiveUnits", "requiredFeatures",
                          "width", "x", "xlink:href", "y"}}));
  add({"feBlend"}, names({kPrimitiveGroup, {"in2", "mode"}}));
  add({"feColorMatrix"}, names({kPrimitiveGroup, {"type", "values"}}));
  add({"feComponentTransfer"}, names({kPrimitiveGroup}));
  add({"feComposite"}, names({kPrimitiveGroup, {"in2", "k1", "k2", "k3", "k4", "operator"}}));
  add({"feFlood"}, names({kPrimitiveGroup, {"flood-color", "flood-opacity"}}));
  add({"feGaussianBlur"}, names({kPrimitiveGroup, {"stdDeviation"}}));
  add({"feMerge"}, names({kPrimitiveGroup}, {"in"}));
  add({"feMergeNode"}, names({{"class", "id", "in"}}));
  add({"feOffset"}, names({kPrimitiveGroup, {"dx", "dy"}}));
  add({"feDropShadow"},
      names({kPrimitiveGroup, {"dx", "dy", "flood-color", "flood-opacity", "stdDeviation"}}));
  add({"feFuncA", "feFuncB", "feFuncG", "feFuncR"},
      names({{"amplitude", "class", "exponent", "id", "intercept", "offset", "slope", "tableValues",
              "type"}}));
  add({"artboards"}, names({{"current"}}));
  add({"artboard"}, names({{"id", "name", "x", "y", "width", "height"}}));
  add({"se:title"}, {});
  add({"math"}, names({{"class", "id", "display", "xmlns"}}));
  add({"annotation", "annotation-xml"}, names({{"encoding"}}));
  add({"maction"}, names({{"actiontype", "other", "selection"}}));
  add({"menclose"}, names({{"notation"}}));
  add({"mfrac"}, names({{"linethickness"}}));
  add({"mi"}, names({{"mathvariant"}}));
  add({"mo"}, names({{"fence", "lspace", "maxsize", "minsize", "rspace", "stretchy"}}));
  add({"mpadded"}, names({{"lspace", "width", "height", "depth", "voffset"}}));
  add({"mrow"}, names({{"xlink:href", "xlink:type", "xmlns:xlink"}}));
  add({"mspace"}, names({{"depth", "height", "width"}}));
  add({"mstyle"},
      names({{"displaystyle", "mathbackground", "mathcolor", "mathvariant", "scriptlevel"}}));
  add({"mtable"}, names({{"align", "columnalign", "columnlines", "columnspacing", "displaystyle",
                          "equalcolumns", "equalrows", "frame", "rowalign", "rowlines",
                          "rowspacing", "width"}}));
  add({"mtd"}, names({{"columnalign", "columnspan", "rowalign", "rowspan"}}));
  add({"mtr"}, names({{"columnalign", "rowalign"}}));
  add({"merror", "mmultiscripts", "mn", "mover", "mphantom", "mprescripts", "mroot", "msqrt",
       "msub", "msubsup", "msup", "mtext", "munder", "munderover", "none", "semantics"},
      {});
  return list;
}

// The attributes that may hold a url() reference.
bool is_reference_attribute(std::string_view name) {
  static const std::set<std::string_view> kNames = {
      "clip-path", "fill", "filter", "marker-end", "marker-mid", "marker-start", "mask", "stroke"};
  return kNames.count(name) != 0;
}

// Elements whose href names another resource to draw from.
bool is_href_resource(std::string_view name) {
  return name == "filter" || name == "pattern" || name == "textPath" || name == "linearGradient" ||
         name == "radialGradient";
}

bool is_local(std::string_view ref) { return !ref.empty() && ref.front() == '#'; }

// The target of a value that begins with "url(", or false when it has none.
bool url_target(std::string_view v, std::string_view& target) {
  if (!v.starts_with("url(")) return false;
  v.remove_prefix(4);
  if (!v.empty() && (v.front() == '"' || v.front() == '\'')) {
    const std::size_t close = v.find(v.front(), 1);
    if (close == std::string_view::npos) return false;
    target = v.substr(1, close - 1);
    return true;
  }
  const std::size_t close = v.find(')');
  if (close == std::string_view::npos) return false;
  target = v.substr(0, close);
  return true;
}

}  // namespace

// Whether a link would run script when followed. The value is read the way a browser would:
// character references decoded, white space and control characters ignored, scheme in any case.
bool is_script_link(std::string_view v) {
  std::string plain;
  for (std::size_t i = 0; i < v.size() && plain.size() < 16;) {
    unsigned char c = static_cast<unsigned char>(v[i]);
    if (c == '&') {
      std::size_t semi = v.find(';', i + 1);
      std::string_view ref =
          semi == std::string_view::npos ? std::string_view() : v.substr(i + 1, semi - i - 1);
      std::uint32_t code = 0;
      bool decoded = false;
      if (ref.size() > 1 && ref.size() < 12 && ref.front() == '#') {
        const bool hex = ref[1] == 'x' || ref[1] == 'X';
        std::string_view digits = ref.substr(hex ? 2 : 1);
        decoded = !digits.empty();
        for (char d : digits) {
          int value = -1;
          if (d >= '0' && d <= '9') value = d - '0';
          if (hex && d >= 'a' && d <= 'f') value = d - 'a' + 10;
          if (hex && d >= 'A' && d <= 'F') value = d - 'A' + 10;
          if (value < 0 || code > 0x10FFFF) {
            decoded = false;
            break;
          }
          code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
        }
      } else if (ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos") {
        decoded = true;
        code = ref == "amp"    ? '&'
               : ref == "lt"   ? '<'
               : ref == "gt"   ? '>'
               : ref == "quot" ? '"'
                               : '\'';
      }
      if (decoded) {
        c = code < 0x80 ? static_cast<unsigned char>(code) : 0x80;
        i = semi + 1;
      } else {
        ++i;
      }
    } else {
      ++i;
    }
    if (c <= 0x20 || c == 0x7f) continue;
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    plain.push_back(static_cast<char>(c));
  }
  return plain.starts_with("javascript:") || plain.starts_with("vbscript:");
}

bool is_event_handler(std::string_view name) {
  const std::string_view local = svgscene::localName(name);
  return local.size() > 2 && (local[0] == 'o' || local[0] == 'O') &&
         (local[1] == 'n' || local[1] == 'N');
}

namespace {

struct Scanned {
  std::string_view name;
  std::uint64_t start = 0;      // its '<'
  std::uint64_t start_end = 0;  // just after its '>'
  std::uint64_t end_begin = 0;  // its end tag, end_end 0 while none was found
  std::uint64_t end_end = 0;
  bool self_closing = false;
  bool closed = true;
  std::uint32_t first_attr = 0;
  std::uint32_t attr_count = 0;

  bool has_end_tag() const { return closed && end_end != 0; }
};

constexpr std::size_t npos = std::string_view::npos;

using svgscene::declaration_end;
using svgscene::markup_past;
using svgscene::tag_end;
using svgscene::tag_name_end;

void scan(std::string_view s, std::vector<Scanned>& elements,
          std::vector<TagAttributeView>& attrs) {
  std::vector<std::size_t> open;  // element indexes
  // Stack depths of the open elements by name, so an end tag finds its element without
  // walking the stack.
  std::unordered_map<std::string_view, std::vector<std::size_t>> open_by_name;
  auto pop_to = [&](std::size_t depth) {
    while (open.size() > depth) {
      open_by_name[elements[open.back()].name].pop_back();
      open.pop_back();
    }
  };

  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const void* lt = std::memchr(s.data() + i, '<', n - i);
    if (!lt) break;
    i = static_cast<std::size_t>(static_cast<const char*>(lt) - s.data());
    const std::string_view rest = s.substr(i);
    if (rest.starts_with("<!--")) {
      i = markup_past(s, "-->", i + 4);
    } else if (rest.starts_with("<![CDATA[")) {
      i = markup_past(s, "]]>", i + 9);
    } else if (rest.starts_with("<?")) {
      i = markup_past(s, "?>", i + 2);
    } else if (rest.starts_with("<!")) {
      i = declaration_end(s, i + 2);
    } else if (rest.starts_with("</")) {
      std::size_t name_end = i + 2;
      while (name_end < n && !is_space_char(s[name_end]) && s[name_end] != '>') ++name_end;
      const std::string_view name = s.substr(i + 2, name_end - i - 2);
      const std::size_t gt = s.find('>', name_end);
      const std::size_t end = gt == npos ? n : gt + 1;
      auto it = open_by_name.find(name);
      if (it != open_by_name.end() && !it->second.empty()) {
        const std::size_t depth = it->second.back();
        Scanned& el = elements[open[depth]];
        el.end_begin = i;
        el.end_end = end;
        pop_to(depth);
      }
      i = end;
    } else {
      const std::size_t name_end = tag_name_end(s, i + 1);
      const std::size_t gt = tag_end(s, name_end);
      if (gt == npos) break;
      Scanned el;
      el.name = s.substr(i + 1, name_end - i - 1);
      el.start = i;
      el.start_end = gt + 1;
      el.self_closing = s[gt - 1] == '/' && gt - 1 > i;
      const std::size_t region_end = el.self_closing ? gt - 1 : gt;
      el.first_attr = static_cast<std::uint32_t>(attrs.size());
      scan_tag_attribute_views(s, name_end, std::max(region_end, name_end), attrs);
      el.attr_count = static_cast<std::uint32_t>(attrs.size() - el.first_attr);
      elements.push_back(el);
      if (!el.self_closing) {
        open_by_name[el.name].push_back(open.size());
        open.push_back(elements.size() - 1);
      }
      i = gt + 1;
    }
    if (i == npos) break;
  }
  for (std::size_t index : open) elements[index].closed = false;
}

}  // namespace

const SanitizeAllowList& sanitizeWhitelist() {
  static const SanitizeAllowList kList = build_allow_list();
  return kList;
}

SanitizeResult sanitize(const std::string& text) {
  SanitizeResult result;
  const SanitizeAllowList& allow = sanitizeWhitelist();
  const std::string_view s = text;
  std::vector<Scanned> elements;
  std::vector<TagAttributeView> attrs;
  scan(s, elements, attrs);

  std::vector<TextSplice> cuts;
  std::set<std::string> names;
  auto cut_range = [&](std::uint64_t begin, std::uint64_t end) {
    cuts.push_back({begin, end, std::string()});
  };
  // Cuts the element's tags and keeps its content. An element whose end tag never came (an
  // unclosed <script>) loses its start tag all the same: leaving it would keep it in force.
  auto unwrap = [&](const Scanned& el) {
    cut_range(el.start, el.start_end);
    if (el.self_closing) return;
    if (el.has_end_tag()) {
      cut_range(el.end_begin, el.end_end);
    } else {
      ++result.unclosed;
    }
  };
  auto cut_attribute = [&](const TagAttributeView& a) {
    std::uint64_t from = a.name_begin;
    if (from > 0 && is_space_char(s[from - 1])) --from;
    cut_range(from, a.end);
  };

  std::vector<char> cut_flags;
  for (const Scanned& el : elements) {
    if (allow.find(el.name) == allow.end()) {
      unwrap(el);
      ++result.removed_elements;
      names.emplace(el.name);
      continue;
    }
    const TagAttributeView* list = attrs.data() + el.first_attr;
    const TagAttributeView* xlink_href = nullptr;
    const TagAttributeView* href = nullptr;
    for (std::uint32_t a = 0; a < el.attr_count; ++a) {
      if (list[a].name == "xlink:href") xlink_href = &list[a];
      if (list[a].name == "href") href = &list[a];
    }
    const TagAttributeView* reference = xlink_href ? xlink_href : href;
    const bool local = reference && is_local(reference->value);
    if (el.name == "use" && !local) {
      unwrap(el);
      ++result.removed_uses;
      continue;
    }

    cut_flags.assign(el.attr_count, 0);
    // A non-local xlink:href takes the href with it; any link attribute that is itself not
    // local goes too, so a local xlink:href cannot shield a foreign href beside it (readers
    // that prefer href, or keep the first of two equal names, would follow it).
    const bool checks_links = el.name == "use" || is_href_resource(el.name);
    const bool drop_both = is_href_resource(el.name) && reference && !local;
    for (std::uint32_t a = 0; a < el.attr_count; ++a) {
      const TagAttributeView& attr = list[a];
      if (svgscene::localName(attr.name) == "href") {
        const bool exact = attr.name == "href" || attr.name == "xlink:href";
        if ((drop_both && exact) || (checks_links && !is_local(attr.value)) ||
            is_script_link(attr.value)) {
          cut_flags[a] = 1;
          ++result.removed_hrefs;
        }
      } else if (is_reference_attribute(attr.name)) {
        std::string_view target;
        if (url_target(attr.value, target) && !target.empty() && target.front() != '#') {
          cut_flags[a] = 1;
          ++result.removed_urls;
        }
      } else if (is_event_handler(attr.name)) {
        cut_flags[a] = 1;
        ++result.removed_handlers;
      }
    }
    for (std::uint32_t a = 0; a < el.attr_count; ++a) {
      if (cut_flags[a]) cut_attribute(list[a]);
    }
  }

  result.removed_names.assign(names.begin(), names.end());
  if (cuts.empty()) {
    result.text = text;
  } else {
    result.text = apply_text_splices(s, cuts);
    result.changed = true;
  }
  return result;
}

}  // namespace svgnorm
