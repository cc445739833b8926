#include "scene/commit_hooks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scene/change.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene_test_util.h"

namespace svgscene {
namespace {

std::uint64_t nid_of(const Scene& scene, const std::string& id) {
  return testing::nid_of(scene.root(), id);
}

Node fragment(const std::string& markup) {
  Document d = parse(markup);
  Node n = std::move(d.root.children.at(0));
  clear_nids(n);
  return n;
}

// Every test starts and ends with empty slots: they are process-wide.
class HookTest : public ::testing::Test {
 protected:
  HookTest() { clear_slots(); }
  ~HookTest() override { clear_slots(); }
  static void clear_slots() {
    set_area_wrap_reflow_hook(nullptr);
    set_area_shape_sync_hook(nullptr);
    set_diffusion_refresh_hook(nullptr);
    set_blend_refresh_hook(nullptr);
  }

  void load(const std::string& markup) { scene = std::make_unique<Scene>(parse(markup)); }
  std::uint64_t nid(const std::string& id) const { return nid_of(*scene, id); }
  const Node& node(const std::string& id) const { return *scene->find(nid(id)); }
  std::optional<std::string> attr(const std::string& id, const std::string& name) const {
    return node(id).attr_opt(name);
  }
  // One committed edit of one attribute.
  void edit(const std::string& id, const std::string& name, std::optional<std::string> value) {
    Transaction tx = scene->begin("Edit");
    tx.set_attr(nid(id), name, value);
    scene->commit(tx);
  }

