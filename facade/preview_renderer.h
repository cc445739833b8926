// Small previews for the palettes and the welcome window, drawn away from the calling thread on
// one serial queue, kept in a small least-recently-used cache, with channels and tickets so that
// only a preview area's newest request is drawn. There is no GPU here: every render takes the
// CPU raster path.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace fenwa {

// A drawn preview: premultiplied BGRA pixels (cairo's ARGB32 in memory on little-endian hosts).
struct PreviewPixels {
  int width = 0;
  int height = 0;
  std::size_t row_bytes = 0;
  std::vector<std::uint8_t> data;
  std::size_t byte_size() const { return row_bytes * static_cast<std::size_t>(height); }
};
using PreviewImagePtr = std::shared_ptr<const PreviewPixels>;

// What a completion receives: the pixels and their size in points (pixels / scale).
struct PreviewImage {
  PreviewImagePtr pixels;
  double point_width = 0;
  double point_height = 0;
};

struct PreviewCacheKey {
  std::uint64_t text_hash = 0;
  std::uint64_t text_length = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool normalize = false;
  bool operator==(const PreviewCacheKey&) const = default;
};
struct PreviewCacheKeyHash {
  std::size_t operator()(const PreviewCacheKey& k) const;
};

class FNWAPreviewRenderer {
 public:
  using Completion = std::function<void(std::optional<PreviewImage>)>;

  static constexpr std::size_t kMaxEntries = 300;
  static constexpr std::uint64_t kMaxCacheBytes = 50'331'648;  // 48 MiB
  static constexpr std::uint64_t kMaxImageBytes = 12'582'912;  // 12 MiB
  static constexpr double kMaxSide = 4096;

  // The one renderer of the process, made on first use; it lives until the process ends.
  static FNWAPreviewRenderer& shared();

  // A renderer of its own (what `shared` makes); its queue stops when it is destroyed.
  FNWAPreviewRenderer();
  ~FNWAPreviewRenderer();
  FNWAPreviewRenderer(const FNWAPreviewRenderer&) = delete;
  FNWAPreviewRenderer& operator=(const FNWAPreviewRenderer&) = delete;

  // The channel's next ticket; the first of a channel is 1.
  std::uint64_t beginRequestOnChannel(const std::string& channel);
  // True without a channel, for a channel without tickets, or when the ticket is its newest.
  bool isCurrent(const std::string* channel, std::uint64_t ticket);

  PreviewImagePtr cachedImageForKey(const PreviewCacheKey& key);
  void storeImage(const PreviewImagePtr& image, const PreviewCacheKey& key);
  void purgeCache();
  std::size_t cacheEntries();
  std::uint64_t cacheBytes();

  // Always null: no GPU context exists here.
  void* gpuContext();

  // Draws at once on the calling thread (only the queue calls it). Backend 0 automatic, 1 GPU
  // only (nothing here), anything else CPU.
  PreviewImagePtr renderNow(const std::string& svg, double fit_w, double fit_h, bool normalize,
                            long backend, double* ms, bool* used_gpu);

  // The asynchronous entry: the completion runs exactly once, on the calling thread for an
  // immediate answer (invalid request, cache hit), else on the queue.
  void renderSVG(const std::string& svg, double fit_w, double fit_h, double scale, bool normalize,
                 const std::string* channel, std::uint64_t ticket, Completion completion);

  // Draws synchronously on the queue, bypassing the cache. Must not be called from the queue.
  PreviewImagePtr copyImageForSVG(const std::string& svg, double fit_w, double fit_h,
                                  bool normalize, long backend, double* ms, bool* used_gpu);

  std::string lastBackendName();

 private:
  void enqueue(std::function<void()> job);
  void run_queue();

  std::mutex lock_;  // tickets, cache, last backend
  std::unordered_map<std::string, std::uint64_t> tickets_;
  using Entry = std::pair<PreviewCacheKey, PreviewImagePtr>;
  std::list<Entry> lru_;
  std::unordered_map<PreviewCacheKey, std::list<Entry>::iterator, PreviewCacheKeyHash> index_;
  std::uint64_t cache_bytes_ = 0;
  std::string last_backend_ = "—";

  // Queue state; only the queue thread renders.
  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread worker_;
  bool logged_no_gpu_ = false;  // queue thread only
};

}  // namespace fenwa
