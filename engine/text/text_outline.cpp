// Outlines of laid-out text: the glyph placement of detailed drawing, turned into path data.
#include <cmath>
#include <cstdio>

#include "text/text_engine.h"
#include "text/text_prepare.h"

namespace svgscene {

namespace {

struct OutlineEntry {
  PathData path;  // relative to the chunk origin
  std::string fill;
  std::string opacity;
};

struct OutlineRecord {
  std::int32_t run = 0;
  std::vector<OutlineEntry> entries;
  bool decorated = false;
  DecorationRecord decoration;
};

void transform_path(PathData& p, double ox, double oy, bool scaled, const Mat3& m) {
  for (PathSeg& s : p.segs) {
    for (Point& pt : s.pts) {
      if (s.kind == SegKind::Close) break;
      pt.x += ox;
      pt.y += oy;
    }
  }
  if (scaled) p.applyTransform(m);
}

std::string colour_text(const ColorLayer& l) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", l.r, l.g, l.b);
  return buf;
}

std::string opacity_text(const ColorLayer& l) {
  if (l.a == 255) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", l.a / 255.0);
  return buf;
}

}  // namespace

std::vector<GlyphOutline> TextEngine::outline(const std::vector<TextChunk>& chunks) const {
  std::vector<GlyphOutline> out;
  if (!usable()) return out;
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    const TextChunk& chunk = chunks[c];
    if (!std::isfinite(chunk.x) || !std::isfinite(chunk.y)) continue;
    double pen = 0;
    double trailing = 0;  // spacing after the last character: not part of the anchored width
    bool last_space = true;
    std::vector<OutlineRecord> records;
    for (std::size_t r = 0; r < chunk.runs.size(); ++r) {
      const TextRun& run = chunk.runs[r];
      std::string display = collapse_run_text(run.text, run.preserveSpace, last_space);
      if (display.empty()) continue;
      PreparedRun prep = prepare_detailed_run(*this, run, std::move(display), pen);
      pen = prep.endPen;
      trailing = trailing_letter_spacing(run);
      OutlineRecord rec;
      rec.run = static_cast<std::int32_t>(r);
      for (std::size_t k = 0; k < prep.runs.size(); ++k) {
        const CollectedRun& cr = prep.runs[k];
        for (std::size_t g = 0; g < cr.glyphs.size(); ++g) {
          const double gx = prep.positions[k][g].x;
          const double gy = prep.positions[k][g].y;
          OutlineEntry entry;
          if (cr.font.appendGlyphPath(cr.glyphs[g].id, gx, gy, entry.path)) {
            rec.entries.push_back(std::move(entry));
            continue;
          }
          if (!cr.font.typeface) continue;
          for (const ColorLayer& layer : color_glyph_layers(*cr.font.typeface, cr.glyphs[g].id)) {
            OutlineEntry le;
            if (!cr.font.appendGlyphPath(layer.glyph, gx, gy, le.path)) continue;
            if (layer.hasColor) {
              le.fill = colour_text(layer);
              le.opacity = opacity_text(layer);
            }
            rec.entries.push_back(std::move(le));
          }
        }
      }
      if (run.decoration != 0) {
        rec.decorated = true;
        rec.decoration = decoration_of(run, prep);
      }
      if (!rec.entries.empty() || rec.decorated) records.push_back(std::move(rec));
    }
    if (records.empty()) continue;

    const double hs = usable_scale(chunk.runs.front().font.hScale);
    const double vs = usable_scale(chunk.runs.front().font.vScale);
    const double factor = chunk.anchor == 1 ? -0.5 : chunk.anchor == 2 ? -1.0 : 0.0;
    const double ox = chunk.x + (pen - trailing) * factor;
    const double oy = chunk.y;
    const bool scaled = hs != 1 || vs != 1;
    Mat3 m;
    if (scaled) {
      // translate(x, y) · scale(h, v) · translate(-x, -y)
      m.a = hs;
      m.d = vs;
      m.e = chunk.x - hs * chunk.x;
      m.f = chunk.y - vs * chunk.y;
    }
    for (OutlineRecord& rec : records) {
      for (OutlineEntry& e : rec.entries) {
        transform_path(e.path, ox, oy, scaled, m);
        if (e.path.segs.empty()) continue;
        out.push_back({static_cast<std::int32_t>(c), rec.run, std::move(e.path), std::move(e.fill),
                       std::move(e.opacity)});
      }
      if (!rec.decorated) continue;
      for (const DecorationRect& d : decoration_rects(rec.decoration, ox, oy)) {
        if (!std::isfinite(d.left) || !std::isfinite(d.top) || !std::isfinite(d.right) ||
            !std::isfinite(d.height)) {
          continue;
        }
        // A closed clockwise rectangle.
        PathData p;
        const double bottom = d.top + d.height;
        auto seg = [](SegKind k, double x, double y) {
          PathSeg s;
          s.kind = k;
          s.pts[0] = {x, y};
          return s;
        };
        p.segs.push_back(seg(SegKind::MoveTo, d.left, d.top));
        p.segs.push_back(seg(SegKind::LineTo, d.right, d.top));
        p.segs.push_back(seg(SegKind::LineTo, d.right, bottom));
        p.segs.push_back(seg(SegKind::LineTo, d.left, bottom));
        PathSeg close;
        close.kind = SegKind::Close;
        p.segs.push_back(close);
        if (scaled) p.applyTransform(m);
        out.push_back({static_cast<std::int32_t>(c), rec.run, std::move(p), {}, {}});
      }
    }
  }
  return out;
}

}  // namespace svgscene
