#include "geometry/path_boolean.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/path_ops.h"
#include "geometry/stroker.h"

namespace svgscene {

namespace {

PathOp kernel_op(BoolOp op) {
  switch (static_cast<int>(op)) {
    case 1:
      return PathOp::difference;
    case 2:
      return PathOp::intersect;
    case 3:
      return PathOp::exclusive_or;
    default:
      return PathOp::unite;
  }
}

bool rule_at(const std::vector<bool>& rules, std::size_t i) { return i < rules.size() && rules[i]; }

// Nothing thrown below (out of memory on a huge input) leaves the engine's face: the answer is
// then the empty result.
template <typename R, typename F>
R no_throw(F&& f) {
  try {
    return f();
  } catch (...) {
    return R{};
  }
}

PathData to_data(const KernelResult& r) {
  if (!r.ok()) return PathData{};
  return from_float_path(r.path);
}

bool has_close(const PathData& p) {
  for (const PathSeg& s : p.segs) {
    if (s.kind == SegKind::Close) return true;
  }
  return false;
}

// Distance from p to the nearest edge of the polylines; +infinity without edges.
double distance_to_edges(const Point& p, const std::vector<Polyline>& lines) {
  double best = std::numeric_limits<double>::infinity();
  for (const Polyline& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      const Point& a = line[i];
      const Point& b = line[(i + 1) % line.size()];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
  }
  return best;
}

// A shrink wider than a curved part of the shape turns the stroke's inner side inside out, and
// the difference then leaves a piece that lies nearer the outline than the distance. Every point
// of a true inset lies at least the distance inside, so such contours are dropped.
PathData drop_shallow_contours(const PathData& inset, const PathData& source, double distance) {
  const std::vector<Polyline> edges = source.flatten(0.1);
  PathData out;
  std::size_t start = 0;
  while (start < inset.segs.size()) {
    std::size_t end = start + 1;
    while (end < inset.segs.size() && inset.segs[end].kind != SegKind::MoveTo) ++end;
    if (distance_to_edges(inset.segs[start].target(), edges) >= 0.5 * distance)
      out.segs.insert(out.segs.end(), inset.segs.begin() + static_cast<std::ptrdiff_t>(start),
                      inset.segs.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  return out;
}

}  // namespace

PathData bool_op(const PathData& a, const PathData& b, BoolOp op, bool even_odd_a,
                 bool even_odd_b) {
  return no_throw<PathData>([&]() -> PathData {
    return to_data(
        path_op(to_float_path(a, even_odd_a), to_float_path(b, even_odd_b), kernel_op(op)));
  });
}

std::optional<PathData> bool_op_checked(const PathData& a, const PathData& b, BoolOp op,
                                        bool even_odd_a, bool even_odd_b) {
  try {
    const KernelResult r =
        path_op(to_float_path(a, even_odd_a), to_float_path(b, even_odd_b), kernel_op(op));
    if (!r.ok()) return std::nullopt;
    return from_float_path(r.path);
  } catch (...) {
    return std::nullopt;
  }
}

PathData offset_shape(const PathData& path, double distance, std::string_view join,
                      double miter_limit, bool even_odd) {
  return no_throw<PathData>([&]() -> PathData {
    if (distance == 0 || !std::isfinite(distance) || path.segs.empty()) return PathData{};
    const FloatPath shape = to_float_path(path, even_odd);
    if (shape.empty()) return PathData{};
    StrokeParams sp;
    sp.width = static_cast<float>(2 * std::fabs(distance));
    sp.cap = StrokeCap::butt;
    sp.join = stroke_join_from_text(join);
    sp.miter_limit = miter_limit > 0 ? miter_limit : 4;
    const KernelResult outline = stroke_to_fill(shape, sp);
    if (!outline.ok()) return PathData{};
    if (has_close(path)) {
      if (distance > 0) return to_data(path_op(shape, outline.path, PathOp::unite));
      return drop_shallow_contours(to_data(path_op(shape, outline.path, PathOp::difference)), path,
                                   -distance);
    }
    return to_data(simplify_path(outline.path));
  });
}

PathData stroke_outline(const PathData& path, double width, std::string_view cap,
                        std::string_view join, double miter_limit) {
  return no_throw<PathData>([&]() -> PathData {
    if (!(width > 0) || !std::isfinite(width) || path.segs.empty()) return PathData{};
    const FloatPath p = to_float_path(path, false);
    if (p.empty()) return PathData{};
    StrokeParams sp;
    sp.width = static_cast<float>(width);
    sp.cap = stroke_cap_from_text(cap);
    sp.join = stroke_join_from_text(join);
    sp.miter_limit = miter_limit > 0 ? miter_limit : 4;
    KernelResult outline = stroke_to_fill(p, sp);
    if (!outline.ok()) return PathData{};
    const KernelResult simple = simplify_path(outline.path);
    if (simple.ok()) return from_float_path(simple.path);
    outline.path.set_fill_type(FillType::winding);
    return from_float_path(outline.path);
  });
}

std::vector<PathData> divide(const PathData& a, const PathData& b, bool even_odd_a,
                             bool even_odd_b) {
  return no_throw<std::vector<PathData>>([&]() -> std::vector<PathData> {
    std::vector<PathData> out;
    auto keep = [&](PathData d) {
      if (!d.segs.empty()) out.push_back(std::move(d));
    };
    keep(bool_op(a, b, BoolOp::subtract, even_odd_a, even_odd_b));
    keep(bool_op(b, a, BoolOp::subtract, even_odd_b, even_odd_a));
    keep(bool_op(a, b, BoolOp::intersect, even_odd_a, even_odd_b));
    return out;
  });
}

std::vector<PathData> crop(const std::vector<PathData>& paths, const std::vector<bool>& even_odd) {
  return no_throw<std::vector<PathData>>([&]() -> std::vector<PathData> {
    std::vector<PathData> out;
    if (paths.size() < 2) return out;
    const std::size_t last = paths.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
      PathData d = bool_op(paths[i], paths[last], BoolOp::intersect, rule_at(even_odd, i),
                           rule_at(even_odd, last));
      if (!d.segs.empty()) out.push_back(std::move(d));
    }
    return out;
  });
}

FloatPath union_range(const std::vector<PathData>& paths, const std::vector<bool>& even_odd,
                      std::size_t from, std::size_t to) {
  return no_throw<FloatPath>([&]() -> FloatPath {
    to = std::min(to, paths.size());
    if (from >= to) return FloatPath{};
    FloatPath acc = to_float_path(paths[from], rule_at(even_odd, from));
    for (std::size_t i = from + 1; i < to; ++i) {
      KernelResult r = path_op(acc, to_float_path(paths[i], rule_at(even_odd, i)), PathOp::unite);
      if (r.ok()) acc = std::move(r.path);
    }
    return acc;
  });
}

namespace {

// Trim's pieces with the index of the path each came from.
std::vector<std::pair<PathData, std::size_t>> trim_pieces(const std::vector<PathData>& paths,
                                                          const std::vector<bool>& even_odd) {
  std::vector<std::pair<PathData, std::size_t>> out;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    PathData piece;
    if (i + 1 == paths.size()) {
      piece = paths[i];
    } else {
      const FloatPath u = union_range(paths, even_odd, i + 1, paths.size());
      if (u.empty()) {
        piece = paths[i];
      } else {
        piece =
            to_data(path_op(to_float_path(paths[i], rule_at(even_odd, i)), u, PathOp::difference));
      }
    }
    if (!piece.segs.empty()) out.emplace_back(std::move(piece), i);
  }
  return out;
}

}  // namespace

std::vector<PathData> trim(const std::vector<PathData>& paths, const std::vector<bool>& even_odd) {
  return no_throw<std::vector<PathData>>([&]() -> std::vector<PathData> {
    std::vector<PathData> out;
    for (auto& [piece, source] : trim_pieces(paths, even_odd)) out.push_back(std::move(piece));
    return out;
  });
}

std::vector<PathData> merge(const std::vector<PathData>& paths,
                            const std::vector<std::string>& paints,
                            const std::vector<bool>& even_odd) {
  return no_throw<std::vector<PathData>>([&]() -> std::vector<PathData> {
    std::vector<PathData> out;
    std::vector<std::string> keys;
    for (auto& [piece, source] : trim_pieces(paths, even_odd)) {
      const bool has_paint = source < paints.size();
      std::string key = has_paint ? paints[source] : "__piece_" + std::to_string(source);
      if (has_paint && !key.empty()) {
        bool merged = false;
        for (std::size_t k = 0; k < keys.size(); ++k) {
          if (keys[k] != key) continue;
          PathData u = bool_op(out[k], piece, BoolOp::unite, false, false);
          if (!u.segs.empty()) out[k] = std::move(u);
          merged = true;
          break;
        }
        if (merged) continue;
      }
      out.push_back(std::move(piece));
      keys.push_back(std::move(key));
    }
    return out;
  });
}

}  // namespace svgscene
