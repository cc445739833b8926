#include "blends/blends.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "blends/blend_steps.h"
#include "blends/blend_tool.h"
#include "scene/commit_hooks.h"
#include "scene/path_data.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

class BlendTest : public ::testing::Test {
 protected:
  void TearDown() override { set_blend_refresh_hook({}); }
  void load(const std::string& body) {
    scene_ = std::make_unique<Scene>(
        parse("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"));
  }
  std::uint64_t nid(const char* id) const {
    const Node* n = find_element_by_id(scene_->root(), id);
    return n ? n->nid : 0;
  }
  const Node& node(std::uint64_t nid) const { return *scene_->find(nid); }
  const Node& svg() const { return scene_->root().children.front(); }
  BlendIdMaker ids() {
    return [this] { return "b" + std::to_string(++counter_); };
  }
  // The element children of a node as "tag#id" or "step" texts.
  std::vector<std::string> shape(std::uint64_t n) const {
    std::vector<std::string> out;
    for (const Node& c : node(n).children) {
      if (!c.is_element()) continue;
      out.push_back(is_blend_step(c) ? std::string("step") : c.tag + "#" + c.attr("id"));
    }
    return out;
  }
  std::vector<const Node*> steps(std::uint64_t group) const {
    std::vector<const Node*> out;
    for (const Node& c : node(group).children) {
      if (c.is_element() && is_blend_step(c)) out.push_back(&c);
    }
    return out;
  }
  std::unique_ptr<Scene> scene_;
  int counter_ = 0;
};

TEST_F(BlendTest, MakeInterpolatesGeometryAndColoursAtKnownFractions) {
  load(
      "<circle id='c'/><rect id='a' x='0' y='0' width='10' height='10' fill='#FF0000'/>"
      "<rect id='z' x='100' y='0' width='10' height='10' fill='#0000FF' opacity='0.5' "
      "stroke='#000000' stroke-width='3'/>");
  const BlendResult r = blend_make(*scene_, {nid("z"), nid("a")}, ids(), 3);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.created, 3);
  EXPECT_EQ(r.steps, 3);
  EXPECT_EQ(r.ids, std::vector<std::uint64_t>{r.group});
  EXPECT_EQ(scene_->selection, std::vector<std::uint64_t>{r.group});
  // The group takes the bottom rectangle's place.
  EXPECT_EQ(svg().children[1].nid, r.group);
  EXPECT_EQ(shape(r.group), (std::vector<std::string>{"rect#a", "step", "step", "step", "rect#z"}));
  const Node& g = node(r.group);
  EXPECT_EQ(g.attr("id"), "b1");
  EXPECT_EQ(g.attr("data-fnwa-blendobj"), "1");
  EXPECT_EQ(g.attr("data-fnwa-blendobj-steps"), "3");

  struct Expect {
    double x0;
    const char* fill;
    const char* opacity;
    bool stroked;
  };
  const Expect want[] = {{25, "#BF0040", "0.875", false},
                         {50, "#800080", "0.75", true},
                         {75, "#4000BF", "0.625", true}};
  const std::vector<const Node*> made = steps(r.group);
  ASSERT_EQ(made.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Node& s = *made[i];
    EXPECT_EQ(s.tag, "path");
    EXPECT_TRUE(s.self_closing);
    EXPECT_EQ(s.attrs[0].name, "d");
    EXPECT_EQ(s.attrs[1].name, "id");
    EXPECT_EQ(s.attrs[2].name, "data-fnwa-blendobj-step");
    const Rect box = parse_path_d(s.attr("d")).bbox();
    EXPECT_DOUBLE_EQ(box.x0, want[i].x0);
    EXPECT_DOUBLE_EQ(box.x1, want[i].x0 + 10);
    EXPECT_EQ(s.attr("fill"), want[i].fill);
    EXPECT_EQ(s.attr("opacity"), want[i].opacity);
    EXPECT_FALSE(s.find("fill-opacity"));
    // Only the end source is stroked: the stroke is copied from t = 0.5 on.
    EXPECT_EQ(s.find("stroke") != nullptr, want[i].stroked);
    if (want[i].stroked) {
      EXPECT_EQ(s.attr("stroke-width"), "3");
    }
  }
  // One undo step, and undo restores the document.
  scene_->undo();
  EXPECT_EQ(svg().children.size(), 3u);
  EXPECT_FALSE(scene_->history.can_undo());
}

