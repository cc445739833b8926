#include "geometry/freehand/spray.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <utility>

#include "geometry/freehand/curve_fit.h"
#include "geometry/freehand/insert_step.h"
#include "scene/node_builders.h"
#include "scene/scene.h"
#include "scene/transaction.h"
#include "scene/writer.h"

namespace svgscene {
namespace {

constexpr double kPi = std::numbers::pi;

double r3v(double v) { return std::floor(v * 1000 + 0.5) / 1000; }

double draw(const SprayRandom& random) {
  const double u = random();
  if (!(u >= 0)) return 0;  // NaN and negatives
  return u < 1 ? u : std::nextafter(1.0, 0.0);
}

void append_xy(std::string& out, double x, double y) {
  out += r3str(x);
  out += ',';
  out += r3str(y);
}

void append_circle_d(std::string& out, const SprayDot& d) {
  const std::string r = r3str(d.radius);
  out += 'M';
  append_xy(out, d.x + d.radius, d.y);
  out += 'A' + r + ',' + r + " 0 0 1 ";
  append_xy(out, d.x - d.radius, d.y);
  out += 'A' + r + ',' + r + " 0 0 1 ";
  append_xy(out, d.x + d.radius, d.y);
  out += 'Z';
}

void sync_index(SprayKeys& keys) {
  if (keys.index.size() == keys.list.size()) return;
  keys.index.clear();
  keys.index.insert(keys.list.begin(), keys.list.end());
}

}  // namespace

void set_spray_params(SprayParams& dst, const SprayParams& src, bool width, bool density,
                      bool dot_width, bool dot_variance, bool opacity) {
  if (width) dst.width = std::max(src.width, 0.0);
  if (density) {
    const double d = std::floor(static_cast<double>(src.density) + 0.5);
    dst.density = d < 2 ? 1 : static_cast<int>(d);
  }
  if (dot_width) dst.dot_width = src.dot_width > 0.25 ? src.dot_width : 0.25;
  if (dot_variance) dst.dot_variance = std::max(src.dot_variance, 0.0);
  if (opacity) {
    const double o = src.opacity > 0 ? src.opacity : 1;
    dst.opacity = std::clamp(o, 0.05, 1.0);
  }
}

double spray_eff_width(const SprayParams& params, double scale) {
  if (params.width > 0) return params.width;
  const double w = scale > 0 ? 10 * scale : 15;
  return std::max(w, 10.0);
}

std::string spray_fill(const std::string& fill, const std::string& stroke) {
  if (!fill.empty() && fill != "none") return fill;
  if (!stroke.empty() && stroke != "none") return stroke;
  return "#000000";
}

void spray_add_chunk_ex(double x, double y, double diameter, const SprayParams& params,
                        const SprayRandom& random, SprayKeys& keys, std::vector<SprayDot>& dots) {
  if (!random) return;
  sync_index(keys);
  const double R = diameter / 2;
  const int n = std::max(params.density, 1);
  const double dir = params.direction * kPi / 180;
  const double fan = std::clamp(params.spread, 1.0, 360.0) * kPi / 180;
  const double fade = std::clamp(params.edge_fade, 0.0, 1.0);
  const double var = std::clamp(params.opacity_var, 0.0, 1.0);
  const double lo = std::max(params.dot_width - params.dot_variance, 0.5);
  const double hi = params.dot_width + params.dot_variance;
  const double exponent = params.origin == 1 ? 1.6 : (params.origin == 2 ? 0.25 : 0.5);

  for (int attempt = 0; attempt < n; ++attempt) {
    const double u1 = draw(random);
    const double angle = params.direction >= 0 ? (u1 - 0.5) * fan + dir : 2 * kPi * u1;
    const double u2 = draw(random);
    const double dist = params.origin == 0 ? R * std::sqrt(u2) : R * std::pow(u2, exponent);
    const double X = std::floor(x + dist * std::cos(angle) + 0.5);
    const double Y = std::floor(y + dist * std::sin(angle) + 0.5);
    std::string key = format_js_number(X) + "|" + format_js_number(Y);
    if (!keys.index.insert(key).second) continue;
    keys.list.push_back(std::move(key));

    double radius = params.dot_width;
    if (params.dot_variance != 0) radius = lo + draw(random) * (hi - lo);
    radius = std::floor(radius * 4 + 0.5) * 0.25;
    double rotation = 0;
    if (params.rotate == 1 && params.shape != 0) rotation = std::floor(draw(random) * 3600) / 10;
    double g = 1;
    if (R > 0 && fade > 0) g = 1 - fade * std::min(dist / R, 1.0);
    if (var > 0) g *= 1 + var * (2 * draw(random) - 1);
    const double opacity = g < 1 ? r3v(std::clamp(g, 0.05, 1.0)) : 1.0;
    dots.push_back({X, Y, radius, rotation, opacity});
  }
}

void spray_add_chunk(double x, double y, double diameter, int density, double dot_width,
                     double dot_variance, const SprayRandom& random, SprayKeys& keys,
                     std::vector<SprayDot>& dots) {
  SprayParams p;
  p.width = 0;
  p.density = density;
  p.dot_width = dot_width;
  p.dot_variance = dot_variance;
  p.opacity = 1;
  p.shape = 0;
  p.origin = 0;
  p.rotate = 0;
  p.direction = -1;
  p.spread = 90;
  p.edge_fade = 0;
  p.opacity_var = 0;
  spray_add_chunk_ex(x, y, diameter, p, random, keys, dots);
}

std::string spray_shape_d(SprayShape shape, double x, double y, double r, double rotation) {
  std::vector<std::pair<double, double>> corners;
  auto at = [&](double deg, double rad) {
    const double a = deg * kPi / 180;
    corners.emplace_back(rad * std::cos(a), rad * std::sin(a));
  };
  switch (shape) {
    case SprayShape::triangle:
      for (double a : {-90.0, 30.0, 150.0}) at(a, r);
      break;
    case SprayShape::diamond:
      for (double a : {0.0, 90.0, 180.0, 270.0}) at(a, r);
      break;
    case SprayShape::star:
      for (int k = 0; k < 10; ++k) at(36.0 * k - 90, k % 2 == 0 ? r : 0.45 * r);
      break;
    case SprayShape::cross: {
      const double a = 0.34 * r;
      corners = {{-a, -r}, {a, -r}, {a, -a}, {r, -a}, {r, a},   {a, a},
                 {a, r},   {-a, r}, {-a, a}, {-r, a}, {-r, -a}, {-a, -a}};
      break;
    }
    case SprayShape::hexagon:
      for (double a : {0.0, 60.0, 120.0, 180.0, 240.0, 300.0}) at(a, r);
      break;
    default:
      for (double a : {45.0, 135.0, 225.0, 315.0}) at(a, r);
  }
  const double t = rotation * kPi / 180;
  const double c = std::cos(t), s = std::sin(t);
  std::string d;
  bool first = true;
  for (const auto& [cx, cy] : corners) {
    d += first ? 'M' : 'L';
    first = false;
    append_xy(d, cx * c - cy * s + x, cx * s + cy * c + y);
  }
  d += 'Z';
  return d;
}

SprayResult spray_commit_ex(Scene& scene, std::uint64_t parent, std::size_t index,
                            const std::vector<SprayDot>& dots, const std::string& fill,
                            double opacity, SprayShape shape,
                            const std::function<std::string()>& make_id, SprayEmit emit) {
  SprayResult result;
  if (dots.empty() || !make_id) return result;

  Node group = make_element(
      "g",
      {{"id", make_id()}, {"fill", fill}, {"stroke", "none"}, {"style", "pointer-events:inherit"}});
  if (emit == SprayEmit::per_dot && opacity < 1) {
    group.attrs.push_back(make_attr("fill-opacity", format_js_number(opacity)));
  }
  if (emit == SprayEmit::by_opacity) {
    std::vector<std::pair<std::string, std::string>> buckets;  // key, path data
    std::unordered_map<std::string, std::size_t> bucket_of;
    for (const SprayDot& dot : dots) {
      const std::string key = dot.opacity < 1 ? format_js_number(dot.opacity) : std::string();
      auto [it, fresh] = bucket_of.emplace(key, buckets.size());
      if (fresh) buckets.emplace_back(key, std::string());
      std::string& d = buckets[it->second].second;
      if (shape == SprayShape::circle) {
        append_circle_d(d, dot);
      } else {
        d += spray_shape_d(shape, dot.x, dot.y, dot.radius, dot.rotation);
      }
    }
    for (auto& [key, d] : buckets) {
      Node path = make_empty_element("path", {{"d", std::move(d)}});
      if (opacity < 1) path.attrs.push_back(make_attr("opacity", format_js_number(opacity)));
      if (!key.empty()) path.attrs.push_back(make_attr("fill-opacity", key));
      group.children.push_back(std::move(path));
    }
  } else {
    group.children.reserve(dots.size());
    for (const SprayDot& dot : dots) {
      Node el =
          shape == SprayShape::circle
              ? make_empty_element("circle", {{"cx", format_js_number(dot.x)},
                                              {"cy", format_js_number(dot.y)},
                                              {"r", format_js_number(dot.radius)}})
              : make_empty_element(
                    "path", {{"d", spray_shape_d(shape, dot.x, dot.y, dot.radius, dot.rotation)}});
      if (dot.opacity < 1) {
        el.attrs.push_back(make_attr("fill-opacity", format_js_number(dot.opacity)));
      }
      group.children.push_back(std::move(el));
    }
  }

  const std::uint64_t nid = insert_step(scene, "Spray", parent, index, std::move(group), 0, false);
  if (nid == 0) return result;
  result.ok = true;
  result.nid = nid;
  result.label = "Spray";
  return result;
}

SprayResult spray_commit(Scene& scene, std::uint64_t parent, std::size_t index,
                         const std::vector<SprayDot>& dots, const std::string& fill, double opacity,
                         const std::function<std::string()>& make_id) {
  return spray_commit_ex(scene, parent, index, dots, fill, opacity, SprayShape::circle, make_id,
                         SprayEmit::per_dot);
}

}  // namespace svgscene
