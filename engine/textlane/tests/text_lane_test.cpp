#include "textlane/text_lane.h"

#include <gtest/gtest.h>

#include <cstring>

#include "canvas/cairo_owner.h"
#include "canvas/canvas.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"

#undef FENWA_TEST_DATA
#define FENWA_TEST_DATA FENWA_TEXT_TEST_DATA
#include "text/tests/text_test_support.h"

namespace textgpu {
namespace {

using svgscene::Canvas;
using svgscene::Rect;

// A canvas that notes what reaches it, in order: "text", "path", "skip", "slab0", ...
class Spy final : public Canvas {
 public:
  Spy() : Canvas(svgscene::Mat3{}) {}
  std::vector<std::string> events;
  int texts = 0;

 protected:
  void on_save() override {}
  void on_save_layer(const Rect*, const svgscene::LayerPaint&) override {
    events.push_back("layer");
  }
  void on_restore() override {}
  void on_clip_rect(const Rect&, bool) override {}
  void on_clip_path(const svgscene::CanvasPath&, svgscene::ClipOp, bool) override {}
  void on_draw_path(const svgscene::CanvasPath&, const svgscene::Paint&) override {
    events.push_back("path");
  }
  void on_draw_image(cairo_surface_t*, double, double, double, bool) override {}
  void on_draw_picture(const svgscene::Picture&) override {}
  int on_draw_text(const std::shared_ptr<const svgscene::TextDrawFn>&, const Rect*) override {
    events.push_back("text");
    ++texts;
    return 0;
  }
  void on_annotate(const Rect&, const std::string& key, const std::string& value) override {
    if (key == kSkipKey) {
      events.push_back("skip");
    } else if (key == kSlabKey && value.size() == 4) {
      std::int32_t v;
      std::memcpy(&v, value.data(), 4);
      events.push_back("slab" + std::to_string(v));
    } else {
      events.push_back(key);
    }
  }
};

std::string doc(const std::string& body, const std::string& defs = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='120'><defs>" + defs +
         "</defs>" + body + "</svg>";
}
std::string text(double x, double y, const std::string& s, const std::string& extra = "") {
  return "<text x='" + std::to_string(x) + "' y='" + std::to_string(y) +
         "' font-family='DejaVu Sans' font-size='20' " + extra + ">" + s + "</text>";
}

TextLanePicture record(const std::string& svg, GlyphAtlas& atlas, int max_slabs = 64) {
  svgscene::Document d = svgscene::parse(svg);
  svgscene::SceneRenderer renderer(d.root);
  TextLaneRecorder recorder(&atlas, nullptr, 1.0f, max_slabs);
  Canvas* canvas = recorder.begin_recording(Rect{0, 0, 300, 120});
  renderer.render_full(canvas, Rect{});
  return recorder.finish();
}

std::vector<std::string> events_of(const TextLanePicture& pic) {
  Spy spy;
  pic.picture->replay(spy, Rect{});
  return spy.events;
}

TEST(TextLaneRecording, TextOnlyIsOneSlab) {
  GlyphAtlas atlas;
  const TextLanePicture pic = record(doc(text(10, 40, "Hello world")), atlas);
  EXPECT_EQ(pic.slab_count, 1u);
  ASSERT_EQ(pic.slabs.size(), 1u);
  EXPECT_EQ(pic.instances.size(), 10u);  // the space has no curves
  EXPECT_EQ(pic.slabs[0].count, 10u);
  EXPECT_EQ(pic.counters.blobs_pulled, 1u);
  EXPECT_EQ(pic.counters.glyphs_pulled, 10u);
  EXPECT_EQ(pic.counters.blobs_left, 0u);
  EXPECT_EQ(events_of(pic), (std::vector<std::string>{"skip", "text"}));
  for (const Instance& in : pic.instances) {
    EXPECT_FLOAT_EQ(in.a, 20);
    EXPECT_FLOAT_EQ(in.alpha, 1);
    EXPECT_EQ(in.slab, 0u);
  }
}

TEST(TextLaneRecording, OverlappingDrawsCloseTheSlab) {
  struct Case {
    const char* name;
    std::string between;
    bool closes;
  };
  const std::vector<Case> cases = {
      {"filled rectangle over the text", "<rect x='5' y='20' width='120' height='30' fill='blue'/>",
       true},
      {"rectangle elsewhere", "<rect x='5' y='80' width='120' height='30' fill='blue'/>", false},
      {"stroked frame around the text",
       "<rect x='2' y='15' width='200' height='40' fill='none' stroke='red' stroke-width='2'/>",
       false},
      {"filled frame around the text", "<rect x='2' y='15' width='200' height='40' fill='red'/>",
       true},
      {"circle over the text", "<circle cx='30' cy='35' r='10'/>", true},
  };
  for (const Case& c : cases) {
    GlyphAtlas atlas;
    const TextLanePicture pic =
        record(doc(text(10, 40, "Hello") + c.between + text(10, 45, "world")), atlas);
    EXPECT_EQ(pic.slab_count, c.closes ? 2u : 1u) << c.name;
    const std::vector<std::string> want =
        c.closes ? std::vector<std::string>{"skip", "text", "slab0", "path", "skip", "text"}
                 : std::vector<std::string>{"skip", "text", "path", "skip", "text"};
    EXPECT_EQ(events_of(pic), want) << c.name;
    ASSERT_EQ(pic.instances.size(), 10u) << c.name;
    EXPECT_EQ(pic.instances.back().slab, c.closes ? 1u : 0u) << c.name;
    ASSERT_EQ(pic.slabs.size(), pic.slab_count);
    if (c.closes) {
      EXPECT_EQ(pic.slabs[0].first, 0u);
      EXPECT_EQ(pic.slabs[0].count, 5u);
      EXPECT_EQ(pic.slabs[1].first, 5u);
      EXPECT_EQ(pic.slabs[1].count, 5u);
    }
  }
}

TEST(TextLaneRecording, TextTheLaneCannotDrawStaysWithCairo) {
  REQUIRE_TEST_FONTS();
  struct Case {
    const char* name;
    std::string body;
    std::uint64_t TextLaneCounters::*reason;
  };
  const std::string grad =
      "<linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' "
      "stop-color='blue'/></linearGradient><clipPath id='c'><circle cx='40' cy='35' r='30'/>"
      "</clipPath>";
  const std::vector<Case> cases = {
      {"gradient", text(10, 40, "Hello", "fill='url(#g)'"), &TextLaneCounters::paint},
      {"stroke only", text(10, 40, "Hello", "fill='none' stroke='black'"),
       &TextLaneCounters::paint},
      {"round clip", text(10, 40, "Hello", "clip-path='url(#c)'"), &TextLaneCounters::clip},
      {"opacity", text(10, 40, "Hello", "opacity='0.5'"), &TextLaneCounters::inside_layer},
      {"degenerate matrix", text(10, 40, "Hello", "transform='scale(1e-7)'"),
       &TextLaneCounters::matrix},
      {"colour font", "<text x='10' y='40' font-family='Fenwa Color' font-size='20'>B</text>",
       &TextLaneCounters::glyph},
  };
  for (const Case& c : cases) {
    GlyphAtlas atlas;
    const TextLanePicture pic = record(doc(c.body, grad), atlas);
    EXPECT_EQ(pic.counters.blobs_pulled, 0u) << c.name;
    EXPECT_EQ(pic.counters.blobs_left, 1u) << c.name;
    EXPECT_EQ(pic.counters.*(c.reason), 1u) << c.name;
    EXPECT_TRUE(pic.instances.empty()) << c.name;
    for (const std::string& e : events_of(pic)) EXPECT_NE(e, "skip") << c.name;
  }
}

TEST(TextLaneRecording, VerticalTextStaysWithCairo) {
  // Its lines are turned by the drawing itself: the lane would draw them unturned.
  GlyphAtlas atlas;
  const TextLanePicture pic = record(doc(text(10, 40, "Hello", "writing-mode='tb'")), atlas);
  EXPECT_TRUE(pic.instances.empty());
  EXPECT_EQ(pic.counters.blobs_left, 1u);
  EXPECT_EQ(events_of(pic), (std::vector<std::string>{"text"}));
}

TEST(TextLaneRecording, SlabLimitLeavesTheRestToCairo) {
  GlyphAtlas atlas;
  const std::string over = "<rect x='5' y='20' width='120' height='30' fill='blue'/>";
  const TextLanePicture pic = record(
      doc(text(10, 40, "one") + over + text(10, 40, "two") + over + text(10, 40, "six")), atlas, 2);
  EXPECT_EQ(pic.counters.blobs_pulled, 2u);
  EXPECT_EQ(pic.counters.slab_limit, 1u);
  EXPECT_EQ(pic.counters.glyphs_left, 3u);
  EXPECT_EQ(pic.slab_count, 3u);
  EXPECT_EQ(pic.slabs[2].count, 0u);
}

// The lane's drawing of a slab into an image target, as the canvas view does it.
struct LaneTarget {
  GlyphLane lane;
  std::shared_ptr<const GlyphSet> set;
  cairo_surface_t* image = nullptr;
  std::vector<int> drawn;
  void draw(const TextLanePicture& pic, int slab, const svgscene::Mat3& m) {
    drawn.push_back(slab);
    const SlabRange& r = pic.slabs[static_cast<std::size_t>(slab)];
    const auto mat = lane_matrix(m);
    lane.draw(set.get(), static_cast<int>(r.first), static_cast<int>(r.count), image,
              cairo_image_surface_get_width(image), cairo_image_surface_get_height(image),
              mat.data(), nullptr);
  }
};

TEST(TextLanePlayback, SlabsLandBetweenTheDrawsAroundThem) {
  const std::string svg = doc(text(10, 40, "HHHH", "fill='red'") +
                              "<rect x='5' y='20' width='40' height='30' fill='blue'/>" +
                              text(20, 40, "HHHH", "fill='black'") +
                              "<rect x='100' y='20' width='10' height='30' fill='blue'/>");
  LaneTarget t;
  svgscene::Document d = svgscene::parse(svg);
  svgscene::SceneRenderer renderer(d.root);
  TextLaneRecorder recorder(&t.lane.atlas(), nullptr, 0.5f, 64);
  renderer.render_full(recorder.begin_recording(Rect{0, 0, 300, 120}), Rect{});
  const TextLanePicture pic = recorder.finish();
  ASSERT_EQ(pic.slab_count, 2u);
  t.set = t.lane.make_set(pic.instances);

  // Nothing is drawn twice: the target sees no pulled text.
  Spy spy;
  std::vector<int> calls;
  play_text_lane(pic.picture.get(), pic, &spy, [&](int s) {
    calls.push_back(s);
    spy.events.push_back("lane" + std::to_string(s));
  });
  EXPECT_EQ(spy.texts, 0);
  // The second rectangle lies away from the glyphs: it closes no slab.
  EXPECT_EQ(spy.events, (std::vector<std::string>{"lane0", "path", "path", "lane1"}));

  // At twice the size: the blue rectangle hides the red text, the black text lies over the blue.
  svgscene::CairoSurface img = svgscene::make_image_surface(600, 240);
  t.image = img.get();
  svgscene::CairoContext cr(cairo_create(img.get()));
  cairo_scale(cr.get(), 2, 2);
  {
    svgscene::CairoCanvas canvas(cr.get());
    const svgscene::Mat3 m = canvas.total_matrix();
    play_text_lane(pic.picture.get(), pic, &canvas, [&](int s) { t.draw(pic, s, m); });
  }
  EXPECT_EQ(t.drawn, (std::vector<int>{0, 1}));
  cairo_surface_flush(img.get());
  int red = 0, black_on_blue = 0;
  for (int y = 40; y < 100; ++y) {
    for (int x = 10; x < 200; ++x) {
      const std::uint32_t p =
          reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(img.get()) +
                                                 y * cairo_image_surface_get_stride(img.get()))[x];
      const int r = (p >> 16) & 0xFF, b = p & 0xFF;
      if (x < 90 && r > 128) ++red;
      if (x >= 40 && x < 90 && r < 40 && b < 40 && (p >> 24) == 255) ++black_on_blue;
    }
  }
  EXPECT_EQ(red, 0);
  EXPECT_GT(black_on_blue, 20);
}

TEST(TextLanePlayback, MarkersCallTheSlabsInOrder) {
  auto fn = std::make_shared<const svgscene::TextDrawFn>([](cairo_t*) { return 1; });
  auto marker = [](svgscene::Canvas& c, std::int32_t v) {
    std::string value(4, '\0');
    std::memcpy(value.data(), &v, 4);
    c.annotate(Rect{-1, -1, 1, 1}, kSlabKey, value);
  };
  svgscene::DrawList list;
  {
    svgscene::RecordingCanvas rec(list, svgscene::Mat3{});
    rec.annotate(Rect{-1, -1, 1, 1}, kSkipKey);
    rec.draw_text(fn, nullptr);  // dropped
    rec.draw_text(fn, nullptr);  // kept
    marker(rec, 0);
    rec.annotate(Rect{0, 0, 1, 1}, "other");
    marker(rec, 1);
    marker(rec, 1);  // once per marker; an empty slab is never drawn
  }
  TextLanePicture lane;
  lane.slabs = {{0, 2}, {2, 0}, {2, 3}};
  Spy spy;
  play_text_lane(&list, lane, &spy,
                 [&](int s) { spy.events.push_back("lane" + std::to_string(s)); });
  EXPECT_EQ(spy.events, (std::vector<std::string>{"text", "lane0", "other", "lane2"}));

  // A plain replay draws every text and ignores the markers.
  int drawn = 0;
  auto counting = std::make_shared<const svgscene::TextDrawFn>([&](cairo_t*) { return ++drawn; });
  svgscene::DrawList plain;
  {
    svgscene::RecordingCanvas rec(plain, svgscene::Mat3{});
    rec.annotate(Rect{-1, -1, 1, 1}, kSkipKey);
    rec.draw_text(counting, nullptr);
    marker(rec, 0);
  }
  svgscene::CairoSurface img = svgscene::make_image_surface(4, 4);
  svgscene::CairoContext cr(cairo_create(img.get()));
  svgscene::CairoCanvas canvas(cr.get());
  plain.replay(canvas, Rect{});
  EXPECT_EQ(drawn, 1);
}

TEST(TextLanePlayback, PlainReplayMatchesTheRenderer) {
  const std::string svg = doc(text(10, 40, "Text &amp; shapes", "text-decoration='underline'") +
                              "<rect x='5' y='50' width='40' height='30' fill='blue'/>" +
                              text(20, 70, "again", "fill='green'"));
  GlyphAtlas atlas;
  const TextLanePicture pic = record(svg, atlas);
  svgscene::Document d = svgscene::parse(svg);
  svgscene::SceneRenderer renderer(d.root);
  svgscene::CairoSurface a = svgscene::make_image_surface(300, 120);
  svgscene::CairoSurface b = svgscene::make_image_surface(300, 120);
  {
    svgscene::CairoContext cr(cairo_create(a.get()));
    svgscene::CairoCanvas canvas(cr.get());
    renderer.render_full(&canvas, Rect{});
  }
  {
    svgscene::CairoContext cr(cairo_create(b.get()));
    svgscene::CairoCanvas canvas(cr.get());
    pic.picture->replay(canvas, Rect{});
  }
  cairo_surface_flush(a.get());
  cairo_surface_flush(b.get());
  const int stride = cairo_image_surface_get_stride(a.get());
  EXPECT_EQ(
      std::memcmp(cairo_image_surface_get_data(a.get()), cairo_image_surface_get_data(b.get()),
                  static_cast<std::size_t>(stride) * 120),
      0);
  EXPECT_EQ(pic.counters.blobs_pulled, 2u);  // the underline closes no slab of its own text
}

}  // namespace
}  // namespace textgpu
