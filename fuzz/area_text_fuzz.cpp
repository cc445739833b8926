// Feeds arbitrary area-text attributes (frame, insets, leading, paragraph overrides, wrap offset
// and targets, the frame shape's geometry, alignment) and arbitrary text through the area
// readers and the layout, with a fake measurer (one kerned pair, so widths do not add up) and a
// fake hyphenator that answers arbitrary offsets; and arbitrary values through the style
// helpers. Never a crash or a hang; every line lies inside the text (start <= end <= size), no
// offset falls inside a well-formed UTF-8 sequence, and no number text reads "nan" or "inf".
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/writer.h"
#include "text/editing/area_layout.h"
#include "text/editing/code_points.h"
#include "text/editing/text_editor.h"
#include "text/editing/text_style_values.h"

namespace {

using namespace svgscene;

void check(bool ok) {
  if (!ok) std::abort();
}

// Attribute text in double quotes.
std::string quoted(const std::string& v) {
  std::string out = "\"";
  for (char c : v) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

double fake_width(const std::string& s, const AreaFont& f) {
  double w = 0;
  for (std::size_t p = 0; p < s.size(); p += code_point_length(s, p, Utf8Rule::cut_at_break)) {
    w += s[p] == ' ' ? 4 : 9;
  }
  for (std::size_t p = s.find("AV"); p != std::string::npos; p = s.find("AV", p + 1)) w -= 3;
  return w * (f.size > 0 && f.size < 1000 ? f.size / 16 : 1);
}

// Positions strictly inside a well-formed multi-byte sequence.
std::vector<bool> interior_positions(const std::string& text) {
  std::vector<bool> inside(text.size() + 1, false);
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t len = code_point_length(text, p, Utf8Rule::whole_or_lead);
    for (std::size_t k = 1; k < len; ++k) inside[p + k] = true;
    p += len;
  }
  return inside;
}

void check_reflow(const std::string& text, const AreaReflow& r) {
  const std::vector<bool> inside = interior_positions(text);
  check(r.overflow_at <= text.size());
  check(!inside[r.overflow_at]);
  for (const AreaTspan& t : r.tspans) {
    check(t.start <= t.end && t.end <= text.size());
    check(!inside[t.start] && !inside[t.end]);
  }
}

void check_number_text(const std::string& s) {
  check(s.find("nan") == std::string::npos && s.find("inf") == std::string::npos);
}

void style_helpers(FuzzedDataProvider& in) {
  const double v = in.ConsumeFloatingPoint<double>();
  check_number_text(fmt2(v));
  check_number_text(r6str(v));
  const std::string a = in.ConsumeRandomLengthString(64);
  const std::string b = in.ConsumeRandomLengthString(64);
  check_number_text(normalize_font_size(a));
  normalize_baseline_shift(a);
  letter_spacing_to_tracking(a, v);
  tracking_to_em(b);
  CharStyle style;
  for (const char* key :
       {"fill", "fsw", "ff", "fw", "fi", "td", "tt", "fv", "vf", "fs", "bs", "ts"}) {
    if (in.ConsumeBool()) style[key] = in.ConsumeRandomLengthString(16);
  }
  AreaFont base;
  base.size = v;
  run_area_font(base, style);
  serialize(make_styled_run_tspan(style, a, in.ConsumeBool(), v));
  resolve_area_insets(b, v, in.ConsumeFloatingPoint<double>());
  base.letter_spacing = a;
  base.word_spacing = b;
  area_letter_spacing_px(base);
  area_word_spacing_px(base);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string area = in.ConsumeRandomLengthString(24);
  const std::string inset = in.ConsumeRandomLengthString(24);
  const std::string leading = in.ConsumeRandomLengthString(12);
  const std::string para = in.ConsumeRandomLengthString(96);
  const std::string wrap_offset = in.ConsumeRandomLengthString(12);
  const std::string align = in.ConsumeRandomLengthString(3);
  const std::string valign = in.ConsumeRandomLengthString(8);
  const std::string numbers = in.ConsumeRandomLengthString(40);  // font size, indents, ...
  const std::string shape_geometry = in.ConsumeRandomLengthString(160);
  const std::string transform = in.ConsumeRandomLengthString(32);
  const int shape_kind = in.ConsumeIntegralInRange(0, 4);
  const std::vector<std::uint8_t> offsets = in.ConsumeBytes<std::uint8_t>(8);
  style_helpers(in);
  const std::string text = in.ConsumeRandomLengthString(1500);

  // Numbers cut from one field, so that all of them can be anything.
  std::vector<std::string> n(6);
  for (std::size_t i = 0, k = 0; i < numbers.size(); ++i) {
    if (numbers[i] == ';') {
      if (++k == n.size()) break;
    } else {
      n[k] += numbers[i];
    }
  }
  std::string shape;
  switch (shape_kind) {
    case 0:
      shape = "<path id=\"s\" data-fnwa-area-text=\"#t\" d=" + quoted(shape_geometry) + "/>";
      break;
    case 1:
      shape = "<polygon id=\"s\" data-fnwa-area-text=\"t\" points=" + quoted(shape_geometry) + "/>";
      break;
    case 2:
      shape = "<ellipse id=\"s\" data-fnwa-area-text=\"t\" rx=" + quoted(n[4]) +
              " ry=" + quoted(n[5]) + "/>";
      break;
    case 3:
      shape = "<rect id=\"s\" data-fnwa-area-text=\"t\" width=\"9\" height=\"9\"/>";
      break;
    default:
      break;
  }
  const std::string markup =
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><g transform=" + quoted(transform) +
      "><text id=\"t\" x=" + quoted(n[0]) + " y=" + quoted(n[1]) +
      " data-fnwa-area=" + quoted(area) + " data-fnwa-inset=" + quoted(inset) +
      " data-fnwa-leading=" + quoted(leading) + " data-fnwa-para=" + quoted(para) +
      " data-fnwa-wrap-offset=" + quoted(wrap_offset) + " data-fnwa-align=" + quoted(align) +
      " data-fnwa-valign=" + quoted(valign) + " font-size=" + quoted(n[2]) +
      " data-fnwa-indent-first=" + quoted(n[3]) + " data-fnwa-hyphenate=\"1\"" +
      " data-fnwa-area-shape=\"#s\" data-fnwa-wrap-targets=\"w1, #w2 s t\"></text>" + shape +
      "<rect id=\"w1\" x=" + quoted(n[4]) + " y=" + quoted(n[5]) +
      " width=\"30\" height=\"20\"/><circle id=\"w2\" r=" + quoted(n[0]) + "/></g></svg>";

  Scene scene(parse(markup));
  std::uint64_t text_nid = 0;
  std::vector<const Node*> stack{&scene.root()};
  while (!stack.empty() && text_nid == 0) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->is_element() && node->attr("id") == "t") text_nid = node->nid;
    for (const Node& c : node->children) stack.push_back(&c);
  }
  if (text_nid == 0) return 0;
  TextEditor editor(scene, text_nid);
  const AreaFrame frame = editor.readAreaFrame(text_nid);
  const AreaAttrs attrs = editor.readAreaAttrs(text_nid);
  check(frame.w > 0 && frame.h > 0 && std::isfinite(frame.w) && std::isfinite(frame.h));
  check(std::isfinite(frame.x) && std::isfinite(frame.y));

  set_area_hyphenator([&offsets](const std::string& word) {
    std::vector<unsigned long> out;
    for (std::uint8_t o : offsets) out.push_back(o % (word.size() + 2));
    return out;
  });
  check_reflow(text, reflow_area_text(text, frame, attrs, fake_width, nullptr));

  AreaStyleHooks hooks;
  hooks.advance = [&text](std::size_t a, std::size_t b, const AreaFont& f) {
    return fake_width(text.substr(a, b - a), f);
  };
  hooks.max_size = [](std::size_t a, std::size_t b, const AreaFont&) {
    return static_cast<double>((a * 7 + b) % 40) - 5;
  };
  AreaAttrs second = attrs;
  second.outline.clear();
  const AreaChainReflow chain =
      reflow_thread_chain(text, {frame, frame}, {attrs, second}, fake_width, &hooks);
  for (const AreaChainFrame& f : chain.frames) check_reflow(f.text, f.reflow);
  set_area_hyphenator({});
  return 0;
}
