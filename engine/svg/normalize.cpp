#include "svg/normalize.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "scene/markup_scan.h"
#include "scene/node.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"
#include "scene/tree_helpers.h"
#include "svg/selector.h"
#include "svg/style_sheet.h"
#include "svg/text_splice.h"

namespace svgnorm {

namespace {

constexpr std::size_t npos = std::string_view::npos;

using svgscene::declaration_end;
using svgscene::markup_past;
using svgscene::tag_end;
using svgscene::tag_name_end;

// ---------------------------------------------------------------------------------------------
// DOCTYPE step

// The first "<!DOCTYPE" that markup could start: a DOCTYPE quoted inside a comment, a CDATA
// section or a processing instruction is only text.
std::size_t find_doctype(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t lt = s.find('<', pos);
    if (lt == npos) return npos;
    const std::string_view rest = s.substr(lt);
    std::size_t next = lt + 1;
    if (rest.starts_with("<!--")) {
      next = markup_past(s, "-->", lt + 4);
    } else if (rest.starts_with("<![CDATA[")) {
      next = markup_past(s, "]]>", lt + 9);
    } else if (rest.starts_with("<?")) {
      next = markup_past(s, "?>", lt + 2);
    } else if (rest.starts_with("<!DOCTYPE")) {
      return lt;
    }
    if (next == npos) return npos;
    pos = next;
  }
  return npos;
}

void doctype_step(std::string& text, NormalizeResult& result) {
  const std::string_view s = text;
  const std::size_t begin = find_doctype(s);
  if (begin == npos) return;
  const std::size_t body = begin + 9;
  if (body >= s.size()) return;
  bool bracket = false;
  const std::size_t end = declaration_end(s, body, &bracket);
  if (!bracket) return;  // no internal subset
  if (end == npos) {
    // An internal subset that never closes would take the rest of the document with it.
    result.warnings.push_back("DOCTYPE internal subset without end left in place");
    return;
  }

  // Entity declarations of the internal subset; a later one of the same name wins.
  const std::string_view doctype = s.substr(begin, end - begin);
  std::unordered_map<std::string, std::string> entities;
  for (std::size_t at = doctype.find("<!ENTITY"); at != npos;
       at = doctype.find("<!ENTITY", at + 8)) {
    std::size_t i = at + 8;
    while (i < doctype.size() && is_space_char(doctype[i])) ++i;
    const std::size_t name_begin = i;
    while (i < doctype.size() && !is_space_char(doctype[i])) ++i;
    const std::string_view name = doctype.substr(name_begin, i - name_begin);
    while (i < doctype.size() && is_space_char(doctype[i])) ++i;
    if (i >= doctype.size() || (doctype[i] != '"' && doctype[i] != '\'')) continue;
    const char quote = doctype[i];
    std::size_t close = doctype.find(quote, i + 1);
    if (close == npos) close = doctype.size();
    entities[std::string(name)] = std::string(doctype.substr(i + 1, close - i - 1));
  }

  std::string rest;
  rest.reserve(s.size() - doctype.size());
  rest.append(s.substr(0, begin));
  rest.append(s.substr(end));
  result.doctype_removed = true;
  result.changed = true;
  if (entities.empty()) {
    text = std::move(rest);
    return;
  }

  // Expand references once (values are not scanned again), outside comments and CDATA
  // sections, and never past a fixed multiple of the input's size: a document full of
  // references to a long value would otherwise grow without bound.
  const std::uint64_t limit = kEntityGrowthLimit * static_cast<std::uint64_t>(text.size());
  const std::string_view r = rest;
  std::string out;
  out.reserve(r.size());
  bool stopped = false;
  std::size_t i = 0;
  while (i < r.size()) {
    std::size_t j = i;
    while (j < r.size() && r[j] != '&' && r[j] != '<') ++j;
    out.append(r.substr(i, j - i));
    if (j >= r.size()) break;
    if (r[j] == '<') {
      std::size_t skip = j + 1;
      if (r.compare(j, 4, "<!--") == 0) {
        skip = markup_past(r, "-->", j + 4);
      } else if (r.compare(j, 9, "<![CDATA[") == 0) {
        skip = markup_past(r, "]]>", j + 9);
      }
      if (skip == npos) skip = r.size();
      out.append(r.substr(j, skip - j));
      i = skip;
      continue;
    }
    // '&': a name of at most 39 characters closed by ';'.
    const std::size_t window = std::min(r.size(), j + 41);
    std::size_t semi = j + 1;
    while (semi < window && r[semi] != ';') ++semi;
    if (!stopped && semi < window) {
      auto it = entities.find(std::string(r.substr(j + 1, semi - j - 1)));
      if (it != entities.end()) {
        const std::uint64_t after_this = out.size() + it->second.size() + (r.size() - (semi + 1));
        if (after_this > limit) {
          stopped = true;
          result.warnings.push_back("entity expansion stopped: the document would grow beyond " +
                                    std::to_string(kEntityGrowthLimit) +
                                    " times its size; the remaining references stay as written");
        } else {
          out.append(it->second);
          ++result.entities_expanded;
          i = semi + 1;
          continue;
        }
      }
    }
    out.push_back('&');
    i = j + 1;
  }
  text = std::move(out);
}

// ---------------------------------------------------------------------------------------------
// Markup scan

struct ElementRecord {
  std::string_view qname;
  std::uint64_t start = 0;    // its '<'
  std::uint64_t content = 0;  // just after its '>'
  std::uint64_t insert = 0;   // the '/' of "/>", otherwise the '>'
  std::uint64_t name_end = 0;
  std::uint32_t first_attr = 0;
  std::uint32_t attr_count = 0;
  std::int32_t parent = -1;
};

struct StyleBlock {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string_view css;
};

struct MarkupScan {
  std::vector<ElementRecord> elements;
  std::vector<TagAttributeView> attrs;  // every element's attributes, one stretch per element
  std::vector<StyleBlock> blocks;
  bool unclosed_style = false;
};

MarkupScan markup_scan(std::string_view s) {
  MarkupScan scan;
  scan.elements.reserve(s.size() / 64);
  std::vector<std::int32_t> open;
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
      if (!open.empty()) open.pop_back();
      i = markup_past(s, ">", i + 2);
    } else {
      const std::size_t name_end = tag_name_end(s, i + 1);
      const std::size_t gt = tag_end(s, name_end);
      if (gt == npos) break;
      const bool empty_element = s[gt - 1] == '/' && gt - 1 > i;
      ElementRecord rec;
      rec.qname = s.substr(i + 1, name_end - i - 1);
      rec.start = i;
      rec.content = gt + 1;
      rec.insert = empty_element ? gt - 1 : gt;
      rec.parent = open.empty() ? -1 : open.back();
      rec.name_end = name_end;
      const auto index = static_cast<std::int32_t>(scan.elements.size());
      scan.elements.push_back(rec);

      if (!empty_element && svgscene::localName(rec.qname) == "style") {
        std::string close_tag = "</";
        close_tag.append(rec.qname);
        const std::size_t close = s.find(close_tag, gt + 1);
        if (close == npos) {
          // Without its end tag the element would run to the end of the text; it stays in
          // place so that nothing after it is lost, and it is reported.
          scan.unclosed_style = true;
          break;
        }
        StyleBlock block;
        block.start = i;
        block.css = s.substr(gt + 1, close - gt - 1);
        const std::size_t cdata = block.css.find("<![CDATA[");
        if (cdata != npos) {
          const std::size_t from = cdata + 9;
          const std::size_t to = block.css.find("]]>", from);
          block.css = block.css.substr(from, (to == npos ? block.css.size() : to) - from);
        }
        const std::size_t close_gt = s.find('>', close);
        block.end = close_gt == npos ? n : close_gt + 1;
        scan.blocks.push_back(block);
        i = block.end;
        continue;
      }
      if (!empty_element) open.push_back(index);
      i = gt + 1;
    }
    if (i == npos) break;
  }
  // Attributes matter only where a sheet applies.
  if (!scan.blocks.empty()) {
    scan.attrs.reserve(s.size() / 32);
    for (ElementRecord& rec : scan.elements) {
      rec.first_attr = static_cast<std::uint32_t>(scan.attrs.size());
      scan_tag_attribute_views(s, rec.name_end, std::max(rec.insert, rec.name_end), scan.attrs);
      rec.attr_count = static_cast<std::uint32_t>(scan.attrs.size() - rec.first_attr);
    }
  }
  return scan;
}

