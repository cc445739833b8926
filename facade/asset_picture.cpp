#include "facade/asset_picture.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "facade/geometry_routines.h"
#include "facade/perf_spans.h"
#include "facade/picture_raster.h"
#include "render/scene_renderer.h"
#include "scene/reader.h"
#include "svg/normalize.h"

namespace fenwa {

std::int64_t fnwa_picture_bytes_estimate(std::int64_t nodes_drawn, std::int64_t images_drawn) {
  constexpr std::int64_t kBase = 1024;
  constexpr std::int64_t kPerNode = 192;
  constexpr std::int64_t kPerImage = 65536;
  return kBase + kPerNode * std::max<std::int64_t>(nodes_drawn, 0) +
         kPerImage * std::max<std::int64_t>(images_drawn, 0);
}

FNWAAssetPicture::FNWAAssetPicture(svgscene::Picture&& picture, const FNWAViewBox& view_box,
                                   double record_scale, std::int64_t approximate_bytes)
    : picture_(std::exchange(picture, svgscene::Picture{})),
      k_(record_scale > 0 ? record_scale : 1.0),
      view_box_(view_box) {
  if (!picture_.valid())
    approximate_bytes_ = 0;
  else
    approximate_bytes_ =
        approximate_bytes >= 0 ? approximate_bytes : fnwa_picture_bytes_estimate(0, 0);
}

std::shared_ptr<FNWAAssetPicture> FNWAAssetPicture::pictureWithSVG(
    std::string_view svg, std::optional<std::string_view> base_dir) {
  if (svg.empty()) return nullptr;
  const FNWAPerfSpan span = FNWAPerfSpanBegin("assets.picture");
  std::shared_ptr<FNWAAssetPicture> result;
  try {
    const std::string text(svg);
    svgnorm::NormalizeResult normalized = svgnorm::normalize(text);
    const svgscene::Document doc = svgscene::parse(normalized.text);
    const svgscene::Node* root_svg = nullptr;
    for (const svgscene::Node& child : doc.root.children) {
      if (child.is_element() && child.kind == svgscene::ElementKind::svg) {
        root_svg = &child;
        break;
      }
    }
    if (root_svg != nullptr) {
      double v[4] = {0, 0, 0, 0};
      if (fnwa_scan_view_box(root_svg->attr("viewBox"), v) < 4) v[2] = v[3] = 0;
      const double x = v[0], y = v[1], w = v[2], h = v[3];
      if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0 && std::isfinite(x) &&
          std::isfinite(y)) {
        const double k = std::clamp(kRecordSpan / std::max(w, h), 1.0, 64.0);
        const auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
        const svgscene::Rect cull{x - w, y - h, x + 2 * w, y + 2 * h};
        const svgscene::Rect bounds{f(cull.x0 * k), f(cull.y0 * k), f(cull.x1 * k), f(cull.y1 * k)};
        svgscene::SceneRenderer renderer(doc.root);
        if (base_dir && !base_dir->empty()) renderer.base_directory.assign(*base_dir);
        svgscene::PictureRecorder recorder;
        svgscene::Canvas* canvas = recorder.begin(bounds);
        canvas->scale(k, k);
        const svgscene::RenderStats stats = renderer.render_full(canvas, cull);
        svgscene::Picture picture = recorder.finish();
        if (picture.valid())
          result = std::make_shared<FNWAAssetPicture>(
              std::move(picture), FNWAViewBox{x, y, w, h}, k,
              fnwa_picture_bytes_estimate(stats.nodes_visited, stats.images_drawn));
      }
    }
  } catch (const std::exception&) {
    result = nullptr;
  }
  FNWAPerfSpanEnd(span, static_cast<std::int64_t>(svg.size()));
  return result;
}

PreviewImagePtr FNWAAssetPicture::renderImage(std::int64_t pixel_width, std::int64_t pixel_height,
                                              double scale, double origin_x,
                                              double origin_y) const {
  if (!std::isfinite(origin_x) || !std::isfinite(origin_y) || !std::isfinite(scale) ||
      !(scale > 0) || pixel_width < 1 || pixel_height < 1 || pixel_width > kFNWAMaxBitmapSide ||
      pixel_height > kFNWAMaxBitmapSide || !picture_.valid())
    return nullptr;
  const FNWAPerfSpan span = FNWAPerfSpanBegin("assets.preview");
  // Picture units are user units times k: scale down by k, then move the origin to the corner.
  const double s = scale / k_;
  const svgscene::Mat3 m{s, 0, 0, s, -origin_x * k_ * s, -origin_y * k_ * s};
  PreviewImagePtr image;
  try {
    image = fnwa_render_picture_pixels(picture_, pixel_width, pixel_height, m);
  } catch (const std::exception&) {
    image = nullptr;
  }
  FNWAPerfSpanEnd(span, pixel_width * pixel_height);
  return image;
}

}  // namespace fenwa
