#include "trace/cluster_trace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>

#include "trace/contour_walk.h"
#include "trace/entry.h"

namespace svgtrace {
namespace {

constexpr std::size_t kKeyed = std::numeric_limits<std::size_t>::max();

bool keyed_out(const std::uint8_t* px) { return px[3] < 128; }

struct Box {
  std::size_t x0 = std::numeric_limits<std::size_t>::max(), y0 = x0, x1 = 0,
              y1 = 0;  // x1, y1 exclusive
  void add(std::size_t x, std::size_t y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
  }
  void add(const Box& b) {
    x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1),
    y1 = std::max(y1, b.y1);
  }
  std::uint64_t area() const { return std::uint64_t(x1 - x0) * (y1 - y0); }
};

struct Cluster {
  std::uint64_t count = 0;
  std::uint64_t r = 0, g = 0, b = 0;
  Box box;
  std::size_t first = 0;  // first pixel in row-major order
  double mean(int c) const { return double(c == 0 ? r : c == 1 ? g : b) / double(count); }
  Rgb color() const {
    auto byte = [&](std::uint64_t sum) {
      return static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (sum + count / 2) / count));
    };
    return Rgb{byte(r), byte(g), byte(b)};
  }
};

// The clusters of an image: one id per pixel (kKeyed for keyed-out pixels) and their records.
struct Clustering {
  std::vector<std::size_t> id;
  std::vector<Cluster> clusters;
};

double colour_difference(const Cluster& a, const Cluster& b) {
  double d = 0;
  for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a.mean(c) - b.mean(c)));
  return d;
}

