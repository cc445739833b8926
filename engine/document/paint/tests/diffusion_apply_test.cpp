#include "document/paint/diffusion_apply.h"

#include <gtest/gtest.h>

#include <string>

#include "../../appearance/tests/appearance_test_util.h"
#include "document/paint/diffusion_anchor_edit.h"
#include "document/paint/diffusion_reconcile.h"
#include "scene/commit_hooks.h"
#include "scene/shapes.h"
#include "scene/transaction.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

using testing::Doc;

std::string svg(const std::string& body) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg"><defs/>)" + body + "</svg>";
}

std::string last_label(const Scene& scene) {
  return scene.history.cursor > 0 ? scene.history.steps[scene.history.cursor - 1].label : "";
}

int count_meshes(const Node& n) {
  return static_cast<int>(countKind(n, ElementKind::meshgradient));
}

TEST(DiffusionApplyTest, SeedPalettes) {
  struct Case {
    const char* fill;
    const char* first;
  } cases[] = {{R"(fill="#000000")", "#595959"},
               {R"(fill="none")", "#ff5252"},
               {R"X(fill="url(#g)")X", "#ff5252"},
               {"", "#ff5252"}};
  for (const Case& c : cases) {
    Doc doc(svg(std::string(R"(<rect id="r" width="100" height="60" )") + c.fill + "/>"));
    const PaintServerResult res =
        set_diffusion_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::fill, {}, "d1");
    ASSERT_TRUE(res.ok) << res.error;
    EXPECT_EQ(doc.attr("r", "data-fnwa-diffuse").substr(0, 9), std::string("0:") + c.first)
        << c.fill;
    EXPECT_EQ(doc.attr("r", "fill"), "url(#d1)");
  }
  EXPECT_EQ(diffusion_palette("#000"),
            (std::vector<std::string>{"#595959", "#1a1a1a", "#000000", "#000000"}));
  EXPECT_EQ(diffusion_palette("rgb(200, 100, 0)")[2], "#b45a00");
}

TEST(DiffusionApplyTest, ApplyWritesValueMeshAndReference) {
  Doc doc(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:se="http://svg-edit.googlecode.com">
      <rect id="r" width="100" height="60" style="fill: red; opacity: 1" se:fill-swatch="S"/></svg>)");
  DiffusionSpec spec;
  spec.anchors = {{0, "red", 1}, {2, "rgb(0, 0, 255)", 0.5}, {7, "#fff", 1}, {1, "nonsense", 1}};
  const PaintServerResult res =
      set_diffusion_gradient(*doc.scene, {99, doc.nid("r")}, PaintTarget::fill, spec, "m1");
  ASSERT_TRUE(res.ok) << res.error;
  EXPECT_EQ(res.id, "m1");
  EXPECT_EQ(doc.attr("r", "data-fnwa-diffuse"), "0:#ff0000,2:#0000ff:0.5");
  EXPECT_EQ(doc.attr("r", "fill"), "url(#m1)");
  EXPECT_EQ(doc.attr("r", "style"), "opacity: 1;");
  EXPECT_EQ(doc.attr("r", "fill-swatch"), "<absent>");
  // A document without defs gains one first; the 100 × 60 box bakes 3 × 3 patches.
  const Node& mesh = doc.node("m1");
  EXPECT_EQ(mesh.nid, res.nid);
  EXPECT_EQ(countKind(mesh, ElementKind::meshrow), 3u);
  EXPECT_EQ(countKind(mesh, ElementKind::meshpatch), 9u);
  EXPECT_EQ(last_label(*doc.scene), "Fill Color");
  // Read back: every anchor, listed or inherited.
  const DiffusionInfo info = get_diffusion_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::fill);
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.id, "m1");
  ASSERT_EQ(info.anchor_count, 4);
  EXPECT_EQ(info.anchors[0].color, "#ff0000");
  EXPECT_TRUE(info.anchors[0].listed);
  EXPECT_EQ(info.anchors[2].opacity, 0.5);
  EXPECT_FALSE(info.anchors[1].listed);
  // Anchor 1 is nearer (along the outline) to the half-transparent blue anchor 2 than to 0.
  EXPECT_EQ(info.anchors[1].color, "#0000ff");
  EXPECT_EQ(info.anchors[1].opacity, 0.5);
  EXPECT_EQ(info.anchors[3].position.y, 60);
  EXPECT_FALSE(get_diffusion_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::stroke).ok);
  // A second apply adds a second mesh; the first stays.
  ASSERT_TRUE(set_diffusion_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::fill, {}, "m2").ok);
  EXPECT_EQ(count_meshes(doc.scene->root()), 2);
  EXPECT_EQ(doc.attr("r", "fill"), "url(#m2)");
}

