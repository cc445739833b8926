// The editor's writers of an area text's frame box, and the two fitting commands: fit the frame
// to its text, fit a one-line headline to the frame's width.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/editing/text_editor.h"

namespace svgscene {
namespace {

double round2(double v) { return std::round(v * 100.0) / 100.0; }

// The integer at the start of `s` after leading white space; 0 when there is none.
long leading_integer(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = std::min(v * 10 + (s[i] - '0'), 1000000L);
  }
  return negative ? -v : v;
}

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void TextEditor::reflow_area_to(double x, double y, double w, double h) {
  if (!editable || !is_area || !measure) return;
  const Node* node = scene.find(nid);
  if (!node) return;
  const std::string shape = node->attr("data-fnwa-area-shape");
  ensureSession();
  const double w1 = w > 1 ? w : 1;
  const double h1 = h > 1 ? h : 1;
  tx->set_attr(nid, "x", fmt2(x));
  tx->set_attr(nid, "y", fmt2(y));
  tx->set_attr(nid, "data-fnwa-area", fmt2(w1) + "," + fmt2(h1));
  if (!shape.empty()) {
    const std::uint64_t rect = findByAttrId(shape);
    const Node* r = rect ? scene.find(rect) : nullptr;
    if (r && r->is_element() && localName(r->tag) == "rect") {
      tx->set_attr(rect, "x", fmt2(x + 0.5));
      tx->set_attr(rect, "y", fmt2(y + 0.5));
      tx->set_attr(rect, "width", fmt2(std::max(w1 - 1, 1.0)));
      tx->set_attr(rect, "height", fmt2(std::max(h1 - 1, 1.0)));
    }
  }
  writeAreaContent();
}

bool TextEditor::reflow_area_to_tx(Transaction& t, double x, double y, double w, double h) {
  if (!editable || !is_area || !measure || tx) return false;
  tx.emplace(std::move(t));
  reflow_area_to(x, y, w, h);
  t = std::move(*tx);
  tx.reset();
  return true;
}

bool TextEditor::area_can_fit() const {
  if (!is_area) return false;
  const Node* node = scene.find(nid);
  if (!node) return false;
  if (area_shaped_frame(scene, nid) != 0) return false;
  if (const Attr* next = node->find("data-fnwa-thread-next")) {
    if (findByAttrId(next->value) != 0) return false;
  }
  // Nothing may flow into this frame either: look for a link to it anywhere, document order.
  std::vector<const Node*> stack{&scene.root()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->nid != nid) {
      if (const Attr* link = n->find("data-fnwa-thread-next")) {
        if (findByAttrId(link->value) == nid) return false;
      }
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) {
      if (it->is_element()) stack.push_back(&*it);
    }
  }
  if (const Attr* rows = node->find("data-fnwa-rows")) {
    if (leading_integer(rows->value) > 1) return false;
  }
  if (node->num("data-fnwa-rowspan", 0) > 0) return false;
  return true;
}

double TextEditor::area_fit_height() const {
  if (!is_area || !measure) return -1;
  const Node* node = scene.find(nid);
  if (!node) return -1;
  const AreaFrame frame = readAreaFrame(nid);
  const AreaAttrs attrs = readAreaAttrs(nid);
  constexpr double kTall = 1000000;
  const AreaFrame probe{frame.x, frame.y, frame.w, kTall};
  AreaAttrs probe_attrs = attrs;
  probe_attrs.valign = "top";
  probe_attrs.insets = resolve_area_insets(node->attr("data-fnwa-inset"), frame.w, kTall);
  const AreaStyleHooks hooks = areaStyleHooks();
  const bool hooked = hooks.advance && hooks.max_size;
  const AreaReflow flow =
      reflow_area_text(text, probe, probe_attrs, measure, hooked ? &hooks : nullptr);
  if (flow.tspans.empty()) return -1;
  double bottom = -INFINITY;
  for (const AreaTspan& t : flow.tspans) {
    const double base = t.y + attrs.baseline;
    const double s = t.font_size > 0 ? t.font_size : attrs.font.size;
    const double lead = t.line_height > 0 ? t.line_height : attrs.leading;
    bottom = std::max({bottom, base + 0.2 * s, base - 0.8 * s + lead});
  }
  if (!std::isfinite(bottom)) return -1;
  const double top_inset = probe_attrs.insets[0];
  const double bottom_inset = probe_attrs.insets[2];
  return round2(std::max(bottom - frame.y + bottom_inset, top_inset + bottom_inset + 1));
}