// Clusters of equal colour (after dropping the precision loss), then merged bottom-up: clusters
// smaller than the smallest area join their closest-coloured neighbour, and neighbours whose
// colours differ by at most the layer difference join, smallest first, in bounded rounds.
Clustering cluster_colours(const std::uint8_t* rgba, std::size_t width, std::size_t height,
                           const ClusterSettings& s) {
  const std::size_t n = width * height;
  const std::uint64_t min_area = std::uint64_t{s.filter_speckle} * s.filter_speckle;
  const std::uint64_t max_area = n;
  auto key = [&](std::size_t p) {
    const std::uint8_t* px = rgba + p * 4;
    const unsigned loss = s.precision_loss;
    return (std::uint32_t(px[0] >> loss) << 16) | (std::uint32_t(px[1] >> loss) << 8) |
           std::uint32_t(px[2] >> loss);
  };

  Clustering out;
  out.id.assign(n, kKeyed);
  std::vector<std::size_t> stack;
  for (std::size_t start = 0; start < n; ++start) {
    if (out.id[start] != kKeyed || keyed_out(rgba + start * 4)) continue;
    const std::size_t cid = out.clusters.size();
    Cluster c;
    c.first = start;
    const std::uint32_t k = key(start);
    out.id[start] = cid;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::size_t p = stack.back();
      stack.pop_back();
      const std::uint8_t* px = rgba + p * 4;
      ++c.count;
      c.r += px[0], c.g += px[1], c.b += px[2];
      const std::size_t x = p % width, y = p / width;
      c.box.add(x, y);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if ((dx == 0) == (dy == 0) && !(s.diagonal && dx != 0 && dy != 0)) continue;
          if ((dx < 0 && x == 0) || (dx > 0 && x + 1 == width) || (dy < 0 && y == 0) ||
              (dy > 0 && y + 1 == height))
            continue;
          const std::size_t q = (y + dy) * width + (x + dx);
          if (out.id[q] == kKeyed && !keyed_out(rgba + q * 4) && key(q) == k) {
            out.id[q] = cid;
            stack.push_back(q);
          }
        }
      }
    }
    out.clusters.push_back(c);
  }

  const std::size_t m = out.clusters.size();
  std::vector<std::vector<std::size_t>> neighbours(m);
  auto link = [&](std::size_t a, std::size_t b) {
    if (a == kKeyed || b == kKeyed || a == b) return;
    if (neighbours[a].empty() || neighbours[a].back() != b) neighbours[a].push_back(b);
    if (neighbours[b].empty() || neighbours[b].back() != a) neighbours[b].push_back(a);
  };
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t a = out.id[y * width + x];
      if (x + 1 < width) link(a, out.id[y * width + x + 1]);
      if (y + 1 < height) {
        link(a, out.id[(y + 1) * width + x]);
        if (s.diagonal && x + 1 < width) link(a, out.id[(y + 1) * width + x + 1]);
        if (s.diagonal && x > 0) link(a, out.id[(y + 1) * width + x - 1]);
      }
    }
  }

  std::vector<std::size_t> parent(m);
  for (std::size_t i = 0; i < m; ++i) parent[i] = i;
  auto find = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  // Current neighbour roots of a root, deduplicated in place.
  auto live_neighbours = [&](std::size_t c) -> std::vector<std::size_t>& {
    auto& list = neighbours[c];
    for (std::size_t& v : list) v = find(v);
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    return list;
  };
  auto merge = [&](std::size_t from, std::size_t into) {
    Cluster& a = out.clusters[into];
    const Cluster& b = out.clusters[from];
    a.count += b.count, a.r += b.r, a.g += b.g, a.b += b.b;
    a.box.add(b.box);
    a.first = std::min(a.first, b.first);
    parent[from] = into;
    auto& big = neighbours[into];
    auto& small = neighbours[from];
    if (small.size() > big.size()) big.swap(small);
    big.insert(big.end(), small.begin(), small.end());
    small = {};
  };
  auto closest = [&](std::size_t c) {
    std::size_t best = kKeyed;
    double best_d = 0;
    for (std::size_t v : live_neighbours(c)) {
      if (out.clusters[c].count + out.clusters[v].count > max_area) continue;
      double d = colour_difference(out.clusters[c], out.clusters[v]);
      if (best == kKeyed || d < best_d) best = v, best_d = d;
    }
    return std::pair{best, best_d};
  };
  auto run_rounds = [&](bool specks) {
    std::vector<std::size_t> order;
    for (int round = 0; round < 32; ++round) {
      order.clear();
      for (std::size_t i = 0; i < m; ++i)
        if (parent[i] == i && (!specks || out.clusters[i].count < min_area)) order.push_back(i);
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return out.clusters[a].count < out.clusters[b].count;
      });
      bool merged = false;
      for (std::size_t c : order) {
        if (parent[c] != c) continue;
        if (specks && out.clusters[c].count >= min_area) continue;
        auto [into, d] = closest(c);
        if (into == kKeyed) continue;
        if (!specks && d > double(s.layer_difference)) continue;
        merge(c, into);
        merged = true;
      }
      if (!merged) break;
    }
  };
  if (min_area > 1) run_rounds(true);
  run_rounds(false);

  // Renumber the surviving clusters in the order of their first pixel.
  std::vector<std::size_t> index(m, kKeyed);
  std::vector<std::size_t> roots;
  for (std::size_t i = 0; i < m; ++i)
    if (parent[i] == i) roots.push_back(i);
  std::sort(roots.begin(), roots.end(), [&](std::size_t a, std::size_t b) {
    return out.clusters[a].first < out.clusters[b].first;
  });
  std::vector<Cluster> kept;
  kept.reserve(roots.size());
  for (std::size_t r : roots) {
    index[r] = kept.size();
    kept.push_back(out.clusters[r]);
  }
  for (std::size_t& v : out.id)
    if (v != kKeyed) v = index[find(v)];
  out.clusters = std::move(kept);
  return out;
}

// The clusters of the black-and-white mask: 4-connected runs of set pixels.
Clustering cluster_mask(const std::uint8_t* rgba, std::size_t width, std::size_t height) {
  const std::size_t n = width * height;
  std::vector<std::uint8_t> mask(n);
  for (std::size_t i = 0; i < n; ++i) mask[i] = !keyed_out(rgba + i * 4) && rgba[i * 4] < 128;
  Clustering out;
  std::vector<std::uint64_t> counts;
  label_regions<std::size_t>(mask.data(), width, height, out.id, counts);
  out.clusters.resize(counts.size());
  for (std::size_t p = 0; p < n; ++p) {
    const std::size_t c = out.id[p];
    if (c == kKeyed) continue;
    Cluster& k = out.clusters[c];
    if (k.count++ == 0) k.first = p;
    k.box.add(p % width, p / width);
  }
  return out;
}

