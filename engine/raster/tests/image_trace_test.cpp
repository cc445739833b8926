#include "raster/image_trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "raster/tests/test_images.h"
#include "scene/base64.h"
#include "scene/node_builders.h"
#include "scene/reader.h"
#include "scene/tree_helpers.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

using rastertest::Rgba;

const std::string kTracer = std::string(FENWA_RESOURCES) + "/penmoor/js/lib/imagetracer.js";
const std::string kDriver = std::string(FENWA_RESOURCES) + "/penmoor/js/lib/trace_driver.js";

std::string write_temp(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A red square on white, 8 × 8.
std::string square_png() {
  return rastertest::png_bytes(8, 8, [](int x, int y) {
    return x >= 2 && x < 6 && y >= 2 && y < 6 ? Rgba{255, 0, 0, 255} : Rgba{255, 255, 255, 255};
  });
}

TEST(DecodeDataUriImage, ErrorTexts) {
  const std::string b64 = base64_encode(square_png());
  // A BMP header claiming 40000 × 40000 pixels with nothing behind it.
  std::string huge(54, '\0');
  huge[0] = 'B';
  huge[1] = 'M';
  huge[14] = 40;
  for (int at : {18, 22}) {
    huge[at] = static_cast<char>(0x40);
    huge[at + 1] = static_cast<char>(0x9c);
  }
  huge[26] = 1;
  huge[28] = 24;
  struct Case {
    std::string source;
    std::string error;  // empty: decodes
  } cases[] = {
      {"data:image/png;base64," + b64, ""},
      {"data:;base64,\n" + b64.substr(0, 10) + " \r\n" + b64.substr(10), ""},
      {"DATA:image/png;base64," + b64, "cannot read DATA:image/png;base64," + b64},
      {"data:image/png;base64", "malformed data URI"},
      {"data:image/svg+xml,<svg/>", "non-base64 data URI unsupported"},
      {"data:image/png;base64,===", "base64 decode failed"},
      {"data:;base64," + base64_encode("plain text, no picture"),
       "CGImageSourceCreateWithData failed"},
      {"data:;base64," + base64_encode(huge), "CGBitmapContextCreate failed"},
      {"data:;base64," + base64_encode(square_png().substr(0, 60)), "no image frame"},
      {"/dev/zero", "cannot read /dev/zero"},
      {"/nonexistent.png", "cannot read /nonexistent.png"},
  };
  for (const Case& c : cases) {
    const DecodedImage d = decode_data_uri_image(c.source);
    EXPECT_EQ(d.ok, c.error.empty()) << c.source.substr(0, 30);
    EXPECT_EQ(d.error, c.error) << c.source.substr(0, 30);
    if (d.ok) {
      EXPECT_EQ(d.width, 8);
      ASSERT_EQ(d.pixels.size(), 8u * 8u * 4u);
      EXPECT_EQ(d.pixels[(2 * 8 + 2) * 4], 255);
      EXPECT_EQ(d.pixels[(2 * 8 + 2) * 4 + 1], 0);
    }
  }
  EXPECT_EQ(decode_image_bytes(nullptr, 0).error, "empty data");
  const std::string fifo = ::testing::TempDir() + "trace_fifo";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(decode_data_uri_image(fifo).error, "cannot read " + fifo);
  EXPECT_EQ(read_whole_file(fifo), "");
  ::unlink(fifo.c_str());
}

TEST(TraceSpecJson, LayoutAndNumbers) {
  TraceParams p;
  EXPECT_EQ(trace_spec_json(p),
            R"({"mode":"color","colors":16,"ltres":1,"qtres":1,"pathomit":8,"blur":0})");
  p.mode = 2;
  p.ltres = 0.1 + 0.2;  // ten digits: 0.3
  p.qtres = std::numeric_limits<double>::quiet_NaN();
  p.blur = 1e21;
  EXPECT_EQ(trace_spec_json(p),
            R"({"mode":"bw","colors":16,"ltres":0.3,"qtres":0,"pathomit":8,"blur":1e+21})");
  p.mode = 1;
  EXPECT_NE(trace_spec_json(p).find(R"("mode":"gray")"), std::string::npos);
  p.mode = 7;
  EXPECT_NE(trace_spec_json(p).find(R"("mode":"color")"), std::string::npos);
}

TEST(Presets, ListedInOrderAndApplied) {
  const std::vector<TracePreset> presets = list_trace_presets();
  ASSERT_EQ(presets.size(), 12u);
  EXPECT_EQ(presets.front().name, "Default");
  EXPECT_EQ(presets.back().name, "Technical Drawing");
  for (const TracePreset& p : presets) EXPECT_EQ(p.params.engine, 2);
  TraceParams p;
  p.ltres = 3;
  EXPECT_FALSE(apply_trace_preset("No Such Preset", p));
  EXPECT_EQ(p.engine, 0);
  EXPECT_TRUE(apply_trace_preset("Black and White Logo", p));
  EXPECT_EQ(p.engine, 2);
  EXPECT_EQ(p.mode, 2);
  EXPECT_EQ(p.ltres, 3);  // fields the preset does not own stay
}

TEST(Engines, EachTracesTheSquare) {
  const DecodedImage img = decode_data_uri_image("data:;base64," + base64_encode(square_png()));
  ASSERT_TRUE(img.ok);
  TraceParams p;
  const TraceOutput script =
      run_script_tracer(img.pixels.data(), img.width, img.height, p, kTracer, kDriver);
  ASSERT_TRUE(script.ok) << script.error;
  EXPECT_NE(script.svg.find("<path"), std::string::npos);
  EXPECT_NE(script.svg.find("rgb(255,0,0)"), std::string::npos);
  const TraceOutput hq = run_high_quality_tracer(img.pixels.data(), img.width, img.height, p);
  ASSERT_TRUE(hq.ok) << hq.error;
  EXPECT_NE(hq.svg.find("<svg"), std::string::npos);
  const TraceOutput precise = run_precise_tracer(img.pixels.data(), img.width, img.height, p);
  ASSERT_TRUE(precise.ok) << precise.error;
  EXPECT_NE(precise.svg.find("<svg"), std::string::npos);

  for (auto run : {+[](const DecodedImage& i) {
                     return run_script_tracer(i.pixels.data(), 0, i.height, TraceParams{}, kTracer,
                                              kDriver);
                   },
                   +[](const DecodedImage& i) {
                     return run_high_quality_tracer(i.pixels.data(), i.width, -1, TraceParams{});
                   },
                   +[](const DecodedImage& i) {
                     return run_precise_tracer(nullptr, i.width, i.height, TraceParams{});
                   }})
    EXPECT_EQ(run(img).error, "empty RGBA");
}

TEST(ScriptTracer, FailureTexts) {
  const unsigned char px[4] = {1, 2, 3, 255};
  const std::string throws1 = write_temp("throws1.js", "throw new Error('first');");
  const std::string throws2 = write_temp("throws2.js", "throw new Error('second');");
  const std::string nothing = write_temp("nothing.js", "var FNWA_TRACE={run:function(){}};");
  const std::string bad_run =
      write_temp("badrun.js", "var FNWA_TRACE={run:function(){throw new TypeError('boom');}};");
  const std::string empty = write_temp("empty.js", "");
  struct Case {
    std::string tracer, driver, error;
  } cases[] = {
      {empty, kDriver, "cannot read " + empty},   {kTracer, "/dev/zero", "cannot read /dev/zero"},
      {throws1, throws2, "load: Error: first"},   {kTracer, nothing, "tracer returned nothing"},
      {kTracer, bad_run, "run: TypeError: boom"},
  };
  for (const Case& c : cases) {
    const TraceOutput out = run_script_tracer(px, 1, 1, TraceParams{}, c.tracer, c.driver);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, c.error);
  }
}

