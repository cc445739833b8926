#include "facade/preview_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>

#include "export/export_log.h"
#include "export/export_raster.h"

namespace fenwa {
namespace {

constexpr std::uint64_t kGolden = 0x9e3779b97f4a7c15ull;

PreviewCacheKey make_key(const std::string& svg, double fit_w, double fit_h, bool normalize) {
  PreviewCacheKey k;
  k.text_hash = std::hash<std::string>{}(svg);
  k.text_length = svg.size();
  k.width = static_cast<std::int32_t>(std::lround(std::min(fit_w, 2.0e9)));
  k.height = static_cast<std::int32_t>(std::lround(std::min(fit_h, 2.0e9)));
  k.normalize = normalize;
  return k;
}

PreviewImage wrap(PreviewImagePtr pixels, double scale) {
  PreviewImage image;
  image.point_width = pixels->width / scale;
  image.point_height = pixels->height / scale;
  image.pixels = std::move(pixels);
  return image;
}

bool valid_request(const std::string& svg, double fit_w, double fit_h) {
  return !svg.empty() && fit_w >= 1 && fit_h >= 1;  // NaN fails too
}

}  // namespace

std::size_t PreviewCacheKeyHash::operator()(const PreviewCacheKey& k) const {
  std::uint64_t h = k.text_hash;
  h ^= k.text_length + kGolden + (h << 6) + (h >> 2);
  const std::uint64_t p = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.width)) << 32) |
                          static_cast<std::uint64_t>(static_cast<std::int64_t>(k.height));
  h ^= static_cast<std::uint64_t>(k.normalize) ^ (p + kGolden + (h << 6) + (h >> 2));
  return static_cast<std::size_t>(h);
}

FNWAPreviewRenderer& FNWAPreviewRenderer::shared() {
  // Made once, never freed: the queue serves the process until it ends.
  static FNWAPreviewRenderer* renderer = new FNWAPreviewRenderer();
  return *renderer;
}

FNWAPreviewRenderer::FNWAPreviewRenderer() : worker_([this] { run_queue(); }) {}

FNWAPreviewRenderer::~FNWAPreviewRenderer() {
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    stopping_ = true;
  }
  queue_cv_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void FNWAPreviewRenderer::enqueue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    jobs_.push_back(std::move(job));
  }
  queue_cv_.notify_one();
}

void FNWAPreviewRenderer::run_queue() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> g(queue_mutex_);
      queue_cv_.wait(g, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and everything queued has run
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

std::uint64_t FNWAPreviewRenderer::beginRequestOnChannel(const std::string& channel) {
  std::lock_guard<std::mutex> g(lock_);
  return ++tickets_[channel];
}

bool FNWAPreviewRenderer::isCurrent(const std::string* channel, std::uint64_t ticket) {
  if (channel == nullptr) return true;
  std::lock_guard<std::mutex> g(lock_);
  const auto it = tickets_.find(*channel);
  return it == tickets_.end() || it->second == ticket;
}

PreviewImagePtr FNWAPreviewRenderer::cachedImageForKey(const PreviewCacheKey& key) {
  std::lock_guard<std::mutex> g(lock_);
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second);
  return it->second->second;
}

void FNWAPreviewRenderer::storeImage(const PreviewImagePtr& image, const PreviewCacheKey& key) {
  if (!image) return;
  const std::uint64_t bytes = image->byte_size();
  if (bytes > kMaxImageBytes) return;
  std::lock_guard<std::mutex> g(lock_);
  if (index_.count(key) > 0) return;
  lru_.emplace_front(key, image);
  index_[key] = lru_.begin();
  cache_bytes_ += bytes;
  while (!lru_.empty() && (lru_.size() > kMaxEntries || cache_bytes_ > kMaxCacheBytes)) {
    cache_bytes_ -= lru_.back().second->byte_size();
    index_.erase(lru_.back().first);
    lru_.pop_back();
  }
}

void FNWAPreviewRenderer::purgeCache() {
  std::lock_guard<std::mutex> g(lock_);
  lru_.clear();
  index_.clear();
  cache_bytes_ = 0;
}

std::size_t FNWAPreviewRenderer::cacheEntries() {
  std::lock_guard<std::mutex> g(lock_);
  return lru_.size();
}

std::uint64_t FNWAPreviewRenderer::cacheBytes() {
  std::lock_guard<std::mutex> g(lock_);
  return cache_bytes_;
}

