#include "svg/style_sheet.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "scene/markup_scan.h"
#include "scene/style_decl.h"
#include "svg/text_splice.h"

namespace svgnorm {

namespace {

constexpr std::int32_t kMaxSpecificity = std::numeric_limits<std::int32_t>::max();

// Plain sums with no carry between weights; saturated so absurd selectors cannot overflow.
std::int32_t add_specificity(std::int32_t a, std::int64_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return sum > kMaxSpecificity ? kMaxSpecificity : static_cast<std::int32_t>(sum);
}

// "[name op value]" at the start of `text`, the bracket included; the characters used, 0 when
// it is no attribute selector.
std::size_t parse_attribute_selector(std::string_view text, AttributeSelector& out) {
  const std::size_t close = text.find(']');
  if (text.empty() || text.front() != '[' || close == std::string_view::npos) return 0;
  std::string_view inner = svgscene::trim_space_chars(text.substr(1, close - 1));
  const std::size_t eq = inner.find('=');
  out = AttributeSelector{};
  if (eq == std::string_view::npos) {
    out.name.assign(inner);
  } else {
    std::string_view name = inner.substr(0, eq);
    if (!name.empty() && std::string_view("~|^$*").find(name.back()) != std::string_view::npos) {
      out.op = name.back();
      name.remove_suffix(1);
    } else {
      out.op = '=';
    }
    out.name.assign(svgscene::trim_space_chars(name));
    std::string_view value = svgscene::trim_space_chars(inner.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    out.value.assign(value);
  }
  if (out.name.empty() || out.name.find_first_of(" \t\"'") != std::string::npos) return 0;
  return close + 1;
}

bool parse_compound(std::string_view text, CompoundSelector& out) {
  out = CompoundSelector{};
  std::int64_t weight = 0;
  // Attribute selectors come out first, so that their values may hold any character.
  std::string rest;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '[') {
      AttributeSelector a;
      const std::size_t used = parse_attribute_selector(text.substr(i), a);
      if (used == 0) return false;
      out.attributes.push_back(std::move(a));
      weight += 100;
      i += used;
    } else {
      rest.push_back(text[i++]);
    }
  }
  std::string_view t = rest;
  if (t.find_first_of("(+:>[]~") != std::string_view::npos) return false;
  if (!t.empty() && t.front() == '*') t.remove_prefix(1);
  if (t.find('*') != std::string_view::npos) return false;
  if (t.empty()) {  // universal, or attribute selectors alone
    out.specificity = add_specificity(0, weight);
    return true;
  }

  std::size_t i = t.find_first_of(".#");
  if (i == std::string_view::npos) i = t.size();
  out.type_name.assign(t.substr(0, i));
  if (!out.type_name.empty()) weight += 1;
  while (i < t.size()) {
    const char kind = t[i];
    std::size_t next = t.find_first_of(".#", i + 1);
    if (next == std::string_view::npos) next = t.size();
    std::string_view name = t.substr(i + 1, next - i - 1);
    if (name.empty()) return false;
    if (kind == '#') {
      if (!out.id.empty()) return false;
      out.id.assign(name);
      weight += 10000;
    } else {
      out.classes.emplace_back(name);
      weight += 100;
    }
    i = next;
  }
  out.specificity = add_specificity(0, weight);
  return true;
}

}  // namespace

const std::vector<std::string>& presentation_properties() {
  static const std::vector<std::string> kNames = {
      "fill", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit",
      "stroke-dasharray", "stroke-dashoffset", "opacity", "fill-opacity", "stroke-opacity",
      "fill-rule", "clip-rule", "font-family", "font-size", "font-weight", "font-style",
      "letter-spacing", "text-anchor", "baseline-shift", "font-variation-settings", "font-stretch",
      "font-feature-settings", "mix-blend-mode", "stop-color", "stop-opacity", "display",
      "visibility",
      // Beyond the editor's own set: what files
      // from other programs style with sheets.
      "color", "clip-path", "mask", "filter", "marker-start", "marker-mid", "marker-end",
      "paint-order", "vector-effect", "font-variant", "text-decoration", "word-spacing",
      "writing-mode", "direction", "unicode-bidi", "dominant-baseline", "alignment-baseline",
      "overflow", "flood-color", "flood-opacity", "lighting-color", "color-interpolation",
      "color-interpolation-filters", "mask-type", "image-rendering", "shape-rendering",
      "text-rendering", "isolation", "transform"};
  return kNames;
}

