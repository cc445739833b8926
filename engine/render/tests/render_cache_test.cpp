// The renderer's caches: image keys and entries, asynchronous decoding, trims and reports, scene
// observation with the dirty rectangle, paint order, the defs registry and raster units.
#include "render/render_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "canvas/tests/render_test_util.h"
#include "image/tests/image_test_util.h"
#include "render/raster_units.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {
namespace {

using namespace testing_util;

std::string svg(const std::string& body, int size = 200) {
  const std::string s = std::to_string(size);
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
         "width='" +
         s + "' height='" + s + "'>" + body + "</svg>";
}

const Node* find_id(const Node& n, const std::string& id) {
  if (n.attr("id") == id) return &n;
  for (const Node& c : n.children)
    if (const Node* f = find_id(c, id)) return f;
  return nullptr;
}
std::uint64_t nid_of(const Node& root, const std::string& id) { return find_id(root, id)->nid; }

struct Frame {
  RenderStats stats;
  CairoSurface image;
};

Frame draw(SceneRenderer& r, int size = 200, const ViewRenderParams* view = nullptr) {
  Frame f;
  f.image = make_image_surface(size, size);
  CairoContext cr(cairo_create(f.image.get()));
  CairoCanvas canvas(cr.get());
  f.stats =
      view != nullptr ? r.render_view(&canvas, Rect{}, *view) : r.render_full(&canvas, Rect{});
  return f;
}

// A data URL of a flat red picture.
std::string red_picture(int w, int h) {
  CairoSurface s = make_image_surface(w, h);
  CairoContext cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), 1, 0, 0);
  cairo_paint(cr.get());
  return "data:image/png;base64," + to_base64(encode_png(s.get()));
}

TEST(ImageCache, KeysFollowTheReferenceAndFolder) {
  EXPECT_EQ(image_key("data:,", "/any"), 0x95E54C56AD33384Eull);
  EXPECT_EQ(image_key("abc", ""), 0xA587C561E023A846ull);
  EXPECT_EQ(image_key(" DATA:x", "/a"), image_key(" DATA:x", "/b"));
  EXPECT_NE(image_key("a.png", "/a"), image_key("a.png", "/b"));
}

TEST(ImageCache, PlacementFollowsPreserveAspectRatio) {
  const std::string pic = red_picture(100, 50);
  struct Case {
    const char* par;
    const char* overflow;
    bool top_band_red;  // (100, 25): outside a meet placement
    bool outside_red;   // (210, 100) lies outside the element's rectangle
  } cases[] = {{"", "", false, false},
               {"none", "", true, false},
               {"xMidYMid slice", "", true, false},
               {"xMidYMid slice", "visible", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.par) + "/" + c.overflow);
    const Document doc = parse(
        svg("<image x='0' y='0' width='200' height='200' preserveAspectRatio='" +
                std::string(c.par) + "' overflow='" + c.overflow + "' xlink:href='" + pic + "'/>",
            260));
    SceneRenderer r(doc.root);
    Frame f = draw(r, 260);
    EXPECT_EQ(f.stats.images_drawn, 1);
    EXPECT_TRUE(near_pixel(pixel(f.image.get(), 100, 100), 0xFFFF0000u, 2));
    EXPECT_EQ(channel(pixel(f.image.get(), 100, 25), 0) == 255, c.top_band_red);
    EXPECT_EQ(channel(pixel(f.image.get(), 210, 100), 0) == 255, c.outside_red);
  }
}

TEST(ImageCache, OpacityZeroWidthAndUnresolved) {
  const std::string pic = red_picture(10, 10);
  const Document doc = parse(svg("<image id='a' width='0' height='10' xlink:href='" + pic +
                                 "'/><image id='b' width='10' height='10' opacity='0.5' "
                                 "xlink:href='" +
                                 pic +
                                 "'/><image id='c' width='10' height='10' "
                                 "xlink:href='data:image/png;base64,AAAA'/>"));
  SceneRenderer r(doc.root);
  Frame f = draw(r);
  EXPECT_EQ(f.stats.images_drawn, 1);
  EXPECT_EQ(f.stats.layers, 0);
  EXPECT_EQ(f.stats.unsupported_by_kind["image-unresolved"], 1);
  EXPECT_NEAR(channel(pixel(f.image.get(), 5, 5), 0), 128, 2);
  EXPECT_EQ(r.world_bounds().count(nid_of(doc.root, "a")), 1u);
  // Both references are cached once; the undecodable one stays failed until dropped.
  EXPECT_EQ(r.image_cache().entries.size(), 2u);
  draw(r);
  EXPECT_EQ(r.image_cache().entries.size(), 2u);
}

