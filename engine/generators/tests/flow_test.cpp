#include "generators/flow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "gen_test_util.h"
#include "generators/generator.h"

namespace svgscene::gen {
namespace {

using test::count;
using test::make;

TEST(FlowEngines, EvenlySpacedLinesInAConstantField) {
  StreamTracer tracer([](double, double) { return 0.0; }, 100, 50, 10, 0.5, 1000);
  Rng rng(5);
  const std::vector<Line> lines = tracer.trace_all(rng);
  ASSERT_GE(lines.size(), 3u);
  std::vector<double> ys;
  for (const Line& l : lines) {
    ASSERT_GE(l.size(), 3u);
    for (const GenPoint& p : l) EXPECT_DOUBLE_EQ(p.y, l.front().y);
    EXPECT_LT(l.front().x, l.back().x);  // backward half first, then forward
    ys.push_back(l.front().y);
  }
  std::sort(ys.begin(), ys.end());
  for (std::size_t i = 1; i < ys.size(); ++i) EXPECT_GE(ys[i] - ys[i - 1], 5.0);
  // Points of the traced lines are in the grid: a query on one finds it.
  EXPECT_TRUE(tracer.too_close(lines[0][1].x, lines[0][1].y, 0.1, -1, 0, 0));
  EXPECT_FALSE(tracer.too_close(lines[0][1].x, lines[0][1].y, 0.1, 0, 1, 1000));
}

TEST(FlowEngines, NoSeedsInAFlatArea) {
  StreamTracer tracer([](double, double) { return 0.0; }, 100, 4.5, 9, 0.5, 600);
  Rng rng(1);
  EXPECT_TRUE(tracer.trace_all(rng).empty());
  EXPECT_FALSE(run_generator(make("streamfield", 100, 4.5, {{"sep", 9}})).ok);
}

TEST(FlowEngines, SeedGridIsCappedOnHugeAreas) {
  auto field = [](double x, double y) { return std::sin(x * 0.01) + std::cos(y * 0.013); };
  StreamTracer plain(field, 600, 300, 3, 0.5, 600);
  StreamTracer roomy(field, 600, 300, 3, 0.5, 600);
  roomy.set_seed_cap(20001);  // just above the 200 × 100 seeds this area needs
  Rng a(9), b(9);
  const auto la = plain.trace_all(a), lb = roomy.trace_all(b);
  EXPECT_EQ(plain.initial_seeds(), 20000u);
  EXPECT_EQ(roomy.initial_seeds(), 20000u);
  ASSERT_EQ(la.size(), lb.size());
  for (std::size_t i = 0; i < la.size(); ++i) EXPECT_EQ(la[i].size(), lb[i].size());
  StreamTracer capped(field, 600, 300, 3, 0.5, 600);
  capped.set_seed_cap(500);
  Rng c(9);
  EXPECT_FALSE(capped.trace_all(c).empty());
  EXPECT_LE(capped.initial_seeds(), 560u);
  EXPECT_GE(capped.initial_seeds(), 440u);
}

TEST(FlowEngines, PoissonDisc) {
  Rng rng(3);
  const std::vector<GenPoint> pts = poisson_disc(rng, 300, 200, 5, 12);
  ASSERT_GT(pts.size(), 100u);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_GE(pts[i].x, 5);
    EXPECT_LE(pts[i].x, 295);
    EXPECT_GE(pts[i].y, 5);
    EXPECT_LE(pts[i].y, 195);
    for (std::size_t j = 0; j < i; ++j) {
      ASSERT_GE(std::hypot(pts[i].x - pts[j].x, pts[i].y - pts[j].y), 12 - 1e-9);
    }
  }
  Rng big(3);
  EXPECT_EQ(poisson_disc(big, 6000, 6000, 0, 4).size(), 0u);  // grid beyond 4,000,000 cells
  Rng many(3);
  EXPECT_EQ(poisson_disc(many, 1000, 1000, 0, 4).size(), 8000u);
  Rng none(3);
  EXPECT_TRUE(poisson_disc(none, 10, 100, 5, 4).empty());
  EXPECT_TRUE(poisson_disc(none, 100, 100, 0, 0).empty());
}

TEST(FlowGenerators, StreamfieldWidthOnlyChangesTheStroke) {
  const std::string thin = run_generator(make("streamfield", 300, 200, {{"width", 0.4}})).svg;
  std::string thick = run_generator(make("streamfield", 300, 200, {{"width", 1.2}})).svg;
  ASSERT_FALSE(thin.empty());
  for (std::size_t p; (p = thick.find("stroke-width=\"1.2\"")) != std::string::npos;)
    thick.replace(p, 18, "stroke-width=\"0.4\"");
  EXPECT_EQ(thin, thick);
}

TEST(FlowGenerators, VortexField) {
  const GeneratorResult r = run_generator(make("vortex-field", 300, 200, {}));
  EXPECT_TRUE(r.ok);
  EXPECT_GT(r.elements, 5);
  // No vortices: the noise term alone.
  EXPECT_TRUE(run_generator(make("vortex-field", 300, 200, {{"vortices", 0}})).ok);
}

TEST(FlowGenerators, DriftParticles) {
  const GeneratorResult dots =
      run_generator(make("drift-particles", 300, 200, {{"trail", 0}, {"size", 2}, {"count", 200}}));
  EXPECT_EQ(dots.elements, 200);
  EXPECT_EQ(count(dots.svg, "<circle"), 200);
  EXPECT_EQ(count(dots.svg, "fill=\"#000000\" stroke=\"none\""), 200);
  // Every first step leaves the tiny box: dots of diameter size.
  const GeneratorResult stuck =
      run_generator(make("drift-particles", 3, 3, {{"size", 1.2}, {"step", 6}, {"count", 20}}));
  EXPECT_EQ(count(stuck.svg, "r=\"0.6\""), 20);
  const GeneratorResult trails = run_generator(make("drift-particles", 300, 200, {}));
  EXPECT_GT(count(trails.svg, "<path"), 600);
}

TEST(FlowGenerators, DashField) {
  EXPECT_FALSE(run_generator(make("dash-field", 160, 400, {{"dist", 80}, {"length", 2}})).ok);
  const GeneratorResult r = run_generator(make("dash-field", 300, 200, {}));
  EXPECT_EQ(r.points, 2 * r.elements);
}

TEST(FlowGenerators, HugeAreasStayBounded) {
  const struct {
    const char* id;
    double w, h;
    ParamList params;
  } cases[] = {
      {"streamfield", 1, 100000, {{"sep", 3}}},
      {"dash-field", 100000, 100000, {{"dist", 4}}},
      {"drift-particles", 1, 100000, {{"count", 4000}, {"trail", 80}}},
  };
  for (const auto& c : cases) {
    const GeneratorResult r = run_generator(make(c.id, c.w, c.h, c.params));
    EXPECT_LE(r.elements, kMaxElements) << c.id;
  }
}

}  // namespace
}  // namespace svgscene::gen