ClusterPath make_path(const std::vector<IntPoint>& contour, const ClusterSettings& s,
                      const FitParams& fit) {
  ClusterPath path;
  if (s.curve == ClusterCurve::Pixel) {
    path.corners = contour;
    return path;
  }
  if (s.curve == ClusterCurve::Spline) {
    // Every path of a spline shape is a spline path, so all share the shape's offset; a
    // contour too small to fit keeps its corners as straight cubics.
    path.spline = true;
    if (std::optional<TracePath> curve = fit_contour(contour.data(), contour.size(), fit)) {
      path.curve = std::move(*curve);
    } else {
      for (const IntPoint& c : contour) {
        const Point p{double(c.x), double(c.y)};
        path.curve.nodes.push_back(PathNode{p, p, p, 0});
      }
    }
    return path;
  }
  // Polygon (and a contour too small to fit): the corners that matter, still on the grid.
  const std::size_t n = contour.size();
  if (n <= 4) {
    path.corners = contour;
    return path;
  }
  std::vector<Point> ring(n + 1);
  for (std::size_t i = 0; i < n; ++i) ring[i] = {double(contour[i].x), double(contour[i].y)};
  std::size_t far = 1;
  double far_d = -1;
  for (std::size_t i = 1; i < n; ++i) {
    double dx = ring[i].x - ring[0].x, dy = ring[i].y - ring[0].y;
    if (dx * dx + dy * dy >= far_d) far_d = dx * dx + dy * dy, far = i;
  }
  ring[n] = ring[0];
  std::vector<std::uint8_t> keep(n + 1, 0);
  keep[0] = keep[far] = 1;
  simplify_polyline(ring, keep, 0, far, 1.0);
  simplify_polyline(ring, keep, far, n, 1.0);
  for (std::size_t i = 0; i < n; ++i)
    if (keep[i]) path.corners.push_back(contour[i]);
  if (path.corners.size() < 3) path.corners = contour;
  return path;
}

// Traces one cluster inside its box. `cover` marks the pixels this shape may also cover (the
// clusters drawn after it, in stacked layering); only regions holding own pixels are kept.
template <class Cover>
ClusterShape trace_cluster(const Clustering& clustering, std::size_t width, std::size_t height,
                           std::size_t cid, std::size_t reach, Cover&& cover,
                           const ClusterSettings& s, const FitParams& fit, Rgb color) {
  // A shape that may cover later ones reaches a little past its own box, so that the curves
  // of its neighbours drawn later leave no slivers of background at its edges.
  Box box = clustering.clusters[cid].box;
  if (reach > 0) {
    box.x0 -= std::min(box.x0, reach), box.y0 -= std::min(box.y0, reach);
    box.x1 = std::min(box.x1 + reach, width), box.y1 = std::min(box.y1 + reach, height);
  }
  const std::size_t bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  std::vector<std::uint8_t> mask(bw * bh, 0);
  for (std::size_t y = 0; y < bh; ++y) {
    for (std::size_t x = 0; x < bw; ++x) {
      const std::size_t owner = clustering.id[(box.y0 + y) * width + box.x0 + x];
      mask[y * bw + x] = owner == cid ? 2 : (owner != kKeyed && cover(owner)) ? 1 : 0;
    }
  }
  std::vector<std::size_t> region;
  std::vector<std::uint64_t> counts;
  label_regions<std::size_t>(mask.data(), bw, bh, region, counts);
  std::vector<std::uint8_t> owned(counts.size(), 0);
  for (std::size_t p = 0; p < mask.size(); ++p)
    if (mask[p] == 2) owned[region[p]] = 1;
  struct Found {
    std::size_t region;
    std::vector<IntPoint> points;
  };
  std::vector<std::vector<IntPoint>> outer(counts.size());
  std::vector<Found> holes;
  walk_contours(mask.data(), bw, bh,
                [&](std::vector<IntPoint>& points, std::int64_t area, std::size_t start) {
                  const std::size_t r = region[start];
                  if (!owned[r]) return;
                  for (IntPoint& p : points) {
                    p.x += static_cast<std::int32_t>(box.x0);
                    p.y += static_cast<std::int32_t>(box.y0);
                  }
                  if (area > 0)
                    outer[r] = points;
                  else
                    holes.push_back({r, points});
                });
  ClusterShape shape;
  shape.color = color;
  for (std::size_t r = 0; r < counts.size(); ++r) {
    if (outer[r].empty()) continue;
    shape.paths.push_back(make_path(outer[r], s, fit));
    for (const Found& h : holes)
      if (h.region == r) shape.paths.push_back(make_path(h.points, s, fit));
  }
  return shape;
}