TEST_F(BlendTest, StepSettingIsStoredClamped) {
  struct Case {
    int requested;
    const char* steps;
    const char* spacing;
  };
  for (const Case& c : {Case{0, "", "smooth"}, Case{1000, "256", ""}, Case{-3, "1", ""}}) {
    SCOPED_TRACE(c.requested);
    load("<rect id='a' width='10' height='10'/><rect id='b' x='40' width='10' height='10'/>");
    const BlendResult r = blend_make(*scene_, {nid("a"), nid("b")}, ids(), c.requested);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(node(r.group).attr("data-fnwa-blendobj-steps"), c.steps);
    EXPECT_EQ(node(r.group).attr("data-fnwa-blendobj-spacing"), c.spacing);
    EXPECT_EQ(blend_group_steps(node(r.group)), c.requested == 0 ? 0 : std::stoi(c.steps));
  }
}

TEST_F(BlendTest, GroupStepsReading) {
  struct Case {
    const char* attrs;
    int steps;
  };
  const Case cases[] = {{"data-fnwa-blendobj-steps='5'", 5},
                        {"data-fnwa-blendobj-steps='12.9px'", 12},
                        {"data-fnwa-blendobj-steps='x'", 8},
                        {"data-fnwa-blendobj-steps='9999'", 256},
                        {"data-fnwa-blendobj-steps='-4'", 1},
                        {"data-fnwa-blendobj-steps='5' data-fnwa-blendobj-spacing=' SMOOTH '", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    load(std::string("<g id='g' data-fnwa-blendobj='1' ") + c.attrs + "/>");
    EXPECT_EQ(blend_group_steps(node(nid("g"))), c.steps);
  }
  load("<g id='g'/>");
  EXPECT_EQ(blend_group_steps(node(nid("g"))), -1);
}

TEST_F(BlendTest, IneligibleSelectionsAreRefusedWithoutAnUndoStep) {
  load(
      "<text id='t'>x</text><rect id='r' width='5' height='5'/><path id='e' d=''/>"
      "<g data-fnwa-blendobj='1'><rect id='s1' width='5' height='5'/>"
      "<path id='st' data-fnwa-blendobj-step='1' d='M0 0L5 5'/>"
      "<rect id='s2' x='9' width='5' height='5'/></g>");
  EXPECT_FALSE(blend_can_make(*scene_, {nid("t"), nid("r")}));
  EXPECT_FALSE(blend_make(*scene_, {nid("t"), nid("r"), nid("e")}, ids(), 3).ok);
  // A step of another blend is not a source: it would be deleted by the new blend's regeneration.
  EXPECT_FALSE(blend_can_make(*scene_, {nid("st"), nid("r")}));
  EXPECT_FALSE(blend_make(*scene_, {nid("st"), nid("r")}, ids(), 3).ok);
  // An empty id maker is refused, not called.
  EXPECT_FALSE(blend_make(*scene_, {nid("s1"), nid("r")}, BlendIdMaker{}, 3).ok);
  EXPECT_FALSE(blend_set_steps(*scene_, {nid("s1")}, BlendIdMaker{}, 3).ok);
  {
    Transaction tx = scene_->begin("t");
    const std::uint64_t group = scene_->parent_of(nid("s1"))->nid;
    EXPECT_EQ(blend_refresh(*scene_, tx, group, BlendIdMaker{}), 0);
    EXPECT_TRUE(tx.set.empty());  // the old step stays
    scene_->rollback(tx);
  }
  // The same object twice is one source.
  EXPECT_FALSE(blend_can_make(*scene_, {nid("r"), nid("r")}));
  EXPECT_FALSE(scene_->history.can_undo());
  EXPECT_TRUE(blend_can_make(*scene_, {nid("s1"), nid("r")}));
}

TEST_F(BlendTest, SmoothSpacingCounts) {
  struct Case {
    const char* a;
    const char* b;
    int steps;
  };
  const Case cases[] = {
      {"<rect width='10' height='10' fill='#FF0000'/>",
       "<rect width='10' height='10' fill='#0000FF'/>", 255},
      {"<rect width='10' height='10'/>", "<rect x='40' width='10' height='10'/>", 10},
      {"<rect width='10' height='10'/>", "<rect width='10' height='10'/>", 1},
      {"<rect width='10' height='10' fill-opacity='0.8'/>",
       "<rect width='10' height='10' fill-opacity='0.6'/>", 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b);
    load(std::string("<g id='g' data-fnwa-blendobj='1' data-fnwa-blendobj-spacing='smooth'>") +
         c.a + c.b + "</g>");
    Transaction tx = scene_->begin("t");
    EXPECT_EQ(blend_regenerate_steps(*scene_, tx, nid("g"), 0, ids()), c.steps);
    scene_->rollback(tx);
  }
}

TEST_F(BlendTest, DifferentSegmentKindsAndStartAnchorsAreResampled) {
  struct Case {
    const char* b;
    std::size_t points;  // moves and lines of one step
  };
  // Same kinds interpolate directly (5 segments: M, 3 L, Z); a circle or a start anchor resamples.
  const Case cases[] = {
      {"<rect x='20' width='10' height='10'/>", 4},
      {"<circle cx='50' cy='5' r='5'/>", 0},
      {"<rect x='20' width='10' height='10' data-fnwa-blendobj-start='2'/>", 16},
      {"<rect x='20' width='10' height='10' data-fnwa-blendobj-start='9'/>", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b);
    load(std::string("<g id='g' data-fnwa-blendobj='1'><rect width='10' height='10'/>") + c.b +
         "</g>");
    Transaction tx = scene_->begin("t");
    ASSERT_EQ(blend_regenerate_steps(*scene_, tx, nid("g"), 1, ids()), 1);
    const PathData d = parse_path_d(steps(nid("g")).front()->attr("d"));
    ASSERT_FALSE(d.segs.empty());
    EXPECT_EQ(d.segs.back().kind, SegKind::Close);
    const std::size_t drawn = d.segs.size() - 1;
    if (c.points) {
      EXPECT_EQ(drawn, c.points);
    } else {
      EXPECT_GE(drawn, 16u);
    }
    scene_->rollback(tx);
  }
}

TEST_F(BlendTest, StartAnchorRotatesTheClosedContour) {
  // Anchor 2 of a rectangle at (20, 0, 10, 10) is its corner (30, 10): the step contour starts
  // halfway between (0, 0) and that corner.
  load(
      "<g id='g' data-fnwa-blendobj='1'><rect width='10' height='10'/>"
      "<rect x='20' width='10' height='10' data-fnwa-blendobj-start='2'/></g>");
  Transaction tx = scene_->begin("t");
  ASSERT_EQ(blend_regenerate_steps(*scene_, tx, nid("g"), 1, ids()), 1);
  const PathData d = parse_path_d(steps(nid("g")).front()->attr("d"));
  EXPECT_NEAR(d.segs[0].pts[0].x, 15, 1e-3);
  EXPECT_NEAR(d.segs[0].pts[0].y, 5, 1e-3);
  scene_->rollback(tx);
}

TEST_F(BlendTest, PaintsThatAreNoColoursSwitchAtTheMiddle) {
  load(
      "<g id='g' data-fnwa-blendobj='1'><rect width='10' height='10' fill='none' "
      "style='fill-rule: evenodd'/>"
      "<rect x='10' width='10' height='10' style='fill:  #000000 ;' fill='red' "
      "stroke='url(#p)' stroke-linecap='round'/></g>");
  Transaction tx = scene_->begin("t");
  ASSERT_EQ(blend_regenerate_steps(*scene_, tx, nid("g"), 3, ids()), 3);
  const std::vector<const Node*> s = steps(nid("g"));
  EXPECT_EQ(s[0]->attr("fill"), "none");
  EXPECT_EQ(s[0]->attr("fill-rule"), "evenodd");
  EXPECT_FALSE(s[0]->find("stroke"));
  EXPECT_EQ(s[1]->attr("fill"), "#000000");  // t = 0.5 takes the end
  EXPECT_FALSE(s[1]->find("fill-rule"));
  EXPECT_EQ(s[1]->attr("stroke"), "url(#p)");
  EXPECT_EQ(s[1]->attr("stroke-width"), "1");
  EXPECT_EQ(s[1]->attr("stroke-linecap"), "round");
  EXPECT_FALSE(s[1]->find("stroke-linejoin"));
  scene_->rollback(tx);
}

TEST_F(BlendTest, ThreeSourcesAndRegeneratingTwice) {
  load(
      "<g id='g' data-fnwa-blendobj='1'><rect id='a' width='10' height='10'/>"
      "<rect id='b' x='30' width='10' height='10'/><rect id='c' x='60' width='10' "
      "height='10'/></g>");
  Transaction tx = scene_->begin("t");
  EXPECT_EQ(blend_regenerate_steps(*scene_, tx, nid("g"), 2, ids()), 4);
  EXPECT_EQ(blend_regenerate_steps(*scene_, tx, nid("g"), 2, ids()), 4);
  EXPECT_EQ(shape(nid("g")), (std::vector<std::string>{"rect#a", "step", "step", "rect#b", "step",
                                                       "step", "rect#c"}));
  EXPECT_EQ(steps(nid("g")).front()->attr("id"), "b5");
  scene_->rollback(tx);
}

TEST_F(BlendTest, ResamplePolyline) {
  struct Case {
    BlendContour contour;
    int n;
    std::vector<Point> want;
  };
  const Case cases[] = {
      {{{{0, 0}, {10, 0}}, false}, 3, {{0, 0}, {5, 0}, {10, 0}}},
      {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true}, 4, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true}, 2, {{0, 0}, {10, 10}}},
      {{{{3, 4}, {3, 4}}, false}, 2, {{3, 4}, {3, 4}}},
      {{{}, false}, 2, {{0, 0}, {0, 0}}},
      {{{{1, 1}, {5, 1}}, false}, 1, {{1, 1}}},
  };
  for (const Case& c : cases) {
    const std::vector<Point> got = resample_polyline(c.contour, c.n);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].x, c.want[i].x);
      EXPECT_DOUBLE_EQ(got[i].y, c.want[i].y);
    }
  }
}

