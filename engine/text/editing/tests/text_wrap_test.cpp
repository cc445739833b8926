// Text wraps: an area text flowing around other objects, made and released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_test_util.h"
#include "scene/writer.h"
#include "text/editing/code_points.h"
#include "text/editing/text_editor.h"

namespace svgscene {
namespace {

using testing::nid_of;
using testing::svg_doc;

constexpr auto& fake_measure = testing::code_point_measure;

constexpr const char* kArea =
    "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" data-fnwa-text=\"ab\"/>";

struct Wrap {
  explicit Wrap(const std::string& content) : scene(svg_doc(content)) {}
  std::uint64_t id(const char* name) const { return nid_of(scene.root(), name); }
  std::uint64_t child(std::size_t i) const { return scene.root().children[0].children[i].nid; }
  std::string attr(std::uint64_t n, const char* a) const { return scene.find(n)->attr(a); }
  bool has(std::uint64_t n, const char* a) const { return scene.find(n)->find(a) != nullptr; }
  TextEditor& open(std::uint64_t n) {
    editor.emplace(scene, n);
    editor->measure = fake_measure;
    return *editor;
  }
  Scene scene;
  std::optional<TextEditor> editor;
};

TEST(TextWrap, Caps) {
  Wrap w(std::string(kArea) +
         "<rect id=\"r\" width=\"5\" height=\"5\"/><text id=\"p\">point</text>"
         "<text id=\"u\" data-fnwa-area=\"9,9\"/>"
         "<text id=\"s\" data-fnwa-area=\"9,9\" data-fnwa-charstyles=\"\"/>"
         "<text id=\"k\" data-fnwa-area=\"9,9\" data-fnwa-para-engine=\"skia\"/>"
         "<rect id=\"o\" data-fnwa-wrap-text=\"#t\"/>");
  struct Case {
    const char* name;
    std::vector<const char*> sel;
    bool make, release;
  };
  const Case cases[] = {
      {"text and rect", {"t", "r"}, true, false},
      {"two area texts", {"t", "u", "r"}, false, false},
      {"point text too", {"t", "p", "r"}, false, false},
      {"stored styles", {"s", "r"}, false, false},
      {"outside engine", {"k", "r"}, false, false},
      {"wrapped object alone", {"o"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint64_t> nids;
    for (const char* n : c.sel) nids.push_back(w.id(n));
    const TextEditor::WrapCaps caps = TextEditor::wrap_caps(w.scene, nids);
    EXPECT_EQ(caps.make, c.make);
    EXPECT_EQ(caps.release, c.release);
  }
  EXPECT_EQ(TextEditor::wrap_owner_text(w.scene, {w.id("o")}), w.id("t"));
  EXPECT_FALSE(TextEditor::wrap_caps(w.scene, {}).make);
}

TEST(TextWrap, MakeListsObjectsAndRefusesTheSameWrapTwice) {
  Wrap w(std::string(kArea) + "<rect width=\"5\" height=\"5\"/><ellipse id=\"e\" rx=\"3\"/>");
  const std::uint64_t t = w.id("t");
  const std::uint64_t rect = w.child(1);
  TextEditor& ed = w.open(t);
  ASSERT_TRUE(ed.wrap_make({t, rect, w.id("e"), rect}));
  EXPECT_EQ(ed.tx->set.label, "Make Text Wrap");
  ed.end_session();
  const std::string rect_id = w.attr(rect, "id");
  ASSERT_FALSE(rect_id.empty());
  EXPECT_EQ(w.attr(t, "data-fnwa-wrap-targets"), rect_id + " e");
  EXPECT_EQ(w.attr(t, "data-fnwa-wrap-offset"), "6");
  EXPECT_EQ(w.attr(rect, "data-fnwa-wrap-text"), "t");
  EXPECT_EQ(w.attr(w.id("e"), "data-fnwa-wrap-text"), "t");

  const std::size_t steps = w.scene.history.steps.size();
  EXPECT_FALSE(ed.wrap_make({rect, w.id("e")}));
  EXPECT_FALSE(ed.tx.has_value());
  EXPECT_EQ(w.scene.history.steps.size(), steps);
}

TEST(TextWrap, RefusedWithASessionOpen) {
  Wrap w(std::string(kArea) + "<rect id=\"r\"/>");
  TextEditor& ed = w.open(w.id("t"));
  ed.ensureSession();
  EXPECT_FALSE(ed.wrap_make({w.id("r")}));
  EXPECT_FALSE(w.has(w.id("t"), "data-fnwa-wrap-targets"));
  ed.end_session();
}

TEST(TextWrap, Release) {
  const std::string doc =
      "<text id=\"t\" font-size=\"10\" data-fnwa-area=\"100,100\" data-fnwa-wrap-offset=\"6\" "
      "data-fnwa-wrap-targets=\"#a, b\"/>"
      "<rect id=\"a\" data-fnwa-wrap-text=\"t\"/><rect id=\"b\" data-fnwa-wrap-text=\"t\"/>"
      "<rect id=\"c\"/>";
  {
    Wrap w(doc);
    TextEditor& ed = w.open(w.id("t"));
    ASSERT_TRUE(ed.wrap_release({}));
    EXPECT_EQ(ed.tx->set.label, "Release Text Wrap");
    ed.end_session();
    for (const char* n : {"a", "b"}) EXPECT_FALSE(w.has(w.id(n), "data-fnwa-wrap-text"));
    EXPECT_FALSE(w.has(w.id("t"), "data-fnwa-wrap-targets"));
    EXPECT_FALSE(w.has(w.id("t"), "data-fnwa-wrap-offset"));
  }
  {
    Wrap w(doc);
    TextEditor& ed = w.open(w.id("t"));
    ASSERT_TRUE(ed.wrap_release({w.id("a")}));
    ed.end_session();
    EXPECT_EQ(w.attr(w.id("t"), "data-fnwa-wrap-targets"), "b");
    EXPECT_EQ(w.attr(w.id("t"), "data-fnwa-wrap-offset"), "6");
    EXPECT_FALSE(w.has(w.id("a"), "data-fnwa-wrap-text"));
    EXPECT_TRUE(w.has(w.id("b"), "data-fnwa-wrap-text"));
  }
  {
    Wrap w(doc);
    TextEditor& ed = w.open(w.id("t"));
    EXPECT_FALSE(ed.wrap_release({w.id("c")}));
    EXPECT_FALSE(ed.tx.has_value());
  }
}

}  // namespace
}  // namespace svgscene
