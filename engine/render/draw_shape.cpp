// Drawing of basic shapes and paths: geometry, recorded world bounds, the opacity layer, fill and
// stroke (aligned, dashed, non-scaling) with flat paints and the paint-server rule.
#include <algorithm>
#include <cmath>
#include <optional>

#include "geometry/brushes/pieces.h"
#include "render/brush_stroke_cache.h"
#include "render/compositing.h"
#include "render/markers.h"
#include "render/mesh_paint.h"
#include "render/path_convert.h"
#include "render/render_context.h"
#include "render/style_values.h"
#include "scene/shapes.h"

namespace svgscene {
namespace {

std::string trimmed_lower(std::string_view s) { return lowercase_copy(trim_whitespace(s)); }

std::uint32_t with_opacity(std::uint32_t argb, double f) {
  if (!(f >= 0)) f = 0;
  if (f > 1) f = 1;
  const double a = ((argb >> 24) & 0xFF) * f;
  return (argb & 0x00FFFFFFu) | (static_cast<std::uint32_t>(std::lround(a)) << 24);
}

const Node* lookup(const Ctx& ctx, const std::string& id) {
  if (ctx.id_map == nullptr || id.empty()) return nullptr;
  auto it = ctx.id_map->find(id);
  return it == ctx.id_map->end() ? nullptr : it->second;
}

bool is_gradient(const Node* n) {
  return n != nullptr &&
         (n->kind == ElementKind::linearGradient || n->kind == ElementKind::radialGradient);
}

bool has_non_scaling_stroke(const Node& node) {
  const std::optional<std::string_view> v = style_property(node, "vector-effect");
  return v && trimmed_lower(*v) == "non-scaling-stroke";
}

double marker_number(const Node& marker, std::string_view name) {
  const Attr* a = marker.find(name);
  if (a == nullptr || !a->has_value) return 3;
  double v = 0;
  if (read_c_double(a->value, v) == 0) return 3;
  return v;
}

// How far the joins and caps of a stroke may reach, in half stroke widths.
double join_factor(const ComputedStyle& s) {
  double f = 1;
  if (s.lineJoin == 0) f = std::max(f, s.miterLimit);
  if (s.lineCap == 2) f = std::max(f, 1.41421356237);
  return f;
}

struct ServerPaint {
  ServerOutcome outcome = ServerOutcome::no_server;
  std::shared_ptr<cairo_pattern_t> shader;
  const Node* mesh = nullptr;
};

CanvasPath rect_path(const Rect& r) {
  PathBuilder b;
  b.move_to(r.x0, r.y0);
  b.line_to(r.x1, r.y0);
  b.line_to(r.x1, r.y1);
  b.line_to(r.x0, r.y1);
  b.close();
  return b.finish();
}

// The geometry is rebuilt only for the paints that need more than the cached path.
class LazyGeometry {
 public:
  explicit LazyGeometry(const Node& node) : node_(node) {}
  const PathData& get() {
    if (!g_) g_ = node_geometry(node_);
    return *g_;
  }