TEST_F(BlendTest, LerpPaint) {
  EXPECT_EQ(lerp_paint("#FF0000", "#0000ff", 0.5), "#800080");
  EXPECT_EQ(lerp_paint("red", "url(#g)", 0.49), "red");
  EXPECT_EQ(lerp_paint("red", "url(#g)", 0.5), "url(#g)");
}

TEST_F(BlendTest, ReleaseGivesSourcesBackInPlace) {
  load(
      "<circle id='c' r='1'/><g id='layer' transform='translate(5,0)'>"
      "<g id='g' data-fnwa-blendobj='1' transform='translate(10,0)'>"
      "<rect id='a' width='10' height='10' data-fnwa-blendobj-start='1'/>"
      "<path data-fnwa-blendobj-step='1' d='M0 0L1 1'/><rect id='b' x='30' width='10' "
      "height='10'/></g></g>");
  const BlendResult r = blend_release(*scene_, {nid("b"), nid("g")});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.created, 2);
  EXPECT_EQ(r.ids, (std::vector<std::uint64_t>{nid("a"), nid("b")}));
  EXPECT_EQ(scene_->selection, r.ids);
  EXPECT_EQ(shape(nid("layer")), (std::vector<std::string>{"rect#a", "rect#b"}));
  EXPECT_EQ(node(nid("a")).attr("transform"), "matrix(1,0,0,1,10,0)");
  EXPECT_FALSE(node(nid("a")).find("data-fnwa-blendobj-start"));
  EXPECT_FALSE(blend_release(*scene_, {nid("a")}).ok);
}

