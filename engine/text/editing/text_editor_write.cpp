// Writing the session's model back into the edited element, inside the session's transaction.
// The content is always rebuilt from scratch: old children out, new ones in.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/node_builders.h"
#include "scene/svg_content.h"
#include "scene/tree_helpers.h"
#include "text/editing/code_points.h"
#include "text/editing/text_codecs.h"
#include "text/editing/text_editor.h"

namespace svgscene {

namespace {

double font_size_of(const Node* element) {
  const double size = element ? element->num("font-size", 16) : 16;
  return size > 0 ? size : 16;
}

void remove_children(Transaction& tx, const Node* parent) {
  if (!parent) return;
  std::vector<std::uint64_t> ids;
  ids.reserve(parent->children.size());
  for (const Node& c : parent->children) ids.push_back(c.nid);
  for (std::uint64_t id : ids) tx.remove(id);
}

void remove_attr_if_present(Transaction& tx, const Node* element, std::uint64_t nid,
                            const char* name) {
  if (element && element->find(name)) tx.set_attr(nid, name, std::nullopt);
}

// Styled spans name their swatch as "se:fill-swatch": declare the prefix on the svg element so
// the document stays namespace-well-formed.
void declare_swatch_prefix(Scene& scene, Transaction& tx, const std::vector<CharStyle>& styles) {
  const bool linked = std::any_of(styles.begin(), styles.end(), [](const CharStyle& st) {
    const auto it = st.find("fsw");
    return it != st.end() && !it->second.empty();
  });
  if (!linked) return;
  if (const Node* svg = svg_content(scene.root())) {
    declare_namespace(tx, scene, svg->nid, "xmlns:se", kSvgEditNamespace);
  }
}

}  // namespace

void TextEditor::writeContent() {
  if (!tx) return;
  const Node* element = scene.find(nid);
  if (element && element->find("data-fnwa-pdf-glyphs")) {
    tx->set_attr(nid, "data-fnwa-pdf-glyphs", std::nullopt);
  }
  if (is_area) return writeAreaContent();

  const std::size_t n = grapheme_count();
  const CharStyle kNone;
  auto style_of = [&](std::size_t g) -> const CharStyle& {
    return g < char_styles.size() ? char_styles[g] : kNone;
  };
  // Runs of graphemes with equal canonical style, inserted under `parent` from index 0.
  auto write_runs = [&](std::uint64_t parent, double font_size) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < n;) {
      const std::string key = char_style_key(style_of(i));
      std::size_t j = i + 1;
      while (j < n && char_style_key(style_of(j)) == key) ++j;
      const std::size_t b0 = byteOfGrapheme(i);
      const std::size_t b1 = j >= n ? text.size() : byteOfGrapheme(j);
      tx->insert(parent, index++,
                 make_run_node(style_of(i), key, std::string_view(text).substr(b0, b1 - b0), true,
                               font_size));
      i = j;
    }
  };

  if (on_path) {
    const Node* path = scene.find(path_nid);
    if (!path) return;
    remove_children(*tx, path);
    text_node_nid = 0;
    if (!has_char_styles()) {
      text_node_nid = tx->insert(path_nid, 0, make_text(xml_text_encode(text)));
      return;
    }
    write_runs(path_nid, font_size_of(scene.find(nid)));
    declare_swatch_prefix(scene, *tx, char_styles);
    return;
  }

  remove_children(*tx, element);
  element = scene.find(nid);
  remove_attr_if_present(*tx, element, nid, "data-fnwa-charstyles");

  if (multi_line) {
    tx->set_attr(nid, "data-fnwa-text", xml_text_encode(text));
    element = scene.find(nid);
    const double x0 = element ? element->num("x", 0) : 0;
    const double y0 = element ? element->num("y", 0) : 0;
    const double font_size = font_size_of(element);
    const double leading = pointLeading();
    const bool styled = has_char_styles();
    std::size_t line_start = 0;
    for (std::size_t k = 0;; ++k) {
      const std::size_t lf = text.find('\n', line_start);
      const std::size_t line_end = lf == std::string::npos ? text.size() : lf;
      Node span = make_element("tspan", {{"x", fmt2(x0)},
                                         {"y", fmt2(y0 + static_cast<double>(k) * leading)},
                                         {"xml:space", "preserve"}});
      append_line_runs(span, line_start, line_end, styled, true, font_size);
      tx->insert(nid, k, std::move(span));
      if (lf == std::string::npos) break;
      line_start = lf + 1;
    }
    if (styled) declare_swatch_prefix(scene, *tx, char_styles);
    text_node_nid = 0;
    return;
  }

  remove_attr_if_present(*tx, scene.find(nid), nid, "data-fnwa-text");
  if (!has_char_styles()) {
    text_node_nid = tx->insert(nid, 0, make_text(xml_text_encode(text)));
    return;
  }
  write_runs(nid, font_size_of(scene.find(nid)));
  declare_swatch_prefix(scene, *tx, char_styles);
  text_node_nid = 0;
}