const char kHexUpper[] = "0123456789ABCDEF";

}  // namespace

ClusterSettings cluster_settings_from(const ClusterTraceOptions& o) {
  ClusterSettings s;
  s.black_white = o.black_white == 1;
  s.cutout = o.hierarchy == 1;
  s.curve = o.curve_mode == 1   ? ClusterCurve::Polygon
            : o.curve_mode == 2 ? ClusterCurve::Pixel
                                : ClusterCurve::Spline;
  s.filter_speckle = static_cast<std::uint32_t>(std::clamp(o.filter_speckle, 0, 16));
  const std::int32_t bits = o.color_precision < 2 ? 1 : o.color_precision;
  s.precision_loss = bits > 8 ? 0 : static_cast<std::uint32_t>(8 - bits);
  s.layer_difference = static_cast<std::uint32_t>(std::clamp(o.layer_difference, 0, 255));
  s.diagonal = o.layer_difference <= 0;
  s.corner_threshold = std::clamp(o.corner_threshold, 0, 180) / 180.0 * std::numbers::pi;
  s.length_threshold =
      std::isfinite(o.length_threshold) ? std::clamp(o.length_threshold, 3.5, 10.0) : 4.0;
  s.max_iterations =
      static_cast<std::uint32_t>(o.max_iterations < 2 ? 1 : std::min(o.max_iterations, 100));
  s.splice_threshold = std::clamp(o.splice_threshold, 0, 180) / 180.0 * std::numbers::pi;
  s.path_precision = static_cast<std::uint32_t>(std::clamp(o.path_precision, 0, 8));
  return s;
}

std::vector<ClusterShape> trace_clusters(const std::uint8_t* rgba, std::size_t width,
                                         std::size_t height, const ClusterSettings& s) {
  // Spline settings: the fitter cuts at every joint that turns more than the corner or the
  // splice angle, follows the outline within a quarter of the segment length, and splits each
  // run at most `max_iterations` times.
  FitParams fit;
  fit.simplify_tolerance = s.length_threshold / 5;
  fit.fit_tolerance = s.length_threshold / 4;
  fit.corner_angle = std::min(s.corner_threshold, s.splice_threshold) * 180.0 / std::numbers::pi;
  fit.snap_lines = 0;
  fit.max_split_depth = s.max_iterations;
  const std::uint64_t min_area = std::uint64_t{s.filter_speckle} * s.filter_speckle;

  std::vector<ClusterShape> shapes;
  if (s.black_white) {
    Clustering mask = cluster_mask(rgba, width, height);
    for (std::size_t c = 0; c < mask.clusters.size(); ++c) {
      if (mask.clusters[c].count < min_area) continue;
      ClusterShape shape = trace_cluster(
          mask, width, height, c, 0, [](std::size_t) { return false; }, s, fit, Rgb{0, 0, 0});
      if (!shape.paths.empty()) shapes.push_back(std::move(shape));
    }
    return shapes;
  }

  Clustering clustering = cluster_colours(rgba, width, height, s);
  if (s.cutout) {
    // Cut-out layering clusters again over the picture the first pass paints.
    std::vector<std::uint8_t> painted(width * height * 4, 0);
    for (std::size_t p = 0; p < clustering.id.size(); ++p) {
      if (clustering.id[p] == kKeyed) continue;
      const Rgb c = clustering.clusters[clustering.id[p]].color();
      painted[p * 4] = c.r, painted[p * 4 + 1] = c.g, painted[p * 4 + 2] = c.b,
                  painted[p * 4 + 3] = 255;
    }
    clustering = cluster_colours(painted.data(), width, height, s);
  }
  // Drawing order: larger boxes first, so a cluster that surrounds another is drawn beneath it.
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < clustering.clusters.size(); ++c)
    if (clustering.clusters[c].count >= min_area) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Cluster &x = clustering.clusters[a], &y = clustering.clusters[b];
    if (x.box.area() != y.box.area()) return x.box.area() > y.box.area();
    return x.count > y.count;
  });
  std::vector<std::size_t> rank(clustering.clusters.size(), kKeyed);
  for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t c = order[i];
    auto cover = [&](std::size_t other) {
      return !s.cutout && rank[other] != kKeyed && rank[other] > i;
    };
    ClusterShape shape = trace_cluster(clustering, width, height, c, s.cutout ? 0 : 2, cover, s,
                                       fit, clustering.clusters[c].color());
    if (!shape.paths.empty()) shapes.push_back(std::move(shape));
  }
  return shapes;
}