TEST_F(BlendTest, SetStepsSwitchesBetweenCountAndSmooth) {
  load(
      "<g id='g' data-fnwa-blendobj='1' data-fnwa-blendobj-spacing='smooth'>"
      "<rect width='10' height='10'/><rect x='40' width='10' height='10'/></g>");
  BlendResult r = blend_set_steps(*scene_, {nid("g")}, ids(), 5);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.created, 5);
  EXPECT_EQ(node(nid("g")).attr("data-fnwa-blendobj-steps"), "5");
  EXPECT_FALSE(node(nid("g")).find("data-fnwa-blendobj-spacing"));
  r = blend_set_steps(*scene_, {nid("g")}, ids(), 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.created, 10);
  EXPECT_EQ(node(nid("g")).attr("data-fnwa-blendobj-steps"), "5");
  EXPECT_EQ(node(nid("g")).attr("data-fnwa-blendobj-spacing"), "smooth");
  EXPECT_FALSE(blend_set_steps(*scene_, {}, ids(), 3).ok);
}

TEST_F(BlendTest, ReparentKeepsThePlaceOnThePage) {
  load(
      "<g id='flat' transform='scale(0)'/><g id='plain'/>"
      "<g transform='translate(10,0)'><rect id='a' width='1' height='1'/>"
      "<rect id='b' width='1' height='1' transform='translate(3,4)'/></g>");
  Transaction tx = scene_->begin("t");
  reparent_keep_world(*scene_, tx, nid("b"), nid("flat"), 0);
  EXPECT_EQ(node(nid("b")).attr("transform"), "translate(3,4)");
  reparent_keep_world(*scene_, tx, nid("a"), nid("plain"), 0);
  EXPECT_EQ(node(nid("a")).attr("transform"), "matrix(1,0,0,1,10,0)");
  // Moving it back makes the identity: the attribute goes.
  const std::uint64_t back = svg().children[2].nid;
  reparent_keep_world(*scene_, tx, nid("a"), back, 0);
  EXPECT_FALSE(node(nid("a")).find("transform"));
  scene_->rollback(tx);
}

