#include "render/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scene/reader.h"

namespace svgscene {
namespace {

const Node* find_tag(const Node& root, const std::string& tag) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element() && n->tag == tag) return n;
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

struct Laid {
  std::vector<TextChunk> chunks;
  std::vector<const Node*> sources;
  RenderStats stats;
  int advanced() const {
    auto it = stats.unsupported_by_kind.find("text-advanced");
    return it == stats.unsupported_by_kind.end() ? 0 : it->second;
  }
};

// Lays out the document's first text element (its x and y as the start, like text drawing).
Laid lay(const Document& doc, bool outline = false, double stroke_scale = 1) {
  Laid out;
  const Node* text = find_tag(doc.root, "text");
  EXPECT_NE(text, nullptr);
  IdMap ids;
  build_id_index(doc.root, ids);
  Ctx ctx;
  ctx.stats = &out.stats;
  ctx.id_map = &ids;
  ctx.outline_mode = outline;
  ctx.text_stroke_scale = stroke_scale;
  const Node* svg = find_tag(doc.root, "svg");
  const ComputedStyle style = resolve_style(resolve_style(ComputedStyle{}, *svg), *text);
  int current = -1;
  double x = text->num("x", 0), y = text->num("y", 0);
  layout_text_chunks(ctx, *text, style, out.chunks, current, x, y, &out.sources);
  return out;
}

Laid lay(const std::string& body, bool outline = false, double stroke_scale = 1) {
  const Document doc = parse("<svg>" + body + "</svg>");
  return lay(doc, outline, stroke_scale);
}

TEST(TextLayout, ChunksStartWhereAnElementGivesAPosition) {
  const Document doc = parse("<svg><text x='10' y='20'>A<tspan>B</tspan>C</text></svg>");
  Laid l = lay(doc);
  ASSERT_EQ(l.chunks.size(), 1u);
  EXPECT_EQ(l.chunks[0].x, 10);
  EXPECT_EQ(l.chunks[0].y, 20);
  ASSERT_EQ(l.chunks[0].runs.size(), 3u);
  EXPECT_EQ(l.chunks[0].runs[0].text, "A");
  EXPECT_EQ(l.chunks[0].runs[1].text, "B");
  EXPECT_EQ(l.chunks[0].runs[2].text, "C");
  const Node* text = find_tag(doc.root, "text");
  ASSERT_EQ(l.sources.size(), 3u);
  EXPECT_EQ(l.sources[0], &text->children[0]);
  EXPECT_EQ(l.sources[1], &text->children[1].children[0]);
  EXPECT_EQ(l.sources[2], &text->children[2]);

  l = lay("<text x='10' y='20' text-anchor='middle'>A<tspan x='50'>B</tspan>C</text>");
  ASSERT_EQ(l.chunks.size(), 2u);
  EXPECT_EQ(l.chunks[0].x, 10);
  EXPECT_EQ(l.chunks[0].anchor, 1u);
  ASSERT_EQ(l.chunks[0].runs.size(), 1u);
  EXPECT_EQ(l.chunks[1].x, 50);
  EXPECT_EQ(l.chunks[1].y, 20);
  ASSERT_EQ(l.chunks[1].runs.size(), 2u);
  EXPECT_EQ(l.chunks[1].runs[1].text, "C");
  EXPECT_EQ(l.advanced(), 0);
}

TEST(TextLayout, WhatIsNotLaidOutIsCounted) {
  struct Case {
    const char* body;
    double x;
    double y;
    int advanced;
    std::size_t runs;
  };
  const Case cases[] = {
      {"<text>Hi</text>", 0, 0, 0, 1},
      {"<text x='3' dy='5'>Hi</text>", 3, 5, 0, 1},
      {"<text dx='1' dy='5' rotate='9'>Hi</text>", 1, 5, 1, 1},
      {"<text>A<textPath href='#p'>B</textPath><tref/></text>", 0, 0, 1, 1},
      // A tref adds the referenced element's characters in its own style.
      {"<text><tref href='#s' font-size='9'/></text><desc id='s'>R<a>ef</a></desc>", 0, 0, 0, 1},
      {"<text><g/><desc/></text>", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Laid l = lay(c.body);
    ASSERT_EQ(l.chunks.size(), 1u) << c.body;
    EXPECT_EQ(l.chunks[0].x, c.x) << c.body;
    EXPECT_EQ(l.chunks[0].y, c.y) << c.body;
    EXPECT_EQ(l.advanced(), c.advanced) << c.body;
    EXPECT_EQ(l.chunks[0].runs.size(), c.runs) << c.body;
  }
}

TEST(TextLayout, CharacterPositionsStartChunks) {
  // x and y lists place characters one by one (white space collapsed first); a tspan's own list
  // wins over its text's; characters past a list's end flow on.
  struct Case {
    const char* body;
    std::vector<std::pair<double, double>> starts;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"<text x='10 20 30' y='5'>Hi</text>", {{10, 5}, {20, 5}}, {"H", "i"}},
      {"<text x='10 20' y='5 6'>  a  bc </text>", {{10, 5}, {20, 6}}, {"a", " bc "}},
      {"<text x='1' y='2'><tspan x='7 8'>ab</tspan>c</text>", {{7, 2}, {8, 2}}, {"a", "bc"}},
      {"<text x='0 50' y='9'>a<tspan>b</tspan></text>", {{0, 9}, {50, 9}}, {"a", "b"}},
      {"<text font-size='10' x='0' y='0' dy='1em 2'>ab</text>", {{0, 10}, {0, 12}}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    const Laid l = lay(c.body);
    ASSERT_EQ(l.chunks.size(), c.starts.size()) << c.body;
    for (std::size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_EQ(l.chunks[i].y, c.starts[i].second) << c.body << " " << i;
      if (i == 0 || c.starts[i].first != 0) {
        EXPECT_EQ(l.chunks[i].x, c.starts[i].first) << c.body;
      }
      std::string text;
      for (const TextRun& r : l.chunks[i].runs) text += r.text;
      EXPECT_EQ(text, c.texts[i]) << c.body << " " << i;
    }
  }
}

TEST(TextLayout, RunsCarryTheStyle) {
  Laid l =
      lay("<text font-family='DejaVu Serif' font-size='30' font-weight='bold' fill='#ff0000' "
          "fill-opacity='0.5' stroke='blue' stroke-width='4' stroke-dasharray='2 6' "
          "stroke-dashoffset='1' stroke-linecap='round' stroke-linejoin='bevel' letter-spacing='3' "
          "word-spacing='7' xml:space='preserve' text-decoration='underline'>A</text>",
          false, 0.5);
  ASSERT_EQ(l.chunks.size(), 1u);
  ASSERT_EQ(l.chunks[0].runs.size(), 1u);
  const TextRun& r = l.chunks[0].runs[0];
  EXPECT_EQ(r.font.familyList, "DejaVu Serif");
  EXPECT_EQ(r.font.size, 30);
  EXPECT_EQ(r.font.cssWeight, 700);
  EXPECT_EQ(r.font.letterSpacing, 0);
  EXPECT_EQ(r.letterSpacing, 3);
  EXPECT_EQ(r.wordSpacing, 7);
  EXPECT_TRUE(r.preserveSpace);
  EXPECT_EQ(r.decoration, 1u);
  EXPECT_TRUE(r.hasFill);
  EXPECT_EQ(r.fill.color, 0x80FF0000u);
  EXPECT_FALSE(r.fill.shader);
  ASSERT_TRUE(r.hasStroke);
  EXPECT_EQ(r.stroke.color, 0xFF0000FFu);
  EXPECT_EQ(r.stroke.strokeWidth, 2);  // times the text stroke scale
  EXPECT_EQ(r.stroke.cap, CAIRO_LINE_CAP_ROUND);
  EXPECT_EQ(r.stroke.join, CAIRO_LINE_JOIN_BEVEL);
  EXPECT_EQ(r.stroke.dashes, (std::vector<double>{1, 3}));
  EXPECT_EQ(r.stroke.dashOffset, 0.5);

  // Outline mode: black fill, no stroke.
  l = lay("<text fill='red' stroke='red'>A</text>", true);
  EXPECT_TRUE(l.chunks[0].runs[0].hasFill);
  EXPECT_EQ(l.chunks[0].runs[0].fill.color, 0xFF000000u);
  EXPECT_FALSE(l.chunks[0].runs[0].hasStroke);

  for (const char* body : {"<text stroke='red' stroke-width='0'>A</text>",
                           "<text stroke='none' stroke-width='5'>A</text>"}) {
    l = lay(body);
    EXPECT_FALSE(l.chunks[0].runs[0].hasStroke) << body;
  }
  l = lay("<text fill='none'>A</text>");
  EXPECT_FALSE(l.chunks[0].runs[0].hasFill);
}

TEST(TextLayout, PaintServersWithoutAShaderFallBackToTheColour) {
  // A gradient reference with no text box, and a reference to something that is no gradient.
  const Laid l =
      lay("<defs><linearGradient id='g'><stop offset='0' stop-color='red'/></linearGradient>"
          "<rect id='r'/></defs>"
          "<text fill='url(#g) green'>A<tspan fill='url(#r) blue'>B</tspan></text>");
  ASSERT_EQ(l.chunks[0].runs.size(), 2u);
  EXPECT_FALSE(l.chunks[0].runs[0].fill.shader);
  EXPECT_EQ(l.chunks[0].runs[0].fill.color, 0xFF008000u);
  EXPECT_EQ(l.chunks[0].runs[1].fill.color, 0xFF0000FFu);
  EXPECT_EQ(l.stats.unsupported_by_kind.count("text-gradient"), 1u);
}

TEST(TextLayout, CharacterDataIsAlwaysValidUtf8) {
  struct Case {
    std::string body;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"&amp;&#65;&#x42;", "&AB"},
      {"a\xED\xA0\x80z", "a\xEF\xBF\xBDz"},    // an encoded surrogate in the source
      {"\xC3", "\xEF\xBF\xBD"},                // a cut sequence
      {"\xEF\xBF\xBD ok", "\xEF\xBF\xBD ok"},  // a real replacement character stays
      {"<![CDATA[a<b&amp;]]>", "a<b&amp;"},    // CDATA is literal
  };
  for (const Case& c : cases) {
    const Laid l = lay("<text>" + c.body + "</text>");
    ASSERT_EQ(l.chunks.size(), 1u) << c.body;
    ASSERT_EQ(l.chunks[0].runs.size(), 1u) << c.body;
    EXPECT_EQ(l.chunks[0].runs[0].text, c.text) << c.body;
  }
}

TEST(TextLayout, DeepNestingIsBounded) {
  std::string body = "<text>";
  for (int i = 0; i < 5000; ++i) body += "<tspan>";
  body += "deep";
  for (int i = 0; i < 5000; ++i) body += "</tspan>";
  body += "</text>";
  const Laid l = lay(body);
  ASSERT_EQ(l.chunks.size(), 1u);
  EXPECT_TRUE(l.chunks[0].runs.empty());
  EXPECT_EQ(l.advanced(), 1);
}

TEST(TextLayout, IdsAndReferences) {
  const Document doc = parse(
      "<svg id='root'><g id='a'><path id='p'/></g><rect id='a'/><rect id=''/>"
      "<text><tspan/><textPath id='tp'/><textPath/></text></svg>");
  IdMap ids;
  build_id_index(doc.root, ids);
  EXPECT_EQ(ids.count(""), 0u);
  ASSERT_EQ(ids.count("a"), 1u);
  EXPECT_EQ(ids["a"]->tag, "g");  // the first in document order
  Ctx ctx;
  ctx.id_map = &ids;
  EXPECT_EQ(lookup_id(ctx, "p"), ids["p"]);
  EXPECT_EQ(lookup_id(ctx, ""), nullptr);
  EXPECT_EQ(lookup_id(ctx, "nothing"), nullptr);
  EXPECT_EQ(href_target("#p"), "p");
  EXPECT_EQ(href_target("p"), "p");
  EXPECT_EQ(href_target("#"), "");
  const Node* text = find_tag(doc.root, "text");
  ASSERT_NE(text, nullptr);
  const Node* tp = find_text_path_child(*text);
  ASSERT_NE(tp, nullptr);
  EXPECT_EQ(tp->attr("id"), "tp");
  EXPECT_EQ(find_text_path_child(*find_tag(doc.root, "g")), nullptr);
}

}  // namespace
}  // namespace svgscene