TEST(ImageCache, FileReferencesCanBeSwitchedOff) {
  char tmpl[] = "/tmp/fenwa-cache-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  CairoSurface pic = test_picture(8, 8);
  ASSERT_TRUE(write_file(dir + "/p.png", encode_png(pic.get())));
  const Document doc = parse(svg("<image width='8' height='8' xlink:href='p.png'/>"));
  SceneRenderer r(doc.root);
  r.base_directory = dir;
  EXPECT_EQ(draw(r).stats.images_drawn, 1);
  EXPECT_EQ(r.invalidate_file_images(), 1);
  r.image_options.allow_files = false;
  Frame off = draw(r);
  EXPECT_EQ(off.stats.images_drawn, 0);
  EXPECT_EQ(off.stats.unsupported_by_kind["image-unresolved"], 1);
  SceneRenderer no_base(doc.root);  // relative reference, no folder: refused
  EXPECT_EQ(draw(no_base).stats.images_drawn, 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(ImageCache, AsynchronousDecodingDrawsPlaceholderThenPicture) {
  const std::string pic = red_picture(20, 20);
  const Document doc =
      parse(svg("<image width='20' height='20' xlink:href='" + pic +
                "'/><image x='30' width='20' height='20' xlink:href='" + pic + "'/>"));
  SceneRenderer r(doc.root);
  std::atomic<int> calls{0};
  r.set_async_images([&] { ++calls; });
  Frame first = draw(r);
  EXPECT_EQ(first.stats.images_pending, 2);
  EXPECT_EQ(first.stats.images_drawn, 0);
  EXPECT_TRUE(near_pixel(pixel(first.image.get(), 5, 5), 0x1F0F0F0Fu, 2));  // premultiplied grey
  EXPECT_EQ(r.image_cache().entries.size(), 1u);
  EXPECT_NE(r.cache_report().find("1 decoding"), std::string::npos);
  r.wait_for_image_decodes();
  EXPECT_EQ(calls.load(), 1);  // one job for the shared reference
  r.images_became_ready();
  Frame second = draw(r);
  EXPECT_EQ(second.stats.images_drawn, 2);
  EXPECT_TRUE(near_pixel(pixel(second.image.get(), 5, 5), 0xFFFF0000u, 2));
  // Switched off, the cache loads synchronously again.
  r.set_async_images(nullptr);
  r.release_transient_caches();
  EXPECT_EQ(draw(r).stats.images_drawn, 2);
}

TEST(ImageCache, TrimKeepsRecentEntriesAndStopsAtTheLowerBudget) {
  const Document doc = parse(svg(""));
  SceneRenderer r(doc.root);
  SceneRenderImageCache& c = r.image_cache();
  SharedImage one = share_surface(make_image_surface(1, 1).release());
  c.render_counter = 10;
  auto add = [&](std::uint64_t key, std::uint64_t stamp, std::uint64_t bytes) {
    ImageEntry& e = c.entries[key];
    e.image = one;
    e.stamp = stamp;
    e.bytes = bytes;
    c.total_bytes += bytes;
  };
  add(1, 3, 256ull << 20);
  add(2, 3, 256ull << 20);
  add(3, 9, 256ull << 20);  // drawn within the last three renders
  c.trim();
  EXPECT_EQ(c.entries.size(), 3u);  // exactly at the budget: nothing goes
  add(4, 1, 1);
  c.trim();
  // Oldest first (key 4), then the tie by smaller key (1): 512 MiB left.
  EXPECT_EQ(c.entries.count(4), 0u);
  EXPECT_EQ(c.entries.count(1), 0u);
  EXPECT_EQ(c.entries.count(2), 1u);
  EXPECT_EQ(c.total_bytes, 512ull << 20);
}

TEST(ImageCache, Reports) {
  const Document doc =
      parse(svg("<image width='10' height='5' xlink:href='" + red_picture(1000, 500) + "'/>"));
  SceneRenderer r(doc.root);
  EXPECT_EQ(r.cache_report(),
            "rasters 0 / 0 MB \u00B7 images 0 (0 GPU, 0 decoding) / 0 MB \u00B7 texts 0 / 0 MB "
            "(0 hits, 0 misses)");
  EXPECT_EQ(r.image_cache_report(), "");
  draw(r);
  EXPECT_EQ(r.image_cache_report(), "images=1 textured=0 ~2MB last=1000x500");
  EXPECT_EQ(r.invalidate_file_images(), 0);  // data URLs stay
}

TEST(ImageCache, DisplayQualityTwoDownscalesWithMitchell) {
  const Document doc =
      parse(svg("<image width='50' height='50' xlink:href='" + red_picture(400, 400) + "'/>"));
  SceneRenderer r(doc.root);
  r.display_quality = 2;
  Frame f = draw(r);
  EXPECT_TRUE(near_pixel(pixel(f.image.get(), 25, 25), 0xFFFF0000u, 2));
  const ImageEntry& e = r.image_cache().entries.begin()->second;
  ASSERT_NE(e.scaled, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(e.scaled.get()), 50);
}

// ---- Observation ----

struct Attached {
  Scene scene;
  SceneRenderer renderer;
  explicit Attached(const std::string& text) : scene(parse(text)), renderer(scene.root()) {
    renderer.scene = &scene;
    scene.observers.push_back(&renderer);
  }
  void set(const std::string& id, const std::string& name, const std::string& value) {
    Transaction tx = scene.begin("edit");
    tx.set_attr(nid_of(scene.root(), id), name, value);
    scene.commit(tx);
  }
};

TEST(SceneObservation, DirtyRectangleCoversOldAndNewBoxes) {
  Attached a(
      svg("<g transform='translate(10,10)'><rect id='r' width='20' height='20'/></g>"
          "<rect id='s' x='100' width='5' height='5'/>"));
  draw(a.renderer);
  a.set("r", "x", "50");
  EXPECT_FALSE(a.renderer.dirty_everything());
  const Rect d = a.renderer.take_dirty_rect();
  EXPECT_DOUBLE_EQ(d.x0, 10);
  EXPECT_DOUBLE_EQ(d.x1, 80);
  EXPECT_DOUBLE_EQ(d.y1, 30);
  EXPECT_TRUE(a.renderer.take_dirty_rect().empty());

  // Removing a drawn node: its old box, and no need to redraw everything.
  {
    Transaction tx = a.scene.begin("remove");
    tx.remove(nid_of(a.scene.root(), "s"));
    a.scene.commit(tx);
  }
  EXPECT_FALSE(a.renderer.dirty_everything());
  // The parent's change brings its subtree's box; the removed node's old box is inside.
  const Rect removed = a.renderer.take_dirty_rect();
  EXPECT_LE(removed.x0, 100);
  EXPECT_GE(removed.x1, 105);

  // A new node never drawn whose subtree holds no shape cannot be bounded.
  {
    Transaction tx = a.scene.begin("insert");
    Node g;
    g.tag = "g";
    g.kind = ElementKind::g;
    tx.insert(a.scene.root().children.front().nid, 0, std::move(g));
    a.scene.commit(tx);
  }
  EXPECT_TRUE(a.renderer.dirty_everything());
}

TEST(SceneObservation, ClippedRedrawKeepsTheBoxesOfCulledNodes) {
  Attached a(
      svg("<rect id='r' width='20' height='20'/><rect id='s' x='150' width='5' height='5'/>"));
  draw(a.renderer);
  a.set("s", "x", "160");
  const Rect d = a.renderer.take_dirty_rect();
  {
    CairoSurface img = make_image_surface(200, 200);
    CairoContext cr(cairo_create(img.get()));
    CairoCanvas canvas(cr.get());
    a.renderer.render_full(&canvas, d);  // repaints only the area around s; r is culled
  }
  a.set("r", "x", "40");
  const Rect again = a.renderer.take_dirty_rect();
  EXPECT_DOUBLE_EQ(again.x0, 0);  // r's old box was kept
  EXPECT_DOUBLE_EQ(again.x1, 60);
}

// A clipped redraw skips groups whose paint bounds miss the area; the bounds kept for that
// follow edits of descendants, inherited strokes and referenced content, and undo.
TEST(SceneObservation, ClippedRedrawCullsGroupsByBoundsThatFollowEdits) {
  Attached a(
      svg("<defs><rect id='src' width='10' height='10' fill='blue'/></defs>"
          "<g id='far' stroke='lime'><g id='inner'><rect id='r' x='150' y='150' width='10' "
          "height='10' fill='red'/></g></g>"
          "<g id='near'><rect width='10' height='10' fill='black'/></g>"
          "<g id='uses'><use id='u' href='#src' x='150' y='10'/></g>"));
  draw(a.renderer);
  const Rect area{40, 40, 60, 60};  // nothing is drawn here at first
  const auto clipped = [&] {
    Frame f;
    f.image = make_image_surface(200, 200);
    CairoContext cr(cairo_create(f.image.get()));
    CairoCanvas canvas(cr.get());
    f.stats = a.renderer.render_full(&canvas, area);
    return f;
  };
  const std::uint32_t red = 0xffff0000u, blue = 0xff0000ffu, lime = 0xff00ff00u;
  EXPECT_GE(clipped().stats.nodes_culled, 3);  // the groups, not their children

  a.set("r", "x", "45");  // a descendant moves into the area: its group is no longer skipped
  a.set("r", "y", "45");
  EXPECT_EQ(pixel(clipped().image.get(), 50, 50), red);

  a.set("r", "x", "150");
  a.set("r", "y", "150");
  EXPECT_EQ(pixel(clipped().image.get(), 50, 50), 0u);
  a.scene.undo();  // back at 45,150: still outside
  a.scene.undo();  // back at 45,45
  EXPECT_EQ(pixel(clipped().image.get(), 50, 50), red);
  a.set("r", "x", "63");  // just right of the area; a wide stroke inherited from far reaches in
  EXPECT_EQ(pixel(clipped().image.get(), 59, 50), 0u);
  a.set("far", "stroke-width", "8");
  EXPECT_EQ(pixel(clipped().image.get(), 59, 50), lime);

  a.set("u", "x", "-60");
  a.set("u", "y", "45");
  EXPECT_EQ(pixel(clipped().image.get(), 45, 50), 0u);
  a.set("src", "width", "120");  // referenced content grows into the area through the use
  EXPECT_EQ(pixel(clipped().image.get(), 45, 50), blue);
}

TEST(SceneObservation, ParallelWalksFillAMissOnce) {
  const std::string pic = red_picture(4, 4);
  std::string body;
  for (int g = 0; g < 8; ++g) {
    body += "<g>";
    for (int i = 0; i < 300; ++i)
      body += "<image x='" + std::to_string(i % 50) + "' width='4' height='4' xlink:href='" + pic +
              "'/>";
    body += "</g>";
  }
  const Document doc = parse(svg(body));
  SceneRenderer r(doc.root);
  DrawList list;
  const RenderStats st = r.record_full(list, Mat3{}, Rect{}, 4);
  EXPECT_EQ(st.images_drawn, 2400);
  EXPECT_EQ(r.image_cache().entries.size(), 1u);
  EXPECT_EQ(r.image_cache().total_bytes, 64u);  // counted once
}

TEST(SceneObservation, SubtreeBoxes) {
  const Document doc =
      parse(svg("<g transform='translate(5,5)'><g id='g'><rect width='10' "
                "height='10'/></g></g><text id='t'>x</text>"));
  SceneRenderer r(doc.root);
  const Rect b = r.subtree_world_bbox(nid_of(doc.root, "g"));
  EXPECT_DOUBLE_EQ(b.x0, 5);
  EXPECT_DOUBLE_EQ(b.y1, 15);
  EXPECT_TRUE(r.subtree_world_bbox(nid_of(doc.root, "t")).empty());
  EXPECT_TRUE(r.subtree_world_bbox(987654).empty());
}

TEST(SceneObservation, PaintOrder) {
  const Document doc =
      parse(svg("<g id='g'><rect id='a'/><rect id='b'/></g><rect id='c'/>"
                "<text id='t'><tspan id='ts'>x</tspan></text>"
                "<a id='link'><path id='p'/></a><symbol id='sy'><rect id='in'/></symbol>"));
  SceneRenderer r(doc.root);
  const PaintOrder o = r.paint_order();
  auto at = [&](const char* id) { return o.at(nid_of(doc.root, id)); };
  EXPECT_EQ(at("g").first, 0);
  EXPECT_EQ(at("g").end, 3);
  EXPECT_EQ(at("b").first, 2);
  EXPECT_EQ(at("c").first, 3);
  EXPECT_EQ(at("t").end, 5);
  EXPECT_EQ(o.count(nid_of(doc.root, "ts")), 0u);
  EXPECT_EQ(at("p").first, 6);
  EXPECT_EQ(at("sy").end, 8);
  EXPECT_EQ(o.count(nid_of(doc.root, "in")), 0u);
}

TEST(SceneObservation, DefsRegistryFollowsIdsAndHrefs) {
  Attached a(
      svg("<defs><rect id='target' width='5' height='5'/></defs>"
          "<use id='u' xlink:href='#target'/>"));
  const IdMap* m = a.renderer.defsRegistry();
  EXPECT_EQ(m->count("target"), 1u);
  EXPECT_EQ(a.renderer.referenced_ids().count(nid_of(a.scene.root(), "target")), 1u);
  a.set("target", "id", "renamed");
  draw(a.renderer);  // the render's catch-up notices the id change
  m = a.renderer.defsRegistry();
  EXPECT_EQ(m->count("renamed"), 1u);
  EXPECT_EQ(m->count("target"), 0u);
}

// ---- Raster units ----

std::string unit_group(const std::string& extra = "") {
  std::string body = "<g id='top'><g id='unit'" + extra + ">";
  for (int i = 0; i < 16; ++i)
    body += "<rect id='r" + std::to_string(i) + "' x='" + std::to_string(10 * i) +
            "' y='10' width='8' height='8' fill='green'/>";
  return body +
         "</g></g><g id='grad'><linearGradient id='lg'><stop id='st' "
         "offset='0'/></linearGradient></g>";
}

ViewRenderParams unit_view() {
  ViewRenderParams v;
  v.units_enabled = true;
  v.large_document = true;
  v.raster_budget = 1e9;
  v.scale = 1;
  return v;
}

TEST(RasterUnits, BuiltOnceThenReusedAndMarkedByEdits) {
  Attached a(svg(unit_group()));
  const ViewRenderParams v = unit_view();
  Frame live = draw(a.renderer);
  Frame first = draw(a.renderer, 200, &v);
  EXPECT_EQ(first.stats.raster_built, 1);
  Frame second = draw(a.renderer, 200, &v);
  EXPECT_EQ(second.stats.raster_hits, 1);
  EXPECT_EQ(second.stats.raster_built, 0);
  EXPECT_LT(compare_images(live.image.get(), second.image.get()).mean, 0.5);
  EXPECT_NE(a.renderer.cache_report().find("rasters 1"), std::string::npos);

  // Editing a rect inside: the unit is dirty and recently changed, so it is drawn live for now.
  a.set("r3", "fill", "blue");
  Frame hot = draw(a.renderer, 200, &v);
  EXPECT_EQ(hot.stats.raster_hot, 1);
  EXPECT_EQ(hot.stats.raster_live, 1);
  const RasterEntry& e = a.renderer.raster_cache().entries.at(nid_of(a.scene.root(), "unit"));
  EXPECT_TRUE(e.dirty);
  EXPECT_TRUE(e.recently_changed);

  // A gradient stop edit marks every unit dirty without the recent-change flag.
  a.renderer.raster_cache().entries.clear();
  draw(a.renderer, 200, &v);
  a.set("st", "offset", "0.5");
  draw(a.renderer, 200, &v);
  const RasterEntry& g = a.renderer.raster_cache().entries.at(nid_of(a.scene.root(), "unit"));
  EXPECT_FALSE(g.recently_changed);
}

TEST(RasterUnits, BudgetAndBlendSafety) {
  {
    Attached a(svg(unit_group()));
    ViewRenderParams v = unit_view();
    v.raster_budget = 0;
    Frame f = draw(a.renderer, 200, &v);
    EXPECT_EQ(f.stats.raster_pending, 1);  // left out of this frame
    EXPECT_EQ(f.stats.shapes_drawn, 0);
  }
  {
    std::string body = unit_group();
    body.replace(body.find("fill='green'"), 12, "fill='green' style='mix-blend-mode: multiply'");
    Attached a(svg(body));
    const ViewRenderParams v = unit_view();
    Frame f = draw(a.renderer, 200, &v);
    EXPECT_EQ(f.stats.raster_built, 0);
    EXPECT_EQ(f.stats.raster_live, 1);
    EXPECT_LT(a.renderer.raster_cache().entries.at(nid_of(a.scene.root(), "unit")).scale, 0);
  }
  {
    Attached a(svg(unit_group(" style='isolation: isolate'")));
    const ViewRenderParams v = unit_view();
    EXPECT_EQ(draw(a.renderer, 200, &v).stats.raster_built, 1);
  }
}

TEST(RasterUnits, FilteredNodeImageHoldsItsWholeFilterRegion) {
  Attached a(
      svg("<filter id='f' x='-1' y='-1' width='4' height='3'><feOffset dx='40' dy='0'/>"
          "</filter><rect id='r' x='10' y='10' width='20' height='20' fill='navy' "
          "filter='url(#f)'/>"));
  const ViewRenderParams v = unit_view();
  Frame live = draw(a.renderer);
  Frame unit = draw(a.renderer, 200, &v);
  EXPECT_EQ(unit.stats.raster_built, 1);
  EXPECT_EQ(channel(pixel(unit.image.get(), 60, 20), 0), 255);  // the offset copy is inside
  EXPECT_LT(compare_images(live.image.get(), unit.image.get()).bad_fraction, 0.002);
}

TEST(RasterUnits, BoundsTablesFollowRevisionsAndInvalidation) {
  Attached a(svg(unit_group()));
  const ViewRenderParams v = unit_view();
  draw(a.renderer, 200, &v);
  BoundsCaches& b = a.renderer.bounds_caches();
  const std::uint64_t unit = nid_of(a.scene.root(), "unit");
  ASSERT_EQ(b.paint.count(unit), 1u);  // the unit's paint box, kept for the next frames
  EXPECT_EQ(b.revision_key, a.scene.revision());
  a.set("r3", "x", "300");
  draw(a.renderer, 200, &v);
  EXPECT_GE(b.paint.at(unit).rect.x1, 308);  // a new revision: recomputed
  const std::uint64_t r = nid_of(a.scene.root(), "r3");
  b.geometry[r] = GeometryBounds{};
  a.renderer.invalidate_node(r);
  EXPECT_EQ(b.geometry.count(r), 0u);
  EXPECT_EQ(b.revision_key, ~0ull);
}

TEST(RasterUnits, Geometry) {
  EXPECT_DOUBLE_EQ(quantize_unit_scale(1), 1);
  EXPECT_NEAR(quantize_unit_scale(1.2), 1.41421356, 1e-6);
  EXPECT_DOUBLE_EQ(quantize_unit_scale(2), 2);
  EXPECT_DOUBLE_EQ(quantize_unit_scale(-1), 1);
  EXPECT_TRUE(unit_rect_equal(Rect{0, 0, 1, 1}, Rect{0.0005, 0, 1, 1}));
  EXPECT_FALSE(unit_rect_equal(Rect{0, 0, 1, 1}, Rect{0.002, 0, 1, 1}));
}

}  // namespace
}  // namespace svgscene
