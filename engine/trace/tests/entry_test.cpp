#include "trace/entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "scene/reader.h"
#include "test_bitmaps.h"
#include "trace/trace_api.h"

namespace svgtrace {
namespace {

using tracetest::Bitmap;

struct Text {
  std::unique_ptr<char, decltype(&trace_string_free)> p{nullptr, &trace_string_free};
  explicit Text(char* s) : p(s, &trace_string_free) {}
  std::string str() const { return p ? std::string(p.get()) : std::string("<null>"); }
  explicit operator bool() const { return bool(p); }
};

struct Traced {
  Text svg{nullptr};
  Text error{nullptr};
};

Traced trace(const Bitmap& b, const TraceOptions& o) {
  char* error = nullptr;
  Traced t;
  t.svg = Text(trace_image_checked(b.data(), b.width, b.height, &o, &error));
  t.error = Text(error);
  return t;
}

TraceOptions defaults() {
  TraceOptions o;
  trace_options_init(&o);
  return o;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Presets, NamesCopyWithinTheCapacity) {
  EXPECT_EQ(trace_preset_count(), 12);
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(trace_preset_name(4, buffer, 5), 8);
  EXPECT_STREQ(buffer, "6 Co");
  EXPECT_EQ(buffer[5], 'x');
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(trace_preset_name(12, buffer, 8), -1);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(trace_preset_name(0, nullptr, 100), 7);
  EXPECT_EQ(trace_preset_name(1, buffer, 0), 19);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(Presets, LookupIgnoresBracketsBlanksAndCase) {
  struct Case {
    const char* name;
    int found;
  } cases[] = {
      {"Line Art", 1},
      {"[Line Art]", 1},
      {"  [Line Art]\t", 1},
      {"LINE ART", 1},
      {"\xE3\x80\x80line art\xC2\xA0", 1},  // ideographic space, no-break space
      {"[[Line Art]]", 1},
      {"Line  Art", 0},
      {"[ Line Art ]", 0},
      {"[", 0},
      {"", 0},
      {"   ", 0},
      {"Line Art\xFF", 0},
      {"Line Ar", 0},
      {"\xC0\xA0Line Art", 0},  // overlong: not UTF-8
  };
  for (const Case& c : cases) {
    TraceOptions o;
    std::memset(&o, 0x5A, sizeof o);
    TraceOptions untouched = o;
    EXPECT_EQ(trace_preset_options(c.name, &o), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(o.mode, 0u);
      EXPECT_EQ(o.paths, 80.0);
      EXPECT_EQ(o.corners, 70.0);
      EXPECT_EQ(o.noise, 10);
      EXPECT_EQ(o.ignore_white, 1u);
      EXPECT_EQ(o.max_anchors, 0);
    } else {
      EXPECT_EQ(std::memcmp(&o, &untouched, sizeof o), 0) << c.name;
    }
  }
  TraceOptions o;
  EXPECT_EQ(trace_preset_options(nullptr, &o), 0);
  EXPECT_EQ(trace_preset_options("Default", nullptr), 0);
  // Every listed name is found again.
  for (std::uint32_t i = 0; i < 12; ++i) {
    char name[128];
    trace_preset_name(i, name, sizeof name);
    EXPECT_EQ(trace_preset_options(name, &o), 1) << name;
  }
}

TEST(Presets, DefaultsAreTheFirstPreset) {
  TraceOptions a, b;
  std::memset(&a, 0, sizeof a);
  std::memset(&b, 0, sizeof b);
  trace_options_init(&a);
  ASSERT_EQ(trace_preset_options("default", &b), 1);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  trace_options_init(nullptr);
}

TEST(Entry, SettingsAreClamped) {
  TraceOptions o = defaults();
  struct Case {
    void (*set)(TraceOptions&);
    void (*check)(const TraceParams&);
  } cases[] = {
      {[](TraceOptions& o) { o.colors = 0; },
       [](const TraceParams& p) { EXPECT_EQ(p.colors, 2u); }},
      {[](TraceOptions& o) { o.colors = 300; },
       [](const TraceParams& p) { EXPECT_EQ(p.colors, 256u); }},
      {[](TraceOptions& o) { o.threshold = -3; },
       [](const TraceParams& p) { EXPECT_EQ(p.threshold, 0); }},
      {[](TraceOptions& o) { o.threshold = 999; },
       [](const TraceParams& p) { EXPECT_EQ(p.threshold, 255); }},
      {[](TraceOptions& o) { o.paths = std::nan(""); },
       [](const TraceParams& p) { EXPECT_EQ(p.paths, 50.0); }},
      {[](TraceOptions& o) { o.paths = 150; },
       [](const TraceParams& p) { EXPECT_EQ(p.paths, 100.0); }},
      {[](TraceOptions& o) { o.corners = -INFINITY; },
       [](const TraceParams& p) { EXPECT_EQ(p.corners, 75.0); }},
      {[](TraceOptions& o) { o.corners = -4; },
       [](const TraceParams& p) { EXPECT_EQ(p.corners, 0.0); }},
      {[](TraceOptions& o) { o.noise = -8; }, [](const TraceParams& p) { EXPECT_EQ(p.noise, 0u); }},
      {[](TraceOptions& o) { o.mode = 7; }, [](const TraceParams& p) { EXPECT_EQ(p.mode, 2); }},
      {[](TraceOptions& o) { o.overlapping = 2; },
       [](const TraceParams& p) { EXPECT_EQ(p.overlapping, 0); }},
      {[](TraceOptions& o) { o.ignore_white = 2; },
       [](const TraceParams& p) { EXPECT_EQ(p.ignore_white, 1); }},
      {[](TraceOptions& o) { o.snap_lines = 9; },
       [](const TraceParams& p) { EXPECT_EQ(p.snap_lines, 1); }},
  };
  for (const Case& c : cases) {
    TraceOptions changed = o;
    c.set(changed);
    c.check(trace_params_from(changed));
  }
  o.max_anchors = 0;
  EXPECT_EQ(anchor_budget_from(o), kNoBudget);
  o.max_anchors = -5;
  EXPECT_EQ(anchor_budget_from(o), kNoBudget);
  o.max_anchors = 7;
  EXPECT_EQ(anchor_budget_from(o), 7u);
}

TEST(Entry, PathNumbers) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{3.0, "3"},   {12.5, "12.5"},  {1234.56789, "1234.568"}, {-0.0004, "0"},
               {0.0, "0"},   {-0.0, "0"},     {-2.25, "-2.25"},         {0.0005, "0.001"},
               {100, "100"}, {1e6, "1000000"}};
  for (const Case& c : cases) {
    std::string out = "x";
    write_path_number(out, c.value);
    EXPECT_EQ(out, std::string("x") + c.text) << c.value;
  }
}

TracePath straight_path(bool closed, double handle_offset = 0) {
  TracePath path;
  path.closed = closed;
  for (Point p : {Point{0, 0}, Point{4, 0}, Point{4, 3}, Point{0, 3}})
    path.nodes.push_back({p, p, p, 0});
  path.nodes[0].out.x += handle_offset;
  return path;
}

TEST(Entry, PathDataOfStraightAndCurvedSegments) {
  TracedShape shape;
  shape.paths = {straight_path(true)};
  EXPECT_EQ(shape_path_data(shape), "M 0 0 L 4 0 L 4 3 L 0 3 L 0 0 Z");
  shape.paths = {straight_path(false)};
  EXPECT_EQ(shape_path_data(shape), "M 0 0 L 4 0 L 4 3 L 0 3");
  shape.paths = {straight_path(false, 1e-9)};
  EXPECT_EQ(shape_path_data(shape), "M 0 0 L 4 0 L 4 3 L 0 3");
  shape.paths = {straight_path(false, 2e-9)};
  EXPECT_EQ(shape_path_data(shape), "M 0 0 C 0 0 4 0 4 0 L 4 3 L 0 3");
  // Commands run on across paths; a path without nodes writes nothing.
  shape.paths = {straight_path(true), TracePath{}, straight_path(false)};
  EXPECT_EQ(count(shape_path_data(shape), "M"), 2);
  shape.paths = {TracePath{}};
  EXPECT_EQ(shape_path_data(shape), "");
}

TEST(Entry, EmptyTraceIsTheTwoTags) {
  TraceOptions o = defaults();
  Traced t = trace(Bitmap(7, 5, 0x00000000), o);
  EXPECT_EQ(t.svg.str(),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"7\" height=\"5\" "
            "viewBox=\"0 0 7 5\"></svg>");
  EXPECT_FALSE(t.error);
}

TEST(Entry, TracesAndReadsBack) {
  Bitmap b(12, 10);
  b.rect(2, 2, 9, 7, 0x0A0B0CFF);
  TraceOptions o = defaults();
  o.noise = 0;
  Traced t = trace(b, o);
  ASSERT_TRUE(t.svg);
  const std::string svg = t.svg.str();
  EXPECT_EQ(count(svg, "<path fill=\"#ffffff\" stroke=\"none\" d=\"M "), 1);
  EXPECT_EQ(
      count(svg, "<path fill=\"#000000\" stroke=\"none\" d=\"M 2 2 L 9 2 L 9 7 L 2 7 L 2 2 Z\"/>"),
      1);
  svgscene::Document doc = svgscene::parse(svg);
  EXPECT_EQ(doc.stats.unclosed, 0);
  EXPECT_EQ(doc.stats.elements, 3);
}

TEST(Entry, BudgetTextAndExactBudget) {
  Bitmap b(9, 3);
  b.set(1, 1, 0x000000FF);
  b.set(4, 1, 0x000000FF);
  b.set(7, 1, 0x000000FF);
  TraceOptions o = defaults();
  o.noise = 0;
  // White: one region of 4 anchors plus three 4-anchor holes; black: three 4-anchor squares.
  o.max_anchors = 28;
  EXPECT_TRUE(trace(b, o).svg);
  o.max_anchors = 27;
  Traced t = trace(b, o);
  EXPECT_FALSE(t.svg);
  EXPECT_EQ(t.error.str(),
            "this trace would make more than 27 anchor points, more than the document can show "
            "smoothly: raise Noise, lower Paths or Colors, or pick a lower-fidelity preset");
  // No error pointer: still null, nothing reported.
  EXPECT_EQ(trace_image_checked(b.data(), b.width, b.height, &o, nullptr), nullptr);
}

TEST(Entry, BadArgumentsAndHugeSizes) {
  Bitmap b(2, 2);
  TraceOptions o = defaults();
  char* error = reinterpret_cast<char*>(1);
  EXPECT_EQ(trace_image_checked(nullptr, 2, 2, &o, &error), nullptr);
  EXPECT_STREQ(error, "empty RGBA");
  trace_string_free(error);
  for (auto [w, h] : {std::pair{0, 2}, {2, -1}}) {
    EXPECT_EQ(trace_image_checked(b.data(), w, h, &o, &error), nullptr);
    EXPECT_STREQ(error, "empty RGBA");
    trace_string_free(error);
  }
  EXPECT_EQ(trace_image_checked(b.data(), 2, 2, nullptr, &error), nullptr);
  trace_string_free(error);
  // Sizes past what the process can address fail cleanly before any pixel is read.
  const std::int32_t big = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(trace_image_checked(b.data(), big, big, &o, &error), nullptr);
  EXPECT_STREQ(error, kOutOfMemoryText);
  trace_string_free(error);
  EXPECT_FALSE(rgba_byte_length(big, big));
  EXPECT_EQ(rgba_byte_length(3, 5), 60u);
  trace_string_free(nullptr);
}

TEST(Entry, CallerDataIsNotWritten) {
  Bitmap b(6, 6, 0x336699FF);
  b.rect(1, 1, 4, 4, 0x000000FF);
  const Bitmap before = b;
  TraceOptions o = defaults();
  o.mode = 2;
  const TraceOptions o_before = o;
  Traced t = trace(b, o);
  EXPECT_TRUE(t.svg);
  EXPECT_EQ(b.rgba, before.rgba);
  EXPECT_EQ(std::memcmp(&o, &o_before, sizeof o), 0);
}

}  // namespace
}  // namespace svgtrace
