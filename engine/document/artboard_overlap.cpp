#include "document/artboard_overlap.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

namespace {

constexpr double kMargin = 40;
constexpr double kTolerance = 1e-6;
constexpr double kMinExtent = 1;

bool overlaps_strictly(const Rect& e, const Rect& c) {
  return !e.empty() && c.x0 < e.x1 - kTolerance && e.x0 < c.x1 - kTolerance &&
         c.y0 < e.y1 - kTolerance && e.y0 < c.y1 - kTolerance;
}

// The obstacle grown by the margin, or at its own size when the grown rectangle already
// overlapped the board's place before the edit.
Rect effective(const Rect& o, const Rect& from) {
  if (o.empty()) return o;
  Rect g{o.x0 - kMargin, o.y0 - kMargin, o.x1 + kMargin, o.y1 + kMargin};
  if (!from.empty() && g.x0 < from.x1 - kTolerance && g.x1 - kTolerance > from.x0 &&
      g.y0 < from.y1 - kTolerance && g.y1 - kTolerance > from.y0) {
    return o;
  }
  return g;
}

double overlap_area(const Rect& a, const Rect& b) {
  double w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  double h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  return w > 0 && h > 0 ? w * h : 0;
}

Rect translated(const Rect& r, double dx, double dy) {
  return Rect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

}  // namespace

Rect artboard_resolve_move(const std::vector<Rect>& obstacles, const Rect& want, const Rect& from) {
  if (want.empty() || obstacles.empty()) return want;
  std::vector<Rect> effs;
  effs.reserve(obstacles.size());
  for (const Rect& o : obstacles) effs.push_back(effective(o, from));
  Rect c = want;
  const std::size_t budget = 2 * obstacles.size() + 4;
  for (std::size_t step = 0; step < budget; ++step) {
    const Rect* worst = nullptr;
    double worst_area = -1;
    for (const Rect& e : effs) {
      if (!overlaps_strictly(e, c)) continue;
      double area = overlap_area(c, e);
      if (area > worst_area) {
        worst_area = area;
        worst = &e;
      }
    }
    if (!worst) return c;
    const Rect& e = *worst;
    double left = e.x0 - c.x1, right = e.x1 - c.x0;
    double up = e.y0 - c.y1, down = e.y1 - c.y0;
    double hpush = std::abs(left) <= std::abs(right) ? left : right;
    double vpush = std::abs(up) <= std::abs(down) ? up : down;
    double mx = std::min(std::abs(left), std::abs(right));
    double my = std::min(std::abs(up), std::abs(down));
    c = my >= mx ? translated(c, hpush, 0) : translated(c, 0, vpush);
  }
  if (!from.empty()) return from;
  Rect u;
  for (const Rect& o : obstacles) u.unite(o);
  if (!u.empty()) return translated(want, u.x1 + kMargin - want.x0, 0);
  return want;
}

Rect artboard_resolve_resize(const std::vector<Rect>& obstacles, const Rect& want,
                             const Rect& from) {
  if (want.empty() || obstacles.empty()) return want;
  Rect c = want;
  for (const Rect& o : obstacles) {
    if (c.empty()) break;
    Rect e = effective(o, from);
    if (!overlaps_strictly(e, c)) continue;
    bool has_h = false, has_v = false;
    double h_cut = 0, v_cut = 0, h_value = 0, v_value = 0;
    bool h_right = false, v_bottom = false;
    if (c.x1 > from.x1 + kTolerance && e.x0 > c.x0 + kMinExtent) {
      has_h = true, h_right = true, h_value = e.x0, h_cut = c.x1 - e.x0;
    } else if (c.x0 < from.x0 - kTolerance && e.x1 < c.x1 - kMinExtent) {
      has_h = true, h_value = e.x1, h_cut = e.x1 - c.x0;
    }
    if (c.y1 > from.y1 + kTolerance && e.y0 > c.y0 + kMinExtent) {
      has_v = true, v_bottom = true, v_value = e.y0, v_cut = c.y1 - e.y0;
    } else if (c.y0 < from.y0 - kTolerance && e.y1 < c.y1 - kMinExtent) {
      has_v = true, v_value = e.y1, v_cut = e.y1 - c.y0;
    }
    if (!has_h && !has_v) return from;
    bool use_v = has_v && (!has_h || v_cut < h_cut);
    if (use_v) {
      (v_bottom ? c.y1 : c.y0) = v_value;
    } else {
      (h_right ? c.x1 : c.x0) = h_value;
    }
  }
  return c;
}

}  // namespace svgscene