// ---------------------------------------------------------------------------------------------
// Cascade

std::string escape_attribute_value(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (char c : v) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// The last attribute named exactly `name`, or null.
const TagAttributeView* last_named(const TagAttributeView* attrs, std::uint32_t count,
                                   std::string_view name) {
  const TagAttributeView* found = nullptr;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (attrs[i].name == name) found = &attrs[i];
  }
  return found;
}

// The winner of one property: the declaration with the largest (specificity, rule order,
// place in its rule). That is the cascade's "highest specificity wins, then the later
// declaration", and being a plain maximum it can be taken over rules in any order.
struct Winner {
  const std::string* value = nullptr;
  bool important = false;  // an "!important" declaration beats every other one
  std::int32_t specificity = 0;
  std::int32_t order = 0;
  std::int32_t place = 0;

  void offer(const Winner& w) {
    if (!w.value) return;
    if (value && important != w.important) {
      if (w.important) *this = w;
      return;
    }
    if (!value || w.specificity > specificity ||
        (w.specificity == specificity &&
         (w.order > order || (w.order == order && w.place >= place)))) {
      *this = w;
    }
  }
};
using Winners = std::array<Winner, kPresentationPropertyCount>;

void offer_rule(Winners& winners, const StyleRule& rule, std::int32_t specificity) {
  for (std::size_t d = 0; d < rule.declarations.size(); ++d) {
    const int p = presentation_property_index(rule.declarations[d].name);
    if (p < 0) continue;
    winners[static_cast<std::size_t>(p)].offer(Winner{&rule.declarations[d].value,
                                                      rule.declarations[d].important, specificity,
                                                      rule.order, static_cast<std::int32_t>(d)});
  }
}