TEST(DiffusionApplyTest, ApplyFailuresChangeNothing) {
  Doc doc(svg(R"(<rect id="r" width="100" height="60"/><line id="l" x2="10"/>
      <path id="h" d="M0 0 H10"/><text id="t">x</text>)"));
  const std::string before = serialize(doc.scene->doc);
  DiffusionSpec beyond;
  beyond.anchors = {{7, "#fff", 1}};
  struct Case {
    std::vector<std::uint64_t> nids;
    DiffusionSpec spec;
    const char* error;
  } cases[] = {
      {{}, {}, "empty selection"},
      {{doc.nid("t")}, {}, "the selected element has no outline anchors"},
      {{doc.nid("h")}, {}, "no bbox"},
      {{doc.nid("r")},
       beyond,
       "no anchor in range with a valid colour (the element has 4 anchors)"},
  };
  for (const Case& c : cases) {
    const PaintServerResult res =
        set_diffusion_gradient(*doc.scene, c.nids, PaintTarget::fill, c.spec, "x");
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.error, c.error);
  }
  EXPECT_EQ(serialize(doc.scene->doc), before);
}

TEST(DiffusionApplyTest, ReadersAndLiveness) {
  Doc doc(svg(R"X(<g fill-rule="evenodd"><rect id="a" style="fill-rule: nonzero"/><rect id="b"
      fill="url(#lg)" data-fnwa-diffuse="0:#fff"/></g><linearGradient id="lg"/>
      <rect id="c" data-fnwa-diffuse="junk" fill="url(#mg)"/><meshgradient id="mg"/>)X"));
  EXPECT_FALSE(inherited_evenodd(*doc.scene, doc.nid("a")));
  EXPECT_TRUE(inherited_evenodd(*doc.scene, doc.nid("b")));
  EXPECT_FALSE(inherited_evenodd(*doc.scene, doc.nid("c")));
  EXPECT_EQ(css_property_value(doc.node("a"), "fill-rule"), "nonzero");
  EXPECT_FALSE(diffusion_live(doc.scene->root(), doc.node("b"), PaintTarget::fill));
  EXPECT_FALSE(diffusion_live(doc.scene->root(), doc.node("c"), PaintTarget::fill));
  EXPECT_NE(diffusion_server(doc.scene->root(), doc.node("c"), PaintTarget::fill), nullptr);
}

TEST(DiffusionApplyTest, SolidFillEndsTheDiffusion) {
  Doc doc(svg(R"(<rect id="r" width="100" height="60"/>)"));
  ASSERT_TRUE(set_diffusion_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::fill, {}, "f").ok);
  ASSERT_TRUE(set_diffusion_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::stroke, {}, "s").ok);
  Transaction tx = doc.scene->begin("Fill Color");
  tx.set_attr(doc.nid("r"), "fill", std::string("#00ff00"));
  doc.scene->commit(tx);
  EXPECT_EQ(doc.attr("r", "data-fnwa-diffuse"), "<absent>");
  EXPECT_NE(doc.attr("r", "data-fnwa-diffuse-stroke"), "<absent>");
}

// Anchor edits.

struct Painted {
  Doc doc{svg(R"(<rect id="r" width="100" height="60"/>)")};
  Painted(const char* value = "0:#000000,2:#ffffff:0.5") {
    DiffusionSpec spec;
    spec.anchors = diffusion_parse(value);
    EXPECT_TRUE(set_diffusion_gradient(*doc.scene, {nid()}, PaintTarget::fill, spec, "m").ok);
  }
  std::uint64_t nid() const { return doc.nid("r"); }
  std::string value() const { return doc.attr("r", "data-fnwa-diffuse"); }
  bool set(std::vector<int> idx, const std::string& color, std::optional<double> o = {}) {
    return set_diffusion_anchor_colors(*doc.scene, {nid()}, PaintTarget::fill, idx, color, o);
  }
};