 private:
  const Node& node_;
  std::optional<PathData> g_;
};

// Resolves a paint-server reference of a fill or stroke.
ServerPaint resolve_server(Ctx& ctx, const std::string& id, const Rect& box, double m,
                           bool report) {
  ServerPaint out;
  if (id.empty()) return out;
  const Node* el = lookup(ctx, id);
  if (el == nullptr) {
    if (report) note_render_event(*ctx.stats, "paint-unresolved");
    out.outcome = ServerOutcome::unusable;
    return out;
  }
  switch (el->kind) {
    case ElementKind::meshgradient:
      out.mesh = el;
      return out;
    case ElementKind::linearGradient:
    case ElementKind::radialGradient:
      out.shader = make_server_shader(ctx, *el, box, m);
      if (out.shader) ++ctx.stats->gradients_used;
      break;
    case ElementKind::pattern:
      out.shader = make_server_shader(ctx, *el, box, 1.0);
      if (out.shader) ++ctx.stats->patterns_used;
      break;
    default:
      if (report) note_render_event(*ctx.stats, "paint-unresolved");
      out.outcome = ServerOutcome::unusable;
      return out;
  }
  out.outcome = out.shader ? ServerOutcome::shader : ServerOutcome::no_shader;
  return out;
}

}  // namespace

const CachedShape* shape_path(Ctx& ctx, const Node& node, CachedShape& scratch) {
  if (ctx.shared_path_cache != nullptr && node.nid != 0) {
    auto it = ctx.shared_path_cache->find(node.nid);
    if (it != ctx.shared_path_cache->end()) return &it->second;
  }
  if (ctx.path_cache != nullptr && node.nid != 0) {
    auto it = ctx.path_cache->find(node.nid);
    if (it != ctx.path_cache->end()) return &it->second;
    const PathData g = node_geometry(node);
    CachedShape cs{to_canvas_path(g, false), g.bbox()};
    return &ctx.path_cache->emplace(node.nid, std::move(cs)).first->second;
  }
  const PathData g = node_geometry(node);
  scratch.path = to_canvas_path(g, false);
  scratch.bbox = g.bbox();
  return &scratch;
}

StrokeAlign stroke_alignment(const Node& node) {
  StrokeAlign a;
  const Attr* attr = node.find("data-fnwa-stroke-align");
  if (attr == nullptr || !attr->has_value) return a;
  const std::string v = trimmed_lower(attr->value);
  if (v == "inside") {
    a.centred = false;
    a.inside = true;
    a.extent = 0.5;
  } else if (v == "outside") {
    a.centred = false;
    a.extent = 1.0;
  }
  return a;
}

namespace {

double nonscaling_factor(const Ctx& ctx, const Node& node, const Mat3& world, bool& nonscaling) {
  nonscaling = has_non_scaling_stroke(node);
  if (!nonscaling) return 1.0;
  const double det = std::fabs(world.a * world.d - world.b * world.c);
  const double k = ctx.non_scaling_stroke_unit / std::sqrt(std::max(det, 1e-12));
  return (k > 0 && std::isfinite(k)) ? k : 1.0;
}

Rect grown(Rect r, double by) {
  if (r.empty() || !(by > 0)) return r;
  r.x0 -= by;
  r.y0 -= by;
  r.x1 += by;
  r.y1 += by;
  return r;
}

}  // namespace

bool shape_paint_box(Ctx& ctx, const Node& node, const ComputedStyle& style, const Mat3& world,
                     Rect& out) {
  CachedShape scratch;
  const CachedShape* shape = shape_path(ctx, node, scratch);
  if (shape == nullptr) return false;
  out = shape->bbox;
  if (!style.strokeNone && style.strokeWidth > 0 && !out.empty()) {
    bool nonscaling = false;
    const double k = nonscaling_factor(ctx, node, world, nonscaling);
    out = grown(out, stroke_alignment(node).extent * style.strokeWidth * k * join_factor(style));
  }
  return true;
}

void drawShape(Ctx& ctx, const Node& node, const ComputedStyle& style, const Mat3& world) {
  CachedShape scratch;
  const CachedShape* shape = shape_path(ctx, node, scratch);
  if (shape == nullptr || shape->path.empty()) return;
  const Rect& B = shape->bbox;
  const StrokeAlign align = stroke_alignment(node);
  bool nonscaling = false;
  const double k = nonscaling_factor(ctx, node, world, nonscaling);
  const double w = style.strokeWidth * k;
  const bool has_stroke = !style.strokeNone && style.strokeWidth > 0;
  LazyGeometry geometry(node);

  // A brush or pressure stroke replaces the plain stroke. Without a brush library there is none,
  // so the geometry is not rebuilt for it.
  const BrushStrokeEntry* brush = nullptr;
  if (has_stroke && w > 0 && !ctx.outline_mode && ctx.brushes != nullptr)
    brush = brushStrokeGeometry(ctx, node, geometry.get(), w);

  if (ctx.world_bounds != nullptr && node.nid != 0) {
    Rect R = map_rect(world, B);
    if (brush != nullptr && !brush->bounds.empty()) {
      const Rect bb = map_rect(world, brush->bounds);
      R = R.empty() ? bb
                    : Rect{std::min(R.x0, bb.x0), std::min(R.y0, bb.y0), std::max(R.x1, bb.x1),
                           std::max(R.y1, bb.y1)};
    }
    if (!style.strokeNone) {
      const double s = std::sqrt(std::max(std::fabs(world.a * world.d - world.b * world.c), 1e-12));
      double e = align.extent * w * s;
      for (const std::string* id : {&style.markerStart, &style.markerMid, &style.markerEnd}) {
        if (id->empty()) continue;
        const Node* marker = lookup(ctx, *id);
        if (marker == nullptr || lowercase_copy(std::string(localName(marker->tag))) != "marker")
          continue;
        const double mw = marker_number(*marker, "markerWidth");
        const double mh = marker_number(*marker, "markerHeight");
        const double unit =
            trimmed_lower(marker->attr("markerUnits")) == "userspaceonuse" ? 1 : style.strokeWidth;
        const double reach = std::sqrt(mw * mw + mh * mh) * unit * s;
        if (std::isfinite(reach)) e = std::max(e, reach);
      }
      R = grown(R, e);
    }
    (*ctx.world_bounds)[node.nid] = R;
  }

  if (!style.visible) return;

  CanvasPath path = shape->path;
  path.set_even_odd(style.fillEvenOdd);
  Canvas& canvas = *ctx.canvas;
  RenderStats& stats = *ctx.stats;
  const bool aa = ctx.display_quality != 0 && !style.crispEdges;

  // Clip path: saved here, applied by the clipping code.
  bool clip_saved = false;
  if (const Attr* cp = node.find("clip-path"); cp != nullptr && cp->has_value) {
    const std::string v = trimmed_lower(cp->value);
    if (!v.empty() && v != "none") {
      const Node* el = lookup(ctx, read_paint(trim_whitespace(cp->value)).server_id);
      if (el != nullptr && el->kind == ElementKind::clipPath) {
        canvas.save();
        clip_saved = true;
        if (applyClip(ctx, *el, B)) ++stats.clips_applied;
      }
    }
  }

  const double o = ctx.knockout_pass ? 1.0 : node_opacity(node);
  double m = 1;
  bool folded = false;
  if (ctx.flat_output && o < 1) {
    const bool fill_only = !style.fillNone && is_gradient(lookup(ctx, style.fillServer)) &&
                           (style.strokeNone || style.strokeWidth <= 0);
    const bool stroke_only =
        style.fillNone && has_stroke && is_gradient(lookup(ctx, style.strokeServer));
    if (fill_only || stroke_only) {
      m = o;
      folded = true;
    }
  }

  bool opacity_layer = false;
  if (!folded && !ctx.outline_mode && o < 1) {
    const Rect lb = grown(has_stroke ? grown(B, align.extent * w * join_factor(style)) : B, 1);
    const bool bounded = !lb.empty() && std::isfinite(lb.x0) && std::isfinite(lb.y0) &&
                         std::isfinite(lb.x1) && std::isfinite(lb.y1);
    canvas.save_layer_alpha(bounded ? &lb : nullptr, std::lround(o * 255) * 0.003921569);
    ++stats.layers;
    opacity_layer = true;
  }

  if (ctx.outline_mode) {
    Paint p;
    p.stroke = true;
    p.antialias = true;
    p.stroke_width = ctx.outline_width;
    p.color = 0xFF000000u;
    canvas.draw_path(path, p);
    if (clip_saved) canvas.restore();
    ++stats.shapes_drawn;
    return;
  }

  // The filter and the mask may each move the drawing onto an offscreen canvas.
  const bool filter_layer = node_has_filter(node) && applyFilter(ctx, node, B);
  MaskScope mask;
  if (const Attr* ma = node.find("mask"); ma != nullptr && ma->has_value) {
    const std::string v = trimmed_lower(ma->value);
    if (!v.empty() && v != "none") mask = beginMask(ctx, node, B);
  }
  Canvas& dc = *ctx.canvas;

  auto paint_fill = [&] {
    if (!style.fillNone) {
      const ServerPaint server = resolve_server(ctx, style.fillServer, B, m, true);
      if (server.mesh != nullptr) {
        if (drawDiffusionPaint(ctx, node, geometry.get(), B, path, false, 0, style.fillOpacity,
                               style.fillEvenOdd))
          ++stats.diffusions_used;
        else if (drawMeshPaint(ctx, *server.mesh, B, path, style.fillOpacity))
          ++stats.meshes_used;
        else
          note_render_event(stats, "mesh");
      } else {
        Paint p;
        p.antialias = aa;
        switch (paint_source(false, server.outcome)) {
          case PaintSource::color:
            p.color = with_opacity(style.fillColor, style.fillOpacity * m);
            if (server.outcome == ServerOutcome::no_server) recolor_flat_paint(ctx, p);
            applyDirectBlend(ctx, p);
            dc.draw_path(path, p);
            break;
          case PaintSource::shader:
            p.shader = server.shader;
            p.set_alphaf(style.fillOpacity);
            applyDirectBlend(ctx, p);
            dc.draw_path(path, p);
            break;
          case PaintSource::nothing:
            break;
        }
      }
    }
  };
  auto paint_stroke = [&] {
    if (brush != nullptr) {
      // The pieces, recoloured from the stroke colour, draw in place of the plain stroke. Pieces
      // whose fill follows the stroke take its paint server; the others their own colours.
      std::vector<brushlib::Piece> pieces = brush->pieces;
      const bool plain = style.strokeServer.empty();
      const brushlib::RGB rgb{((style.strokeColor >> 16) & 0xFF) / 255.0,
                              ((style.strokeColor >> 8) & 0xFF) / 255.0,
                              (style.strokeColor & 0xFF) / 255.0};
      brushlib::paint_pieces(*brush->brush, pieces, rgb, plain);
      const ServerPaint server = resolve_server(ctx, style.strokeServer, B, m, false);
      auto own_colour = [](const brushlib::RGB& c, double alpha) {
        auto byte = [](double v) {
          return static_cast<std::uint32_t>(std::lround(255 * std::clamp(v, 0.0, 1.0)));
        };
        return (byte(alpha) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
      };
      for (std::size_t i = 0; i < pieces.size() && i < brush->paths.size(); ++i) {
        const brushlib::Piece& piece = pieces[i];
        const CanvasPath& q = brush->paths[i];
        double o = piece.opacity;
        const bool layer = piece.filled && piece.stroked && o < 1;
        if (layer) {
          dc.save_layer_alpha(nullptr, o);
          o = 1;
        }
        if (piece.filled) {
          const double f = style.strokeOpacity * o * piece.fill_opacity;
          if (piece.ink && server.mesh != nullptr) {
            if (drawMeshPaint(ctx, *server.mesh, B, q, f))
              ++stats.meshes_used;
            else
              note_render_event(stats, "mesh");
          } else {
            Paint p;
            p.antialias = aa;
            if (piece.ink && server.outcome == ServerOutcome::shader) {
              p.shader = server.shader;
              p.set_alphaf(f);
            } else if (piece.ink && !plain) {
              p.color = with_opacity(style.strokeColor, f * m);
            } else {
              p.color = own_colour(piece.fill, f * m);
              recolor_flat_paint(ctx, p);
            }
            applyDirectBlend(ctx, p);
            dc.draw_path(q, p);
          }
        }
        if (piece.stroked) {
          Paint p;
          p.stroke = true;
          p.antialias = aa;
          p.stroke_width = piece.stroke_width;
          p.color = own_colour(piece.stroke, o * style.strokeOpacity * piece.stroke_opacity * m);
          recolor_flat_paint(ctx, p);
          applyDirectBlend(ctx, p);
          dc.draw_path(q, p);
        }
        if (layer) dc.restore();
      }
    } else if (has_stroke) {
      const bool aligned = !align.centred;
      if (aligned) {
        dc.save();
        dc.clip_path(path, align.inside ? ClipOp::intersect : ClipOp::difference, aa);
        ++stats.strokes_aligned;
      }
      Paint p;
      p.stroke = true;
      p.antialias = aa;
      p.stroke_width = aligned ? 2 * w : w;
      p.cap = static_cast<LineCap>(std::clamp(style.lineCap, 0, 2));
      p.join = static_cast<LineJoin>(std::clamp(style.lineJoin, 0, 2));
      p.miter_limit = style.miterLimit;
      if (!style.dashArray.empty()) {
        p.dashes.reserve(style.dashArray.size());
        for (float d : style.dashArray) p.dashes.push_back(k == 1 ? d : d * k);
        p.dash_offset = style.dashOffset * k;
      }
      if (nonscaling) ++stats.nonscaling_strokes;
      // Bevel joins stroke curves whose ends turn sharply with those ends trimmed straight.
      CanvasPath stroked = path;
      if (p.join == LineJoin::bevel) {
        PathData trimmed;
        if (trimBevelEnds(geometry.get(), trimmed, p.stroke_width / 2))
          stroked = to_canvas_path(trimmed, false);
      }
      const ServerPaint server = resolve_server(ctx, style.strokeServer, B, m, false);
      if (server.mesh != nullptr) {
        bool done = false;
        if (!trim_whitespace(node.attr("data-fnwa-diffuse-stroke")).empty()) {
          // The diffusion fills a box around the stroke inside a layer, which the stroke itself
          // then cuts down to the band it covers (dashes included).
          const double reach = (aligned ? 1.0 : 0.5) * w * std::max(style.miterLimit, 1.0);
          const Rect band = grown(B, p.stroke_width * std::max(style.miterLimit, 1.5));
          dc.save_layer(nullptr, LayerPaint{});
          if (drawDiffusionPaint(ctx, node, geometry.get(), B, rect_path(band), true, reach,
                                 style.strokeOpacity, style.fillEvenOdd)) {
            Paint cut = p;
            cut.color = 0xFF000000u;
            cut.blend = BlendMode::dst_in;
            dc.draw_path(stroked, cut);
            ++stats.diffusions_used;
            done = true;
          }
          dc.restore();
        }
        if (!done) {
          if (drawMeshPaint(ctx, *server.mesh, B, stroked, style.strokeOpacity, &p))
            ++stats.meshes_used;
          else
            note_render_event(stats, "mesh");
        }
      } else {
        switch (paint_source(false, server.outcome)) {
          case PaintSource::color:
            p.color = with_opacity(style.strokeColor, style.strokeOpacity * m);
            if (server.outcome == ServerOutcome::no_server) recolor_flat_paint(ctx, p);
            applyDirectBlend(ctx, p);
            dc.draw_path(stroked, p);
            break;
          case PaintSource::shader:
            p.shader = server.shader;
            p.set_alphaf(style.strokeOpacity);
            applyDirectBlend(ctx, p);
            dc.draw_path(stroked, p);
            break;
          case PaintSource::nothing:
            break;
        }
      }
      if (aligned) dc.restore();
    }
  };
  auto paint_markers = [&] {
    if (node.kind == ElementKind::path || node.kind == ElementKind::line ||
        node.kind == ElementKind::polyline || node.kind == ElementKind::polygon)
      drawMarkers(ctx, node, style);
  };
  // Fill, stroke and markers in the style's paint order.
  for (const std::uint8_t part : style.paintOrder) {
    if (part == 0) {
      paint_fill();
    } else if (part == 1) {
      paint_stroke();
    } else {
      paint_markers();
    }
  }

  endMask(ctx, mask);
  if (filter_layer) ctx.canvas->restore();
  if (opacity_layer) canvas.restore();
  if (clip_saved) canvas.restore();
  ++stats.shapes_drawn;
}

}  // namespace svgscene
