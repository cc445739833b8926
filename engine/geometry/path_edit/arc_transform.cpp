#include "geometry/path_edit/arc_transform.h"

#include <cmath>

namespace svgscene {

namespace {
constexpr double kPi = 3.141592653589793;
}

ArcParams transform_arc(const ArcParams& a, const Mat3& m) {
  ArcParams r = a;
  r.end = m.apply(a.end);
  const double det = m.a * m.d - m.c * m.b;
  if (det < 0) r.sweep = !a.sweep;
  const double rx = std::fabs(a.rx), ry = std::fabs(a.ry);
  const double scale = std::hypot(m.a, m.b);
  const double tol = 1e-12 * (scale + std::hypot(m.c, m.d));
  if (std::fabs(m.a - m.d) <= tol && std::fabs(m.b + m.c) <= tol) {
    // A rotation with uniform scale: the ellipse turns by the matrix's angle.
    r.rx = rx * std::sqrt(std::fabs(det));
    r.ry = ry * std::sqrt(std::fabs(det));
    r.rotation = a.rotation + std::atan2(m.b, m.a) * 180 / kPi;
    return r;
  }
  // The ellipse is the unit circle under E = R(phi)·diag(rx, ry); its image is the unit circle
  // under A = L·E, whose axes are the eigenvectors of A·Aᵀ with the square roots of the
  // eigenvalues as radii.
  const double phi = a.rotation * kPi / 180;
  const double cp = std::cos(phi), sp = std::sin(phi);
  const double e00 = cp * rx, e01 = -sp * ry, e10 = sp * rx, e11 = cp * ry;
  const double a00 = m.a * e00 + m.c * e10, a01 = m.a * e01 + m.c * e11;
  const double a10 = m.b * e00 + m.d * e10, a11 = m.b * e01 + m.d * e11;
  const double s00 = a00 * a00 + a01 * a01;
  const double s01 = a00 * a10 + a01 * a11;
  const double s11 = a10 * a10 + a11 * a11;
  const double half_trace = (s00 + s11) / 2;
  const double root = std::hypot((s00 - s11) / 2, s01);
  const double l1 = half_trace + root;
  double theta = 0.5 * std::atan2(2 * s01, s00 - s11);  // direction of the major axis
  // The minor radius from the determinant, which keeps its precision when the axes differ much.
  double r1 = std::sqrt(l1);
  double r2 = r1 > 0 ? std::fabs(a00 * a11 - a01 * a10) / r1 : 0.0;
  // Of the equivalent descriptions (angle ± 90° with the radii swapped, ± 180°), keep the one
  // nearest the written rotation turned by the matrix, so that near-similar maps stay readable.
  const double hint = a.rotation + std::atan2(m.b, m.a) * 180 / kPi;
  double deg = theta * 180 / kPi;
  if (r1 - r2 <= 1e-12 * r1) {
    deg = a.rotation;  // a circle: every angle draws the same, so keep the written one
  } else {
    double best = deg, best_r1 = r1, best_r2 = r2, best_gap = INFINITY;
    for (int quarter = 0; quarter < 2; ++quarter) {
      const double base = deg + 90.0 * quarter;
      const double k = std::round((hint - base) / 180.0);
      const double cand = base + 180.0 * k;
      const double gap = std::fabs(cand - hint);
      if (gap < best_gap) {
        best_gap = gap;
        best = cand;
        best_r1 = quarter == 0 ? r1 : r2;
        best_r2 = quarter == 0 ? r2 : r1;
      }
    }
    deg = best;
    r1 = best_r1;
    r2 = best_r2;
  }
  r.rx = r1;
  r.ry = r2;
  r.rotation = deg;
  return r;
}

}  // namespace svgscene
