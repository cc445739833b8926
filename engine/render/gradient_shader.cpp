// Gradient shaders over cairo's gradients, and the rasterised sweep gradient.
#include "render/gradient_shader.h"

#include <algorithm>
#include <cmath>

#include "canvas/offscreen_layer.h"
#include "filter/filter_image.h"
#include "render/compositing.h"
#include "render/path_convert.h"
#include "render/render_context.h"
#include "render/style_values.h"
#include "scene/boxes.h"
#include "scene/style_decl.h"
#include "scene/transforms.h"

namespace svgscene {
namespace {

constexpr int kMaxChain = 16;

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

const Node* lookup(const std::unordered_map<std::string, const Node*>* ids, std::string ref) {
  if (ids == nullptr || ref.empty()) return nullptr;
  if (ref[0] == '#') ref.erase(0, 1);
  if (ref.empty()) return nullptr;
  auto it = ids->find(ref);
  return it == ids->end() ? nullptr : it->second;
}

std::uint32_t scale_alpha(std::uint32_t argb, double f) {
  const double a = ((argb >> 24) & 0xFF) * f;
  return (argb & 0x00FFFFFFu) |
         (static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0, 255.0))) << 24);
}

enum class Spread { pad, repeat, reflect };

double spread_t(double t, Spread s) {
  switch (s) {
    case Spread::pad:
      return std::clamp(t, 0.0, 1.0);
    case Spread::repeat:
      return t - std::floor(t);
    case Spread::reflect: {
      double u = std::fmod(t, 2.0);
      if (u < 0) u += 2;
      return u > 1 ? 2 - u : u;
    }
  }
  return t;
}

void add_stops(cairo_pattern_t* p, const std::vector<GradientStop>& stops) {
  for (const GradientStop& s : stops) {
    const std::uint32_t c = s.color;
    cairo_pattern_add_color_stop_rgba(p, s.offset, ((c >> 16) & 0xFF) / 255.0,
                                      ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                      ((c >> 24) & 0xFF) / 255.0);
  }
}

