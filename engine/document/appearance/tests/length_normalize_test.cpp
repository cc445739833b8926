#include "document/appearance/length_normalize.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/tests/document_test_util.h"
#include "scene/reader.h"

namespace svgscene {
namespace {

using testing::element_with_id;
using testing::last_label;
using testing::text_of;
using testing::undo_steps;

// The pass as loading runs it: in a "length-normalize" transaction, rolled back when it
// changed nothing.
struct LoadedDocument {
  std::unique_ptr<Scene> scene;
  int length_edits = 0;
};

LoadedDocument load_document(const std::string& text) {
  LoadedDocument out;
  out.scene = std::make_unique<Scene>(parse(text));
  Transaction tx = out.scene->begin("length-normalize");
  out.length_edits = tx_normalize_lengths(tx, *out.scene);
  if (out.length_edits < 1)
    out.scene->rollback(tx);
  else
    out.scene->commit(tx);
  return out;
}

// Runs the pass the way loading does and returns the scene.
struct Normalized {
  explicit Normalized(const std::string& svg) : loaded(load_document(svg)) {}
  std::string get(const std::string& id, const std::string& name) const {
    const Node* n = element_with_id(loaded.scene->root(), id);
    return n ? n->attr(name) : std::string("<missing>");
  }
  LoadedDocument loaded;
};

TEST(LengthNormalizeTest, OuterSizeInPointsAgainstTheViewBox) {
  struct Case {
    const char* svg_attrs;
    const char* width;
    const char* height;
    int edits;
  } cases[] = {
      // Within 0.02 of the viewBox: the viewBox size itself.
      {R"(width="210mm" height="297mm" viewBox="0 0 595.276 841.89")", "595.276", "841.89", 2},
      {R"(width="210mm" height="297mm" viewBox="0 0 210 297")", "595.275591", "841.889764", 2},
      // No usable viewBox: user units from the first step.
      {R"(width="210mm" height="297mm" viewBox="0 0 0 297")", "793.700787", "1122.519685", 2},
      {R"(width="800px" height="10 PX")", "800", "10", 2},
      {R"(width="100%" height="50")", "100%", "50", 0},
      {R"(width="1in" height="2pc" viewBox="0,0,72,24")", "72", "24", 2},
      {R"(width="1e308in" height="1e308mm")", "1e308in", "1e308mm", 0},
  };
  for (const Case& c : cases) {
    Normalized n(std::string("<svg id=\"root\" ") + c.svg_attrs + "/>");
    EXPECT_EQ(n.get("root", "width"), c.width) << c.svg_attrs;
    EXPECT_EQ(n.get("root", "height"), c.height) << c.svg_attrs;
    EXPECT_EQ(n.loaded.length_edits, c.edits) << c.svg_attrs;
  }
}

TEST(LengthNormalizeTest, PercentagesFollowTheNearestViewport) {
  Normalized n(R"(<svg viewBox="0 0 400 300">
  <rect id="r" width="50%" height="50%" x="1in" rx="2mm"/>
  <circle id="c" r="10%" cx="1em"/>
  <svg id="inner" width="50%" height="50%"><rect id="ir" width="50%" height="100%"/></svg>
  <svg id="half" width="50%"><rect id="hr" width="50%"/></svg>
  <symbol id="sym" viewBox="0 0 10 20"><rect id="sr" width="50%" height="50%"/></symbol>
  <line id="l" x1="1in" y2="2cm" x2="5" y1="1,5mm"/>
  <text id="t" x="1 2 3" y="12pt" dy="1q">a</text>
</svg>)");
  struct Expect {
    const char* id;
    const char* name;
    const char* value;
  } expects[] = {
      {"r", "width", "200"},     {"r", "height", "150"},     {"r", "x", "96"},
      {"r", "rx", "7.559055"},   {"c", "r", "35.355339"},    {"c", "cx", "1em"},
      {"inner", "width", "200"}, {"inner", "height", "150"}, {"ir", "width", "100"},
      {"ir", "height", "150"},   {"half", "width", "200"},   {"hr", "width", "50%"},
      {"sr", "width", "5"},      {"sr", "height", "10"},     {"l", "x1", "96"},
      {"l", "y2", "75.590551"},  {"l", "x2", "5"},           {"l", "y1", "1,5mm"},
      {"t", "x", "1 2 3"},       {"t", "y", "16"},           {"t", "dy", "0.944882"},
  };
  for (const Expect& e : expects) EXPECT_EQ(n.get(e.id, e.name), e.value) << e.id << " " << e.name;
  EXPECT_EQ(undo_steps(*n.loaded.scene), 1u);
  EXPECT_EQ(last_label(*n.loaded.scene), "length-normalize");
}

TEST(LengthNormalizeTest, EditsComeInDocumentAndTableOrder) {
  Document doc = parse(R"(<svg><line x2="1in" y2="2cm" x1="1in"/><rect width="1in"/></svg>)");
  std::vector<LengthEdit> edits;
  collect_length_edits(doc.root, LengthViewport{}, edits);
  ASSERT_EQ(edits.size(), 4u);
  EXPECT_EQ(edits[0].name, "x1");
  EXPECT_EQ(edits[1].name, "x2");
  EXPECT_EQ(edits[2].name, "y2");
  EXPECT_EQ(edits[3].name, "width");
}

TEST(LengthNormalizeTest, ReferencedContentIsLeftAlone) {
  Normalized n(R"SVG(<svg viewBox="0 0 100 100"><defs>
  <linearGradient><stop/><rect id="g" width="1in"/></linearGradient>
  <pattern><rect id="p" width="1in"/></pattern>
  <clipPath><rect id="cp" width="1in"/></clipPath>
  <mask><rect id="m" width="1in"/></mask>
  <marker><rect id="mk" width="1in"/></marker>
  <filter><feImage id="fi" width="1in"/></filter>
  <rect id="d" width="1in"/>
</defs><path id="path" d="M0 0" width="1in" style="width:1in" transform="scale(1in)"/></svg>)SVG");
  for (const char* id : {"g", "p", "cp", "m", "mk", "fi", "path"})
    EXPECT_EQ(n.get(id, "width"), "1in") << id;
  EXPECT_EQ(n.get("d", "width"), "96");
}

TEST(LengthNormalizeTest, UnitlessDocumentRollsBack) {
  const std::string svg = R"(<svg width="10" height="20"><rect width="5" x="-3e2"/></svg>)";
  LoadedDocument loaded = load_document(svg);
  EXPECT_EQ(loaded.length_edits, 0);
  EXPECT_EQ(undo_steps(*loaded.scene), 0u);
  EXPECT_EQ(text_of(*loaded.scene), svg);
}

TEST(LengthNormalizeTest, SplittingLengths) {
  struct Case {
    const char* text;
    bool ok;
    double number;
    const char* unit;
  } cases[] = {
      {" 10 PX ", true, 10, "px"}, {"12.5mm", true, 12.5, "mm"}, {"-3", true, -3, ""},
      {"50%", true, 50, "%"},      {"5%%", true, 5, "%%"},       {"", false, 0, ""},
      {"px", false, 0, ""},        {"10px;", false, 0, ""},      {"1,5mm", false, 0, ""},
      {"inf", false, 0, ""},       {"nan", false, 0, ""},        {"1e999", false, 0, ""},
  };
  for (const Case& c : cases) {
    auto s = split_length_unit(c.text);
    ASSERT_EQ(s.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(s->number, c.number) << c.text;
    EXPECT_EQ(s->unit, c.unit) << c.text;
  }
  EXPECT_FALSE(length_to_user_units("%%", LengthAxis::horizontal, {10, 10, true}, 5));
  EXPECT_FALSE(length_to_user_units("%", LengthAxis::horizontal, {10, 10, false}, 5));
  EXPECT_FALSE(length_to_user_units("em", LengthAxis::horizontal, {}, 5));
  EXPECT_FALSE(length_to_user_units("in", LengthAxis::horizontal, {}, 1e308));
}

TEST(LengthNormalizeTest, HugeLengthsStayFinite) {
  Normalized n(R"(<svg><rect id="r" width="1e303mm" height="1.5e308pt" x="-1e308in"/></svg>)");
  EXPECT_EQ(n.get("r", "width"), "3.779527559055118e+303");
  EXPECT_EQ(n.get("r", "height"), "1.5e308pt");
  EXPECT_EQ(n.get("r", "x"), "-1e308in");
}

TEST(LengthNormalizeTest, DeepTreeDoesNotOverflow) {
  constexpr int kDepth = 100000;
  std::string svg = "<svg>";
  for (int i = 0; i < kDepth; ++i) svg += "<g>";
  svg += "<rect id=\"deep\" width=\"1in\"/>";
  for (int i = 0; i < kDepth; ++i) svg += "</g>";
  svg += "</svg>";
  Document doc = parse(svg);
  std::vector<LengthEdit> edits;
  collect_length_edits(doc.root, LengthViewport{}, edits);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].value, "96");
}

}  // namespace
}  // namespace svgscene