  std::unique_ptr<Scene> scene;
};

// ---------------------------------------------------------------------------------------------
// Area text with a rectangle frame

std::string area_doc(const std::string& area,
                     const std::string& rect_attrs = " x='0' y='0' width='5' height='5'",
                     const std::string& text_attrs = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg'><g id='layer'>"
         "<text id='t' x='10' y='20' data-fnwa-area='" +
         area + "' data-fnwa-area-shape='#f1'" + text_attrs +
         ">Hello</text>"
         "<rect id='f1'" +
         rect_attrs + "/></g><rect id='other'/></svg>";
}

TEST_F(HookTest, RectFrameFollowsTextInTheSameUndoStep) {
  load(area_doc("100,50"));
  edit("t", "x", "30");
  EXPECT_EQ(attr("f1", "x"), "30.5");
  EXPECT_EQ(attr("f1", "y"), "20.5");
  EXPECT_EQ(attr("f1", "width"), "99");
  EXPECT_EQ(attr("f1", "height"), "49");
  EXPECT_EQ(scene->history.steps.size(), 1u);
  scene->undo();
  EXPECT_EQ(attr("t", "x"), "10");
  EXPECT_EQ(attr("f1", "x"), "0");
  EXPECT_EQ(attr("f1", "width"), "5");
}

// The scene keeps its answer to "is there any area text" between commits; every way an area text
// can appear must make it look again.
TEST_F(HookTest, AreaTextsThatAppearLaterAreStillSeen) {
  load(
      "<svg><g id='layer'><text id='t' x='10' y='20'>Hi</text>"
      "<rect id='f1' x='0' y='0' width='5' height='5'/></g></svg>");
  auto make_area = [&] {
    Transaction tx = scene->begin("Make area");
    tx.set_attr(nid("t"), "data-fnwa-area", std::string("40,30"));
    tx.set_attr(nid("t"), "data-fnwa-area-shape", std::string("f1"));
    scene->commit(tx);
  };
  edit("t", "x", "11");  // no area text yet: remembered
  make_area();           // attribute writes make one
  edit("t", "x", "12");
  EXPECT_EQ(attr("f1", "x"), "12.5");

  scene->undo();
  scene->undo();        // plain text again
  edit("t", "y", "5");  // remembered as none
  make_area();
  edit("t", "x", "13");
  EXPECT_EQ(attr("f1", "x"), "13.5");

  // Inserted nodes bring area texts too.
  Transaction tx = scene->begin("Paste");
  tx.insert(nid("layer"), 9,
            fragment("<text id='t2' x='1' y='2' data-fnwa-area='10,10' "
                     "data-fnwa-area-shape='f2'>P</text>"));
  tx.insert(nid("layer"), 9, fragment("<rect id='f2' x='0' y='0' width='1' height='1'/>"));
  scene->commit(tx);
  edit("t2", "x", "7");
  EXPECT_EQ(attr("f2", "x"), "7.5");
}

TEST_F(HookTest, RectFrameAreaBoxes) {
  struct Case {
    const char* area;
    bool follows;
    const char* width;
    const char* height;
  };
  const Case cases[] = {
      {"1.5,0.5", true, "1", "1"}, {"100.25, 50", true, "99.25", "49"},
      {"100 ,50", false, "", ""},  {"0,50", false, "", ""},
      {"100,-2", false, "", ""},   {"inf,50", false, "", ""},
      {"100", false, "", ""},      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    load(area_doc(c.area));
    edit("t", "y", "21");
    if (c.follows) {
      EXPECT_EQ(attr("f1", "width"), c.width);
      EXPECT_EQ(attr("f1", "height"), c.height);
      EXPECT_EQ(attr("f1", "y"), "21.5");
    } else {
      EXPECT_EQ(attr("f1", "width"), "5");
      EXPECT_EQ(attr("f1", "y"), "0");
    }
  }
}

TEST_F(HookTest, RectFramePairingRules) {
  // Back reference naming another text: untouched. No back reference: follows.
  const std::string box = " x='0' y='0' width='5' height='5'";
  load(area_doc("100,50", box + " data-fnwa-area-text='#someone'"));
  edit("t", "x", "30");
  EXPECT_EQ(attr("f1", "x"), "0");
  load(area_doc("100,50", box + " data-fnwa-area-text='t'"));
  edit("t", "x", "30");
  EXPECT_EQ(attr("f1", "x"), "30.5");

  // The frame under another parent: untouched.
  load(
      "<svg><g><text id='t' x='1' y='1' data-fnwa-area='10,10' data-fnwa-area-shape='f'/></g>"
      "<g><rect id='f' x='0'/></g></svg>");
  edit("t", "x", "30");
  EXPECT_EQ(attr("f", "x"), "0");

  // Two elements with the frame's id: the first in document order is the pair (a circle here,
  // which the rectangle hook does not handle), so the later rect is never touched.
  load(
      "<svg><text id='t' x='1' y='1' data-fnwa-area='10,10' data-fnwa-area-shape='f'/>"
      "<circle id='f'/><rect id='f' x='0'/></svg>");
  edit("t", "x", "30");
  const Node& svg = scene->root().children[0];
  EXPECT_EQ(svg.children[2].attr("x"), "0");
}

TEST_F(HookTest, RectFrameMirrorsTransformAndSkipsEqualNumbers) {
  load(area_doc("100,50", " x='30.5000000001' y='0' width='5' height='5'",
                " transform='rotate(5)'"));
  Transaction tx = scene->begin("Move");
  tx.set_attr(nid("t"), "x", std::string("30"));
  scene->commit(tx);
  EXPECT_EQ(attr("f1", "transform"), "rotate(5)");
  // "x" already within 1e-6 of its target: no record for it.
  const ChangeSet& step = scene->history.steps.back();
  for (const auto& c : step.changes) {
    if (c->kind() != kSetAttrChange) continue;
    const auto& a = static_cast<const SetAttrChange&>(*c);
    EXPECT_FALSE(a.nid == nid("f1") && a.key == "x");
  }
  edit("t", "transform", std::nullopt);
  EXPECT_EQ(attr("f1", "transform"), std::nullopt);
}

TEST_F(HookTest, EditOutsideAnyPairWritesNothing) {
  load(area_doc("100,50"));
  edit("other", "fill", "red");
  EXPECT_EQ(attr("f1", "x"), "0");
  EXPECT_EQ(scene->history.steps.back().changes.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Area text with a shaped frame

const char* const kShapeDoc =
    "<svg><text id='t' x='10' y='20' data-fnwa-area='100,50' data-fnwa-area-shape='c'/>"
    "<circle id='c' r='5' data-fnwa-area-text='t'/>"
    "<text id='t2' x='1' y='1' data-fnwa-area='9,9' data-fnwa-area-shape='p'/>"
    "<path id='p' d='M0 0H9V9Z'/></svg>";

TEST_F(HookTest, ShapeSyncNeedsItsSlot) {
  load(kShapeDoc);
  edit("c", "r", "6");
  EXPECT_EQ(scene->history.steps.back().changes.size(), 1u);
  EXPECT_FALSE(area_shape_sync_hook_installed());
}

TEST_F(HookTest, ShapeSyncJobsAndWritesShareTheStep) {
  load(kShapeDoc);
  std::vector<AreaShapeSyncJob> jobs;
  set_area_shape_sync_hook([&](Scene&, Transaction& tx, const AreaShapeSyncJob& job) {
    jobs.push_back(job);
    tx.set_attr(job.text_nid, "data-synced", std::string("1"));
    return true;
  });
  EXPECT_TRUE(area_shape_sync_hook_installed());

  edit("c", "r", "6");  // only the circle moves
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].text_nid, nid("t"));
  EXPECT_EQ(jobs[0].shape_nid, nid("c"));
  EXPECT_TRUE(jobs[0].shape_changed);
  EXPECT_FALSE(jobs[0].text_changed);
  EXPECT_FALSE(jobs[0].text_frame_changed);
  EXPECT_EQ(jobs[0].prev_x, "10");
  EXPECT_EQ(attr("t", "data-synced"), "1");
  scene->undo();  // the callable's write goes with the edit
  EXPECT_EQ(attr("t", "data-synced"), std::nullopt);
  EXPECT_EQ(attr("c", "r"), "5");

  jobs.clear();
  Transaction tx = scene->begin("Resize");
  tx.set_attr(nid("t"), "data-fnwa-area", std::string("120,50"));
  tx.set_attr(nid("t"), "x", std::string("11"));
  tx.set_attr(nid("t"), "x", std::string("12"));
  scene->commit(tx);
  ASSERT_EQ(jobs.size(), 1u);  // t2's frame has no back reference: never synced
  EXPECT_TRUE(jobs[0].text_changed);
  EXPECT_FALSE(jobs[0].shape_changed);
  EXPECT_TRUE(jobs[0].text_frame_changed);
  EXPECT_EQ(jobs[0].prev_area, "100,50");
  EXPECT_EQ(jobs[0].prev_x, "10");
  EXPECT_EQ(jobs[0].prev_transform, std::nullopt);

  jobs.clear();
  edit("t", "fill", "red");  // the text changed, its frame did not
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].text_changed);
  EXPECT_FALSE(jobs[0].text_frame_changed);
  EXPECT_EQ(jobs[0].prev_area, "120,50");