// The pattern with `local` (gradient space to user space) as its placement; null when the
// pattern failed or the matrix is singular.
std::shared_ptr<cairo_pattern_t> finish_pattern(cairo_pattern_t* raw, const Mat3& local,
                                                Spread spread,
                                                const std::vector<GradientStop>& stops) {
  CairoPattern p(raw);
  if (cairo_pattern_status(p.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  Mat3 inv;
  if (!invert_matrix(local, inv)) return nullptr;
  add_stops(p.get(), stops);
  const cairo_matrix_t m = to_cairo_matrix(inv);
  cairo_pattern_set_matrix(p.get(), &m);
  cairo_pattern_set_extend(p.get(), spread == Spread::repeat    ? CAIRO_EXTEND_REPEAT
                                    : spread == Spread::reflect ? CAIRO_EXTEND_REFLECT
                                                                : CAIRO_EXTEND_PAD);
  if (cairo_pattern_status(p.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return share_pattern(p.release());
}

struct Sweep {
  double cx = 0.5, cy = 0.5, start = 0, end = 360;
};

// Rasterises a sweep gradient into pixels: `to_pixels` maps user space to the image, `local`
// gradient space to user space. Each pixel centre takes the exact colour of its angle.
std::shared_ptr<cairo_pattern_t> raster_sweep(const Sweep& sw, const Mat3& local, Spread spread,
                                              const std::vector<GradientStop>& stops,
                                              const Mat3& to_pixels, int width, int height) {
  Mat3 px_to_grad;
  if (!invert_matrix(to_pixels.mul(local), px_to_grad)) return nullptr;
  CairoSurface img = make_image_surface(width, height);
  if (!img) return nullptr;
  cairo_surface_flush(img.get());
  unsigned char* data = cairo_image_surface_get_data(img.get());
  const int stride = cairo_image_surface_get_stride(img.get());
  const double span = sw.end - sw.start;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const Point g = px_to_grad.apply(Point{x + 0.5, y + 0.5});
      double deg = std::atan2(g.y - sw.cy, g.x - sw.cx) * (180.0 / 3.141592653589793);
      if (deg < 0) deg += 360;
      const double t = spread_t((deg - sw.start) / span, spread);
      row[x] = premultiply_argb(gradient_color_at(stops, t));
    }
  }
  cairo_surface_mark_dirty(img.get());
  CairoPattern p(cairo_pattern_create_for_surface(img.get()));
  if (cairo_pattern_status(p.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  const cairo_matrix_t m = to_cairo_matrix(to_pixels);
  cairo_pattern_set_matrix(p.get(), &m);
  cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(p.get(), CAIRO_FILTER_BILINEAR);
  return share_pattern(p.release());
}

Rect grown(const Rect& r, double m) { return Rect{r.x0 - m, r.y0 - m, r.x1 + m, r.y1 + m}; }

}  // namespace

std::string gradient_attr(const std::unordered_map<std::string, std::string>& attrs,
                          std::string_view name, std::string_view fallback) {
  auto it = attrs.find(std::string(name));
  return it == attrs.end() ? std::string(fallback) : it->second;
}

GradientStop read_gradient_stop(const Node& stop) {
  const Attr* style = stop.find("style");
  const StyleDeclarations decls = style != nullptr && style->has_value
                                      ? parse_style_declarations(style->value)
                                      : StyleDeclarations{};
  auto prop = [&](std::string_view name) -> std::string {
    const std::string* v = style_property(decls, stop, name);
    return v != nullptr ? *v : std::string();
  };
  GradientStop s;
  s.offset = std::clamp(parse_number_or_percent(prop("offset"), 0), 0.0, 1.0);
  if (!(s.offset >= 0)) s.offset = 0;
  std::uint32_t c = 0xFF000000u;
  const std::string colour = prop("stop-color");
  if (!colour.empty() && trimmed_lower(colour) != "currentcolor") {
    std::uint32_t read = 0;
    if (parse_css_color(trim_whitespace(colour), read)) c = read;
  }
  double o = parse_number_or_percent(prop("stop-opacity"), 1);
  if (!(o >= 0)) o = 0;
  if (o > 1) o = 1;
  s.color = scale_alpha(c, o);
  return s;
}

GradientSpec collect_gradient(const std::unordered_map<std::string, const Node*>* ids,
                              const Node& gradient) {
  GradientSpec spec;
  bool have_stops = false;
  const Node* cur = &gradient;
  for (int n = 0; cur != nullptr && n < kMaxChain; ++n) {
    for (const Attr& a : cur->attrs) {
      if (!a.has_value) continue;
      const std::string name(localName(a.name));
      if (name == "href") continue;
      spec.attrs.emplace(name, a.value);
    }
    if (!have_stops) {
      for (const Node& c : cur->children)
        if (c.is_element() && c.kind == ElementKind::stop)
          spec.stops.push_back(read_gradient_stop(c));
      have_stops = !spec.stops.empty();
    }
    cur = lookup(ids, cur->href());
  }
  return spec;
}

std::uint32_t gradient_color_at(const std::vector<GradientStop>& stops, double t) {
  if (stops.empty()) return 0;
  if (!(t > stops.front().offset)) return stops.front().color;
  if (t >= stops.back().offset) return stops.back().color;
  // First stop beyond t; equal positions make a hard edge (the later stop wins past it).
  auto hi = std::upper_bound(stops.begin(), stops.end(), t,
                             [](double v, const GradientStop& s) { return v < s.offset; });
  const GradientStop& b = *hi;
  const GradientStop& a = *(hi - 1);
  const double span = b.offset - a.offset;
  const double f = span > 0 ? (t - a.offset) / span : 1;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double ca = (a.color >> shift) & 0xFF, cb = (b.color >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * f)) << shift;
  }
  return out;
}

std::shared_ptr<cairo_pattern_t> make_gradient_shader(Ctx& ctx, const Node& gradient,
                                                      const Rect& box, double opacity) {
  GradientSpec spec = collect_gradient(ctx.id_map, gradient);
  std::vector<GradientStop>& stops = spec.stops;
  if (stops.empty()) return nullptr;
  const bool recolor = ctx.recolor_active && ctx.recolor_fn != nullptr && *ctx.recolor_fn;
  double running = 0;
  for (GradientStop& s : stops) {
    if (recolor) s.color = ((*ctx.recolor_fn)(s.color) & 0x00FFFFFFu) | (s.color & 0xFF000000u);
    running = std::max(running, s.offset);
    s.offset = running;
    if (opacity < 1) s.color = scale_alpha(s.color, std::max(opacity, 0.0));
  }
  if (stops.size() == 1) stops.push_back(GradientStop{1.0, stops[0].color});

  const auto& A = spec.attrs;
  const bool bbox_units =
      trimmed_lower(gradient_attr(A, "gradientUnits", "objectBoundingBox")) != "userspaceonuse";
  const std::string spread_text = trimmed_lower(gradient_attr(A, "spreadMethod", "pad"));
  const Spread spread = spread_text == "repeat"    ? Spread::repeat
                        : spread_text == "reflect" ? Spread::reflect
                                                   : Spread::pad;
  const Mat3 gt = parse_transform(gradient_attr(A, "gradientTransform", ""));
  const Mat3 local = gradient_unit_to_user(bbox_units, gt, box);
  const std::string type = trimmed_lower(gradient_attr(A, "data-fnwa-gradient-type", ""));
  // Percentages are of the bounding box in its units, else of the viewport: its width for x,
  // its height for y, its normalised diagonal for radii.
  const double vw = ctx.viewport_width, vh = ctx.viewport_height;
  const double diagonal = std::sqrt((vw * vw + vh * vh) / 2);
  auto length = [&](std::string_view name, std::string_view def, double fb, double extent) {
    const std::string text = gradient_attr(A, name, def);
    const double v = parse_number_or_percent(text, fb);
    const bool percent = !bbox_units && trim_whitespace(text).ends_with('%');
    return percent ? v * extent : v;
  };

  if (type == "sweep") {
    const std::vector<double> v = parse_number_list(gradient_attr(A, "data-fnwa-sweep", ""));
    Sweep sw;
    if (v.size() > 0) sw.cx = v[0];
    if (v.size() > 1) sw.cy = v[1];
    if (v.size() > 2) sw.start = v[2];
    sw.end = v.size() > 3 ? v[3] : sw.start + 360;
    if (!(sw.end > sw.start)) sw.end = sw.start + 360;
    if (!std::isfinite(sw.cx) || !std::isfinite(sw.cy) || !std::isfinite(sw.start) ||
        !std::isfinite(sw.end))
      return nullptr;
    const double w = box.empty() ? 0 : box.x1 - box.x0, h = box.empty() ? 0 : box.y1 - box.y0;
    const double m = std::max(w, h) * 0.15 + 8;
    const Rect padded{box.empty() ? 0 : box.x0 - m, box.empty() ? 0 : box.y0 - m,
                      (box.empty() ? 0 : box.x0 - m) + w + 2 * m,
                      (box.empty() ? 0 : box.y0 - m) + h + 2 * m};
    if (ctx.flat_output) {
      // Resolution of the output is unknown: twice the box's units, at most 4096 pixels a side.
      const double pw = padded.x1 - padded.x0, ph = padded.y1 - padded.y0;
      if (!(pw > 0) || !(ph > 0)) return nullptr;
      const double nx = std::ceil(2 * pw), ny = std::ceil(2 * ph);
      const double sx = nx > 4096 ? 4096 / pw : 2, sy = ny > 4096 ? 4096 / ph : 2;
      const int bw = static_cast<int>(std::clamp(nx, 1.0, 4096.0));
      const int bh = static_cast<int>(std::clamp(ny, 1.0, 4096.0));
      const Mat3 to_px{sx, 0, 0, sy, -padded.x0 * sx, -padded.y0 * sy};
      return raster_sweep(sw, local, spread, stops, to_px, bw, bh);
    }
    // On a raster: the device pixels the padded box covers, where they can show.
    const OffscreenGeometry g = device_aligned_geometry(ctx, grown(padded, 1));
    if (g.empty()) return nullptr;
    return raster_sweep(sw, local, spread, stops, g.to_pixels.mul(ctx.canvas->total_matrix()),
                        g.width, g.height);
  }
  if (type == "conical") {
    const std::vector<double> v = parse_number_list(gradient_attr(A, "data-fnwa-conical", ""));
    const double def[6] = {0.5, 0.5, 0, 0.5, 0.5, 0.5};
    double c[6];
    for (int i = 0; i < 6; ++i) c[i] = i < static_cast<int>(v.size()) ? v[i] : def[i];
    c[2] = std::max(c[2], 0.0);
    c[5] = std::max(c[5], 0.0);
    if (c[2] == 0 && c[5] == 0) return nullptr;
    return finish_pattern(cairo_pattern_create_radial(c[0], c[1], c[2], c[3], c[4], c[5]), local,
                          spread, stops);
  }
  if (gradient.kind == ElementKind::radialGradient) {
    const double cx = length("cx", "50%", 0.5, vw), cy = length("cy", "50%", 0.5, vh);
    const double r = length("r", "50%", 0.5, diagonal);
    if (!(r > 0)) return nullptr;
    const std::string fxt = gradient_attr(A, "fx", ""), fyt = gradient_attr(A, "fy", "");
    const double fx = fxt.empty() ? cx : length("fx", "", cx, vw);
    const double fy = fyt.empty() ? cy : length("fy", "", cy, vh);
    // The focal circle's radius; one beyond the end circle makes nothing sensible: 0.
    double fr = length("fr", "0%", 0, diagonal);
    if (!(fr >= 0) || fr > r) fr = 0;
    return finish_pattern(cairo_pattern_create_radial(fx, fy, fr, cx, cy, r), local, spread, stops);
  }
  const double x1 = length("x1", "0%", 0, vw), y1 = length("y1", "0%", 0, vh),
               x2 = length("x2", "100%", 1, vw), y2 = length("y2", "0%", 0, vh);
  return finish_pattern(cairo_pattern_create_linear(x1, y1, x2, y2), local, spread, stops);
}

std::shared_ptr<cairo_pattern_t> make_text_gradient_shader(Ctx& ctx, const std::string& id) {
  if (id.empty() || ctx.id_map == nullptr) return nullptr;
  auto it = ctx.id_map->find(id);
  const Node* el = it == ctx.id_map->end() ? nullptr : it->second;
  if (el == nullptr ||
      (el->kind != ElementKind::linearGradient && el->kind != ElementKind::radialGradient)) {
    if (ctx.stats != nullptr) note_render_event(*ctx.stats, "text-gradient");
    return nullptr;
  }
  if (ctx.text_box == nullptr || ctx.text_box->empty()) return nullptr;
  return make_gradient_shader(ctx, *el, *ctx.text_box, 1.0);
}

}  // namespace svgscene