class TraceSelected : public ::testing::Test {
 protected:
  Scene scene_{
      parse("<svg><g id=\"layer\"><rect id=\"before\"/><g id=\"inner\" "
            "transform=\"rotate(30)\"><image id=\"im\" x=\"10\" y=\"20\" "
            "width=\"200\" height=\"200\" opacity=\"0.5\" transform=\"rotate(45)\" "
            "href=\"data:image/png;base64," +
            base64_encode(rastertest::png_bytes(
                400, 200,
                [](int x, int) {
                  return x < 200 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 0, 255};
                })) +
            "\"/><rect id=\"after\"/></g></g></svg>")};

  std::uint64_t nid(const char* id) { return find_element_by_id(scene_.root(), id)->nid; }
};

TEST_F(TraceSelected, ReplacesTheImageInPlaceInOneUndoStep) {
  const std::uint64_t im = nid("im");
  TraceParams p;
  p.engine = 1;
  const TraceResult r = trace_selected_image(scene_, im, p, "", "");
  ASSERT_TRUE(r.ok) << r.error;
  const Node* inner = find_element_by_id(scene_.root(), "inner");
  ASSERT_EQ(inner->children.size(), 2u);
  const Node& g = inner->children[0];
  EXPECT_EQ(g.nid, r.group);
  EXPECT_EQ(localName(g.tag), "g");
  ASSERT_EQ(g.attrs.size(), 1u);
  // Letterboxed: the 400 × 200 pixels fit the 200 × 200 box at half scale, centred vertically.
  EXPECT_EQ(g.attr("transform"), "rotate(45) translate(10,70) scale(0.5,0.5)");
  EXPECT_GT(r.pathCount, 0u);
  EXPECT_EQ(r.pathCount, countKind(g, ElementKind::path));
  EXPECT_EQ(scene_.selection, std::vector<std::uint64_t>{r.group});
  EXPECT_EQ(scene_.find(im), nullptr);
  scene_.undo();
  EXPECT_NE(scene_.find(im), nullptr);
  EXPECT_EQ(scene_.find(r.group), nullptr);
  EXPECT_EQ(find_element_by_id(scene_.root(), "inner")->children[0].nid, im);
}

