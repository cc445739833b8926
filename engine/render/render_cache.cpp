#include "render/render_cache.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace svgscene {

std::uint64_t image_hash(std::uint64_t seed, std::string_view bytes) {
  constexpr std::uint64_t phi = 0x9E3779B97F4A7C15ull;
  const std::size_t n = bytes.size();
  std::uint64_t h = seed ^ ((static_cast<std::uint64_t>(n) + 1) * phi);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w = 0;
    for (int k = 7; k >= 0; --k) w = (w << 8) | static_cast<unsigned char>(bytes[i + k]);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  std::uint64_t t = 0;
  for (std::size_t k = n; k > i; --k) t = (t << 8) | static_cast<unsigned char>(bytes[k - 1]);
  h = (h ^ t) * 0x94D049BB133111EBull;
  h ^= h >> 29;
  return h;
}

std::uint64_t image_key(std::string_view href, std::string_view base_directory) {
  if (is_data_url(href)) return image_hash(0x5EED, href);
  return image_hash(image_hash(0xF11E, base_directory), href);
}

std::int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

static std::uint64_t image_bytes(const SharedImage& img) {
  if (!img) return 0;
  return static_cast<std::uint64_t>(cairo_image_surface_get_width(img.get())) *
         static_cast<std::uint64_t>(cairo_image_surface_get_height(img.get())) * 4;
}

SceneRenderImageCache::~SceneRenderImageCache() {
  if (mailbox) {
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    mailbox->callback = nullptr;
  }
  queue.reset();
  mailbox.reset();
}

bool SceneRenderImageCache::drain() {
  if (!mailbox) return false;
  std::vector<std::pair<std::uint64_t, SharedImage>> ready;
  {
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    ready.swap(mailbox->ready);
  }
  for (auto& [key, image] : ready) {
    auto it = entries.find(key);
    if (it == entries.end()) continue;
    ImageEntry& e = it->second;
    e.decoding = false;
    if (image) {
      sub_bytes(total_bytes, e.bytes);
      e.image = std::move(image);
      e.scaled = nullptr;
      e.bytes = image_bytes(e.image);
      total_bytes += e.bytes;
    } else {
      e.failed = true;
    }
  }
  return !ready.empty();
}

void SceneRenderImageCache::set_async(std::function<void()> ready) {
  if (ready) {
    if (!mailbox) mailbox = std::make_shared<SceneRenderImageMailbox>();
    {
      std::lock_guard<std::mutex> lock(mailbox->mutex);
      mailbox->callback = std::move(ready);
    }
    if (!queue) queue = std::make_unique<DecodeQueue>("fenwa.com.image-decode");
    return;
  }
  if (mailbox) {
    std::lock_guard<std::mutex> lock(mailbox->mutex);
    mailbox->callback = nullptr;
  }
  mailbox.reset();
  for (auto& [key, e] : entries) e.decoding = false;
}

void SceneRenderImageCache::trim() {
  if (total_bytes <= kImageTrimAbove) return;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> order;  // (stamp, key)
  for (const auto& [key, e] : entries)
    if (e.image && e.stamp + 2 < render_counter) order.emplace_back(e.stamp, key);
  std::sort(order.begin(), order.end());
  for (const auto& [stamp, key] : order) {
    if (total_bytes <= kImageTrimTo) break;
    erase_entry(key);
  }
}

void SceneRenderImageCache::erase_entry(std::uint64_t key) {
  auto it = entries.find(key);
  if (it == entries.end()) return;
  sub_bytes(total_bytes, it->second.bytes);
  entries.erase(it);
}

void SceneRenderImageCache::clear() {
  entries.clear();
  node_keys.clear();
  total_bytes = 0;
}

void RasterUnitCache::trim() {
  if (total_bytes <= kRasterTrimAbove) return;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> order;  // (stamp, id)
  for (const auto& [id, e] : entries)
    if (e.image && e.stamp < frame_stamp) order.emplace_back(e.stamp, id);
  std::sort(order.begin(), order.end());
  for (const auto& [stamp, id] : order) {
    if (total_bytes <= kRasterTrimTo) break;
    auto it = entries.find(id);
    sub_bytes(total_bytes, it->second.bytes);
    entries.erase(it);
  }
}

void RasterUnitCache::clear() {
  entries.clear();
  total_bytes = 0;
}

void RasterUnitCache::mark_all_dirty() {
  for (auto& [id, e] : entries) e.dirty = true;
}

}  // namespace svgscene
