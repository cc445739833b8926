// Artboard thumbnails of the model: recording with a renderer kept for them, and staleness from
// the scene's change log.
#include <algorithm>
#include <cmath>
#include <exception>

#include "facade/artboard_thumbs.h"
#include "facade/deliverable_passes.h"
#include "facade/model.h"
#include "facade/perf_spans.h"
#include "render/scene_renderer.h"
#include "scene/transforms.h"

namespace fenwa {

using svgscene::Node;
using svgscene::Rect;

namespace {

bool in_sorted(const std::vector<std::uint64_t>& v, std::uint64_t nid) {
  return std::binary_search(v.begin(), v.end(), nid);
}

bool touches(const Rect& a, const Rect& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

}  // namespace

std::shared_ptr<FNWAArtboardThumbRecording> FNWASkiaModel::masterRecordArtboardThumbnailForKey(
    std::string_view key, double x, double y, double width, double height, std::int64_t pixel_width,
    std::int64_t pixel_height, std::string_view base_dir) {
  if (!std::isfinite(x) || !std::isfinite(y) || pixel_width < 1 || pixel_height < 1 ||
      pixel_width > kFNWAABThumbMaxSide || pixel_height > kFNWAABThumbMaxSide || !(width > 0) ||
      !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !master_)
    return nullptr;
  FNWAScopedPerfSpan span("artboard-thumb.record");
  std::vector<std::uint64_t> drawn;
  try {
    abThumbSync();
    if (!abThumbRenderer_ || abThumbScene_ != master_.get()) {
      abThumbRenderer_.reset();
      abThumbRenderer_ = std::make_unique<svgscene::SceneRenderer>(master_->root());
      abThumbRenderer_->scene = master_.get();
      abThumbRenderer_->synced_revision = master_->revision();
      abThumbScene_ = master_.get();
    }
    svgscene::SceneRenderer& renderer = *abThumbRenderer_;
    renderer.base_directory.assign(base_dir);
    const double sx = static_cast<double>(pixel_width) / width;
    const double sy = static_cast<double>(pixel_height) / height;
    const double upp = 1.0 / std::max({sx, sy, 1e-9});
    renderer.non_scaling_stroke_unit = (std::isfinite(upp) && upp > 0) ? upp : 1.0;
    const Rect board{x, y, x + width, y + height};
    drawn.reserve(256);
    renderer.visited_output = &drawn;
    struct Detach {
      svgscene::SceneRenderer& r;
      ~Detach() { r.visited_output = nullptr; }
    } detach{renderer};
    svgscene::PictureRecorder recorder;
    svgscene::Canvas* canvas = recorder.begin(
        Rect{0, 0, static_cast<double>(pixel_width), static_cast<double>(pixel_height)});
    canvas->scale(static_cast<float>(sx), static_cast<float>(sy));
    canvas->translate(static_cast<float>(-x), static_cast<float>(-y));
    const svgscene::RenderStats stats = renderer.render_full(canvas, board);
    renderer.visited_output = nullptr;
    svgscene::Picture picture = recorder.finish();
    renderer.release_transient_caches();
    if (!picture.valid()) return nullptr;

    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    drawn.shrink_to_fit();
    const std::string k(key);
    if (abThumbTrack_.size() >= kFNWAABThumbMaxKeys && abThumbTrack_.count(k) == 0) {
      abThumbTrack_.clear();
      abThumbAll_ = true;
    }
    abThumbTrack_[k] = FNWAABThumbTrack{std::move(drawn), board};
    abThumbPending_.erase(k);
    span.set_extra(stats.nodes_visited);
    return std::make_shared<FNWAArtboardThumbRecording>(std::move(picture), pixel_width,
                                                        pixel_height);
  } catch (const std::exception&) {
    if (abThumbRenderer_) abThumbRenderer_->visited_output = nullptr;
    return nullptr;
  }
}

void FNWASkiaModel::abThumbSync() {
  if (!master_ || master_->revision() == abThumbSyncedGen_) return;
  const std::uint64_t since = abThumbSyncedGen_;
  abThumbSyncedGen_ = master_->revision();
  if (abThumbTrack_.empty() || abThumbAll_) return;

  std::vector<std::uint64_t> changed;
  if (!master_->changed_since(since, changed)) {
    abThumbAll_ = true;
    return;
  }
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  if (changed.size() > kFNWAABThumbMaxChanged) {
    abThumbAll_ = true;
    return;
  }
  const svgscene::IdSet* referenced =
      abThumbRenderer_ ? &abThumbRenderer_->referenced_ids() : nullptr;
  const svgscene::Scene& scene = *master_;

  auto mark_drawn = [&](std::uint64_t nid) {
    for (const auto& [key, track] : abThumbTrack_)
      if (abThumbPending_.count(key) == 0 && in_sorted(track.drawn, nid))
        abThumbPending_.insert(key);
  };

  for (const std::uint64_t nid : changed) {
    mark_drawn(nid);
    const Node* node = scene.find(nid);
    if (node == nullptr) continue;
    if (!node->is_element()) {
      const Node* p = scene.parent_of(nid);
      while (p != nullptr && !p->is_element()) p = scene.parent_of(p->nid);
      if (p == nullptr) continue;
      node = p;
      mark_drawn(node->nid);
    }
    std::vector<const Node*> ancestors;  // nearest first
    for (const Node* p = scene.parent_of(node->nid); p != nullptr; p = scene.parent_of(p->nid))
      if (p->is_element()) ancestors.push_back(p);
    if (ancestors.empty()) {
      if (node->kind == svgscene::ElementKind::svg) {
        abThumbAll_ = true;
        return;
      }
      continue;
    }
    const Node* measured = node;
    bool ignore = false;
    for (std::size_t i = 0; i <= ancestors.size(); ++i) {
      const Node& e = i == 0 ? *node : *ancestors[i - 1];
      if (fnwa_is_description_element(e)) {
        ignore = true;
        break;
      }
      const bool topmost = i == ancestors.size();
      if (fnwa_is_definition_element(e) || (referenced && e.nid != 0 && referenced->count(e.nid)) ||
          (e.kind == svgscene::ElementKind::svg && !topmost)) {
        abThumbAll_ = true;
        return;
      }
      if (i > 0 && measured->kind == svgscene::ElementKind::tspan &&
          e.kind == svgscene::ElementKind::text)
        measured = &e;
    }
    if (ignore) continue;
    if (measured->kind == svgscene::ElementKind::tspan) {
      abThumbAll_ = true;
      return;
    }
    Rect local;
    int budget = kFNWAABThumbMeasureBudget;
    if (!fnwa_local_bounds(scene.root(), *measured, local, budget)) {
      abThumbAll_ = true;
      return;
    }
    if (local.empty()) continue;
    svgscene::Mat3 m = svgscene::local_transform(*measured);
    for (const Node* p = scene.parent_of(measured->nid); p != nullptr; p = scene.parent_of(p->nid))
      if (p->is_element()) m = svgscene::local_transform(*p).mul(m);
    Rect grown = svgscene::mapped_bounds(local, m);
    const double pad = std::max(grown.x1 - grown.x0, grown.y1 - grown.y0) / 4 + 8;
    grown = Rect{grown.x0 - pad, grown.y0 - pad, grown.x1 + pad, grown.y1 + pad};
    for (const auto& [key, track] : abThumbTrack_)
      if (abThumbPending_.count(key) == 0 && !track.covered.empty() &&
          touches(track.covered, grown))
        abThumbPending_.insert(key);
  }
}

std::vector<std::string> FNWASkiaModel::masterArtboardThumbnailsTouched() {
  if (!master_) return {};
  try {
    abThumbSync();
  } catch (const std::exception&) {
    abThumbAll_ = true;
  }
  if (abThumbAll_) {
    abThumbAll_ = false;
    abThumbPending_.clear();
    return {"*"};
  }
  std::vector<std::string> keys(abThumbPending_.begin(), abThumbPending_.end());
  abThumbPending_.clear();
  return keys;
}

void FNWASkiaModel::masterForgetArtboardThumbnail(std::optional<std::string_view> key) {
  if (key) {
    const std::string k(*key);
    abThumbTrack_.erase(k);
    abThumbPending_.erase(k);
    return;
  }
  abThumbRenderer_.reset();
  abThumbScene_ = nullptr;
  abThumbTrack_.clear();
  abThumbPending_.clear();
  abThumbAll_ = false;
}

void FNWASkiaModel::abThumbDropRenderer() {
  abThumbRenderer_.reset();
  abThumbScene_ = nullptr;
  abThumbTrack_.clear();
  abThumbPending_.clear();
  abThumbSyncedGen_ = 0;
  abThumbAll_ = true;
}

}  // namespace fenwa
