// Text through the whole renderer: kept as text operations in draw lists (real text in PDF,
// exact glyphs in raster tiles), and the renderer's own text drawing cache.
#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/tests/render_test_util.h"
#include "render/scene_renderer.h"
#include "render/text_draw_cache.h"
#include "scene/reader.h"
#include "scene/scene.h"
#include "scene/transaction.h"

namespace svgscene {
namespace {

using namespace testing_util;

std::string svg(const std::string& body, int size = 200) {
  const std::string s = std::to_string(size);
  return "<svg xmlns='http://www.w3.org/2000/svg' width='" + s + "' height='" + s + "'>" + body +
         "</svg>";
}

const Node* find_id(const Node& n, const std::string& id) {
  if (n.attr("id") == id) return &n;
  for (const Node& c : n.children)
    if (const Node* f = find_id(c, id)) return f;
  return nullptr;
}

int ink(cairo_surface_t* s, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (channel(pixel(s, x, y), 0) > 0) ++n;
  return n;
}

struct Frame {
  RenderStats stats;
  CairoSurface image;
};

Frame draw(const SceneRenderer& r, int size = 200) {
  Frame f;
  f.image = make_image_surface(size, size);
  CairoContext cr(cairo_create(f.image.get()));
  CairoCanvas canvas(cr.get());
  f.stats = r.render_full(&canvas, Rect{});
  return f;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The inflated contents of every Flate stream of a PDF, joined.
std::string inflated_streams(const std::string& pdf) {
  std::string out;
  std::size_t at = 0;
  while ((at = pdf.find("stream", at)) != std::string::npos) {
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
      at += 6;
      continue;
    }
    std::size_t begin = at + 6;
    if (begin < pdf.size() && pdf[begin] == '\r') ++begin;
    if (begin < pdf.size() && pdf[begin] == '\n') ++begin;
    const std::size_t end = pdf.find("endstream", begin);
    if (end == std::string::npos) break;
    z_stream z{};
    if (inflateInit(&z) == Z_OK) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + begin));
      z.avail_in = static_cast<uInt>(end - begin);
      std::vector<unsigned char> buf(1 << 16);
      int rc = Z_OK;
      while (rc == Z_OK) {
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(buf.data()), buf.size() - z.avail_out);
      }
      inflateEnd(&z);
    }
    at = end + 9;
  }
  return out;
}

const char* const kHello =
    "<text id='t' x='10' y='60' font-family='DejaVu Sans' font-size='30'>Hello</text>";

TEST(TextRender, PdfOutputKeepsRealText) {
  const Document doc = parse(svg(kHello));
  SceneRenderer r(doc.root);
  std::string pdf;
  RenderStats stats;
  {
    CairoSurface surface(cairo_pdf_surface_create_for_stream(append_bytes, &pdf, 200, 200));
    CairoContext cr(cairo_create(surface.get()));
    CairoCanvas canvas(cr.get());
    stats = r.render_full(&canvas, Rect{});
    cairo_surface_finish(surface.get());
  }
  EXPECT_EQ(stats.texts_drawn, 1);
  // An embedded font, glyphs shown with text operators, and a map back to the characters.
  EXPECT_NE(pdf.find("/FontFile"), std::string::npos);
  EXPECT_NE(pdf.find("/ToUnicode"), std::string::npos);
  EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos);  // no picture of the glyphs
  const std::string content = inflated_streams(pdf);
  EXPECT_NE(content.find(" Tf"), std::string::npos);
  EXPECT_TRUE(content.find("Tj") != std::string::npos || content.find("TJ") != std::string::npos);
  // The character map names the letters of "Hello" (H is 0048, o 006f).
  EXPECT_NE(content.find("<0048>"), std::string::npos);
  EXPECT_NE(content.find("<006f>"), std::string::npos);
}

TEST(TextRender, RasterTextIsTheSameDirectAndInParallelTiles) {
  const Document doc = parse(
      svg("<text x='7.3' y='60.4' font-family='DejaVu Sans' font-size='31' fill='#204080'>Hello "
          "tiles</text><text x='20' y='150' font-family='DejaVu Sans' font-size='40' "
          "opacity='0.5'>Wg</text>"));
  SceneRenderer r(doc.root);
  const Frame direct = draw(r);
  EXPECT_EQ(direct.stats.texts_drawn, 2);
  EXPECT_GT(ink(direct.image.get(), 7, 35, 190, 66), 300);
  EXPECT_GT(ink(direct.image.get(), 20, 115, 90, 160), 200);

  // Tiles of 64 pixels cut through the glyphs; each tile replays the text operation itself.
  DrawList list;
  const RenderStats recorded = r.record_full(list, Mat3{}, Rect{}, 1);
  EXPECT_EQ(recorded.texts_drawn, 2);
  CairoSurface tiled = make_image_surface(200, 200);
  ASSERT_TRUE(list.replay_tiled(tiled.get(), 4, 64));
  const ImageDiff d = compare_images(direct.image.get(), tiled.get(), 8);
  EXPECT_TRUE(d.same_size);
  EXPECT_LT(d.mean, 0.05);
  EXPECT_EQ(d.bad_fraction, 0);
}

TEST(TextRender, RendererPaintsWhatTheEngineAlonePaints) {
  const Document doc = parse(svg(kHello));
  SceneRenderer r(doc.root);
  const Frame rendered = draw(r);

  TextRun run;
  run.text = "Hello";
  run.font.familyList = "DejaVu Sans";
  run.font.size = 30;
  run.hasFill = true;
  TextChunk chunk;
  chunk.x = 10;
  chunk.y = 60;
  chunk.runs.push_back(run);
  CairoSurface alone = make_image_surface(200, 200);
  {
    CairoContext cr(cairo_create(alone.get()));
    ASSERT_GT(shared_text_engine().draw(cr.get(), {chunk}), 0);
  }
  const ImageDiff d = compare_images(rendered.image.get(), alone.get(), 16);
  EXPECT_LT(d.mean, 0.1);
  EXPECT_LT(d.bad_fraction, 0.001);
}