int presentation_property_index(std::string_view name) {
  // Built once on first use (thread-safe static initialisation), read-only afterwards.
  static const std::unordered_map<std::string_view, int> kIndex = [] {
    std::unordered_map<std::string_view, int> index;
    const auto& names = presentation_properties();
    for (std::size_t i = 0; i < names.size(); ++i) index.emplace(names[i], static_cast<int>(i));
    return index;
  }();
  auto it = kIndex.find(name);
  return it == kIndex.end() ? -1 : it->second;
}

std::vector<Declaration> parse_declarations(std::string_view text) {
  std::vector<Declaration> out;
  std::size_t pos = 0;
  svgscene::StyleDeclarationView d;
  while (svgscene::next_style_declaration(text, pos, d)) {
    if (d.name.empty() || d.value.empty()) continue;
    std::string name(d.name);
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (name == "marker") {
      for (const char* part : {"marker-start", "marker-mid", "marker-end"})
        out.push_back({part, std::string(d.value), d.important});
      continue;
    }
    if (presentation_property_index(name) < 0) continue;
    out.push_back({std::move(name), std::string(d.value), d.important});
  }
  return out;
}

bool parse_selector(std::string_view text, Selector& out) {
  out = Selector{};
  std::vector<std::string_view> parts;
  std::vector<char> combinators;
  char pending = 0;
  bool closed_any = false;
  std::size_t current = 0;
  std::size_t length = 0;
  auto close = [&] {
    if (length == 0) return;
    parts.push_back(text.substr(current, length));
    combinators.push_back(pending);
    pending = 0;
    closed_any = true;
    length = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_space_char(c)) {
      close();
      if (closed_any && pending == 0) pending = ' ';
    } else if (c == '>') {
      close();
      pending = '>';
    } else if (c == '+' || c == '~') {
      return false;
    } else {
      if (length == 0) current = i;
      ++length;
    }
  }
  close();
  if (parts.empty()) return false;

  std::int32_t total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    CompoundSelector compound;
    if (!parse_compound(parts[i], compound)) return false;
    compound.combinator = i == 0 ? 0 : combinators[i];
    total = add_specificity(total, compound.specificity);
    out.compounds.push_back(std::move(compound));
  }
  out.specificity = total;
  return true;
}

std::vector<StyleRule> parse_style_sheet(std::string_view css, std::int32_t first_order,
                                         StyleSheetReport& report) {
  std::vector<StyleRule> rules;
  std::int32_t order = first_order;
  std::size_t pos = 0;
  while (pos < css.size()) {
    if (css.compare(pos, 2, "/*") == 0) {
      const std::size_t close = css.find("*/", pos + 2);
      pos = close == std::string_view::npos ? css.size() : close + 2;
      continue;
    }
    if (is_space_char(css[pos])) {
      ++pos;
      continue;
    }
    const std::size_t open = css.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::string_view prelude = css.substr(pos, open - pos);
    std::size_t close = css.find('}', open + 1);
    const std::string_view block =
        css.substr(open + 1, (close == std::string_view::npos ? css.size() : close) - open - 1);
    pos = close == std::string_view::npos ? css.size() : close + 1;

    if (!prelude.empty() && prelude.front() == '@') {
      ++report.rules_skipped;
      report.warnings.push_back("unsupported at-rule skipped: " +
                                std::string(prelude.substr(0, 24)));
      continue;
    }

    StyleRule rule;
    rule.order = order;
    if (order < std::numeric_limits<std::int32_t>::max()) ++order;
    rule.declarations = parse_declarations(block);
    bool unsupported = false;
    std::size_t start = 0;
    while (start <= prelude.size()) {
      std::size_t comma = prelude.find(',', start);
      if (comma == std::string_view::npos) comma = prelude.size();
      const std::string_view piece = prelude.substr(start, comma - start);
      start = comma + 1;
      if (std::all_of(piece.begin(), piece.end(), is_space_char)) continue;
      Selector selector;
      if (parse_selector(piece, selector)) {
        rule.selectors.push_back(std::move(selector));
      } else {
        unsupported = true;
      }
    }

    ++report.rules_parsed;
    if (!rule.selectors.empty()) ++report.rules_with_selectors;
    if (unsupported) {
      ++report.rules_skipped;
      std::string shown;
      for (char c : prelude) {
        if (shown.size() == 41) break;
        if (!is_space_char(c)) shown.push_back(c);
      }
      report.warnings.push_back("unsupported selector left unapplied: " + shown);
    }
    if (!rule.selectors.empty() && !rule.declarations.empty()) rules.push_back(std::move(rule));
  }
  return rules;
}

}  // namespace svgnorm