TEST_F(TraceSelected, FailuresChangeNothing) {
  const std::string before = serialize(scene_.root());
  const std::string junk = write_temp("junk_tracer.js", "var ImageTracer = {};");
  const std::string text_only =
      write_temp("text_driver.js", "var FNWA_TRACE={run:function(){return 'no svg here';}};");
  struct Case {
    std::uint64_t node;
    std::string tracer, driver, error;
  } cases[] = {
      {nid("before"), kTracer, kDriver, "node is not an <image>"},
      {999999, kTracer, kDriver, "node is not an <image>"},
      {nid("im"), junk, "/nonexistent.js", "trace: cannot read /nonexistent.js"},
      {nid("im"), kTracer, text_only, "tracer produced no <svg>"},
  };
  for (const Case& c : cases) {
    const TraceResult r = trace_selected_image(scene_, c.node, TraceParams{}, c.tracer, c.driver);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
  }
  EXPECT_EQ(serialize(scene_.root()), before);
}

TEST(TraceSelectedEdges, EmptySvgGivesEmptyGroupAndDecodeErrorsAreNamed) {
  const std::string empty_svg =
      write_temp("empty_svg_driver.js",
                 "var FNWA_TRACE={run:function(){return '<svg>text<!--c--><g><path d=\"M0 "
                 "0\"/></g></svg>';}};");
  Scene scene(parse("<svg><image id=\"a\" width=\"8\" height=\"8\" href=\"data:;base64," +
                    base64_encode(square_png()) +
                    "\"/><image id=\"b\" href=\"data:image/svg+xml,&lt;svg/&gt;\"/>"
                    "<image id=\"c\"/></svg>"));
  const TraceResult ok = trace_selected_image(scene, find_element_by_id(scene.root(), "a")->nid,
                                              TraceParams{}, kTracer, empty_svg);
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.pathCount, 1u);
  EXPECT_EQ(serialize(*scene.find(ok.group)),
            "<g transform=\"translate(0,0) scale(1,1)\"><g><path d=\"M0 0\"/></g></g>");
  const TraceResult b = trace_selected_image(scene, find_element_by_id(scene.root(), "b")->nid,
                                             TraceParams{}, kTracer, kDriver);
  EXPECT_EQ(b.error, "decode: non-base64 data URI unsupported");
  const TraceResult c = trace_selected_image(scene, find_element_by_id(scene.root(), "c")->nid,
                                             TraceParams{}, kTracer, kDriver);
  EXPECT_EQ(c.error, "image has no href");
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

TEST(CountPathElements, DeepTreesNeedNoDeepStack) {
  Node top = make_element("g");
  Node* at = &top;
  for (int i = 0; i < 100000; ++i) {
    at->children.push_back(make_element(i % 2 ? "path" : "g"));
    at = &at->children.back();
  }
  EXPECT_EQ(count_path_elements(top), 50000u);
  const Node copy = copy_subtree_without_ids(top);
  EXPECT_EQ(count_path_elements(copy), 50000u);
}

}  // namespace
}  // namespace svgscene