// `style` without the declarations of the properties whose bits are set (text between
// declarations kept as written).
std::string without_declarations(std::string_view style, std::uint64_t properties) {
  std::string out;
  std::size_t pos = 0;
  svgscene::StyleDeclarationView d;
  while (true) {
    const std::size_t start = pos;
    if (!svgscene::next_style_declaration(style, pos, d)) break;
    std::string name(d.name);
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const bool shorthand = name == "marker";
    const int p = presentation_property_index(shorthand ? "marker-start" : name);
    if (p >= 0 && (properties & (std::uint64_t{1} << p))) continue;
    if (!out.empty()) out += ';';
    out.append(style.substr(start, pos - 1 - start));
  }
  return out;
}

// Selectors filed by the most telling part of their last compound. A selector that is nothing
// but that part (".st3", "#a", "rect", "*") matches every element that has it, so its
// declarations are folded into the bucket's winners once instead of once per element.
struct Bucket {
  Winners folded{};
  bool any_folded = false;
  std::vector<const Selector*> others;
  std::vector<std::int32_t> other_rules;
  std::vector<std::size_t> other_slots;  // memo slot of each
};

struct RuleIndex {
  std::unordered_map<std::string_view, Bucket> by_id;
  std::unordered_map<std::string_view, Bucket> by_class;
  std::unordered_map<std::string_view, Bucket> by_type;
  Bucket universal;
  std::size_t selector_count = 0;  // selectors matched one by one, each with its memo
};

RuleIndex index_rules(const std::vector<StyleRule>& rules) {
  RuleIndex index;
  for (std::size_t r = 0; r < rules.size(); ++r) {
    for (const Selector& sel : rules[r].selectors) {
      const CompoundSelector& key = sel.compounds.back();
      const bool alone = sel.compounds.size() == 1;
      Bucket* bucket = nullptr;
      bool pure = false;
      if (!key.id.empty()) {
        bucket = &index.by_id[key.id];
        pure = alone && key.classes.empty() && key.type_name.empty() && key.attributes.empty();
      } else if (!key.classes.empty()) {
        bucket = &index.by_class[key.classes.front()];
        pure = alone && key.classes.size() == 1 && key.type_name.empty() && key.attributes.empty();
      } else if (!key.type_name.empty()) {
        bucket = &index.by_type[key.type_name];
        pure = alone && key.attributes.empty();
      } else {
        bucket = &index.universal;
        pure = alone && key.attributes.empty();
      }
      if (pure) {
        offer_rule(bucket->folded, rules[r], sel.specificity);
        bucket->any_folded = true;
      } else {
        bucket->others.push_back(&sel);
        bucket->other_rules.push_back(static_cast<std::int32_t>(r));
        bucket->other_slots.push_back(index.selector_count++);
      }
    }
  }
  return index;
}

}  // namespace

