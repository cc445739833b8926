// Rebuilding a thread of area frames from the text and styles its head stores.
#include <gtest/gtest.h>

#include <string>

#include "editor_test_util.h"
#include "scene/writer.h"
#include "text/editing/char_styles.h"
#include "text/editing/code_points.h"
#include "text/editing/text_editor.h"

namespace svgscene {
namespace {

using testing::inner_markup;
using testing::nid_of;
using testing::svg_doc;

constexpr auto& fake_measure = testing::code_point_measure;

// A frame 60 wide and one line high at size 10.
std::string frame(const char* id, const char* next, const std::string& extra = "") {
  std::string s = std::string("<text id=\"") + id + "\" font-size=\"10\" data-fnwa-area=\"60,14\"";
  if (next) s += std::string(" data-fnwa-thread-next=\"") + next + "\"";
  return s + " " + extra + "><tspan>stale</tspan></text>";
}

struct Chain {
  explicit Chain(const std::string& content) : scene(svg_doc(content)) {}
  std::uint64_t id(const char* name) const { return nid_of(scene.root(), name); }
  std::string attr(const char* node, const char* name) const {
    return scene.find(id(node))->attr(name);
  }
  // Rebuilds the chain from `head` in one committed transaction.
  void reflow(const char* head) {
    TextEditor ed(scene, id(head));
    ed.measure = fake_measure;
    Transaction t = scene.begin("Thread", false);
    ed.reflowChainFromAttrTx(id(head), t);
    scene.commit(t);
  }
  Scene scene;
};

TEST(ChainReflow, TextThatFitsTheHeadEmptiesLaterFrames) {
  Chain c(frame("a", "b", "data-fnwa-text=\"hi\"") +
          frame("b", nullptr, "data-fnwa-text=\"old\" data-fnwa-charstyles=\"xx\""));
  c.reflow("a");
  EXPECT_EQ(c.attr("a", "data-fnwa-text"), "hi");
  EXPECT_EQ(c.attr("b", "data-fnwa-text"), "");
  EXPECT_FALSE(c.scene.find(c.id("b"))->find("data-fnwa-charstyles"));
  const std::string b = inner_markup(c.scene, c.id("b"));
  EXPECT_EQ(b.find("stale"), std::string::npos);
  EXPECT_EQ(b.rfind("<tspan", 0), 0u);
  EXPECT_EQ(b.find("<tspan", 1), std::string::npos);  // one empty line
  EXPECT_EQ(b.substr(b.size() - 10), "\"></tspan>");  // without content
}

TEST(ChainReflow, SpillsThroughThreeFramesAndStopsAtALoop) {
  Chain c(frame("a", "#b", "data-fnwa-text=\"aaa bbb ccc\"") + frame("b", "c") + frame("c", "a"));
  c.reflow("a");
  EXPECT_EQ(c.attr("a", "data-fnwa-text"), "aaa bbb ccc");
  EXPECT_EQ(c.attr("b", "data-fnwa-text"), "bbb ccc");
  EXPECT_EQ(c.attr("c", "data-fnwa-text"), "ccc");
  EXPECT_NE(inner_markup(c.scene, c.id("a")).find(">aaa"), std::string::npos);
  EXPECT_NE(inner_markup(c.scene, c.id("c")).find(">ccc</tspan>"), std::string::npos);
  // The link back to the head ended the chain: the head was written once.
  EXPECT_EQ(inner_markup(c.scene, c.id("a")).find("ccc"), std::string::npos);
}

TEST(ChainReflow, HeadRunsBecomeStyledSpansAfterWideCharacters) {
  // U+1F600 takes two UTF-16 units: the bold run over units 3..6 is "bb" after "😀 ".
  const std::string runs = encode_char_style_runs({CharStyleRun{3, 5, CharStyle{{"fw", "bold"}}}});
  Chain c(
      frame("a", "b",
            "data-fnwa-text=\"\xF0\x9F\x98\x80 bb cc dd\" data-fnwa-charstyles=\"" + runs + "\"") +
      frame("b", nullptr, "data-fnwa-charstyles=\"" + runs + "\""));
  c.reflow("a");
  EXPECT_EQ(c.attr("a", "data-fnwa-charstyles"), runs);
  const std::string a = inner_markup(c.scene, c.id("a"));
  EXPECT_NE(a.find("\xF0\x9F\x98\x80 <tspan"), std::string::npos) << a;
  EXPECT_NE(a.find(">bb</tspan></tspan>"), std::string::npos) << a;
  EXPECT_NE(a.find("bold"), std::string::npos);
  EXPECT_FALSE(c.scene.find(c.id("b"))->find("data-fnwa-charstyles"));
  EXPECT_EQ(inner_markup(c.scene, c.id("b")).find("bold"), std::string::npos);
}

TEST(ChainReflow, NeedsASessionOrATransaction) {
  Chain c(frame("a", nullptr, "data-fnwa-text=\"hi\""));
  const std::string before = serialize(c.scene.root());
  TextEditor ed(c.scene, c.id("a"));
  ed.measure = fake_measure;
  ed.reflowChainFromAttr(c.id("a"));
  EXPECT_EQ(serialize(c.scene.root()), before);
  ed.ensureSession();
  ed.reflowChainFromAttr(c.id("a"));
  ed.end_session();
  EXPECT_NE(inner_markup(c.scene, c.id("a")).find(">hi</tspan>"), std::string::npos);
}

}  // namespace
}  // namespace svgscene