  jobs.clear();
  edit("t2", "x", "5");
  EXPECT_TRUE(jobs.empty());
}

TEST_F(HookTest, CommitSilentUndoAndRedoRunNoHooks) {
  load(kShapeDoc);
  int calls = 0;
  set_area_shape_sync_hook([&](Scene&, Transaction&, const AreaShapeSyncJob&) {
    ++calls;
    return false;
  });
  Transaction tx = scene->begin("Silent");
  tx.set_attr(nid("c"), "r", std::string("7"));
  scene->commit_silent(tx);
  EXPECT_EQ(calls, 0);
  edit("c", "r", "8");
  EXPECT_EQ(calls, 1);
  scene->undo();
  scene->redo();
  EXPECT_EQ(calls, 1);
}

TEST(AttrBeforeTx, OldestRecordAnswers) {
  Scene scene(parse("<svg><rect id='r' x='1' fill='red'/></svg>"));
  const std::uint64_t r = nid_of(scene, "r");
  Transaction tx = scene.begin("Edit");
  tx.set_attr(r, "x", std::string("2"));
  tx.set_ordered_attrs(r, {});
  tx.set_attr(r, "fill", std::string("blue"));

  std::optional<std::string> v = std::string("untouched");
  EXPECT_TRUE(attr_before_tx(tx.set, r, "y", v));  // the list's record answers for any name...
  EXPECT_EQ(v, std::nullopt);                      // ...clearing what the before-list lacks
  v = std::string("untouched");
  EXPECT_TRUE(attr_before_tx(tx.set, r, "x", v));
  EXPECT_EQ(v, "1");
  EXPECT_TRUE(attr_before_tx(tx.set, r, "fill", v));
  EXPECT_EQ(v, "red");  // from the ordered record, older than the set_attr of fill
  v = std::string("untouched");
  EXPECT_FALSE(attr_before_tx(tx.set, r + 100, "x", v));
  EXPECT_EQ(v, "untouched");
  scene.rollback(tx);
}

// ---------------------------------------------------------------------------------------------
// Blends

const char* const kBlendDoc =
    "<svg><g id='b' data-fnwa-blendobj='{}'>"
    "<path id='s1' d='M0 0H5'/><path id='step' d='M0 0' data-fnwa-blendobj-step='1'/>"
    "<path id='s2' d='M9 9H5'/></g><g id='plain'/></svg>";