TEST(TextRender, ListsKeepTheirTextAfterTheRendererIsGone) {
  DrawList list;
  {
    const Document doc = parse(svg(kHello));
    SceneRenderer r(doc.root);
    r.record_full(list, Mat3{}, Rect{}, 1);
  }
  CairoSurface image = make_image_surface(200, 200);
  ASSERT_TRUE(list.replay_tiled(image.get(), 2));
  EXPECT_GT(ink(image.get(), 10, 30, 120, 66), 200);
}

TEST(TextRender, PrefixedTextElementIsDrawn) {
  const Document doc = parse(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:x='urn:other' width='200' height='200'>"
      "<x:text x='10' y='60' font-family='DejaVu Sans' font-size='30'>Hi</x:text></svg>");
  SceneRenderer r(doc.root);
  const Frame f = draw(r);
  EXPECT_EQ(f.stats.texts_drawn, 1);
  EXPECT_GT(ink(f.image.get(), 10, 30, 60, 66), 50);
}

// A renderer attached to a scene, as the canvas view keeps it.
struct Attached {
  Scene scene;
  SceneRenderer renderer;
  explicit Attached(const std::string& text) : scene(parse(text)), renderer(scene.root()) {
    renderer.scene = &scene;
    scene.observers.push_back(&renderer);
  }
  std::uint64_t nid(const std::string& id) const { return find_id(scene.root(), id)->nid; }
  void set(const std::string& id, const std::string& name, const std::string& value) {
    Transaction tx = scene.begin("edit");
    tx.set_attr(nid(id), name, value);
    scene.commit(tx);
  }
};

TEST(TextRender, SecondRenderReplaysTheCachedLayoutAndEditsInvalidateIt) {
  Attached a(
      svg("<g id='g'><text id='t' x='10' y='60' font-family='DejaVu Sans' "
          "font-size='30'>Hi <tspan id='s'>there</tspan></text></g>"));
  TextDrawCache& cache = a.renderer.text_draw_cache();
  const Frame first = draw(a.renderer);
  EXPECT_EQ(cache.misses, 1u);
  EXPECT_EQ(cache.hits, 0u);
  EXPECT_EQ(cache.entries.count(a.nid("t")), 1u);
  const Frame second = draw(a.renderer);
  EXPECT_EQ(cache.hits, 1u);
  EXPECT_EQ(second.stats.texts_drawn, 1);
  EXPECT_EQ(compare_images(first.image.get(), second.image.get(), 0).bad_fraction, 0);

  // An edit of the text's own attribute: laid out anew, and drawn at the new size.
  a.set("t", "font-size", "45");
  const Frame bigger = draw(a.renderer);
  EXPECT_EQ(cache.misses, 2u);
  EXPECT_GT(ink(bigger.image.get(), 0, 0, 200, 200), ink(first.image.get(), 0, 0, 200, 200));
  draw(a.renderer);
  EXPECT_EQ(cache.hits, 2u);

  // An edit inside the text (a tspan) reaches the text's entry.
  a.set("s", "fill", "red");
  const Frame red = draw(a.renderer);
  EXPECT_EQ(cache.misses, 3u);
  bool any_red = false;
  for (int y = 20; y < 70 && !any_red; ++y)
    for (int x = 60; x < 200 && !any_red; ++x) {
      const std::uint32_t p = pixel(red.image.get(), x, y);
      any_red = channel(p, 0) > 200 && channel(p, 1) > 200 && channel(p, 3) < 40;
    }
  EXPECT_TRUE(any_red);

  // An explicit invalidation drops the entry; clearing the caches drops them all.
  a.renderer.invalidate_node(a.nid("t"));
  EXPECT_EQ(cache.entries.count(a.nid("t")), 0u);
  draw(a.renderer);
  EXPECT_EQ(cache.misses, 4u);
  a.renderer.invalidate_node(a.nid("s"));  // a node inside the text: the text's entry goes
  EXPECT_EQ(cache.entries.count(a.nid("t")), 0u);
  draw(a.renderer);
  a.renderer.clear_caches();
  EXPECT_TRUE(cache.entries.empty());
  EXPECT_EQ(cache.totalBytes, 0u);
}

TEST(TextRender, DetachedRendersAndParallelWalksDoNotUseTheCache) {
  const Document doc = parse(svg(kHello));
  SceneRenderer detached(doc.root);
  draw(detached);
  draw(detached);
  EXPECT_EQ(detached.text_draw_cache().hits + detached.text_draw_cache().misses, 0u);

  std::string body;
  for (int i = 0; i < 2100; ++i) body += "<rect x='150' y='150' width='1' height='1'/>";
  Attached a(svg(body + kHello));
  DrawList list;
  const RenderStats stats = a.renderer.record_full(list, Mat3{}, Rect{}, 4);
  EXPECT_EQ(stats.texts_drawn, 1);
  EXPECT_EQ(a.renderer.text_draw_cache().misses, 0u);
  EXPECT_TRUE(a.renderer.text_draw_cache().entries.empty());
  CairoSurface image = make_image_surface(200, 200);
  ASSERT_TRUE(list.replay_tiled(image.get(), 4));
  EXPECT_GT(ink(image.get(), 10, 30, 120, 66), 200);
}

}  // namespace
}  // namespace svgscene