bool TextEditor::fit_area_to_content() {
  if (!editable || !is_area || !measure || !area_can_fit()) return false;
  const double h = area_fit_height();
  if (!(h > 0)) return false;
  const AreaFrame frame = readAreaFrame(nid);
  const double fitted = round2(h);
  if (std::abs(fitted - round2(frame.h)) < 0.01) return false;
  if (!tx) tx.emplace(scene.begin("Fit Frame to Text", false));
  reflow_area_to(frame.x, frame.y, frame.w, fitted);
  return true;
}

bool TextEditor::can_fit_headline() const {
  if (!is_area || !area_can_fit()) return false;
  if (text.find('\n') != std::string::npos) return false;
  if (std::all_of(text.begin(), text.end(), is_blank_char)) return false;
  for (const CharStyle& style : char_styles) {
    const auto fs = style.find("fs");
    if (fs != style.end() && !fs->second.empty()) return false;
  }
  return true;
}

double TextEditor::headline_fit_size() const {
  if (!is_area || !measure || !can_fit_headline() || !scene.find(nid)) return -1;
  const AreaFrame frame = readAreaFrame(nid);
  const AreaAttrs attrs = readAreaAttrs(nid);
  const AreaPara para = resolve_area_para(attrs, 0);
  double width = std::max(frame.w - attrs.insets[3] - attrs.insets[1], 1.0);
  width = std::max(width - para.indent_left - para.indent_right, 1.0);
  width -= para.indent_first;
  if (width <= 0) return -1;
  std::size_t n = text.size();
  while (n > 0 && is_blank_char(text[n - 1])) --n;
  if (n == 0) return -1;
  AreaFont font = attrs.font;
  double s = font.size > 0 ? font.size : 16;
  font.size = s;
  double g = s;
  for (int i = 0; i < 8; ++i) {
    const double measured = areaSpanAdv(0, n, font);
    if (!(measured > 0)) return -1;
    g = std::clamp(width / measured * s, 1.0, 1296.0);
    if (std::abs(g - s) < 0.005) break;
    s = g;
    font.size = g;
  }
  return round2(g);
}

bool TextEditor::fit_headline() {
  if (!editable || !is_area || !measure || !can_fit_headline()) return false;
  const double s = headline_fit_size();
  if (!(s > 0)) return false;
  const AreaAttrs attrs = readAreaAttrs(nid);
  const double fitted = round2(s);
  if (std::abs(fitted - round2(attrs.font.size)) < 0.01) return false;
  if (!tx) tx.emplace(scene.begin("Fit Headline", false));
  tx->set_attr(nid, "font-size", fmt2(fitted));
  writeAreaContent();
  return true;
}

// --- Area type options -------------------------------------------------------------------------

TextEditor::AreaOptionValues TextEditor::area_options() const {
  AreaOptionValues v;
  const Node* node = is_area ? scene.find(nid) : nullptr;
  if (!node) return v;
  const AreaFrame frame = readAreaFrame(nid);
  v.width = frame.w;
  v.height = frame.h;
  const std::array<double, 4> in =
      resolve_area_insets(node->attr("data-fnwa-inset"), frame.w, frame.h);
  v.inset_top = in[0];
  v.inset_right = in[1];
  v.inset_bottom = in[2];
  v.inset_left = in[3];
  const std::string valign = node->attr("data-fnwa-valign");
  if (!valign.empty()) v.valign = valign;
  const std::string rule = node->attr("data-fnwa-firstbaseline");
  if (rule.rfind("fixed:", 0) == 0) {
    v.first_baseline = "fixed";
    v.first_baseline_min = leading_number(std::string_view(rule).substr(6));
  } else if (!rule.empty()) {
    v.first_baseline = rule;
  }
  return v;
}