TEST_F(HookTest, BlendRefreshOnSourceChanges) {
  load(kBlendDoc);
  std::vector<std::uint64_t> calls;
  set_blend_refresh_hook([&](Scene&, Transaction&, std::uint64_t nid) {
    calls.push_back(nid);
    return true;
  });
  Transaction tx = scene->begin("Edit");
  tx.set_attr(nid("s1"), "d", std::string("M0 0H6"));
  tx.set_attr(nid("s2"), "fill", std::string("red"));
  scene->commit(tx);
  EXPECT_EQ(calls, std::vector<std::uint64_t>{nid("b")});  // once per group

  calls.clear();
  edit("s1", "id", "renamed");  // not a geometry or paint attribute
  edit("step", "fill", "red");  // steps are generated, not sources
  EXPECT_TRUE(calls.empty());

  Transaction move = scene->begin("Move out");
  move.reorder(nid("s2"), nid("plain"), 0);
  scene->commit(move);
  EXPECT_EQ(calls, std::vector<std::uint64_t>{nid("b")});
}

TEST_F(HookTest, TransactionThatMakesStepsDoesNotRefresh) {
  load(kBlendDoc);
  int calls = 0;
  set_blend_refresh_hook([&](Scene&, Transaction&, std::uint64_t) {
    ++calls;
    return true;
  });
  Transaction tx = scene->begin("Blend");
  tx.remove(nid("step"));
  tx.insert(nid("b"), 1, fragment("<path d='M1 1' data-fnwa-blendobj-step='1'/>"));
  tx.set_attr(nid("s1"), "d", std::string("M0 0H7"));
  scene->commit(tx);
  EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------------------------------------
// Text wraps

const char* const kWrapDoc =
    "<svg><text id='t' data-fnwa-area='10,10' data-fnwa-wrap-targets='#a, b'/>"
    "<text id='noarea' data-fnwa-wrap-targets='b'/>"
    "<g id='ga'><rect id='a'/></g><rect id='b'/><rect id='c'/></svg>";

TEST_F(HookTest, WrapReflowWhenTargetsOrTheirAncestorsChange) {
  load(kWrapDoc);
  std::vector<std::uint64_t> calls;
  set_area_wrap_reflow_hook([&](Scene&, Transaction&, std::uint64_t nid) {
    calls.push_back(nid);
    return true;
  });
  const std::uint64_t t = nid("t");
  edit("b", "x", "5");
  EXPECT_EQ(calls, std::vector<std::uint64_t>{t});  // the text without an area is no owner
  calls.clear();
  edit("ga", "transform", "translate(3)");
  EXPECT_EQ(calls, std::vector<std::uint64_t>{t});
  calls.clear();
  edit("c", "x", "5");  // no target
  edit("t", "x", "5");  // the owner itself
  EXPECT_TRUE(calls.empty());

  Transaction del = scene->begin("Delete");
  del.remove(nid("a"));
  scene->commit(del);
  EXPECT_EQ(calls, std::vector<std::uint64_t>{t});
}

TEST_F(HookTest, MissingTargetCountsOnlyWhenSomethingWasRemoved) {
  load(
      "<svg><text id='t' data-fnwa-area='10,10' data-fnwa-wrap-targets='ghost'/>"
      "<rect id='r'/><rect id='s'/></svg>");
  int calls = 0;
  set_area_wrap_reflow_hook([&](Scene&, Transaction&, std::uint64_t) {
    ++calls;
    return true;
  });
  edit("r", "x", "1");
  EXPECT_EQ(calls, 0);
  Transaction del = scene->begin("Delete");
  del.remove(nid("s"));
  scene->commit(del);
  EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------------------------
// Diffusions

TEST_F(HookTest, DiffusionDroppedWhenItsPaintIsReplaced) {
  struct Case {
    const char* name;
    const char* value;  // the new value of `name`
    bool dropped;
  };
  const Case cases[] = {
      {"fill", "red", true},
      {"fill", "url(#g1) red", false},  // the same paint server
      {"fill", "url(#g2)", true},
      {"fill", "URL(#g1)", true},  // no url reference for this rule
      {"style", "fill: url(#g1) ", false},
      {"stroke", "blue", false},  // the stroke's data goes, the fill's stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    load(
        "<svg><path id='p' d='M0 0H9V9Z' fill='url(#g1)' stroke='url(#s)' "
        "data-fnwa-diffuse='F' data-fnwa-diffuse-stroke='S'/></svg>");
    Transaction tx = scene->begin("Paint");
    tx.set_attr(nid("p"), c.name, std::string(c.value));
    if (std::string(c.name) == "style") tx.set_attr(nid("p"), "fill", std::nullopt);
    scene->commit(tx);
    EXPECT_EQ(attr("p", "data-fnwa-diffuse").has_value(), !c.dropped);
    EXPECT_EQ(attr("p", "data-fnwa-diffuse-stroke").has_value(), std::string(c.name) != "stroke");
    if (c.dropped) {
      scene->undo();
      EXPECT_EQ(attr("p", "data-fnwa-diffuse"), "F");
    }
  }
}

TEST_F(HookTest, DiffusionWrittenWithItsPaintIsKept) {
  load("<svg><path id='p' d='M0 0' fill='url(#g1)' data-fnwa-diffuse='F'/></svg>");
  Transaction tx = scene->begin("Paint");
  tx.set_attr(nid("p"), "fill", std::string("url(#g9)"));
  tx.set_attr(nid("p"), "data-fnwa-diffuse", std::string("G"));
  scene->commit(tx);
  EXPECT_EQ(attr("p", "data-fnwa-diffuse"), "G");
}

TEST_F(HookTest, DiffusionRefreshOnGeometryAndReplacement) {
  load(
      "<svg><path id='p' d='M0 0H9' data-fnwa-diffuse='F'/>"
      "<path id='q' d='M0 0H9' data-fnwa-diffuse='Q'/></svg>");
  struct Call {
    std::uint64_t nid;
    std::optional<std::string> previous_d;
  };
  std::vector<Call> calls;
  set_diffusion_refresh_hook([&](Scene&, Transaction& tx, std::uint64_t nid, const Node* prev) {
    calls.push_back({nid, prev ? prev->attr_opt("d") : std::nullopt});
    tx.set_attr(nid, "data-refreshed", std::string("1"));
    return true;
  });
  edit("p", "d", "M0 0H10");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].nid, nid("p"));
  EXPECT_EQ(calls[0].previous_d, std::nullopt);
  EXPECT_EQ(attr("p", "data-refreshed"), "1");

  calls.clear();
  edit("p", "transform", "scale(2)");
  EXPECT_TRUE(calls.empty());

  // Replaced by a new node with the same id: the removed node is the previous geometry.
  Transaction tx = scene->begin("Replace");
  const std::uint64_t svg = scene->root().children[0].nid;
  tx.remove(nid("q"));
  const std::uint64_t fresh =
      tx.insert(svg, 1, fragment("<path id='q' d='M0 0H20' data-fnwa-diffuse='Q'/>"));
  scene->commit(tx);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].nid, fresh);
  EXPECT_EQ(calls[0].previous_d, "M0 0H9");
}

