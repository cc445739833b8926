#include "text/editing/char_styles.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "scene/base64.h"
#include "scene/json_string.h"
#include "text/editing/editor_json.h"

namespace svgscene {

namespace {

// Reads one run object at the cursor into `run`; false on a syntax error.
bool read_run(JsonCursor& cur, CharStyleRun& run) {
  return json_read_object(cur, false, [&](JsonCursor& c, const std::string& key) {
    if (key == "s" || key == "e") {
      const std::int64_t v = json_read_int(c);
      (key == "s" ? run.s : run.e) = v < 1 ? 0 : static_cast<std::size_t>(v);
      return c.ok;
    }
    if (key == "st") {
      return json_read_object(c, true, [&](JsonCursor& e, const std::string& k) {
        std::string v = json_read_string(e);
        if (e.ok && !v.empty()) run.st[k] = std::move(v);
        return e.ok;
      });
    }
    json_read_string(c);  // any other member must hold a string, which is dropped
    return c.ok;
  });
}

// Whether `name` is one of the character properties a span's "style" may declare.
bool is_char_style_property(std::string_view name) {
  for (const char* p : {"font-size", "font-style", "font-family", "font-weight", "baseline-shift",
                        "text-decoration", "text-transform", "font-variant", "letter-spacing",
                        "font-variation-settings"}) {
    if (name == p) return true;
  }
  return false;
}

}  // namespace

std::vector<CharStyleRun> parse_char_style_runs(std::string_view value) {
  if (value.empty()) return {};
  std::string json;
  if (!base64_decode(value, json)) return {};
  JsonCursor cur{json};
  std::vector<CharStyleRun> runs;
  const bool ok = json_read_array(cur, [&](JsonCursor& c) {
    CharStyleRun run;
    if (!read_run(c, run)) return false;
    if (run.s < run.e) runs.push_back(std::move(run));
    return true;
  });
  if (!ok) return {};
  return runs;
}

std::string encode_char_style_runs(const std::vector<CharStyleRun>& runs) {
  if (runs.empty()) return {};
  std::string json = "[";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const CharStyleRun& run = runs[i];
    if (i) json.push_back(',');
    json += "{\"s\":" + std::to_string(run.s) + ",\"e\":" + std::to_string(run.e) + ",\"st\":{";
    bool first = true;
    for (const char* key : kStoredCharStyleKeys) {
      const auto it = run.st.find(key);
      if (it == run.st.end() || it->second.empty()) continue;
      if (!first) json.push_back(',');
      first = false;
      json += '"';
      json += key;
      json += "\":\"";
      json += json_escape_stored(it->second);
      json += '"';
    }
    json += "}}";
  }
  json.push_back(']');
  return base64_encode(json);
}

std::string char_style_key(const CharStyle& style) {
  std::string key;
  for (const auto& [k, v] : style) {
    if (v.empty()) continue;
    key += k;
    key += '=';
    key += v;
    key += ';';
  }
  return key;
}

bool is_char_style_span(const Node& span) {
  static constexpr const char* kAllowed[] = {"fill",
                                             "style",
                                             "space",
                                             "font-size",
                                             "fill-swatch",
                                             "font-family",
                                             "font-weight",
                                             "font-style",
                                             "text-decoration",
                                             "baseline-shift",
                                             "text-transform",
                                             "font-variant",
                                             "letter-spacing",
                                             "font-variation-settings"};
  for (const Attr& a : span.attrs) {
    const std::string_view local = localName(a.name);
    bool ok = false;
    for (const char* name : kAllowed) ok = ok || local == name;
    if (!ok) return false;
  }
  for (const Node& child : span.children) {
    if (child.is_element()) return false;
  }
  const Attr* style = span.find("style");
  if (!style || style->value.empty()) return true;
  bool pass = true;
  for_each_style_declaration(style->value, [&](std::string_view name, std::string_view) {
    pass = name.empty() || is_char_style_property(name);
    return pass;
  });
  return pass;
}