NormalizeResult normalize(const std::string& text) { return normalize(text, Options{}); }

NormalizeResult normalize(const std::string& input, const Options& options) {
  NormalizeResult result;
  result.text = input;
  if (!options.keep_doctype) doctype_step(result.text, result);

  // No element can be a style block without the letters of its name.
  if (result.text.find("style") == npos) return result;
  const std::string_view s = result.text;
  const MarkupScan scan = markup_scan(s);
  if (scan.blocks.empty()) {
    if (scan.unclosed_style)
      result.warnings.push_back("style element without end tag left in place");
    return result;
  }

  // Sheets in document order; order numbers run on from one sheet to the next.
  std::vector<StyleRule> rules;
  StyleSheetReport report;
  for (const StyleBlock& block : scan.blocks) {
    const std::int32_t first = report.rules_parsed;
    std::vector<StyleRule> sheet = parse_style_sheet(block.css, first, report);
    for (StyleRule& rule : sheet) rules.push_back(std::move(rule));
  }
  result.rules_parsed = report.rules_parsed;
  result.rules_with_selectors = report.rules_with_selectors;
  result.rules_skipped = report.rules_skipped;
  for (std::string& w : report.warnings) result.warnings.push_back(std::move(w));
  if (scan.unclosed_style) result.warnings.push_back("style element without end tag left in place");

  std::vector<ElementInfo> infos(scan.elements.size());
  for (std::size_t e = 0; e < scan.elements.size(); ++e) {
    const ElementRecord& rec = scan.elements[e];
    ElementInfo& info = infos[e];
    info.local_name.assign(svgscene::localName(rec.qname));
    info.parent = rec.parent;
    const TagAttributeView* attrs = scan.attrs.data() + rec.first_attr;
    for (std::uint32_t a = 0; a < rec.attr_count; ++a) {
      info.attributes.emplace_back(attrs[a].name, attrs[a].value);
      if (attrs[a].name == "id") {
        info.id.assign(attrs[a].value);
      } else if (attrs[a].name == "class") {
        const std::string_view v = attrs[a].value;
        std::size_t k = 0;
        while (k < v.size()) {
          while (k < v.size() && is_space_char(v[k])) ++k;
          const std::size_t b = k;
          while (k < v.size() && !is_space_char(v[k])) ++k;
          if (k > b) info.classes.emplace(v.substr(b, k - b));
        }
      }
    }
  }

  const RuleIndex index = index_rules(rules);
  std::vector<SelectorMemo> memos(index.selector_count);
  const std::vector<std::string>& property_names = presentation_properties();

  std::vector<TextSplice> splices;
  Winners winners{};
  std::size_t next_block = 0;

  for (std::size_t e = 0; e < scan.elements.size(); ++e) {
    const ElementRecord& rec = scan.elements[e];
    const ElementInfo& info = infos[e];
    // Splices go out in text order, sheets removed where they stand, so that applying them
    // needs no sort.
    while (next_block < scan.blocks.size() && scan.blocks[next_block].start <= rec.start) {
      if (!options.keep_style_sheets) {
        splices.push_back({scan.blocks[next_block].start, scan.blocks[next_block].end, {}});
      }
      ++next_block;
    }
    if (info.local_name == "style") continue;
    const TagAttributeView* attrs = scan.attrs.data() + rec.first_attr;
    const std::size_t first_splice = splices.size();

    winners.fill(Winner{});
    bool any = false;
    auto visit = [&](const Bucket& bucket) {
      if (bucket.any_folded) {
        for (std::size_t p = 0; p < winners.size(); ++p) winners[p].offer(bucket.folded[p]);
        any = true;
      }
      for (std::size_t k = 0; k < bucket.others.size(); ++k) {
        const Selector& sel = *bucket.others[k];
        if (match_selector(sel, static_cast<std::int32_t>(e), infos,
                           memos[bucket.other_slots[k]])) {
          offer_rule(winners, rules[static_cast<std::size_t>(bucket.other_rules[k])],
                     sel.specificity);
          any = true;
        }
      }
    };
    auto visit_key = [&](const std::unordered_map<std::string_view, Bucket>& map,
                         std::string_view key) {
      auto it = map.find(key);
      if (it != map.end()) visit(it->second);
    };
    if (!info.id.empty()) visit_key(index.by_id, info.id);
    for (const std::string& c : info.classes) visit_key(index.by_class, c);
    visit_key(index.by_type, info.local_name);
    visit(index.universal);

    if (any) {
      // Properties the element's own style declares: they beat the sheets, unless a sheet's
      // declaration is important and theirs is not; such a declaration is then taken out of
      // the style attribute so that the sheet's value shows.
      std::uint64_t inline_set = 0, inline_important = 0;
      const TagAttributeView* style = last_named(attrs, rec.attr_count, "style");
      if (style != nullptr) {
        for (const Declaration& d : parse_declarations(style->value)) {
          const std::uint64_t bit = std::uint64_t{1} << presentation_property_index(d.name);
          inline_set |= bit;
          if (d.important) inline_important |= bit;
        }
      }
      std::uint64_t overridden = 0;
      std::string inserted;
      std::int32_t written = 0;
      for (std::size_t p = 0; p < winners.size(); ++p) {
        const std::uint64_t bit = std::uint64_t{1} << p;
        if (!winners[p].value || (inline_important & bit)) continue;
        if ((inline_set & bit) && !winners[p].important) continue;
        if (inline_set & bit) overridden |= bit;
        const std::string& name = property_names[p];
        std::string raw = *winners[p].value;
        if (name == "transform") {
          // CSS syntax (units, degrees) becomes the attribute's.
          const std::optional<svgscene::Mat3> m = svgscene::parse_css_transform(raw);
          if (!m) continue;
          raw = svgscene::matrix_string(*m);
        }
        const std::string value = escape_attribute_value(raw);
        if (const TagAttributeView* existing = last_named(attrs, rec.attr_count, name)) {
          if (existing->quoted && existing->value != value) {
            splices.push_back({existing->value_begin, existing->value_end, value});
            ++written;
          }
          continue;
        }
        inserted += ' ';
        inserted += name;
        inserted += "=\"";
        inserted += value;
        inserted += '"';
        ++written;
      }
      if (overridden != 0 && style->quoted) {
        // The value stays in its own quotes, as written: no escaping again.
        splices.push_back(
            {style->value_begin, style->value_end, without_declarations(style->value, overridden)});
      }
      if (!inserted.empty()) splices.push_back({rec.insert, rec.insert, std::move(inserted)});
      if (written > 0) {
        result.attributes_written += written;
        ++result.elements_styled;
      }
    }

    if (!options.keep_style_sheets) {
      if (const TagAttributeView* cls = last_named(attrs, rec.attr_count, "class")) {
        std::uint64_t from = cls->name_begin;
        if (from > 0 && is_space_char(s[from - 1])) --from;
        splices.push_back({from, cls->end, std::string()});
        ++result.classes_removed;
      }
    }
    std::stable_sort(splices.begin() + static_cast<std::ptrdiff_t>(first_splice), splices.end(),
                     [](const TextSplice& a, const TextSplice& b) { return a.begin < b.begin; });
  }

  if (!options.keep_style_sheets) {
    for (; next_block < scan.blocks.size(); ++next_block) {
      splices.push_back({scan.blocks[next_block].start, scan.blocks[next_block].end, {}});
    }
  }
  if (!splices.empty()) {
    result.text = apply_text_splices(s, splices);
    result.changed = true;
  }
  return result;
}

}  // namespace svgnorm
