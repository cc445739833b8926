#include "geometry/brushes/tracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/brushes/nib_sweep.h"

namespace svgscene::brushlib {
namespace {

TEST(BrushTracks, LineAndSquare) {
  std::vector<Track> t = tracks(parse_path_d("M0 0 L10 0"), 0.1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].points.size(), 2u);
  EXPECT_EQ(t[0].lengths[1], 10);
  EXPECT_FALSE(t[0].closed);
  EXPECT_EQ(t[0].tangents[0].x, 1);
  EXPECT_EQ(t[0].tangents[1].x, 1);
  EXPECT_TRUE(t[0].corner_positions().empty());

  for (const char* square : {"M0 0 L10 0 L10 10 L0 10 Z", "M0 0 L10 0 L10 10 L0 10 L0 0 Z"}) {
    t = tracks(parse_path_d(square), 0.1);
    ASSERT_EQ(t.size(), 1u) << square;
    EXPECT_TRUE(t[0].closed);
    EXPECT_EQ(t[0].points.size(), 5u);
    EXPECT_EQ(t[0].length(), 40);
    const auto corners = t[0].corner_positions();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[3].first, 3u);
    EXPECT_EQ(corners[3].second, 30);
  }
}

TEST(BrushTracks, DegenerateAndNonFiniteInput) {
  EXPECT_FALSE(tracks(parse_path_d("M0 0 L10 0 Z"), 0.1)[0].closed);  // two points: open
  EXPECT_TRUE(tracks(parse_path_d("M0 0 L0 0 Z M5 5"), 0.1).empty());
  EXPECT_TRUE(tracks(PathData{}, 0.1).empty());
  // A segment with a coordinate that is not finite is dropped; the rest stays.
  PathData p = parse_path_d("M0 0 L10 0 L20 0");
  p.segs[1].pts[0].x = std::numeric_limits<double>::quiet_NaN();
  std::vector<Track> t = tracks(p, 0.1);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].length(), 20);
  // Coordinates whose distance overflows a double give no track.
  EXPECT_TRUE(tracks(parse_path_d("M-1e308 0 L1e308 0"), 0.1).empty());
  // A flattening that would pass the cap stops and reports it.
  PointBudget budget;
  budget.left = 100;
  EXPECT_TRUE(tracks(parse_path_d("M0 0 C0 1000 1000 1000 1000 0"), 1e-4, &budget).empty());
  EXPECT_TRUE(budget.exceeded);
}

TEST(BrushTracks, CornerThreshold) {
  auto turn = [](double degrees) {
    const double a = degrees * M_PI / 180;
    PathData p = parse_path_d("M0 0 L10 0");
    PathSeg s;
    s.kind = SegKind::LineTo;
    s.pts[0] = Point{10 + 10 * std::cos(a), 10 * std::sin(a)};
    p.segs.push_back(s);
    const std::vector<Track> t = tracks(p, 0.1);
    return t[0].corners[1] ? 1 : 0;
  };
  EXPECT_EQ(turn(29), 0);
  EXPECT_EQ(turn(31), 1);
}

TEST(BrushTracks, FrameMapAndPressure) {
  const Track open = tracks(parse_path_d("M0 0 L10 0"), 0.1)[0];
  Point pos;
  Point dir;
  open.frame(-5, pos, dir);
  EXPECT_EQ(pos.x, -5);
  const Point m = open.map(4, 2);
  EXPECT_EQ(m.x, 4);
  EXPECT_EQ(m.y, 2);
  EXPECT_EQ(open.pressure_at(3), 1);

  const Track square = tracks(parse_path_d("M0 0 L10 0 L10 10 L0 10 Z"), 0.1)[0];
  Point a;
  Point b;
  square.frame(43, a, dir);
  square.frame(3, b, dir);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);

  const Track ramp = tracks_with_pressure(parse_path_d("M0 0 L10 0"), 0.1, {0, 1})[0];
  EXPECT_DOUBLE_EQ(ramp.pressure_at(2.5), 0.25);
  // Three values over five anchors are resampled; no list is full pressure.
  const Track five =
      tracks_with_pressure(parse_path_d("M0 0 L1 0 L2 0 L3 0 L4 0"), 0.1, {0, 1, 0})[0];
  EXPECT_DOUBLE_EQ(five.pressure[1], 0.5);
  EXPECT_DOUBLE_EQ(five.pressure[2], 1);
  const std::vector<Track> none = tracks_with_pressure(parse_path_d("M0 0 L4 0"), 0.1, {});
  for (double v : none[0].pressure) EXPECT_EQ(v, 1);
}

