#include "scene/use_bounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/node.h"
#include "scene/reader.h"
#include "scene/style_decl.h"

namespace svgscene {
namespace {

// Builds the id map the way the hit index does: first element in document order wins.
void collect_ids(const Node& root, IdMap& ids) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->is_element()) {
      const std::string id = n->attr("id");
      if (!id.empty()) ids.emplace(id, n);
    }
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
  }
}

struct Fixture {
  Document doc;
  IdMap ids;
  explicit Fixture(const std::string& svg) : doc(parse(svg)) { collect_ids(doc.root, ids); }
  Rect bounds(const char* use_id) const { return use_bounds(*ids.at(use_id), ids, 0); }
};

void expect_rect(const Rect& r, double x0, double y0, double x1, double y1,
                 const std::string& what = "") {
  EXPECT_NEAR(r.x0, x0, 1e-9) << what;
  EXPECT_NEAR(r.y0, y0, 1e-9) << what;
  EXPECT_NEAR(r.x1, x1, 1e-9) << what;
  EXPECT_NEAR(r.y1, y1, 1e-9) << what;
}

TEST(UseBounds, PlainTargets) {
  const Fixture f(
      "<svg><defs><rect id='r' width='5' height='5'/>"
      "<g id='g' transform='translate(100 0)'><rect width='1' height='1'/>"
      "<image width='0' height='9'/><image x='-2' width='1' height='1'/>"
      "<linearGradient id='lg'><stop/></linearGradient></g></defs>"
      "<use id='u1' x='10' y='20' href='#r'/><use id='u2' xlink:href='#g'/>"
      "<use id='missing' href='#nothing'/><use id='grad' href='#lg'/>"
      "<use id='nested' href='#u1' transform='scale(9)' x='1'/></svg>");
  expect_rect(f.bounds("u1"), 10, 20, 15, 25);
  expect_rect(f.bounds("u2"), 98, 0, 101, 1);  // the zero-width image adds nothing
  EXPECT_TRUE(f.bounds("missing").empty());
  EXPECT_TRUE(f.bounds("grad").empty());
  expect_rect(f.bounds("nested"), 11, 20, 16, 25);  // the inner use's transform does not apply
}

TEST(UseBounds, SymbolViewports) {
  const char* symbol =
      "<symbol id='s' viewBox='0 0 10 10' %s><rect width='10' height='10'/></symbol>";
  const struct {
    const char* aspect;
    Rect want;
  } cases[] = {
      {"", {25, 0, 75, 50}},
      {"preserveAspectRatio='none'", {0, 0, 100, 50}},
      {"preserveAspectRatio='xMinYMin slice'", {0, 0, 100, 100}},
      {"preserveAspectRatio='defer xMaxYMax'", {50, 0, 100, 50}},
      {"preserveAspectRatio='xMidYMid meet'", {25, 0, 75, 50}},
  };
  for (const auto& c : cases) {
    char defs[256];
    std::snprintf(defs, sizeof defs, symbol, c.aspect);
    const Fixture f(std::string("<svg><defs>") + defs +
                    "</defs><use id='u' href='#s' width='100' height='50'/></svg>");
    const Rect r = f.bounds("u");
    expect_rect(r, c.want.x0, c.want.y0, c.want.x1, c.want.y1, c.aspect);
  }
  // Without any width the content is placed by the translation alone.
  const Fixture bare(
      "<svg><symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10'/></symbol>"
      "<use id='u' href='#s' x='3'/><svg id='inner' width='20' height='20' viewBox='0,0,10,10' "
      "x='500' transform='scale(7)'><circle r='5'/></svg><use id='v' href='#inner'/>"
      "<use id='bad' href='#inner2'/><svg id='inner2' width='20' height='20' "
      "viewBox='0 0 10'><rect width='1' height='1'/></svg><use id='w' href='#inner2'/></svg>");
  expect_rect(bare.bounds("u"), 3, 0, 13, 10);
  expect_rect(bare.bounds("v"), -10, -10, 10, 10);  // own x and transform ignored, scale 2
  expect_rect(bare.bounds("w"), 0, 0, 1, 1);        // unreadable viewBox: no mapping
}

TEST(UseBounds, SelfReferenceStopsAndKeepsWhatItFound) {
  const Fixture f(
      "<svg><g id='g'><rect width='4' height='4'/>"
      "<use id='u' href='#g' x='1'/></g><use id='self' href='#self'/></svg>");
  const Rect r = f.bounds("u");
  EXPECT_FALSE(r.empty());
  EXPECT_EQ(r.x0, 1);
  EXPECT_GT(r.x1, 5);
  EXPECT_TRUE(f.bounds("self").empty());
}

