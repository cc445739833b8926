// Threads of area frames: creating, linking, releasing and removing them, and the capability
// test of the thread commands.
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

// A frame 60 wide and one line high at size 10, with an id when `id` is given.
std::string frame(const char* id, const std::string& text, const char* next = nullptr) {
  std::string s = "<text";
  if (id) s += std::string(" id=\"") + id + "\"";
  s += " font-size=\"10\" data-fnwa-area=\"60,14\" data-fnwa-text=\"" + text + "\"";
  if (next) s += std::string(" data-fnwa-thread-next=\"") + next + "\"";
  return s + "/>";
}

struct Threads {
  explicit Threads(const std::string& content) : scene(svg_doc(content)) {}
  std::uint64_t id(const char* name) const { return nid_of(scene.root(), name); }
  const Node& node(const char* name) const { return *scene.find(id(name)); }
  std::string attr(const char* n, const char* a) const { return node(n).attr(a); }
  bool has(const char* n, const char* a) const { return node(n).find(a) != nullptr; }
  std::vector<std::uint64_t> ids(std::initializer_list<const char*> names) const {
    std::vector<std::uint64_t> out;
    for (const char* n : names) out.push_back(id(n));
    return out;
  }
  Scene scene;
};

TEST(Threads, CapsOfSelections) {
  Threads t(frame("a", "A", "b") + frame("b", "") + frame("c", "C", "d") + frame("d", "") +
            frame("e", "E") + frame("f", "F") + "<text id=\"p\">point</text>");
  struct Case {
    const char* name;
    std::vector<std::uint64_t> nids;
    bool create, release, remove;
  };
  const Case cases[] = {
      {"point text", t.ids({"e", "p"}), false, false, false},
      {"single free frame", t.ids({"e"}), false, false, false},
      {"two free frames", t.ids({"e", "f"}), true, false, false},
      {"two threads", t.ids({"a", "c", "e"}), false, true, true},
      {"thread and free", t.ids({"b", "e"}), true, true, true},
      {"nothing", {0, 0}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextEditor::ThreadCaps caps = TextEditor::thread_caps(t.scene, c.nids);
    EXPECT_EQ(caps.create, c.create);
    EXPECT_EQ(caps.release, c.release);
    EXPECT_EQ(caps.remove, c.remove);
  }
}

TEST(Threads, CreateMergesTextsAndGivesIds) {
  Threads t(frame("a", "One") + frame(nullptr, "") + frame("c", "Two"));
  const std::uint64_t middle = t.scene.root().children[0].children[1].nid;
  std::vector<std::uint64_t> sel{t.id("a"), middle, t.id("c")};
  ASSERT_TRUE(TextEditor::thread_create_selection(t.scene, sel, fake_measure));
  EXPECT_EQ(t.attr("a", "data-fnwa-text"), "One\nTwo");
  const std::string middle_id = t.scene.find(middle)->attr("id");
  EXPECT_FALSE(middle_id.empty());
  EXPECT_EQ(t.attr("a", "data-fnwa-thread-next"), middle_id);
  EXPECT_EQ(t.scene.find(middle)->attr("data-fnwa-thread-next"), "c");
  EXPECT_FALSE(t.has("c", "data-fnwa-thread-next"));
  // One line per frame: the chain reflow hands the second paragraph to the middle frame.
  EXPECT_EQ(t.scene.find(middle)->attr("data-fnwa-text"), "Two");
  EXPECT_EQ(t.attr("c", "data-fnwa-text"), "");
  EXPECT_EQ(t.scene.history.steps.back().label, "Create Threaded Text");
}

TEST(Threads, CreateRefusesWithASessionOpen) {
  Threads t(frame("a", "One") + frame("b", "Two"));
  TextEditor ed(t.scene, t.id("a"));
  ed.measure = fake_measure;
  ed.ensureSession();
  const std::string before = serialize(t.scene.root());
  EXPECT_FALSE(ed.thread_create(t.ids({"a", "b"})));
  EXPECT_EQ(serialize(t.scene.root()), before);
  ed.end_session();
}

TEST(Threads, FreeFramesAreAppendedToTheThreadInOneStep) {
  Threads t(frame("a", "A", "#b") + frame("b", "") + frame("e", "E") + frame("f", "F"));
  const std::size_t steps = t.scene.history.steps.size();
  ASSERT_TRUE(TextEditor::thread_create_selection(t.scene, t.ids({"f", "a", "e"}), fake_measure));
  EXPECT_EQ(t.scene.history.steps.size(), steps + 1);
  EXPECT_EQ(t.attr("b", "data-fnwa-thread-next"), "f");
  EXPECT_EQ(t.attr("f", "data-fnwa-thread-next"), "e");
  EXPECT_EQ(t.attr("a", "data-fnwa-text"), "A\nF\nE");
}

TEST(Threads, LinkRefusals) {
  Threads t(frame("a", "A", "b") + frame("b", "B") + frame("c", "C"));
  TextEditor last(t.scene, t.id("b"));
  last.measure = fake_measure;
  EXPECT_FALSE(last.thread_link(t.id("a")));  // would close a loop
  EXPECT_FALSE(last.tx.has_value());
  TextEditor free_frame(t.scene, t.id("c"));
  free_frame.measure = fake_measure;
  EXPECT_FALSE(free_frame.thread_link(t.id("b")));  // b already follows a
  EXPECT_TRUE(free_frame.thread_link(t.id("a")));   // a head may follow
  EXPECT_EQ(free_frame.tx->set.label, "Link Threaded Text");
  free_frame.end_session();
  // The linked head brings its whole stored text along.
  EXPECT_EQ(t.attr("c", "data-fnwa-text"), "C\nA");
  EXPECT_EQ(t.attr("c", "data-fnwa-thread-next"), "a");
}

TEST(Threads, ReleaseCases) {
  struct Case {
    const char* name;
    const char* release;
    const char* a_next;  // expected link of a; nullptr: none
  };
  const Case cases[] = {
      {"head", "a", nullptr},
      {"middle", "b", "c"},
      {"last", "c", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Threads t(frame("a", "A B C", "b") + frame("b", "B C", "c") + frame("c", "C"));
    TextEditor ed(t.scene, t.id(c.release));
    ed.measure = fake_measure;
    ASSERT_TRUE(ed.thread_release());
    EXPECT_EQ(ed.tx->set.label, "Release Threaded Text");
    ed.end_session();
    EXPECT_FALSE(t.has(c.release, "data-fnwa-thread-next"));
    EXPECT_EQ(t.attr(c.release, "data-fnwa-text"), "");
    EXPECT_EQ(t.has("a", "data-fnwa-thread-next"), c.a_next != nullptr);
    if (c.a_next) {
      EXPECT_EQ(t.attr("a", "data-fnwa-thread-next"), c.a_next);
    } else {
      EXPECT_EQ(t.attr("b", "data-fnwa-text"), "A B C");  // the next frame takes the story
    }
  }
}

TEST(Threads, DanglingLinkCountsAsThreaded) {
  for (bool remove : {false, true}) {
    Threads t(frame("a", "Keep", "gone"));
    const std::vector<std::uint64_t> sel = t.ids({"a"});
    EXPECT_TRUE(TextEditor::thread_caps(t.scene, sel).release);
    ASSERT_TRUE(remove ? TextEditor::thread_remove_selection(t.scene, sel, fake_measure)
                       : TextEditor::thread_release_selection(t.scene, sel, fake_measure));
    EXPECT_FALSE(t.has("a", "data-fnwa-thread-next"));
    EXPECT_EQ(t.attr("a", "data-fnwa-text"), "Keep");
  }
}

TEST(Threads, RemoveKeepsWhatEachFrameShowed) {
  Threads t(frame("a", "aaa bbb ccc ddd", "b") + frame("b", "bbb ccc ddd", "c") +
            frame("c", "ccc ddd"));
  ASSERT_TRUE(TextEditor::thread_remove_selection(t.scene, t.ids({"b"}), fake_measure));
  EXPECT_EQ(t.scene.history.steps.back().label, "Remove Threading");
  EXPECT_EQ(t.attr("a", "data-fnwa-text"), "aaa ");
  EXPECT_EQ(t.attr("b", "data-fnwa-text"), "bbb ");
  EXPECT_EQ(t.attr("c", "data-fnwa-text"), "ccc ddd");
  for (const char* n : {"a", "b", "c"}) EXPECT_FALSE(t.has(n, "data-fnwa-thread-next"));
}

TEST(Threads, DeepDocumentDoesNotExhaustTheStack) {
  constexpr int kDepth = 100000;
  std::string deep;
  deep.reserve(kDepth * 8);
  for (int i = 0; i < kDepth; ++i) deep += "<g>";
  deep += frame("a", "A") + frame("b", "B");
  for (int i = 0; i < kDepth; ++i) deep += "</g>";
  Threads t(deep);
  const std::vector<std::uint64_t> sel = t.ids({"a", "b"});
  EXPECT_TRUE(TextEditor::thread_caps(t.scene, sel).create);
  ASSERT_TRUE(TextEditor::thread_create_selection(t.scene, sel, fake_measure));
  EXPECT_EQ(t.attr("a", "data-fnwa-thread-next"), "b");
}

}  // namespace
}  // namespace svgscene
