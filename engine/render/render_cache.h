// The renderer's caches that outlive a render: decoded images (with the asynchronous hand-over),
// raster units, and mesh rasters. All are keyed by node id or image key and dropped per id when
// nodes change. Budgets are hysteresis pairs: trimmed above the upper bound down to the lower.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "image/decode_queue.h"
#include "image/image_decode.h"
#include "render/render_bounds.h"
#include "scene/geometry.h"

namespace svgscene {

inline constexpr std::uint64_t kImageTrimAbove = 768ull << 20;
inline constexpr std::uint64_t kImageTrimTo = 512ull << 20;
inline constexpr std::uint64_t kRasterTrimAbove = 512ull << 20;
inline constexpr std::uint64_t kRasterTrimTo = 384ull << 20;

// Subtracts with a floor at 0.
inline void sub_bytes(std::uint64_t& total, std::uint64_t n) { total = total > n ? total - n : 0; }

// The string hash of image keys (seeded, 8-byte little-endian words).
std::uint64_t image_hash(std::uint64_t seed, std::string_view bytes);
// A reference's image key: data URLs are keyed by their text alone, files also by the folder.
std::uint64_t image_key(std::string_view href, std::string_view base_directory);

struct ImageEntry {
  SharedImage image;
  bool decoding = false;
  bool failed = false;
  bool from_file = false;
  std::uint64_t bytes = 0;
  std::uint64_t stamp = 0;
  // A Mitchell-downscaled copy for drawing far below the picture's size (not counted in bytes:
  // it is at most the size the picture is shown at).
  SharedImage scaled;
  // Serialises the synchronous fill of this entry between the walkers of a parallel render.
  std::shared_ptr<std::mutex> fill = std::make_shared<std::mutex>();
};

class SceneRenderImageCache {
 public:
  SceneRenderImageCache() = default;
  ~SceneRenderImageCache();
  SceneRenderImageCache(const SceneRenderImageCache&) = delete;
  SceneRenderImageCache& operator=(const SceneRenderImageCache&) = delete;

  // Moves finished decodes into the entries; true when anything was delivered.
  bool drain();
  void set_async(std::function<void()> ready);
  // Entries above the budget not drawn in the last three renders go, oldest first.
  void trim();
  // Drops every entry (the counter, mailbox and queue stay).
  void clear();
  void erase_entry(std::uint64_t key);

  std::unordered_map<std::uint64_t, ImageEntry> entries;
  std::unordered_map<std::uint64_t, std::uint64_t> node_keys;
  std::shared_ptr<SceneRenderImageMailbox> mailbox;
  std::unique_ptr<DecodeQueue> queue;
  std::uint64_t total_bytes = 0;
  std::uint64_t render_counter = 0;
  // Held by drawImage while it reads or changes the tables: the walkers of one parallel render
  // share the cache.
  std::mutex mutex;
};

struct RasterEntry {
  SharedImage image;
  double scale = 0;  // negative: never cached
  Rect rect;         // world rectangle, snapped to the scale's pixel grid
  std::vector<std::uint64_t> key_path;
  std::uint64_t stamp = 0;
  std::uint64_t bytes = 0;
  bool dirty = false;
  bool recently_changed = false;
  bool pending_image = false;
  std::int64_t change_time = 0;  // steady clock, nanoseconds
};

struct RasterUnitCache {
  std::unordered_map<std::uint64_t, RasterEntry> entries;
  std::uint64_t total_bytes = 0;
  std::uint64_t frame_stamp = 0;
  std::mutex mutex;  // the walkers of a parallel render share the cache

  void trim();
  void clear();
  void mark_all_dirty();
};

struct MeshRasterEntry {
  Rect box;
  SharedImage image;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct DiffusionEntry;  // render/mesh_paint.h

struct MeshCache {
  std::unordered_map<std::uint64_t, MeshRasterEntry> rasters;
  std::unordered_map<std::uint64_t, std::shared_ptr<DiffusionEntry>> fills;
  std::unordered_map<std::uint64_t, std::shared_ptr<DiffusionEntry>> strokes;
  std::mutex mutex;
  void clear() {
    rasters.clear();
    fills.clear();
    strokes.clear();
  }
};

// Bounds kept between renders: geometry boxes per node (dropped per changed node), paint boxes and
// clip reaches (emptied whenever the scene's revision or the view's key changes).
struct BoundsCaches {
  std::unordered_map<std::uint64_t, GeometryBounds> geometry;
  std::unordered_map<std::uint64_t, BoundsResult> paint;
  std::unordered_map<std::uint64_t, BoundsResult> clip;
  std::uint64_t revision_key = ~0ull;
  std::uint64_t view_key = 0;
};

std::int64_t steady_now_ns();

}  // namespace svgscene