void write_fixed_number(std::string& out, double value, std::uint32_t precision) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                         static_cast<int>(std::min<std::uint32_t>(precision, 8)));
  std::string_view s(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
  if (precision > 0 && s.find('.') != std::string_view::npos) {
    while (!s.empty() && s.back() == '0') s.remove_suffix(1);
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  }
  out += s;
}

void write_plain_number(std::string& out, double value) {
  if (value == 0) value = 0;  // no "-0"
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  out.append(buf, r.ec == std::errc() ? r.ptr : buf);
}

std::string cluster_svg_text(const std::vector<ClusterShape>& shapes, std::uint32_t width,
                             std::uint32_t height, std::uint32_t precision) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<!-- Generator: Fenwa cluster tracer 1.0 -->\n";
  out += "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  append_integer(out, std::uint64_t{width});
  out += "\" height=\"";
  append_integer(out, std::uint64_t{height});
  out += "\">\n";
  for (const ClusterShape& shape : shapes) {
    double ox = 0, oy = 0;
    if (!shape.paths.empty()) {
      const ClusterPath& first = shape.paths[0];
      if (first.spline && !first.curve.nodes.empty())
        ox = first.curve.nodes[0].anchor.x, oy = first.curve.nodes[0].anchor.y;
      else if (!first.spline && !first.corners.empty())
        ox = first.corners[0].x, oy = first.corners[0].y;
    }
    std::string d;
    for (const ClusterPath& path : shape.paths) {
      if (path.spline) {
        const auto& nodes = path.curve.nodes;
        if (nodes.empty()) continue;
        auto number = [&](double v) {
          write_fixed_number(d, v, precision);
          d += ' ';
        };
        d += 'M';
        number(nodes[0].anchor.x - ox);
        number(nodes[0].anchor.y - oy);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
          const PathNode& a = nodes[i];
          const PathNode& b = nodes[(i + 1) % nodes.size()];
          d += 'C';
          for (Point p : {a.out, b.in, b.anchor}) {
            number(p.x - ox);
            number(p.y - oy);
          }
        }
        d += "Z ";
      } else {
        if (path.corners.empty()) continue;
        const std::int64_t ix = static_cast<std::int64_t>(ox), iy = static_cast<std::int64_t>(oy);
        for (std::size_t i = 0; i < path.corners.size(); ++i) {
          d += i == 0 ? 'M' : 'L';
          append_integer(d, std::int64_t{path.corners[i].x} - ix);
          d += ',';
          append_integer(d, std::int64_t{path.corners[i].y} - iy);
          d += ' ';
        }
        d += "Z ";
      }
    }
    const Rgb& c = shape.color;
    out += "<path d=\"";
    out += d;
    out += "\" fill=\"#";
    for (std::uint8_t v : {c.r, c.g, c.b}) {
      out += kHexUpper[v >> 4];
      out += kHexUpper[v & 15];
    }
    out += "\" transform=\"translate(";
    write_plain_number(out, ox);
    out += ',';
    write_plain_number(out, oy);
    out += ")\"/>\n";
  }
  out += "</svg>\n";
  return out;
}

}  // namespace svgtrace

using namespace svgtrace;

extern "C" char* trace_to_svg_text(const uint8_t* rgba, int32_t width, int32_t height,
                                   const ClusterTraceOptions* options) {
  if (height <= 0 || width <= 0 || !rgba || !options) return nullptr;
  try {
    std::optional<std::size_t> bytes = rgba_byte_length(width, height);
    if (!bytes) return nullptr;
    const std::vector<std::uint8_t> copy(rgba, rgba + *bytes);
    const ClusterSettings settings = cluster_settings_from(*options);
    const std::string svg =
        cluster_svg_text(trace_clusters(copy.data(), static_cast<std::size_t>(width),
                                        static_cast<std::size_t>(height), settings),
                         static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                         settings.path_precision);
    if (svg.find('\0') != std::string::npos) return nullptr;
    return new_c_string(svg);
  } catch (...) {
    // Only allocation throws in here: too large an image gives no text rather than a crash.
    return nullptr;
  }
}