CharStyle span_char_style(const Node& span, double font_size) {
  CharStyle st;
  copy_attr_to_style(span, st, "fill", "fill");
  copy_attr_to_style(span, st, "fill-swatch", "fsw");
  copy_attr_to_style(span, st, "font-family", "ff");
  copy_attr_to_style(span, st, "font-weight", "fw");
  copy_attr_to_style(span, st, "font-style", "fi");
  if (const Attr* a = span.find("font-size"); a && !a->value.empty()) {
    st["fs"] = normalize_font_size(a->value);
  }
  copy_attr_to_style(span, st, "text-decoration", "td");
  copy_attr_to_style(span, st, "text-transform", "tt");
  copy_attr_to_style(span, st, "font-variant", "fv");
  // Kept even when it normalises to "" or "0": the span says so explicitly.
  if (const Attr* a = span.find("baseline-shift"); a && !a->value.empty()) {
    st["bs"] = normalize_baseline_shift(a->value);
  }
  copy_attr_to_style(span, st, "font-variation-settings", "vf");
  std::string spacing;
  if (const Attr* a = span.find("letter-spacing"); a && !a->value.empty()) spacing = a->value;

  if (const Attr* style = span.find("style"); style && !style->value.empty()) {
    for_each_style_declaration(style->value, [&](std::string_view name, std::string_view value) {
      if (name.empty() || value.empty()) return true;
      const std::string v(value);
      if (name == "font-size") {
        st["fs"] = normalize_font_size(v);
      } else if (name == "baseline-shift") {
        st["bs"] = normalize_baseline_shift(v);
      } else if (name == "letter-spacing") {
        spacing = v;
      } else {
        static constexpr std::pair<const char*, const char*> kVerbatim[] = {
            {"font-style", "fi"},
            {"font-family", "ff"},
            {"font-weight", "fw"},
            {"font-variant", "fv"},
            {"text-transform", "tt"},
            {"text-decoration", "td"},
            {"font-variation-settings", "vf"}};
        for (const auto& [prop, key] : kVerbatim) {
          if (name == prop) st[key] = v;
        }
      }
      return true;
    });
  }

  const auto fs = st.find("fs");
  const double own_size = fs != st.end() && !fs->second.empty() ? leading_number(fs->second) : 0.0;
  if (!spacing.empty()) {
    std::string ts = letter_spacing_to_tracking(spacing, own_size > 0 ? own_size : font_size);
    if (!ts.empty()) st["ts"] = std::move(ts);
  }
  // Sub- and superscript spans are written at 0.583 of their size: read the nominal size back.
  const auto bs = st.find("bs");
  if (bs != st.end() && (bs->second == "super" || bs->second == "sub") && own_size > 0) {
    const double n = std::round(own_size / 0.583 * 100.0) / 100.0;
    if (font_size > 0 && std::fabs(n - font_size) < 0.05) {
      st.erase("fs");
    } else {
      st["fs"] = fmt2(n);
    }
  }
  return st;
}

CharStyle text_base_char_style(const Node* text_element) {
  CharStyle base;
  base["fill"] = attr_or(text_element, "fill", "");
  base["ff"] = attr_or(text_element, "font-family", "");
  const double size = text_element ? text_element->num("font-size", 0) : 0.0;
  base["fs"] = size != 0 ? fmt2(size) : "16";
  base["fw"] = attr_or(text_element, "font-weight", "normal");
  base["fi"] = attr_or(text_element, "font-style", "normal");
  base["td"] = style_or_attr(text_element, "text-decoration");
  std::string bs = normalize_baseline_shift(style_or_attr(text_element, "baseline-shift"));
  if (bs.empty() && text_element) {
    double shift = 0;
    if (const Attr* a = text_element->find("data-fnwa-baseline");
        a && read_c_double(a->value, shift) && shift != 0) {
      bs = fmt2(shift);
    }
  }
  base["bs"] = bs;
  base["tt"] = style_or_attr(text_element, "text-transform");
  base["fv"] = style_or_attr(text_element, "font-variant");
  std::string ts;
  if (const std::string tracking = attr_or(text_element, "data-fnwa-tracking", "");
      !tracking.empty()) {
    ts = r6str(std::round(leading_number(tracking) * 100.0) / 100.0);
  } else if (const std::string spacing = style_or_attr(text_element, "letter-spacing");
             !spacing.empty()) {
    ts = letter_spacing_to_tracking(spacing, leading_number(base["fs"]));
  }
  base["ts"] = ts.empty() ? "0" : ts;
  base["vf"] = style_or_attr(text_element, "font-variation-settings");
  return base;
}

bool retint_charstyles_fill_swatch(const std::string& value, const std::string& swatch_id,
                                   const std::string& fill, std::string& out) {
  if (value.empty() || swatch_id.empty() || fill.empty()) return false;
  std::vector<CharStyleRun> runs = parse_char_style_runs(value);
  bool changed = false;
  for (CharStyleRun& run : runs) {
    const auto fsw = run.st.find("fsw");
    if (fsw == run.st.end() || fsw->second != swatch_id) continue;
    std::string& current = run.st["fill"];
    if (current != fill) {
      current = fill;
      changed = true;
    }
  }
  if (!changed) return false;
  out = encode_char_style_runs(runs);
  return true;
}

}  // namespace svgscene