void TextEditor::append_line_runs(Node& span, std::size_t from, std::size_t to, bool styled,
                                  bool point_order, double font_size) const {
  // Runs by code point: each takes the style of the grapheme holding its first byte.
  const CharStyle kNone;
  std::string run_key;
  std::string run_text;
  const CharStyle* run_style = &kNone;
  auto flush = [&] {
    if (run_text.empty()) return;
    span.children.push_back(make_run_node(*run_style, run_key, run_text, point_order, font_size));
    run_text.clear();
  };
  for (std::size_t p = from; p < to;) {
    const std::size_t len = code_point_length(text, p);
    const std::size_t g = graphemeOfByte(p);
    const CharStyle& st = styled && g < char_styles.size() ? char_styles[g] : kNone;
    std::string key = char_style_key(st);
    if (key != run_key) flush();
    run_key = std::move(key);
    run_style = &st;
    run_text.append(text, p, len);
    p += len;
  }
  flush();
}

Node make_area_tspan(const AreaTspan& line, const std::string& escaped_text) {
  std::vector<std::pair<std::string, std::string>> attrs = {
      {"x", fmt2(line.x)}, {"y", fmt2(line.y)}, {"xml:space", "preserve"}};
  if (!line.anchor.empty()) attrs.emplace_back("text-anchor", line.anchor);
  if (line.word_spacing > 0) {
    attrs.emplace_back("style", "word-spacing:" + fmt2(line.word_spacing) + "px");
  }
  if (line.justify_width > 0) {
    attrs.emplace_back("textLength", fmt2(line.justify_width));
    attrs.emplace_back("lengthAdjust", "spacing");
  }
  Node span = make_element("tspan", attrs);
  if (!escaped_text.empty()) span.children.push_back(make_text(escaped_text));
  return span;
}

void flush_area_run(Node& line, AreaRunState& run, double base_size) {
  if (!run.pending) return;
  if (!run.signature.empty()) {
    line.children.push_back(
        make_styled_run_tspan(run.style, xml_text_encode(run.text), false, base_size));
  } else {
    line.children.push_back(make_text(xml_text_encode(run.text)));
  }
  run.text.clear();
  run.pending = false;
}

Node TextEditor::makeStyledAreaTspan(const AreaTspan& line) const {
  Node span = make_area_tspan(line, std::string());
  const double base_size = font_size_of(scene.find(nid));
  const CharStyle kNone;
  AreaRunState run;
  const std::string& s = line.text;
  for (std::size_t p = 0; p < s.size();) {
    const std::size_t len = code_point_length(s, p, Utf8Rule::cut_at_break);
    const std::size_t g = graphemeOfByte(line.start + p);
    const CharStyle& style = g < char_styles.size() ? char_styles[g] : kNone;
    std::string signature = char_style_key(style);
    if (run.pending && signature != run.signature) flush_area_run(span, run, base_size);
    run.text.append(s, p, len);
    run.style = style;
    run.signature = std::move(signature);
    run.pending = true;
    p += len;
  }
  flush_area_run(span, run, base_size);
  return span;
}

void TextEditor::writeAreaContent() {
  if (!measure || !tx) return;
  AreaChainLayout chain;
  chain.frames = walk_chain(&chain);
  if (chain.frames.empty()) return;
  const AreaStyleHooks hooks = areaStyleHooks();
  const bool hooked = hooks.advance && hooks.max_size;
  const AreaChainReflow flow = reflow_thread_chain(text, chain.frame_rects, chain.frame_attrs,
                                                   measure, hooked ? &hooks : nullptr);
  const std::string encoded = encodeCharStyles();
  const bool styled = !encoded.empty() && has_char_styles();
  for (std::size_t i = 0; i < chain.frames.size(); ++i) {
    const std::uint64_t frame = chain.frames[i];
    remove_children(*tx, scene.find(frame));
    const bool has_flow = i < flow.frames.size();
    tx->set_attr(frame, "data-fnwa-text",
                 has_flow ? xml_text_encode(flow.frames[i].text) : std::string());
    const bool styled_frame = i == 0 && styled;
    if (styled_frame) {
      tx->set_attr(frame, "data-fnwa-charstyles", encoded);
    } else {
      remove_attr_if_present(*tx, scene.find(frame), frame, "data-fnwa-charstyles");
    }
    if (!has_flow) continue;
    std::uint64_t k = 0;
    for (const AreaTspan& line : flow.frames[i].reflow.tspans) {
      tx->insert(frame, k++,
                 styled_frame ? makeStyledAreaTspan(line)
                              : make_area_tspan(line, xml_text_encode(line.text)));
    }
  }
  if (styled) declare_swatch_prefix(scene, *tx, char_styles);
  text_node_nid = 0;
}

