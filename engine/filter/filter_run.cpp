// Planning and running a FilterChain over pixels.
#include <cmath>
#include <memory>

#include "filter/effect_shader.h"
#include "filter/filter_chain.h"

namespace svgscene {
namespace {

constexpr int kSource = -1;  // the source graphic
constexpr int kAlpha = -2;   // the source alpha

// Producers of each primitive's inputs, and the subregion each input names, worked out once.
struct Wiring {
  std::vector<std::vector<int>> producers;
  std::vector<std::vector<Rect>> input_subregions;
  int final_producer = kSource;
};

Wiring wire(const FilterChain& chain) {
  Wiring w;
  const auto& prims = chain.primitives;
  std::unordered_map<std::string, int> named;
  w.producers.resize(prims.size());
  w.input_subregions.resize(prims.size());
  for (std::size_t i = 0; i < prims.size(); ++i) {
    const FilterPrimitive& p = prims[i];
    for (const FilterInput& in : p.inputs) {
      int prod = kSource;
      Rect sub = chain.region;
      switch (in.kind) {
        case FilterInput::Kind::implicit:
          if (i > 0) {
            sub = prims[i - 1].subregion;
            prod = prims[i - 1].valid ? int(i - 1) : kSource;
          }
          break;
        case FilterInput::Kind::named: {
          auto it = named.find(in.name);
          if (it != named.end()) {
            sub = prims[std::size_t(it->second)].subregion;
            prod = prims[std::size_t(it->second)].valid ? it->second : kSource;
          }
          break;
        }
        case FilterInput::Kind::source_alpha:
          prod = kAlpha;
          break;
        default:
          // BackgroundImage, BackgroundAlpha, FillPaint and StrokePaint are not modelled
          // separately: they read as the source graphic.
          break;
      }
      w.producers[i].push_back(prod);
      w.input_subregions[i].push_back(sub);
    }
    if (!p.result.empty()) named[p.result] = int(i);
  }
  if (!prims.empty() && prims.back().valid) w.final_producer = int(prims.size() - 1);
  return w;
}

PixelRect to_pixels(const Rect& r, const FilterSpace& s) {
  if (r.empty()) return {};
  double x0 = s.to_px_x(r.x0), x1 = s.to_px_x(r.x1);
  double y0 = s.to_px_y(r.y0), y1 = s.to_px_y(r.y1);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  return pixel_rect_covering(x0, y0, x1, y1);
}

std::int64_t px_len(double v) {
  if (!(std::fabs(v) < 1e15))
    return std::isnan(v) ? 0 : (v > 0 ? kPixelCoordLimit : -kPixelCoordLimit);
  return std::llround(v);
}

int clamp_int(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -kPixelCoordLimit, kPixelCoordLimit));
}

bool cropped(const FilterPrimitive& p) { return p.kind != FilterPrimitiveKind::passthrough; }

// The pixels of input `j` that primitive `p` reads to produce `out` (filter pixels).
PixelRect input_need(const FilterPrimitive& p, std::size_t j, const PixelRect& out,
                     const PixelRect& input_sub, const FilterSpace& s) {
  if (out.empty()) return {};
  switch (p.kind) {
    case FilterPrimitiveKind::gaussian_blur: {
      const int rx = blur_reach(p.std_x * std::fabs(s.sx));
      const int ry = blur_reach(p.std_y * std::fabs(s.sy));
      return out.inflate(rx, ry, rx, ry);
    }
    case FilterPrimitiveKind::offset:
      return out.translate(-px_len(p.dx * s.sx), -px_len(p.dy * s.sy));
    case FilterPrimitiveKind::drop_shadow: {
      const int rx = blur_reach(p.std_x * std::fabs(s.sx));
      const int ry = blur_reach(p.std_y * std::fabs(s.sy));
      return out.unite(
          out.translate(-px_len(p.dx * s.sx), -px_len(p.dy * s.sy)).inflate(rx, ry, rx, ry));
    }
    case FilterPrimitiveKind::morphology: {
      const std::int64_t rx = px_len(p.radius_x * std::fabs(s.sx));
      const std::int64_t ry = px_len(p.radius_y * std::fabs(s.sy));
      return out.inflate(rx, ry, rx, ry);
    }
    case FilterPrimitiveKind::convolve_matrix: {
      const ConvolveParams& c = p.convolve;
      if (c.edge == ConvolveParams::Edge::wrap) return out.unite(input_sub);
      return out.inflate(c.target_x, c.target_y, c.cols - 1 - c.target_x, c.rows - 1 - c.target_y);
    }
    case FilterPrimitiveKind::displacement_map: {
      if (j == 1) return out;
      const std::int64_t rx = px_len(std::fabs(p.scale * s.sx) / 2) + 1;
      const std::int64_t ry = px_len(std::fabs(p.scale * s.sy) / 2) + 1;
      return out.inflate(rx, ry, rx, ry);
    }
    case FilterPrimitiveKind::tile:
      return input_sub;
    case FilterPrimitiveKind::diffuse_lighting:
    case FilterPrimitiveKind::specular_lighting:
      return out.inflate(1, 1, 1, 1);
    case FilterPrimitiveKind::flood:
    case FilterPrimitiveKind::turbulence:
      return {};
    default:
      return out;
  }
}

