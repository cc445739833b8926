#include "render/mesh_paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "render/diffusion_paint.h"
#include "render/render_cache.h"
#include "render/render_context.h"

namespace svgscene {
namespace {

std::uint32_t pack_corner(const MeshRGBA& c, double opacity) {
  auto ch = [](double v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
  };
  return ch(c.a * opacity) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

void fnv(std::uint64_t& h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001B3ull;
  }
}
void fnv_int(std::uint64_t& h, std::int64_t v) { fnv(h, &v, sizeof v); }

std::int64_t fixed(double v) {
  const double r = std::round(v * 1024);
  return std::isfinite(r) ? static_cast<std::int64_t>(std::clamp(r, -9e18, 9e18)) : 0;
}

Point cubic_at(const Point& a, const Point& b, const Point& c, const Point& d, double t) {
  const double u = 1 - t;
  return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
          u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

struct Cub {
  Point p0, p1, p2, p3;
};
// de Casteljau split at t.
void split(const Cub& c, double t, Cub& left, Cub& right) {
  auto lerp = [](const Point& a, const Point& b, double t) {
    return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  };
  const Point a = lerp(c.p0, c.p1, t), b = lerp(c.p1, c.p2, t), d = lerp(c.p2, c.p3, t);
  const Point e = lerp(a, b, t), f = lerp(b, d, t), g = lerp(e, f, t);
  left = {c.p0, a, e, g};
  right = {g, f, d, c.p3};
}

PathSeg line_seg(const Point& p) {
  PathSeg s;
  s.kind = SegKind::LineTo;
  s.pts[0] = p;
  return s;
}
PathSeg cubic_seg(const Cub& c) {
  PathSeg s;
  s.kind = SegKind::CubicTo;
  s.pts = {c.p1, c.p2, c.p3};
  return s;
}

// Fills `clip` (or strokes it) with a shader.
void paint_with(Ctx& ctx, const CanvasPath& clip, std::shared_ptr<cairo_pattern_t> shader,
                double opacity, const Paint* stroke_paint) {
  Paint p = stroke_paint != nullptr ? *stroke_paint : Paint{};
  p.shader = std::move(shader);
  p.color = 0xFF000000u;
  p.set_alphaf(std::clamp(opacity, 0.0, 1.0));
  ctx.canvas->draw_path(clip, p);
}

}  // namespace

CairoPattern make_mesh_pattern(const std::vector<MeshPatch>& patches, double opacity) {
  CairoPattern pattern(cairo_pattern_create_mesh());
  for (const MeshPatch& mp : patches) {
    cairo_mesh_pattern_begin_patch(pattern.get());
    const auto& P = mp.points;
    cairo_mesh_pattern_move_to(pattern.get(), P[0].x, P[0].y);
    for (int s = 0; s < 4; ++s) {
      const Point& c1 = P[s * 3 + 1];
      const Point& c2 = P[s * 3 + 2];
      const Point& e = P[(s * 3 + 3) % 12];
      cairo_mesh_pattern_curve_to(pattern.get(), c1.x, c1.y, c2.x, c2.y, e.x, e.y);
    }
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t c = pack_corner(mp.colors[k], opacity);
      cairo_mesh_pattern_set_corner_color_rgba(pattern.get(), k, ((c >> 16) & 0xFF) / 255.0,
                                               ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                               (c >> 24) / 255.0);
    }
    cairo_mesh_pattern_end_patch(pattern.get());
  }
  return pattern;
}

double diffusion_width_scale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return 0;
  return std::pow(2.0, std::ceil(std::log2(scale)));
}

std::uint64_t diffusion_key(std::string_view text, bool even_odd, double width_scale,
                            const PathData& geometry, const Rect& box) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  fnv(h, text.data(), text.size());
  const unsigned char eo = even_odd ? 1 : 0;
  fnv(h, &eo, 1);
  fnv_int(h, static_cast<std::int64_t>(std::llround(16 * width_scale)));
  for (const PathSeg& s : geometry.segs) {
    fnv(h, &s.kind, 1);
    const int used = s.kind == SegKind::CubicTo  ? 3
                     : s.kind == SegKind::QuadTo ? 2
                     : s.kind == SegKind::Close  ? 0
                                                 : 1;
    for (int i = 0; i < used; ++i) {
      fnv_int(h, fixed(s.pts[i].x - box.x0));
      fnv_int(h, fixed(s.pts[i].y - box.y0));
    }
    if (s.kind == SegKind::ArcTo) {
      fnv_int(h, fixed(s.rx));
      fnv_int(h, fixed(s.ry));
      fnv_int(h, fixed(s.rotation));
      const unsigned char flags[2] = {static_cast<unsigned char>(s.large_arc),
                                      static_cast<unsigned char>(s.sweep)};
      fnv(h, flags, 2);
    }
  }
  return h;
}

