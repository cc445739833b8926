#include "textlane/glyph_lane.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "filter/row_pool.h"

namespace textgpu {

struct GlyphLane::Impl {
  svgscene::RowPool* pool = nullptr;
  // Uploaded copies of the atlas arrays, each padded with zeros to at least 16 bytes.
  std::vector<Float2> curves;
  std::vector<GlyphRec> glyphs;
  std::vector<BandRec> bands;
  std::vector<std::uint32_t> band_curves;
  std::uint64_t curves_count = 0, glyphs_count = 0, bands_count = 0, band_curves_count = 0;
  std::uint64_t uploaded_generation = 0;
  bool uploaded = false;
};

namespace {

template <typename T>
bool upload_array(const std::vector<T>& from, std::vector<T>& to, std::uint64_t& count,
                  bool generation_changed, bool first) {
  if (!generation_changed && !first && count == from.size()) return false;
  const std::size_t padded = std::max<std::size_t>(from.size(), (16 + sizeof(T) - 1) / sizeof(T));
  std::vector<T> buffer(padded);  // a new buffer: one in use elsewhere is never edited
  std::copy(from.begin(), from.end(), buffer.begin());
  to = std::move(buffer);
  count = from.size();
  return true;
}

bool finite4(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

std::uint8_t to_byte(float v) {
  const float s = v * 255.0f + 0.5f;
  if (!(s > 0)) return 0;
  return s >= 255.0f ? 255 : static_cast<std::uint8_t>(s);
}

// One instance ready for the per-pixel stage.
struct Placed {
  InstancePlacement p;
  const GlyphRec* g = nullptr;
  const Instance* inst = nullptr;
  float bx0, by0, bx1, by1;  // the widened glyph box in em units
  int x0, y0, x1, y1;        // pixels to visit, half-open
};

}  // namespace

InstancePlacement place_instance(const Instance& in, const float m[9]) {
  InstancePlacement p;
  p.j[0] = m[0] * in.a + m[1] * in.b;
  p.j[1] = m[3] * in.a + m[4] * in.b;
  p.j[2] = m[0] * in.c + m[1] * in.d;
  p.j[3] = m[3] * in.c + m[4] * in.d;
  p.origin[0] = m[0] * in.tx + m[1] * in.ty + m[2];
  p.origin[1] = m[3] * in.tx + m[4] * in.ty + m[5];
  const float det = p.j[0] * p.j[3] - p.j[2] * p.j[1];
  if (det != 0 && std::isfinite(det) && finite4(p.j[0], p.j[1], p.j[2], p.j[3]) &&
      std::isfinite(p.origin[0]) && std::isfinite(p.origin[1])) {
    p.inv[0] = p.j[3] / det;
    p.inv[1] = -p.j[1] / det;
    p.inv[2] = -p.j[2] / det;
    p.inv[3] = p.j[0] / det;
    p.invertible = finite4(p.inv[0], p.inv[1], p.inv[2], p.inv[3]);
  }
  return p;
}

Float2 em_at(const InstancePlacement& p, float px, float py) {
  const float dx = px - p.origin[0], dy = py - p.origin[1];
  return Float2{p.inv[0] * dx + p.inv[2] * dy, p.inv[1] * dx + p.inv[3] * dy};
}

Uniforms make_uniforms(const float m[9], int width, int height) {
  Uniforms u;
  const float cols[3][3] = {{m[0], m[3], m[6]}, {m[1], m[4], m[7]}, {m[2], m[5], m[8]}};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) u.world_to_device[c * 4 + r] = cols[c][r];
  u.viewport[0] = static_cast<float>(width);
  u.viewport[1] = static_cast<float>(height);
  return u;
}

GlyphLane::GlyphLane(svgscene::RowPool* pool) : impl_(std::make_shared<Impl>()) {
  impl_->pool = pool != nullptr ? pool : &svgscene::RowPool::shared();
}

GlyphLane::~GlyphLane() = default;

bool GlyphLane::ready() const { return true; }
bool GlyphLane::failed() const { return false; }
std::string GlyphLane::error() const { return std::string(); }

std::shared_ptr<const GlyphSet> GlyphLane::make_set(std::vector<Instance> instances) const {
  auto set = std::make_shared<GlyphSet>();
  set->count = static_cast<int>(std::min<std::size_t>(instances.size(), 0x7FFFFFFF));
  set->instances = std::move(instances);
  return set;
}

void GlyphLane::upload() {
  Impl& im = *impl_;
  const bool gen = im.uploaded_generation != atlas_.generation();
  const bool first = !im.uploaded;
  const std::uint64_t old_curves = im.curves_count;
  upload_array(atlas_.curves, im.curves, im.curves_count, gen, first);
  upload_array(atlas_.glyphs, im.glyphs, im.glyphs_count, gen, first);
  upload_array(atlas_.bands, im.bands, im.bands_count, gen, first);
  upload_array(atlas_.band_curves, im.band_curves, im.band_curves_count, gen, first);
  if (gen || old_curves != im.curves_count) ++uploads;
  im.uploaded_generation = atlas_.generation();
  im.uploaded = true;
}

bool GlyphLane::draw(const GlyphSet* set, int first, int count, cairo_surface_t* target, int width,
                     int height, const float matrix[9], const ScissorRect* scissor) {
  if (!ready() || count <= 0 || set == nullptr || set->instances.empty() || width <= 0 ||
      height <= 0 || target == nullptr || matrix == nullptr || first < 0 || first >= set->count)
    return false;
  if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
    return false;
  int sl = 0, st = 0, sr = width, sb = height;
  if (scissor != nullptr) {
    sl = std::max(scissor->left, 0);
    st = std::max(scissor->top, 0);
    sr = std::min(scissor->right, width);
    sb = std::min(scissor->bottom, height);
    if (sr <= sl || sb <= st) return false;
  }
  // Pixels beyond the image itself are never touched.
  sr = std::min(sr, cairo_image_surface_get_width(target));
  sb = std::min(sb, cairo_image_surface_get_height(target));
  upload();
  const int n = std::min(count, set->count - first);
  const Impl& im = *impl_;
  const GlyphBuffers buf{im.curves.data(), im.glyphs.data(), im.glyphs_count, im.bands.data(),
                         im.band_curves.data()};

  // The vertex stage: each instance's quad (the glyph box widened by about a pixel) in pixels.
  std::vector<Placed> placed;
  placed.reserve(static_cast<std::size_t>(n));
  for (int i = first; i < first + n; ++i) {
    const Instance& in = set->instances[static_cast<std::size_t>(i)];
    if (in.slot >= buf.glyph_count) continue;
    const GlyphRec& g = buf.glyphs[in.slot];
    if (g.curve_count == 0) continue;  // a collapsed quad
    Placed q;
    q.p = place_instance(in, matrix);
    if (!q.p.invertible) continue;
    const float sx = std::max(std::sqrt(q.p.j[0] * q.p.j[0] + q.p.j[1] * q.p.j[1]), 1e-6f);
    const float sy = std::max(std::sqrt(q.p.j[2] * q.p.j[2] + q.p.j[3] * q.p.j[3]), 1e-6f);
    q.bx0 = g.xmin - 1 / sx;
    q.bx1 = g.xmax + 1 / sx;
    q.by0 = g.ymin - 1 / sy;
    q.by1 = g.ymax + 1 / sy;
    float dx0 = INFINITY, dy0 = INFINITY, dx1 = -INFINITY, dy1 = -INFINITY;
    for (int k = 0; k < 4; ++k) {
      const float ex = (k & 1) ? q.bx1 : q.bx0, ey = (k & 2) ? q.by1 : q.by0;
      const float x = q.p.origin[0] + q.p.j[0] * ex + q.p.j[2] * ey;
      const float y = q.p.origin[1] + q.p.j[1] * ex + q.p.j[3] * ey;
      dx0 = std::min(dx0, x);
      dy0 = std::min(dy0, y);
      dx1 = std::max(dx1, x);
      dy1 = std::max(dy1, y);
    }
    if (!finite4(dx0, dy0, dx1, dy1)) continue;
    // Pixels whose centres may lie inside the quad, limited to the scissor before they become
    // integers (a quad may reach far beyond any int).
    auto pixel = [](float v, int lo, int hi) {
      return static_cast<int>(std::clamp(v, static_cast<float>(lo), static_cast<float>(hi)));
    };
    q.x0 = pixel(std::floor(dx0 - 0.5f), sl, sr);
    q.y0 = pixel(std::floor(dy0 - 0.5f), st, sb);
    q.x1 = pixel(std::ceil(dx1 + 0.5f), sl, sr);
    q.y1 = pixel(std::ceil(dy1 + 0.5f), st, sb);
    if (q.x1 <= q.x0 || q.y1 <= q.y0) continue;
    q.g = &g;
    q.inst = &in;
    placed.push_back(q);
  }

  if (!placed.empty()) {
    // Instances binned by bands of rows, in instance order, so each band blends its glyphs in the
    // order given and no two threads write one pixel.
    constexpr int kBand = 16;
    const int bands = (sb - st + kBand - 1) / kBand;
    std::vector<std::uint32_t> start(static_cast<std::size_t>(bands) + 1, 0);
    for (const Placed& q : placed)
      for (int b = (q.y0 - st) / kBand; b <= (q.y1 - 1 - st) / kBand; ++b) ++start[b + 1];
    for (int b = 0; b < bands; ++b) start[b + 1] += start[b];
    std::vector<std::uint32_t> order(start.back());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < placed.size(); ++i)
      for (int b = (placed[i].y0 - st) / kBand; b <= (placed[i].y1 - 1 - st) / kBand; ++b)
        order[fill[b]++] = static_cast<std::uint32_t>(i);

    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    auto run = [&](int b0, int b1) {
      for (int b = b0; b < b1; ++b) {
        const int ry0 = st + b * kBand, ry1 = std::min(ry0 + kBand, sb);
        for (std::uint32_t k = start[b]; k < start[b + 1]; ++k) {
          const Placed& q = placed[order[k]];
          const Instance& in = *q.inst;
          const int y0 = std::max(q.y0, ry0), y1 = std::min(q.y1, ry1);
          for (int y = y0; y < y1; ++y) {
            auto* row =
                reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
            const float py = static_cast<float>(y) + 0.5f;
            for (int x = q.x0; x < q.x1; ++x) {
              const Float2 em = em_at(q.p, static_cast<float>(x) + 0.5f, py);
              if (!(em.x >= q.bx0 && em.x <= q.bx1 && em.y >= q.by0 && em.y <= q.by1)) continue;
              const float wx = in.tx + in.a * em.x + in.c * em.y;
              const float wy = in.ty + in.b * em.x + in.d * em.y;
              if (wx < in.cx0 || wy < in.cy0 || wx > in.cx1 || wy > in.cy1) continue;
              const float cov = glyph_coverage(buf, *q.g, em.x, em.y, q.p.j);
              if (!(cov > 0)) continue;
              // Premultiplied source-over.
              const float sa = in.alpha * cov;
              const float keep = 1 - sa;
              const std::uint32_t dst = row[x];
              const float da = static_cast<float>(dst >> 24) / 255.0f;
              const float dr = static_cast<float>((dst >> 16) & 0xFF) / 255.0f;
              const float dg = static_cast<float>((dst >> 8) & 0xFF) / 255.0f;
              const float db = static_cast<float>(dst & 0xFF) / 255.0f;
              row[x] = (static_cast<std::uint32_t>(to_byte(sa + da * keep)) << 24) |
                       (static_cast<std::uint32_t>(to_byte(in.r * cov + dr * keep)) << 16) |
                       (static_cast<std::uint32_t>(to_byte(in.g * cov + dg * keep)) << 8) |
                       static_cast<std::uint32_t>(to_byte(in.bb * cov + db * keep));
            }
          }
        }
      }
    };
    svgscene::run_rows(im.pool, bands, run, 1);
    cairo_surface_mark_dirty(target);
  }
  ++passes;
  glyphs_drawn += static_cast<std::uint64_t>(n);
  return true;
}

bool GlyphLane::draw_and_commit(const GlyphSet* set, cairo_surface_t* target, int width, int height,
                                const float matrix[9]) {
  if (set == nullptr) return false;
  return draw(set, 0, set->count, target, width, height, matrix, nullptr);
}

}  // namespace textgpu