TEST(BrushRng, SplitMixAndSeeds) {
  Rng r(0);
  const std::uint64_t before = r.state;
  EXPECT_EQ(r.range(2, 2), 2);
  EXPECT_NE(r.state, before);
  Rng known(0x9E3779B97F4A7C15ull);  // state 0: the reference first output of SplitMix64
  EXPECT_EQ(known.next_u64(), 0xE220A8397B1DCDAFull);

  const PathData p = parse_path_d("M1.5 2.25 L10 3 C12 4 13 5 14.015625 6 Z");
  const PathData moved = parse_path_d("M101.5 52.25 L110 53 C112 54 113 55 114.015625 56 Z");
  EXPECT_EQ(seed_of(p, "Ink"), seed_of(moved, "Ink"));
  EXPECT_NE(seed_of(p, "Ink"), seed_of(p, "Marker"));
  EXPECT_NE(seed_of(p, "Ink"), seed_of(parse_path_d("M1.5 2.25 L10 4 Z"), "Ink"));
  // Values no integer can hold hash without converting them.
  EXPECT_NE(seed_of(parse_path_d("M0 0 L1e300 0"), "x"), 0u);
}

TEST(NibSweep, OpenTrackWithCaps) {
  const Track t = tracks(parse_path_d("M0 0 L10 0"), 0.1)[0];
  const std::vector<PathData> out = sweep(t, Nib::circle(1));
  ASSERT_EQ(out.size(), 1u);
  const PathData& p = out[0];
  ASSERT_EQ(p.segs.size(), 35u);  // 34 points and a close
  EXPECT_NEAR(p.segs[0].pts[0].y, 1, 1e-12);
  EXPECT_NEAR(p.segs[1].pts[0].x, 10, 1e-12);
  EXPECT_NEAR(p.segs[9].pts[0].x, 11, 1e-12);  // straight ahead, the middle of the end cap
  EXPECT_NEAR(p.segs[17].pts[0].y, -1, 1e-12);
  EXPECT_NEAR(p.segs[26].pts[0].x, -1, 1e-12);
  EXPECT_EQ(p.segs.back().kind, SegKind::Close);

  const auto only_start = sweep_samples(
      track_samples(t), [](double) { return Nib::circle(1); }, false, true, false);
  EXPECT_EQ(only_start[0].segs.size(), 20u);
  EXPECT_TRUE(sweep_samples(
                  {}, [](double) { return Nib::circle(1); }, false, true, true)
                  .empty());
}

TEST(NibSweep, CornerFansAndClosedRings) {
  const Track square = tracks(parse_path_d("M0 0 L10 0 L10 10 L0 10 Z"), 0.1)[0];
  const std::vector<SweepSample> samples = track_samples(square);
  // Every point is a 90 degree corner: n = 9, ten samples each, five points with the repeat.
  EXPECT_EQ(samples.size(), 50u);
  const auto rings = sweep(square, Nib::circle(1));
  ASSERT_EQ(rings.size(), 2u);
  Rect outer = rings[0].bbox();
  outer.unite(rings[1].bbox());
  EXPECT_NEAR(outer.x0, -1, 1e-9);
  EXPECT_NEAR(outer.x1, 11, 1e-9);
  const Track bend = tracks(parse_path_d("M0 0 L10 0 L20 6.008606"), 0.1)[0];
  EXPECT_EQ(track_samples(bend).size(), 2u + 5u);  // 31 degrees: n = 4

  // A flat nib: thin across a horizontal track, broad across a vertical one.
  const Nib flat = Nib::at_angle(0, 2, 0.5);
  const Rect h = sweep(tracks(parse_path_d("M0 0 L10 0"), 0.1)[0], flat)[0].bbox();
  EXPECT_NEAR(h.y1 - h.y0, 1, 1e-9);
  const Rect v = sweep(tracks(parse_path_d("M0 0 L0 10"), 0.1)[0], flat)[0].bbox();
  EXPECT_NEAR(v.x1 - v.x0, 4, 1e-9);
  EXPECT_TRUE(polyline_path({}, true).segs.empty());
  EXPECT_EQ(polyline_path({{1, 1}}, true).segs.size(), 2u);
}

}  // namespace
}  // namespace svgscene::brushlib