struct Needs {
  std::vector<PixelRect> out;  // pixels each primitive must produce (filter pixels)
  PixelRect source;
  PixelRect alpha;
};

Needs compute_needs(const FilterChain& chain, const Wiring& w, const FilterSpace& s,
                    const PixelRect& region, const PixelRect& visible) {
  Needs n;
  const auto& prims = chain.primitives;
  n.out.resize(prims.size());
  const PixelRect want = visible.intersect(region);
  auto add = [&](int prod, const PixelRect& r) {
    const PixelRect c = r.intersect(region);
    if (prod == kSource)
      n.source = n.source.unite(c);
    else if (prod == kAlpha)
      n.alpha = n.alpha.unite(c);
    else
      n.out[std::size_t(prod)] = n.out[std::size_t(prod)].unite(c);
  };
  add(w.final_producer, want);
  for (std::size_t i = prims.size(); i-- > 0;) {
    const FilterPrimitive& p = prims[i];
    PixelRect out = n.out[i];
    if (out.empty()) continue;
    if (cropped(p)) out = out.intersect(to_pixels(p.subregion, s));
    n.out[i] = out;
    for (std::size_t j = 0; j < w.producers[i].size(); ++j) {
      add(w.producers[i][j], input_need(p, j, out, to_pixels(w.input_subregions[i][j], s), s));
    }
  }
  n.source = n.source.unite(n.alpha);
  return n;
}

// Images of one run, with the bytes they hold counted against the run's bound.
struct Arena {
  std::size_t live = 0;
  bool exhausted = false;

  std::shared_ptr<FilterImage> make(int w, int h) {
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
    if (exhausted || live + bytes > kMaxFilterRunBytes) {
      exhausted = true;
      return nullptr;
    }
    auto img = FilterImage::make(w, h);
    if (!img) {
      exhausted = true;
      return nullptr;
    }
    live += bytes;
    return std::shared_ptr<FilterImage>(new FilterImage(std::move(*img)),
                                        [this, bytes](FilterImage* p) {
                                          live -= bytes;
                                          delete p;
                                        });
  }
};

struct Result {
  std::shared_ptr<FilterImage> img;
  std::shared_ptr<FilterImage> other_space;  // the same pixels in the other colour space
  FilterColorSpace space = FilterColorSpace::sRGB;
};

}  // namespace

FilterPlan plan_filter_chain(const FilterChain& chain, const FilterSpace& space,
                             const PixelRect& visible) {
  FilterPlan plan;
  if (!chain.has_output()) return plan;
  if (!(std::isfinite(space.sx) && std::isfinite(space.sy) && std::isfinite(space.tx) &&
        std::isfinite(space.ty)) ||
      space.sx == 0 || space.sy == 0) {
    return plan;
  }
  plan.region = to_pixels(chain.region, space);
  const Wiring w = wire(chain);
  const Needs n = compute_needs(chain, w, space, plan.region, visible);
  PixelRect working = n.source;
  for (const PixelRect& r : n.out) working = working.unite(r);
  working = working.unite(visible.intersect(plan.region));
  plan.working = working.intersect(plan.region);
  plan.ok = !plan.working.empty() && plan.working.area() <= kMaxFilterPixels;
  return plan;
}