bool drawDiffusionPaint(Ctx& ctx, const Node& node, const PathData& geometry, const Rect& box,
                        const CanvasPath& clip, bool stroke, double widthScale, double opacity,
                        bool evenOdd) {
  const std::string text =
      trim_whitespace(node.attr(stroke ? "data-fnwa-diffuse-stroke" : "data-fnwa-diffuse"));
  if (text.empty() || box.empty()) return false;
  const double ws = stroke ? diffusion_width_scale(widthScale) : 0;
  const std::uint64_t key = diffusion_key(text, evenOdd, ws, geometry, box);

  std::shared_ptr<DiffusionEntry> entry;
  std::unique_lock<std::mutex> lock;
  if (ctx.mesh_cache != nullptr && node.nid != 0) {
    lock = std::unique_lock<std::mutex>(ctx.mesh_cache->mutex);
    auto& table = stroke ? ctx.mesh_cache->strokes : ctx.mesh_cache->fills;
    auto& slot = table[node.nid];
    if (!slot) slot = std::make_shared<DiffusionEntry>();
    entry = slot;
  } else {
    entry = std::make_shared<DiffusionEntry>();
  }
  DiffusionEntry& e = *entry;
  if (!e.valid || e.key != key) {
    e = DiffusionEntry{};
    e.key = key;
    e.valid = true;
    DiffusionMesh mesh;
    DiffusionBuildOptions opts;
    opts.even_odd = evenOdd;
    opts.width_scale = ws;
    if (build_diffusion_mesh(node, geometry, text, opts, mesh) && mesh.positions.size() < 65536 &&
        mesh.colors.size() >= mesh.positions.size()) {
      e.has_mesh = !mesh.indices.empty();
      e.positions.reserve(mesh.positions.size());
      for (const Point& p : mesh.positions) e.positions.push_back({p.x - box.x0, p.y - box.y0});
      for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const auto& c = mesh.colors[i];
        auto ch = [](float v) {
          return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
        };
        e.colors.push_back(ch(c[3]) << 24 | ch(c[0]) << 16 | ch(c[1]) << 8 | ch(c[2]));
      }
      for (std::uint32_t i : mesh.indices) {
        if (i >= mesh.positions.size()) {
          e.has_mesh = false;
          break;
        }
        e.indices.push_back(static_cast<std::uint16_t>(i));
      }
      e.bounds = Rect{mesh.bounds.x0 - box.x0, mesh.bounds.y0 - box.y0, mesh.bounds.x1 - box.x0,
                      mesh.bounds.y1 - box.y0};
    }
  }
  if (!e.has_mesh) return false;
  const float o = static_cast<float>(std::clamp(opacity, 0.0, 1.0));
  if (e.premul.empty() || e.opacity != o) {
    e.premul.resize(e.colors.size());
    for (std::size_t i = 0; i < e.colors.size(); ++i) {
      const std::uint32_t c = e.colors[i];
      std::uint32_t a = c >> 24;
      if (o < 1) a = static_cast<std::uint32_t>(std::lround(a * o));
      auto pm = [a](std::uint32_t v) { return (v * a + 127) / 255; };
      e.premul[i] = a << 24 | pm((c >> 16) & 0xFF) << 16 | pm((c >> 8) & 0xFF) << 8 | pm(c & 0xFF);
    }
    e.opacity = o;
  }
  // A copy to draw from, so that the table may be changed by other walkers meanwhile.
  const DiffusionEntry mesh = e;
  if (lock.owns_lock()) lock.unlock();

  Canvas& canvas = *ctx.canvas;
  canvas.save();
  canvas.clip_path(clip, ClipOp::intersect, true);
  canvas.translate(box.x0, box.y0);
  const std::size_t triangles = mesh.indices.size() / 3;
  // Our rasteriser at device resolution (or at the fixed flat-output scale); cairo's patches for
  // tiny meshes and when the raster would be too large.
  const bool flat = ctx.flat_output;
  const double w = mesh.bounds.x1 - mesh.bounds.x0, h = mesh.bounds.y1 - mesh.bounds.y0;
  double s;
  if (flat) {
    s = std::clamp(1024.0 / std::max({w, h, 1.0}), 0.25, 4.0);
  } else {
    const Mat3& m = canvas.total_matrix();
    s = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    if (!(s > 0) || !std::isfinite(s)) s = 1;
  }
  const double rw = std::ceil(s * w), rh = std::ceil(s * h);
  const bool raster_fits = rw >= 1 && rh >= 1 && rw <= 4096 && rh <= 4096;
  if (!flat && (triangles <= kRasteriseTrianglesAbove || !raster_fits)) {
    CairoPattern pattern(cairo_pattern_create_mesh());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      cairo_mesh_pattern_begin_patch(pattern.get());
      for (int k = 0; k < 3; ++k) {
        const std::size_t i = mesh.indices[t + k];
        const Point& p = mesh.positions[i];
        if (k == 0)
          cairo_mesh_pattern_move_to(pattern.get(), p.x, p.y);
        else
          cairo_mesh_pattern_line_to(pattern.get(), p.x, p.y);
        const std::uint32_t c = mesh.colors[i];
        cairo_mesh_pattern_set_corner_color_rgba(pattern.get(), k, ((c >> 16) & 0xFF) / 255.0,
                                                 ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                                 (c >> 24) / 255.0 * o);
      }
      cairo_mesh_pattern_end_patch(pattern.get());
    }
    PathBuilder pb;
    pb.move_to(mesh.bounds.x0, mesh.bounds.y0);
    pb.line_to(mesh.bounds.x1, mesh.bounds.y0);
    pb.line_to(mesh.bounds.x1, mesh.bounds.y1);
    pb.line_to(mesh.bounds.x0, mesh.bounds.y1);
    pb.close();
    Paint p;
    p.shader = share_pattern(pattern.release());
    canvas.draw_path(pb.finish(), p);
    canvas.restore();
    return true;
  }
  // Raster: the mesh bounds at scale s in an image of our own triangles.
  if (!raster_fits) {
    canvas.restore();
    return false;
  }
  std::vector<Point> pts(mesh.positions.size());
  for (std::size_t i = 0; i < pts.size(); ++i)
    pts[i] = {(mesh.positions[i].x - mesh.bounds.x0) * s,
              (mesh.positions[i].y - mesh.bounds.y0) * s};
  SharedImage img = rasterize_triangles(pts, mesh.premul, mesh.indices, static_cast<int>(rw),
                                        static_cast<int>(rh));
  if (!img) {
    canvas.restore();
    return false;
  }
  canvas.translate(mesh.bounds.x0, mesh.bounds.y0);
  canvas.scale(w / rw, h / rh);
  canvas.draw_image(img.get(), 0, 0, 1);
  canvas.restore();
  return true;
}