TEST(DiffusionAnchorEditTest, SetAndClear) {
  struct Case {
    std::vector<int> idx;
    const char* color;
    std::optional<double> opacity;
    bool ok;
    const char* value;
  } cases[] = {
      {{2}, "red", {}, true, "0:#000000,2:#ff0000:0.5"},
      {{2}, "red", 1.7, true, "0:#000000,2:#ff0000"},
      {{3}, "#00f", {}, true, "0:#000000,2:#ffffff:0.5,3:#0000ff"},
      {{1, 9}, "red", {}, false, ""},
      {{}, "red", {}, false, ""},
      {{1}, "not a colour", {}, false, ""},
      {{0}, "", {}, true, "2:#ffffff:0.5"},
      {{1}, "", {}, false, ""},
      {{0, 2}, " ", {}, false, ""},
  };
  for (const Case& c : cases) {
    Painted p;
    const std::string before = serialize(p.doc.scene->doc);
    EXPECT_EQ(p.set(c.idx, c.color, c.opacity), c.ok) << c.color;
    if (c.ok) {
      EXPECT_EQ(p.value(), c.value);
      EXPECT_EQ(last_label(*p.doc.scene), "Diffusion anchor colour");
    } else {
      EXPECT_EQ(serialize(p.doc.scene->doc), before);
    }
  }
}

TEST(DiffusionAnchorEditTest, EditSwapsMeshInPlaceAndUndoRestoresBytes) {
  Painted p;
  const std::string before = serialize(p.doc.scene->doc);
  const Node* defs = p.doc.scene->parent_of(p.doc.node("m").nid);
  ASSERT_NE(defs, nullptr);
  const std::size_t meshes = defs->children.size();
  ASSERT_TRUE(p.set({1}, "#00ff00"));
  const Node* after = p.doc.scene->parent_of(p.doc.node("m").nid);
  EXPECT_EQ(after->children.size(), meshes);
  EXPECT_EQ(count_meshes(p.doc.scene->root()), 1);
  EXPECT_NE(serialize(p.doc.scene->doc), before);
  p.doc.scene->undo();
  EXPECT_EQ(serialize(p.doc.scene->doc), before);
}