FilterRunResult run_filter_chain(const FilterChain& chain, const FilterSpace& space,
                                 const FilterPlan& plan, const FilterImage& source, RowPool* pool) {
  FilterRunResult res;
  if (!chain.has_output()) {
    res.status = FilterRunStatus::unfiltered;
    return res;
  }
  const PixelRect W = plan.working;
  if (!plan.ok || W.empty() || source.width() != W.width() || source.height() != W.height()) {
    return res;
  }
  const Wiring wiring = wire(chain);
  const Needs needs = compute_needs(chain, wiring, space, plan.region, plan.working);
  const auto& prims = chain.primitives;
  const int w = W.width();
  const int h = W.height();
  auto local = [&](const PixelRect& r) {
    return r.translate(-std::int64_t(W.x0), -std::int64_t(W.y0)).intersect(PixelRect{0, 0, w, h});
  };

  // Last reader of each result, so its pixels can go as soon as nothing needs them.
  std::vector<std::size_t> last_use(prims.size(), 0);
  for (std::size_t i = 0; i < prims.size(); ++i) {
    for (int prod : wiring.producers[i]) {
      if (prod >= 0) last_use[std::size_t(prod)] = i;
    }
  }

  Arena arena;
  // The caller's source is read in place: inputs are never written, and the final image is
  // copied rather than moved when it is the source itself.
  Result source_res;
  source_res.img =
      std::shared_ptr<FilterImage>(const_cast<FilterImage*>(&source), [](FilterImage*) {});
  Result alpha_res;
  std::vector<Result> results(prims.size());

  auto producer = [&](int prod) -> Result& {
    if (prod == kSource) return source_res;
    if (prod == kAlpha) {
      if (!alpha_res.img) {
        alpha_res.img = arena.make(w, h);
        if (alpha_res.img) {
          const FilterImage& s = *source_res.img;
          FilterImage& a = *alpha_res.img;
          run_rows(
              pool, h,
              [&](int b, int e) {
                for (int y = b; y < e; ++y) {
                  for (int x = 0; x < w; ++x) a.row(y)[x] = s.row(y)[x] & 0xFF000000u;
                }
              },
              16);
        }
      }
      return alpha_res;
    }
    return results[std::size_t(prod)];
  };
  // An input's pixels in the wanted colour space (converted once, then kept with the result).
  auto input = [&](int prod, FilterColorSpace want) -> std::shared_ptr<FilterImage> {
    Result& r = producer(prod);
    if (!r.img) return nullptr;
    if (r.space == want) return r.img;
    if (!r.other_space) {
      r.other_space = arena.make(w, h);
      if (!r.other_space) return nullptr;
      convert_color_space_into(*r.img, *r.other_space, r.space, want, r.other_space->bounds(),
                               pool);
    }
    return r.other_space;
  };

  for (std::size_t i = 0; i < prims.size(); ++i) {
    const FilterPrimitive& p = prims[i];
    if (!p.valid) continue;  // yields nothing; readers were wired to the source graphic
    const PixelRect area = local(needs.out[i]);
    Result& out_res = results[i];
    out_res.space = p.space;
    std::vector<std::shared_ptr<FilterImage>> ins;
    for (int prod : wiring.producers[i]) {
      ins.push_back(input(prod, p.input_space));
      if (!ins.back()) return res;
    }
    auto in0 = [&]() -> const FilterImage& { return *ins[0]; };
    if (p.kind == FilterPrimitiveKind::passthrough) {
      out_res.img = ins.empty() ? input(kSource, p.space) : ins[0];
      if (!out_res.img) return res;
      continue;
    }
    out_res.img = arena.make(w, h);
    if (!out_res.img) return res;
    FilterImage& out = *out_res.img;
    if (!area.empty()) {
      switch (p.kind) {
        case FilterPrimitiveKind::gaussian_blur: {
          const double sx = p.std_x * std::fabs(space.sx);
          const double sy = p.std_y * std::fabs(space.sy);
          if (sx == 0 && sy == 0)
            copy_area(in0(), out, area);
          else
            gaussian_blur(in0(), out, sx, sy, area, pool);
          break;
        }
        case FilterPrimitiveKind::offset:
          offset_image(in0(), out, clamp_int(px_len(p.dx * space.sx)),
                       clamp_int(px_len(p.dy * space.sy)), area);
          break;
        case FilterPrimitiveKind::flood:
          // The flood colour is sRGB; it is expressed in the primitive's colour space.
          fill_rect(out, area, premultiply_argb(color_in_space(p.color, p.space)));
          break;
        case FilterPrimitiveKind::color_matrix:
          color_matrix(in0(), out, p.matrix, area, pool);
          break;
        case FilterPrimitiveKind::component_transfer:
          if (p.transfer_identity)
            copy_area(in0(), out, area);
          else
            component_transfer(in0(), out, p.tables, area, pool);
          break;
        case FilterPrimitiveKind::blend:
        case FilterPrimitiveKind::composite:
          if (p.arithmetic) {
            composite_arithmetic(*ins[0], *ins[1], out, p.k1, p.k2, p.k3, p.k4, area, pool);
          } else {
            composite_with_operator(*ins[1], *ins[0], out, p.op, area, pool);
          }
          break;
        case FilterPrimitiveKind::merge:
          for (const auto& img : ins) merge_over(out, *img, area, pool);
          break;
        case FilterPrimitiveKind::tile:
          tile_image(in0(), local(to_pixels(wiring.input_subregions[i][0], space)), out, area);
          break;
        case FilterPrimitiveKind::convolve_matrix: {
          ConvolveParams c = p.convolve;
          c.edge_rect = local(to_pixels(wiring.input_subregions[i][0], space));
          convolve_matrix(in0(), out, c, area, pool);
          break;
        }
        case FilterPrimitiveKind::drop_shadow:
          drop_shadow(in0(), out, clamp_int(px_len(p.dx * space.sx)),
                      clamp_int(px_len(p.dy * space.sy)), p.std_x * std::fabs(space.sx),
                      p.std_y * std::fabs(space.sy),
                      premultiply_argb(color_in_space(p.color, p.space)), area, pool);
          break;
        case FilterPrimitiveKind::morphology:
          morphology(in0(), out, p.dilate, clamp_int(px_len(p.radius_x * std::fabs(space.sx))),
                     clamp_int(px_len(p.radius_y * std::fabs(space.sy))), area, pool);
          break;
        case FilterPrimitiveKind::displacement_map:
          displacement_map(*ins[0], *ins[1], out, p.scale * space.sx, p.scale * space.sy,
                           p.x_channel, p.y_channel, area, pool);
          break;
        case FilterPrimitiveKind::turbulence:
          turbulence(out, p.turbulence, space, W.x0, W.y0, area, pool);
          break;
        case FilterPrimitiveKind::diffuse_lighting:
        case FilterPrimitiveKind::specular_lighting: {
          LightingParams lp = p.lighting;
          lp.color = color_in_space(lp.color, p.space);
          LightSource& L = lp.light;
          auto to_local = [&](std::array<double, 3>& v) {
            v = {space.to_px_x(v[0]) - W.x0, space.to_px_y(v[1]) - W.y0, v[2] * space.diag()};
          };
          to_local(L.position);
          to_local(L.target);
          lighting(in0(), out, lp, area, pool);
          break;
        }
        case FilterPrimitiveKind::passthrough:
          break;
      }
    }
    // Inputs nobody reads any more give their memory back.
    for (int prod : wiring.producers[i]) {
      if (prod >= 0 && last_use[std::size_t(prod)] == i && prod != wiring.final_producer) {
        results[std::size_t(prod)] = Result{};
      }
    }
  }

  const int fin = wiring.final_producer;
  if (fin == kSource && chain.effect.kind == 0) {
    res.status = FilterRunStatus::unfiltered;
    return res;
  }
  std::shared_ptr<FilterImage> out = producer(fin).img;
  const FilterColorSpace out_space = producer(fin).space;
  if (!out) return res;
  // Drop every other reference so the final pixels can be moved out rather than copied.
  results.clear();
  source_res = Result{};
  alpha_res = Result{};
  FilterImage image;
  if (out.get() == &source || out.use_count() > 1) {
    image = *out;
  } else {
    image = std::move(*out);
  }
  out.reset();
  if (image.empty()) return res;
  convert_color_space(image, out_space, FilterColorSpace::sRGB, image.bounds(), pool);
  const PixelRect all = image.bounds();
  const SkslEffect& fx = chain.effect;
  switch (fx.kind) {
    case 1:
      apply_duotone(image, fx.shadow, fx.highlight, all, pool);
      break;
    case 2:
      apply_grain(image, fx.amount, fx.seed, space, W.x0, W.y0, all, pool);
      break;
    case 3:
      apply_halftone(image, fx.cell, fx.angle, fx.ink, space, W.x0, W.y0, all, pool);
      break;
    default:
      break;
  }
  res.image = std::move(image);
  res.status = FilterRunStatus::filtered;
  return res;
}

}  // namespace svgscene