bool drawMeshPaint(Ctx& ctx, const Node& mesh, const Rect& box, const CanvasPath& clip,
                   double opacity, const Paint* stroke_paint) {
  if (ctx.gpu_mesh_rendering) {
    std::vector<MeshPatch> patches;
    if (meshPatches(mesh, box, patches)) {
      CairoPattern pattern = make_mesh_pattern(patches, std::clamp(opacity, 0.0, 1.0));
      paint_with(ctx, clip, share_pattern(pattern.release()), 1, stroke_paint);
      return true;
    }
  }
  SharedImage image;
  int iw = 0, ih = 0;
  auto same_box = [&](const Rect& a) {
    return !a.empty() && !box.empty() && std::fabs(a.x0 - box.x0) <= 1e-9 &&
           std::fabs(a.y0 - box.y0) <= 1e-9 && std::fabs(a.x1 - box.x1) <= 1e-9 &&
           std::fabs(a.y1 - box.y1) <= 1e-9;
  };
  if (ctx.mesh_cache != nullptr) {
    std::lock_guard<std::mutex> lock(ctx.mesh_cache->mutex);
    auto it = ctx.mesh_cache->rasters.find(mesh.nid);
    if (it != ctx.mesh_cache->rasters.end() && same_box(it->second.box) && it->second.image) {
      image = it->second.image;
      iw = it->second.width;
      ih = it->second.height;
    }
  }
  if (!image) {
    MeshRaster r = rasterizeMesh(mesh, box);
    if (!r.image) return false;
    image = r.image;
    iw = r.width;
    ih = r.height;
    if (ctx.mesh_cache != nullptr && mesh.nid != 0) {
      std::lock_guard<std::mutex> lock(ctx.mesh_cache->mutex);
      ctx.mesh_cache->rasters[mesh.nid] = MeshRasterEntry{box, image, iw, ih};
    }
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.get());
  cairo_matrix_t m;
  cairo_matrix_init_translate(&m, -box.x0, -box.y0);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  paint_with(ctx, clip, share_pattern(pattern), opacity, stroke_paint);
  return true;
}