void TextEditor::reflowChainFromAttrTx(std::uint64_t head, Transaction& t) {
  if (!measure) return;
  // The chain from `head`, each frame once; a broken link ends it at the last good frame.
  std::vector<std::uint64_t> frames;
  std::vector<AreaFrame> boxes;
  std::vector<AreaAttrs> attrs;
  for (std::uint64_t id = head; id != 0;) {
    if (std::find(frames.begin(), frames.end(), id) != frames.end()) break;
    const Node* node = scene.find(id);
    if (!node || !node->find("data-fnwa-area")) break;
    frames.push_back(id);
    boxes.push_back(readAreaFrame(id));
    attrs.push_back(readAreaAttrs(id));
    const Attr* next = node->find("data-fnwa-thread-next");
    id = next && !next->value.empty() ? findByAttrId(next->value) : 0;
  }
  if (frames.empty()) return;
  const Node* head_node = scene.find(head);
  const std::string text = xml_text_decode(head_node->attr("data-fnwa-text"));
  // Line breaks come from each frame's own font: stored character styles do not move them.
  const AreaChainReflow flow = reflow_thread_chain(text, boxes, attrs, measure, nullptr);
  const std::string stored_runs = head_node->attr("data-fnwa-charstyles");
  const std::vector<CharStyleRun> runs =
      stored_runs.empty() ? std::vector<CharStyleRun>{} : parse_char_style_runs(stored_runs);
  const double head_size = leading_number(head_node->attr("font-size"));
  const double base_size = head_size > 0 ? head_size : 16;
  const CharStyle kNone;

  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::uint64_t frame = frames[i];
    const AreaChainFrame empty;
    const AreaChainFrame& entry = i < flow.frames.size() ? flow.frames[i] : empty;
    remove_children(t, scene.find(frame));
    t.set_attr(frame, "data-fnwa-text", xml_text_encode(entry.text));
    const bool styled = i == 0 && !runs.empty();
    if (!styled) remove_attr_if_present(t, scene.find(frame), frame, "data-fnwa-charstyles");
    std::uint64_t k = 0;
    for (const AreaTspan& line : entry.reflow.tspans) {
      if (!styled) {
        t.insert(frame, k++, make_area_tspan(line, xml_text_encode(line.text)));
        continue;
      }
      Node span = make_area_tspan(line, std::string());
      // UTF-16 position of the line's start: the runs count in those units.
      std::size_t u = 0;
      const std::size_t stop = std::min(line.start, entry.text.size());
      for (std::size_t p = 0; p < stop;) {
        const std::size_t len = code_point_length(entry.text, p);
        u += code_point_u16_units(entry.text, p, len);
        p += len;
      }
      AreaRunState run;
      const std::string& s = line.text;
      for (std::size_t p = 0; p < s.size();) {
        const std::size_t len = code_point_length(s, p);
        const CharStyle* style = &kNone;
        for (const CharStyleRun& r : runs) {
          if (r.s <= u && u < r.e) {
            style = &r.st;
            break;
          }
        }
        std::string signature = char_style_key(*style);
        if (run.pending && signature != run.signature) flush_area_run(span, run, base_size);
        run.text.append(s, p, len);
        run.style = *style;
        run.signature = std::move(signature);
        run.pending = true;
        u += code_point_u16_units(s, p, len);
        p += len;
      }
      flush_area_run(span, run, base_size);
      t.insert(frame, k++, std::move(span));
    }
  }
  text_node_nid = 0;
}

void TextEditor::reflowChainFromAttr(std::uint64_t head) {
  if (tx) reflowChainFromAttrTx(head, *tx);
}

std::map<std::string, std::string> text_element_style_report(const Node& text_element) {
  const CharStyle base = text_base_char_style(&text_element);
  const double font_size = font_size_of(&text_element);
  // Runs in document order; each tspan level carries the style inherited down to it.
  std::vector<CharStyle> runs;
  struct Item {
    const Node* node;
    CharStyle inherited;
  };
  std::vector<Item> stack;
  for (auto it = text_element.children.rbegin(); it != text_element.children.rend(); ++it) {
    stack.push_back({&*it, {}});
  }
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    const Node& n = *item.node;
    if (n.type == NodeType::Text) {
      const std::string decoded = xml_text_decode(n.text);
      if (decoded.find_first_not_of(" \t\n\r") != std::string::npos) {
        runs.push_back(std::move(item.inherited));
      }
      continue;
    }
    if (!n.is_element() || localName(n.tag) != "tspan") continue;
    CharStyle style = std::move(item.inherited);
    for (auto& [key, value] : span_char_style(n, font_size)) {
      if (!value.empty()) style[key] = value;
    }
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) {
      stack.push_back({&*it, style});
    }
  }
  std::map<std::string, std::string> report;
  for (const char* key : kReportCharStyleKeys) {
    const auto bt = base.find(key);
    report[key] = bt == base.end() ? std::string() : bt->second;
  }
  if (runs.empty()) return report;
  const std::map<std::string, std::string> base_values = report;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    for (const char* key : kReportCharStyleKeys) {
      const auto it = runs[r].find(key);
      const std::string& value =
          it != runs[r].end() && !it->second.empty() ? it->second : base_values.at(key);
      std::string& out = report[key];
      if (r == 0) {
        out = value;
      } else if (out != kMixedMarker && out != value) {
        out = kMixedMarker;
      }
    }
  }
  return report;
}

}  // namespace svgscene