bool TextEditor::set_area_options(const AreaOptions& change) {
  if (!editable || !is_area || !measure) return false;
  const Node* node = scene.find(nid);
  if (!node) return false;
  const AreaFrame frame = readAreaFrame(nid);
  double w = frame.w;
  double h = frame.h;
  bool changed = false;
  if (change.width) {
    w = std::max(*change.width, 1.0);
    if (change.height) h = std::max(*change.height, 1.0);
  } else if (change.height) {
    h = std::max(*change.height, 1.0);
  }
  if (change.width || change.height) {
    changed = fmt2(w) + "," + fmt2(h) != node->attr("data-fnwa-area");
  }

  const std::string current_inset = node->attr("data-fnwa-inset");
  std::optional<std::optional<std::string>> inset_out;  // outer: written at all
  if (change.inset_top || change.inset_right || change.inset_bottom || change.inset_left) {
    const std::array<double, 4> current = resolve_area_insets(current_inset, frame.w, frame.h);
    const std::array<std::optional<double>, 4> given{change.inset_top, change.inset_right,
                                                     change.inset_bottom, change.inset_left};
    std::array<double, 4> side{};
    for (std::size_t i = 0; i < 4; ++i) {
      const double v = given[i] ? *given[i] : current[i];
      side[i] = v > 0 ? round2(v) : 0;
    }
    if (side[0] == 0 && side[1] == 0 && side[2] == 0 && side[3] == 0) {
      inset_out.emplace(std::nullopt);
    } else if (side[0] == side[1] && side[1] == side[2] && side[2] == side[3]) {
      inset_out.emplace(fmt2(side[0]));
    } else {
      inset_out.emplace(fmt2(side[0]) + "," + fmt2(side[1]) + "," + fmt2(side[2]) + "," +
                        fmt2(side[3]));
    }
  } else if (change.inset) {
    const double v = *change.inset > 0 ? *change.inset : 0;
    inset_out.emplace(v != 0 ? std::optional<std::string>(fmt2(v)) : std::nullopt);
  }
  if (inset_out && inset_out->value_or("") != current_inset) changed = true;

  std::optional<std::optional<std::string>> valign_out;
  if (change.valign) {
    const std::string& v = *change.valign;
    const bool kept = v == "center" || v == "bottom" || v == "justify";
    valign_out.emplace(kept ? std::optional<std::string>(v) : std::nullopt);
    if (valign_out->value_or("") != node->attr("data-fnwa-valign")) changed = true;
  }

  std::optional<std::optional<std::string>> baseline_out;
  if (change.first_baseline) {
    std::string rule = *change.first_baseline;
    if (rule == "fixed") {
      const double min = change.first_baseline_min ? std::max(*change.first_baseline_min, 0.0) : 0;
      rule = "fixed:" + fmt2(min);
    }
    const bool kept = rule == "ascent" || rule == "cap" || rule == "leading" || rule == "xheight" ||
                      rule == "embox" || rule.rfind("fixed:", 0) == 0;
    baseline_out.emplace(kept ? std::optional<std::string>(rule) : std::nullopt);
    if (baseline_out->value_or("") != node->attr("data-fnwa-firstbaseline")) changed = true;
  }

  if (!changed) return false;
  if (!tx) tx.emplace(scene.begin("Area Type Options", false));
  if (inset_out) tx->set_attr(nid, "data-fnwa-inset", *inset_out);
  if (valign_out) tx->set_attr(nid, "data-fnwa-valign", *valign_out);
  if (baseline_out) tx->set_attr(nid, "data-fnwa-firstbaseline", *baseline_out);
  reflow_area_to(frame.x, frame.y, w, h);
  return true;
}

}  // namespace svgscene
