#include "text/editing/area_shape_sync.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "scene/node.h"
#include "scene/shapes.h"
#include "scene/transforms.h"
#include "text/editing/text_editor.h"
#include "text/editing/text_style_values.h"

namespace svgscene {
namespace {

// The number at the start of `text`; 0 when none is there.
double number_or_zero(std::string_view text) {
  double v = 0;
  return read_c_double(text, v) > 0 ? v : 0;
}

}  // namespace

bool near_identity(const Mat3& m) {
  return std::abs(m.a - 1) < 1e-9 && std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9 &&
         std::abs(m.d - 1) < 1e-9 && std::abs(m.e) < 1e-6 && std::abs(m.f) < 1e-6;
}

std::string matrix_attr(const Mat3& m) {
  std::string out = "matrix(";
  const double v[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
  for (int i = 0; i < 6; ++i) {
    if (i) out += ',';
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v[i], std::chars_format::general, 8);
    out.append(buf, r.ptr);
  }
  return out + ")";
}

std::optional<AreaSize> parse_area_size(std::string_view text) {
  AreaSize s;
  const std::size_t n = read_c_double(text, s.w);
  if (n == 0 || n >= text.size() || text[n] != ',') return std::nullopt;
  if (read_c_double(text.substr(n + 1), s.h) == 0) return std::nullopt;
  if (!std::isfinite(s.w) || !std::isfinite(s.h) || s.w <= 0 || s.h <= 0) return std::nullopt;
  return s;
}

bool TextEditor::rewrap_tx(Transaction& t) {
  if (!editable || !is_area || !measure || tx) return false;
  const AreaFrame f = readAreaFrame(nid);
  return reflow_area_to_tx(t, f.x, f.y, f.w, f.h);
}

bool area_rewrap(Scene& scene, Transaction& tx, std::uint64_t text_nid,
                 const AreaMeasure& measure) {
  if (!measure || !scene.find(text_nid)) return false;
  TextEditor editor(scene, text_nid);
  if (!editor.editable || !editor.is_area) return false;
  editor.measure = measure;
  return editor.rewrap_tx(tx);
}

bool area_shape_sync(Scene& scene, Transaction& tx, const AreaShapeSyncJob& job,
                     const AreaMeasure& measure) {
  if (job.text_nid == 0 || job.shape_nid == 0) return false;
  if (area_shaped_frame(scene, job.text_nid) != job.shape_nid) return false;
  bool changed = job.shape_changed;
  bool result = false;

  // The text's box moved or was resized: the shape takes the same change.
  if (job.text_changed && job.text_frame_changed && !job.shape_changed) {
    const Node* text = scene.find(job.text_nid);
    const Node* shape = scene.find(job.shape_nid);
    const std::optional<AreaSize> before =
        job.prev_area ? parse_area_size(*job.prev_area) : std::nullopt;
    const std::optional<AreaSize> now =
        text ? parse_area_size(text->attr("data-fnwa-area")) : std::nullopt;
    if (text && shape && before && now) {
      const double ox = number_or_zero(job.prev_x.value_or(""));
      const double oy = number_or_zero(job.prev_y.value_or(""));
      const double x = text->num("x", 0);
      const double y = text->num("y", 0);
      const std::string old_transform = job.prev_transform.value_or("");
      const Mat3 t = old_transform.empty() ? Mat3{} : parse_transform(old_transform);
      const Mat3 l = local_transform(*text);
      Mat3 s;
      s.a = now->w / before->w;
      s.d = now->h / before->h;
      s.e = x - ox * s.a;
      s.f = y - oy * s.d;
      const std::optional<Mat3> t_inv = invert_transform(t);
      if (std::isfinite(ox) && std::isfinite(oy) && t_inv) {
        const Mat3 d = l.mul(s).mul(*t_inv);
        if (!near_identity(d)) {
          const Mat3 next = d.mul(local_transform(*shape));
          tx.set_attr(
              job.shape_nid, "transform",
              near_identity(next) ? std::nullopt : std::optional<std::string>(matrix_attr(next)));
          result = true;
        }
      }
    }
    changed = result;
  }

  // The box follows the shape's bounds, in the text's coordinates.
  const Node* text = scene.find(job.text_nid);
  const Node* shape = scene.find(job.shape_nid);
  if (!text || !shape) return result;
  PathData outline = node_geometry(*shape);
  if (outline.segs.empty()) return result;
  const std::optional<Mat3> text_inv = invert_transform(local_transform(*text));
  if (!text_inv) return result;
  outline.applyTransform(text_inv->mul(local_transform(*shape)));
  const Rect box = outline.bbox();
  if (box.empty()) return result;
  const double w = std::max(box.x1 - box.x0, 1.0);
  const double h = std::max(box.y1 - box.y0, 1.0);
  const std::optional<AreaSize> size = parse_area_size(text->attr("data-fnwa-area"));
  if (!size || std::abs(text->num("x", 0) - box.x0) > 0.005 ||
      std::abs(text->num("y", 0) - box.y0) > 0.005 || std::abs(size->w - w) > 0.005 ||
      std::abs(size->h - h) > 0.005) {
    tx.set_attr(job.text_nid, "x", fmt2(box.x0));
    tx.set_attr(job.text_nid, "y", fmt2(box.y0));
    tx.set_attr(job.text_nid, "data-fnwa-area", fmt2(w) + "," + fmt2(h));
    changed = result = true;
  }

  if (changed && measure) result = area_rewrap(scene, tx, job.text_nid, measure) || result;
  return result;
}

void install_area_text_commit_hooks(AreaMeasure measure) {
  set_area_shape_sync_hook([measure](Scene& scene, Transaction& tx, const AreaShapeSyncJob& job) {
    return area_shape_sync(scene, tx, job, measure);
  });
  set_area_wrap_reflow_hook([measure](Scene& scene, Transaction& tx, std::uint64_t text_nid) {
    return area_rewrap(scene, tx, text_nid, measure);
  });
}

}  // namespace svgscene
