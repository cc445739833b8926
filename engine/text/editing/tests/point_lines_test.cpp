// Other programs' multi-line point text brought into the editor's form.
#include "text/editing/point_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "editor_test_util.h"
#include "scene/reader.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

using testing::svg_doc;

// The markup after the pass, and the number of texts it changed.
std::pair<std::string, int> normalized(const std::string& content) {
  Document doc = svg_doc(content);
  const int changed = normalize_imported_point_lines(doc.root);
  const std::string out = serialize(doc.root);
  const std::string open = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  return {
      out.substr(out.find(open) + open.size(), out.rfind("</svg>") - out.find(open) - open.size()),
      changed};
}

TEST(PointLines, Cases) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;  // nullptr: unchanged
  };
  const Case cases[] = {
      {"uniform lines hoist style and record leading",
       "<text><tspan x=\"10\" y=\"20\" fill=\"red\">a</tspan>"
       "<tspan x=\"10\" y=\"45\" style=\"fill:red\">b</tspan></text>",
       "<text style=\"fill:red;\" x=\"10\" y=\"20\" data-fnwa-leading=\"25\">"
       "<tspan x=\"10\" y=\"20\">a</tspan><tspan x=\"10\" y=\"45\">b</tspan></text>"},
      {"default leading is not recorded",
       "<text x=\"10\" y=\"20\" font-size=\"10\"><tspan x=\"10\" y=\"20\">a</tspan>"
       "<tspan x=\"10\" y=\"32\">b</tspan></text>",
       nullptr},
      {"editor text kept",
       "<text data-fnwa-text=\"a\"><tspan x=\"1\" y=\"2\">a</tspan>"
       "<tspan x=\"5\" y=\"9\">b</tspan></text>",
       nullptr},
      {"relative font size kept",
       "<text><tspan x=\"1\" y=\"2\" font-size=\"2em\">a</tspan>"
       "<tspan x=\"5\" y=\"9\">b</tspan></text>",
       nullptr},
      {"unknown attribute kept",
       "<text><tspan x=\"1\" y=\"2\" onclick=\"f()\">a</tspan>"
       "<tspan x=\"5\" y=\"9\">b</tspan></text>",
       nullptr},
      {"uneven lines split with separator",
       "<g>\n  <text id=\"t\" class=\"k\" fill=\"blue\"><tspan x=\"1\" y=\"2\" id=\"l1\">a</tspan>"
       "<tspan x=\"5\" y=\"9\" id=\"l2\" class=\"m\" font-weight=\"bold\">b</tspan>"
       "<tspan x=\"5\" y=\"20\"> </tspan></text></g>",
       "<g>\n  <text id=\"t\" fill=\"blue\" x=\"1\" y=\"2\" class=\"k\">a</text>\n  "
       "<text id=\"l2\" fill=\"blue\" x=\"5\" y=\"9\" class=\"k m\" "
       "style=\"font-weight:bold;\">b</text></g>"},
      {"not split where not drawn",
       "<defs><text><tspan x=\"1\" y=\"2\">a</tspan><tspan x=\"5\" y=\"9\">b</tspan></text>"
       "</defs>",
       nullptr},
      {"not split when referenced",
       "<text id=\"t\"><tspan x=\"1\" y=\"2\">a</tspan><tspan x=\"5\" y=\"9\">b</tspan></text>"
       "<use href=\"#t\"/>",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [out, changed] = normalized(c.in);
    EXPECT_EQ(out, c.out ? c.out : c.in);
    EXPECT_EQ(changed, c.out ? 1 : 0);
  }
}

TEST(PointLines, SplitFragmentPastedIntoAScene) {
  Document fragment =
      svg_doc("<text><tspan x=\"1\" y=\"2\">a</tspan><tspan x=\"5\" y=\"9\">b</tspan></text>");
  ASSERT_EQ(normalize_imported_point_lines(fragment.root), 1);
  Scene scene(svg_doc("<rect id=\"r\"/><text id=\"x\">keep</text>"));
  Transaction t = scene.begin("Paste", false);
  const Node& svg = fragment.root.children[0];
  std::vector<std::uint64_t> inserted;
  for (const Node& n : svg.children) {
    inserted.push_back(t.insert(scene.root().children[0].nid, 99, n));
  }
  scene.commit(t);
  ASSERT_EQ(inserted.size(), 2u);
  EXPECT_NE(inserted[0], inserted[1]);
  EXPECT_EQ(scene.find(inserted[1])->attr("y"), "9");
  EXPECT_EQ(scene.find(inserted[0])->children[0].text, "a");
}

TEST(PointLines, Helpers) {
  double v = 0;
  EXPECT_TRUE(parse_px_number(" 12.5px ", v));
  EXPECT_EQ(v, 12.5);
  EXPECT_FALSE(parse_px_number("px", v));
  EXPECT_FALSE(parse_px_number("3pt", v));
  EXPECT_FALSE(parse_px_number("inf", v));
  EXPECT_EQ(merge_style_overrides("fill:red; Stroke : blue;;x", {{"stroke", "g"}}),
            "fill:red;x;stroke:g;");
  EXPECT_TRUE(is_relative_font_size(" 120% "));
  EXPECT_TRUE(is_relative_font_size("1.2EM"));
  EXPECT_FALSE(is_relative_font_size("em"));
  EXPECT_TRUE(is_presentation_property("-inkscape-font-specification"));
}

// One deep input per walker that follows depth.
TEST(PointLines, DeepTreesDoNotExhaustTheStack) {
  constexpr int kDepth = 100000;
  std::string open;
  std::string close;
  for (int i = 0; i < kDepth; ++i) {
    open += "<g>";
    close += "</g>";
  }
  // The walker reaches two texts at the bottom: the one referenced from another deep branch
  // (found by references_id) stays whole, the other is split.
  const std::string lines = "<tspan x=\"1\" y=\"2\">a</tspan><tspan x=\"5\" y=\"9\">b</tspan>";
  Document doc = svg_doc(open + "<text id=\"t\">" + lines + "</text><text>" + lines + "</text>" +
                         close + open + "<use href=\"#t\"/>" + close);
  EXPECT_EQ(normalize_imported_point_lines(doc.root), 1);
  EXPECT_TRUE(references_id(doc.root, "#t"));
  // is_blank_text on a deep element.
  Document blank = svg_doc("<text>" + open + " " + close + "</text>");
  EXPECT_TRUE(is_blank_text(blank.root));
}

}  // namespace
}  // namespace svgscene