TEST(UseBounds, BranchingCyclesAreCappedByWork) {
  // Ten uses in a group, each referencing the group: without a cap on visited nodes the depth
  // limits alone allow about 10^13 visits.
  std::string svg = "<svg><g id='g'><rect width='1' height='1'/>";
  for (int i = 0; i < 10; ++i) svg += "<use id='u" + std::to_string(i) + "' href='#g' x='1'/>";
  svg += "</g></svg>";
  const Fixture f(svg);
  const Rect r = f.bounds("u0");
  EXPECT_FALSE(r.empty());
  EXPECT_EQ(r.x0, 1);
  Rect sub;
  add_subtree_bounds(*f.ids.at("g"), Mat3{}, sub, f.ids, 0);
  EXPECT_EQ(sub.x0, 0);
}

TEST(UseBounds, FansOfUsesAreMeasuredWhole) {
  // Each level shows the one below four times, ten levels deep: a million paths through the fan
  // but a few dozen distinct uses. The last corner drawn must count, and the renderer, which asks
  // for every instance's box, must not redo the fan per instance (a document the render fuzz
  // target found took half a minute).
  std::string svg = "<svg><defs><rect id='a0' width='1' height='1'/>";
  for (int k = 1; k <= 10; ++k) {
    const std::string below = "#a" + std::to_string(k - 1), s = std::to_string(1 << (k - 1));
    svg += "<g id='a" + std::to_string(k) + "'><use href='" + below + "'/><use href='" + below +
           "' x='" + s + "'/><use href='" + below + "' y='" + s + "'/><use href='" + below +
           "' x='" + s + "' y='" + s + "'/></g>";
  }
  svg += "</defs><use id='fan' href='#a10' x='3'/></svg>";
  const Fixture f(svg);
  expect_rect(f.bounds("fan"), 3, 0, 1027, 1024);
}

TEST(UseBounds, DeepNestingStopsAtTheDepthLimit) {
  std::string svg = "<svg><defs><g id='top'>";
  for (int i = 0; i < 60; ++i) svg += "<g>";
  svg += "<rect width='1' height='1'/>";
  for (int i = 0; i < 60; ++i) svg += "</g>";
  svg += "<rect x='-5' width='1' height='1'/></g></defs><use id='u' href='#top'/></svg>";
  const Fixture f(svg);
  expect_rect(f.bounds("u"), -5, 0, -4, 1);  // the deep rect lies beyond depth 40
}

TEST(IsNonRendering, KindsAndNames) {
  const Fixture f(
      "<svg><defs id='defs'/><linearGradient id='lg'/><feGaussianBlur id='fe'/>"
      "<clipPath id='cp'/><sodipodi:namedview id='nv'/><SYMBOL id='sym'/><mask id='m'/>"
      "<g id='g'/><a id='a'/><switch id='sw'/><use id='use'/><text id='t'/></svg>");
  for (const char* id : {"defs", "lg", "fe", "cp", "nv", "sym", "m"}) {
    EXPECT_TRUE(is_non_rendering(*f.ids.at(id))) << id;
  }
  for (const char* id : {"g", "a", "sw", "use", "t"}) {
    EXPECT_FALSE(is_non_rendering(*f.ids.at(id))) << id;
  }
}

TEST(MappedBounds, CornersUnderRotation) {
  const Rect r = mapped_bounds(Rect{0, 0, 2, 1}, Mat3::rotate(90));
  EXPECT_NEAR(r.x0, -1, 1e-12);
  EXPECT_NEAR(r.x1, 0, 1e-12);
  EXPECT_NEAR(r.y0, 0, 1e-12);
  EXPECT_NEAR(r.y1, 2, 1e-12);
  EXPECT_TRUE(mapped_bounds(Rect{}, Mat3{2, 0, 0, 2, 5, 5}).empty());
}

TEST(StyleDeclarations, Parsing) {
  const StyleDeclarations d = parse_style_declarations("fill: none;stroke : #000 ;");
  EXPECT_EQ(d.size(), 2u);
  EXPECT_EQ(d.at("fill"), "none");
  EXPECT_EQ(d.at("stroke"), "#000");
  const StyleDeclarations e =
      parse_style_declarations("FILL:Red;junk;fill:Blue;font-family: A:B; :x;\fop:1");
  EXPECT_EQ(e.at("fill"), "Blue");
  EXPECT_EQ(e.at("font-family"), "A:B");
  EXPECT_EQ(e.count(""), 0u);
  EXPECT_EQ(e.count("op"), 1u);  // form feeds are CSS white space
  // Comments, ";" inside quotes and brackets, and !important.
  const StyleDeclarations f = parse_style_declarations(
      "/* a; b */ fill: red !important; fill: blue; font-family: 'x;y'; clip-path: url(#a;b)");
  EXPECT_EQ(f.at("fill"), "red");
  EXPECT_EQ(f.at("font-family"), "'x;y'");
  EXPECT_EQ(f.at("clip-path"), "url(#a;b)");
  EXPECT_TRUE(parse_style_declarations("").empty());
  EXPECT_EQ(trim_ascii_space(" \t\n\rA b\r "), "A b");
  EXPECT_EQ(trim_ascii_space("\v"), "\v");
  EXPECT_EQ(trim_lower("  Inline-BLOCK "), "inline-block");
}

}  // namespace
}  // namespace svgscene