TEST_F(BlendTest, MakeAcrossLayersKeepsPositions) {
  load(
      "<g id='l1'><rect id='a' width='10' height='10'/></g>"
      "<g id='l2' transform='translate(0,50)'><rect id='b' width='10' height='10'/></g>");
  const BlendResult r = blend_make(*scene_, {nid("a"), nid("b")}, ids(), 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(scene_->parent_of(r.group)->nid, nid("l1"));
  EXPECT_EQ(node(nid("b")).attr("transform"), "matrix(1,0,0,1,0,50)");
  const Rect box = parse_path_d(steps(r.group).front()->attr("d")).bbox();
  EXPECT_DOUBLE_EQ(box.y0, 25);
}

// --- the refresh through the installed commit hook ---------------------------------------------

TEST_F(BlendTest, SourceEditRegeneratesStepsInTheSameUndoStep) {
  install_blend_refresh_hook();
  ASSERT_TRUE(blend_refresh_hook_installed());
  load(
      "<rect id='a' width='10' height='10' fill='#000000'/><rect id='b' x='40' width='10' "
      "height='10' fill='#000000'/>");
  const BlendResult r = blend_make(*scene_, {nid("a"), nid("b")}, ids(), 1);
  ASSERT_TRUE(r.ok);
  const std::string before = serialize(scene_->root());
  ASSERT_EQ(steps(r.group).front()->attr("fill"), "#000000");

  Transaction tx = scene_->begin("Fill");
  tx.set_attr(nid("b"), "fill", std::string("#FFFFFF"));
  tx.set_attr(nid("b"), "x", std::string("20"));
  scene_->commit(tx);
  ASSERT_EQ(steps(r.group).size(), 1u);
  const Node& step = *steps(r.group).front();
  EXPECT_EQ(step.attr("fill"), "#808080");
  EXPECT_DOUBLE_EQ(parse_path_d(step.attr("d")).bbox().x0, 10);

  scene_->undo();
  EXPECT_EQ(serialize(scene_->root()), before);
  scene_->undo();  // the make itself: one step each
  EXPECT_FALSE(scene_->history.can_undo());

  // A class change is no reason to refresh; deleting a source leaves one source and no step.
  scene_->redo();
  Transaction cls = scene_->begin("Class");
  cls.set_attr(nid("b"), "class", std::string("k"));
  const std::string step_id = steps(r.group).front()->attr("id");
  scene_->commit(cls);
  EXPECT_EQ(steps(r.group).front()->attr("id"), step_id);
  Transaction del = scene_->begin("Delete");
  del.remove(nid("b"));
  scene_->commit(del);
  EXPECT_TRUE(steps(r.group).empty());
}

// --- the blend tool ----------------------------------------------------------------------------

TEST_F(BlendTest, ToolBlendsInClickOrderWithAnchors) {
  load(
      "<rect id='r' x='100' width='10' height='10'/><circle id='c' cx='5' cy='5' r='5'/>"
      "<rect id='lk' locked='1' width='5' height='5'/>"
      "<g><rect id='free' width='5' height='5'/></g>"
      "<g data-fnwa-blendobj='1'><g><rect id='deep' width='5' height='5'/></g></g>");
  EXPECT_TRUE(blend_tool_free_leaf(*scene_, nid("free")));
  EXPECT_FALSE(blend_tool_free_leaf(*scene_, nid("deep")));
  EXPECT_FALSE(blend_tool_free_leaf(*scene_, nid("lk")));

  // Anchor 2 of the rectangle is (110, 10); two anchors at one distance: the later one wins.
  EXPECT_EQ(blend_anchor_at(*scene_, nid("r"), {109, 11}, 3), 2);
  EXPECT_EQ(blend_anchor_at(*scene_, nid("r"), {105, 5}, 3), -1);
  EXPECT_EQ(blend_anchor_at(*scene_, nid("r"), {105, 0}, 5), 1);
  Point p;
  EXPECT_TRUE(blend_anchor_world(*scene_, nid("r"), 2, p));
  EXPECT_DOUBLE_EQ(p.x, 110);
  EXPECT_FALSE(blend_anchor_world(*scene_, nid("r"), 4, p));  // the close segment

  const BlendResult r = blend_from_clicks(*scene_, {nid("c"), nid("c"), nid("lk"), nid("r")},
                                          {-1, -1, -1, 2}, ids(), 2);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.created, 2);
  EXPECT_EQ(shape(r.group), (std::vector<std::string>{"circle#c", "step", "step", "rect#r"}));
  EXPECT_EQ(svg().children.front().nid, r.group);  // the rectangle's place
  EXPECT_FALSE(node(nid("c")).find("data-fnwa-blendobj-start"));
  EXPECT_EQ(node(nid("r")).attr("data-fnwa-blendobj-start"), "2");
  EXPECT_EQ(blend_group_of_source(*scene_, nid("r")), r.group);
  EXPECT_EQ(blend_sources_of(*scene_, r.group), (std::vector<std::uint64_t>{nid("c"), nid("r")}));

  const BlendResult added = blend_add_object(*scene_, r.group, nid("free"), -1, ids());
  ASSERT_TRUE(added.ok);
  EXPECT_EQ(added.created, 4);
  EXPECT_EQ(shape(r.group), (std::vector<std::string>{"circle#c", "step", "step", "rect#r", "step",
                                                      "step", "rect#free"}));
  EXPECT_FALSE(blend_add_object(*scene_, r.group, nid("lk"), -1, ids()).ok);
  EXPECT_FALSE(blend_add_object(*scene_, r.group, nid("deep"), -1, BlendIdMaker{}).ok);
  EXPECT_FALSE(blend_from_clicks(*scene_, {nid("lk"), nid("deep")}, {}, ids(), 2).ok);
}

TEST_F(BlendTest, DeepObjectsAreBlendedWithoutRecursion) {
  // The ancestor walk stops after 4096 levels: a blend group further up is not seen.
  constexpr int kDepth = 100000;
  std::string body = "<g data-fnwa-blendobj='1'>";
  for (int i = 0; i < kDepth; ++i) body += "<g>";
  body += "<rect id='a' width='4' height='4'/><rect id='b' x='10' width='4' height='4'/>";
  for (int i = 0; i < kDepth; ++i) body += "</g>";
  body += "</g>";
  load(body);
  EXPECT_TRUE(blend_tool_free_leaf(*scene_, nid("a")));
  const BlendResult r = blend_from_clicks(*scene_, {nid("b"), nid("a")}, {}, ids(), 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(shape(r.group), (std::vector<std::string>{"rect#b", "step", "rect#a"}));
}

}  // namespace
}  // namespace svgscene