double sharpStartParam(const Point& P0, const Point& P1, const Point& P2, const Point& P3,
                       double d) {
  const double a = std::hypot(P3.x - P0.x, P3.y - P0.y);
  const double b = std::hypot(P1.x - P0.x, P1.y - P0.y);
  if (a <= 1e-9 || b <= 1e-9 || d <= b || b >= a / 4) return 0;
  const double L = std::min(a / 3, d);
  double run = 0;
  Point prev = P0;
  double t = -1;
  for (int i = 0; i < 64; ++i) {
    const Point next = cubic_at(P0, P1, P2, P3, (i + 1) / 64.0);
    const double step = std::hypot(next.x - prev.x, next.y - prev.y);
    if (step > 0 && run + step >= L) {
      t = (i + (L - run) / step) / 64.0;
      break;
    }
    run += step;
    prev = next;
  }
  if (t <= 0 || t >= 1) return 0;
  const Point q = cubic_at(P0, P1, P2, P3, t);
  const double hx = P1.x - P0.x, hy = P1.y - P0.y, cx = q.x - P0.x, cy = q.y - P0.y;
  const double hl = std::hypot(hx, hy), cl = std::hypot(cx, cy);
  if (hl < 1e-12 || cl < 1e-12) return 0;
  const double cosang = std::clamp((hx * cx + hy * cy) / (hl * cl), -1.0, 1.0);
  return std::acos(cosang) > 0.3490658503988659 ? t : 0;
}

bool trimBevelEnds(const PathData& in, PathData& out, double halfWidth) {
  if (!(halfWidth > 0) || !std::isfinite(halfWidth)) return false;
  PathData result;
  result.ok = in.ok;
  result.error_offset = in.error_offset;
  result.aux_flag = in.aux_flag;
  result.segs.reserve(in.segs.size() + 4);
  Point cur{0, 0}, start{0, 0};
  bool changed = false;
  for (const PathSeg& s : in.segs) {
    if (s.kind != SegKind::CubicTo) {
      result.segs.push_back(s);
      if (s.kind == SegKind::MoveTo)
        cur = start = s.pts[0];
      else if (s.kind == SegKind::Close)
        cur = start;
      else
        cur = s.target();
      continue;
    }
    const Cub c{cur, s.pts[0], s.pts[1], s.pts[2]};
    const double t0 = sharpStartParam(c.p0, c.p1, c.p2, c.p3, halfWidth);
    const double t1 = sharpStartParam(c.p3, c.p2, c.p1, c.p0, halfWidth);
    const double e = 1 - t1;
    cur = c.p3;
    if (t0 == 0 && e == 1) {
      result.segs.push_back(s);
      continue;
    }
    changed = true;
    if (t0 >= e) {
      result.segs.push_back(line_seg(c.p3));
      continue;
    }
    Cub rest = c;
    if (t0 > 0) {
      Cub left;
      split(c, t0, left, rest);
      result.segs.push_back(line_seg(rest.p0));
    }
    if (e < 1) {
      Cub first, tail;
      split(rest, (e - t0) / (1 - t0), first, tail);
      result.segs.push_back(cubic_seg(first));
      result.segs.push_back(line_seg(c.p3));
    } else {
      result.segs.push_back(cubic_seg(rest));
    }
  }
  if (!changed) return false;
  out = std::move(result);
  return true;
}

}  // namespace svgscene