TEST_F(HookTest, HooksRunInTheirFixedOrder) {
  // One path that is a blend source, a wrap target and a diffusion host.
  load(
      "<svg><text id='t' data-fnwa-area='10,10' data-fnwa-wrap-targets='p'/>"
      "<g id='b' data-fnwa-blendobj='1'><path id='p' d='M0 0H9' data-fnwa-diffuse='F'/></g>"
      "</svg>");
  std::vector<std::string> log;
  set_diffusion_refresh_hook([&](Scene&, Transaction&, std::uint64_t, const Node*) {
    log.push_back("diffusion");
    return true;
  });
  set_area_wrap_reflow_hook([&](Scene&, Transaction&, std::uint64_t) {
    log.push_back("wrap");
    return true;
  });
  set_blend_refresh_hook([&](Scene&, Transaction&, std::uint64_t) {
    log.push_back("blend");
    return true;
  });
  edit("p", "d", "M0 0H8");
  EXPECT_EQ(log, (std::vector<std::string>{"blend", "wrap", "diffusion"}));
}

TEST(PaintText, UrlIdsAndEffectiveValues) {
  EXPECT_EQ(paint_url_id(" url(#g1) red"), "g1");
  EXPECT_EQ(paint_url_id("url('#g 2')"), "g");
  EXPECT_EQ(paint_url_id("url(g1)"), "");
  EXPECT_EQ(paint_url_id("URL(#g1)"), "");
  EXPECT_EQ(
      effective_paint_value(std::string("FILL: none; fill : red"), std::string("blue"), "fill"),
      "red");
  EXPECT_EQ(effective_paint_value(std::string("stroke: red"), std::string("blue"), "fill"), "blue");
  EXPECT_EQ(effective_paint_value(std::nullopt, std::nullopt, "fill"), "");
  EXPECT_EQ(strip_hash_ref("##a"), "#a");
}

}  // namespace
}  // namespace svgscene