void* FNWAPreviewRenderer::gpuContext() { return nullptr; }

PreviewImagePtr FNWAPreviewRenderer::renderNow(const std::string& svg, double fit_w, double fit_h,
                                               bool normalize, long backend, double* ms,
                                               bool* used_gpu) {
  if (used_gpu != nullptr) *used_gpu = false;
  const auto start = std::chrono::steady_clock::now();
  const double k =
      std::min({kMaxSide / std::max(fit_h, 1.0), kMaxSide / std::max(fit_w, 1.0), 1.0});
  svgexport::RasterParams p;
  p.dpi = 150;
  p.normalize = normalize;
  p.fit_width = std::max(fit_w * k, 1.0);
  p.fit_height = std::max(fit_h * k, 1.0);
  PreviewImagePtr result;
  bool cpu = backend != 0 && backend != 1;
  if (!cpu && gpuContext() == nullptr) {
    if (!logged_no_gpu_) {
      logged_no_gpu_ = true;
      svgexport::export_log(
          "[KT-6808] preview renderer: no Metal context — palette previews on CPU raster");
    }
    cpu = backend == 0;  // GPU only: nothing to draw with
  }
  if (cpu) {
    try {
      int w = 0, h = 0;
      svgscene::CairoSurface surface = svgexport::render_surface(
          svg, ".", p, svgexport::SurfaceFactory{}, nullptr, &w, &h, nullptr);
      if (surface && cairo_surface_get_type(surface.get()) == CAIRO_SURFACE_TYPE_IMAGE) {
        auto pixels = std::make_shared<PreviewPixels>();
        pixels->width = cairo_image_surface_get_width(surface.get());
        pixels->height = cairo_image_surface_get_height(surface.get());
        pixels->row_bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
        const unsigned char* src = cairo_image_surface_get_data(surface.get());
        pixels->data.assign(src, src + pixels->byte_size());
        result = std::move(pixels);
      }
    } catch (const std::exception&) {
      result = nullptr;
    }
  }
  if (ms != nullptr)
    *ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (result) {
    std::lock_guard<std::mutex> g(lock_);
    last_backend_ = "CPU";
  }
  return result;
}

void FNWAPreviewRenderer::renderSVG(const std::string& svg, double fit_w, double fit_h,
                                    double scale, bool normalize, const std::string* channel,
                                    std::uint64_t ticket, Completion completion) {
  if (!valid_request(svg, fit_w, fit_h)) {
    completion(std::nullopt);
    return;
  }
  if (!(scale > 0)) scale = 1;
  auto text = std::make_shared<const std::string>(svg);
  const PreviewCacheKey key = make_key(*text, fit_w, fit_h, normalize);
  if (PreviewImagePtr hit = cachedImageForKey(key)) {
    completion(wrap(std::move(hit), scale));
    return;
  }
  std::optional<std::string> chan;
  if (channel != nullptr) chan = *channel;
  enqueue([this, text, key, fit_w, fit_h, scale, normalize, chan, ticket,
           completion = std::move(completion)] {
    if (!isCurrent(chan ? &*chan : nullptr, ticket)) {
      completion(std::nullopt);
      return;
    }
    PreviewImagePtr image = cachedImageForKey(key);
    if (!image) {
      image = renderNow(*text, fit_w, fit_h, normalize, 0, nullptr, nullptr);
      if (!image) {
        completion(std::nullopt);
        return;
      }
      storeImage(image, key);
    }
    completion(wrap(std::move(image), scale));
  });
}

PreviewImagePtr FNWAPreviewRenderer::copyImageForSVG(const std::string& svg, double fit_w,
                                                     double fit_h, bool normalize, long backend,
                                                     double* ms, bool* used_gpu) {
  if (!valid_request(svg, fit_w, fit_h)) return nullptr;
  std::promise<PreviewImagePtr> done;
  std::future<PreviewImagePtr> result = done.get_future();
  double ms_out = 0;
  bool gpu_out = false;
  enqueue(
      [&] { done.set_value(renderNow(svg, fit_w, fit_h, normalize, backend, &ms_out, &gpu_out)); });
  PreviewImagePtr image = result.get();
  if (ms != nullptr) *ms = ms_out;
  if (used_gpu != nullptr) *used_gpu = gpu_out;
  return image;
}

std::string FNWAPreviewRenderer::lastBackendName() {
  std::lock_guard<std::mutex> g(lock_);
  return last_backend_;
}

}  // namespace fenwa