TEST(DiffusionAnchorEditTest, Painting) {
  Painted p;
  EXPECT_TRUE(paint_diffusion_anchors(*p.doc.scene, {p.nid()}, PaintTarget::fill, {3, 1, 3, 9},
                                      "#ff0000", "unused"));
  EXPECT_EQ(p.value(), "0:#000000,1:#ff0000,2:#ffffff:0.5,3:#ff0000");
  struct Case {
    const char* attrs;
    bool ok;
    const char* value;
  } cases[] = {
      {R"(fill="black")", true, "0:#000000,1:#ff0000,2:#000000,3:#000000"},
      {"", true, "0:#000000,1:#ff0000,2:#000000,3:#000000"},
      {R"(fill="none")", true, "0:#ffffff,1:#ff0000,2:#ffffff,3:#ffffff"},
      {R"X(fill="url(#g)")X", false, "<absent>"},
  };
  for (const Case& c : cases) {
    Doc doc(svg(std::string(R"(<rect id="r" width="10" height="10" )") + c.attrs + "/>"));
    EXPECT_EQ(
        paint_diffusion_anchors(*doc.scene, {doc.nid("r")}, PaintTarget::fill, {1}, "red", "n"),
        c.ok)
        << c.attrs;
    EXPECT_EQ(doc.attr("r", "data-fnwa-diffuse"), c.value) << c.attrs;
  }
  EXPECT_FALSE(
      paint_diffusion_anchors(*p.doc.scene, {p.nid()}, PaintTarget::fill, {9}, "red", "x"));
  EXPECT_FALSE(paint_diffusion_anchors(*p.doc.scene, {p.nid()}, PaintTarget::fill, {1}, "", "x"));
}

// The commit hook.

class DiffusionReconcileTest : public ::testing::Test {
 protected:
  void SetUp() override { install_diffusion_commit_hook(); }
  void TearDown() override { set_diffusion_refresh_hook(nullptr); }
};

TEST_F(DiffusionReconcileTest, OutlineEditRebakesInTheSameStep) {
  Doc doc(svg(R"(<path id="p" d="M0 0 H100 V60 H0 Z"/>)"));
  DiffusionSpec spec;
  spec.anchors = diffusion_parse("0:#ff0000,2:#0000ff");
  ASSERT_TRUE(set_diffusion_gradient(*doc.scene, {doc.nid("p")}, PaintTarget::fill, spec, "m").ok);
  const std::string before = serialize(doc.scene->doc);
  const std::string mesh_before = serialize(doc.node("m"));
  Transaction tx = doc.scene->begin("Path");
  tx.set_attr(doc.nid("p"), "d", std::string("M0 0 H300 V60 H0 Z"));
  doc.scene->commit(tx);
  // Without an earlier state the numbers stay; the mesh follows the new outline.
  EXPECT_EQ(doc.attr("p", "data-fnwa-diffuse"), "0:#ff0000,2:#0000ff");
  EXPECT_NE(serialize(doc.node("m")), mesh_before);
  EXPECT_EQ(count_meshes(doc.scene->root()), 1);
  doc.scene->undo();
  EXPECT_EQ(serialize(doc.scene->doc), before);
}

TEST_F(DiffusionReconcileTest, EarlierStateRenumbersAnchors) {
  Doc doc(svg(R"(<path id="p" d="M0 0 H100 V60 H0 Z"/>)"));
  DiffusionSpec spec;
  spec.anchors = diffusion_parse("1:#ff0000,2:#0000ff");
  ASSERT_TRUE(set_diffusion_gradient(*doc.scene, {doc.nid("p")}, PaintTarget::fill, spec, "m").ok);
  const std::string before = serialize(doc.scene->doc);
  struct Case {
    const char* d;
    const char* transform;
    const char* value;
  } cases[] = {
      {"M0 0 H50 H100 V60 H0 Z", nullptr, "2:#ff0000,3:#0000ff"},  // corner added after 0
      {"M0 0 L100 60 H0 Z", nullptr, "1:#0000ff"},  // corner 1 gone; its red dropped for blue
      {"M2 1 H101 V61 H0 Z", nullptr, "1:#ff0000,2:#0000ff"},  // small moves keep colours
      {"M0 0 H100 V60 H0 Z", "translate(0,0)", "1:#ff0000,2:#0000ff"},
  };
  for (const Case& c : cases) {
    const Node prev = doc.node("p");
    Transaction tx = doc.scene->begin("Path");
    tx.set_attr(doc.nid("p"), "d", std::string(c.d));
    if (c.transform) tx.set_attr(doc.nid("p"), "transform", std::string(c.transform));
    tx.derive_geometry(doc.nid("p"), prev);
    doc.scene->commit(tx);
    EXPECT_EQ(doc.attr("p", "data-fnwa-diffuse"), c.value) << c.d;
    doc.scene->undo();
    EXPECT_EQ(serialize(doc.scene->doc), before) << c.d;
  }
  // A transform moved into the path data keeps every colour on its corner.
  {
    Transaction tx = doc.scene->begin("Transform");
    tx.set_attr(doc.nid("p"), "transform", std::string("translate(10,0)"));
    doc.scene->commit(tx);
  }
  const Node prev = doc.node("p");
  Transaction tx = doc.scene->begin("Bake");
  tx.set_attr(doc.nid("p"), "d", std::string("M110 60 H10 V0 H110 Z"));
  tx.set_attr(doc.nid("p"), "transform", std::nullopt);
  tx.derive_geometry(doc.nid("p"), prev);
  doc.scene->commit(tx);
  // Old corner 1 (110, 0) is new corner 3; old corner 2 (110, 60) is new corner 0.
  EXPECT_EQ(doc.attr("p", "data-fnwa-diffuse"), "0:#0000ff,3:#ff0000");
}

TEST_F(DiffusionReconcileTest, UnchangedBakeLeavesTheTransaction) {
  Doc doc(svg(R"X(<rect id="r" width="100" height="60"/><rect id="g" width="10" height="10"
      fill="url(#lg)" data-fnwa-diffuse="0:#ff0000"/><linearGradient id="lg"/>)X"));
  ASSERT_TRUE(set_diffusion_gradient(*doc.scene, {doc.nid("r")}, PaintTarget::fill, {}, "m").ok);
  const std::string mesh = serialize(doc.node("m"));
  // fill-rule changes on a rectangle do not change the baked colours: no replacement.
  Transaction tx = doc.scene->begin("Fill Rule");
  tx.set_attr(doc.nid("r"), "fill-rule", std::string("evenodd"));
  EXPECT_FALSE(tx_reconcile_diffusion_host(*doc.scene, tx, doc.nid("r"), nullptr));
  doc.scene->commit(tx);
  EXPECT_EQ(serialize(doc.node("m")), mesh);
  // A paint that is not a mesh is not rebaked; a missing node ends the call.
  Transaction t2 = doc.scene->begin("Move");
  t2.set_attr(doc.nid("g"), "x", std::string("5"));
  EXPECT_FALSE(tx_reconcile_diffusion_host(*doc.scene, t2, doc.nid("g"), nullptr));
  EXPECT_FALSE(tx_reconcile_diffusion_host(*doc.scene, t2, 123456, &doc.node("g")));
  doc.scene->rollback(t2);
}

}  // namespace
}  // namespace svgscene
