#include "facade/preview_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace fenwa {
namespace {

const std::string kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'><rect width='200' "
    "height='100' fill='red'/></svg>";

std::optional<PreviewImage> render_sync(FNWAPreviewRenderer& r, const std::string& svg, double w,
                                        double h, double scale,
                                        const std::string* channel = nullptr,
                                        std::uint64_t ticket = 0) {
  std::promise<std::optional<PreviewImage>> done;
  auto f = done.get_future();
  r.renderSVG(svg, w, h, scale, false, channel, ticket,
              [&](std::optional<PreviewImage> img) { done.set_value(std::move(img)); });
  return f.get();
}

PreviewImagePtr pixels(int w, int h) {
  auto p = std::make_shared<PreviewPixels>();
  p->width = w;
  p->height = h;
  p->row_bytes = static_cast<std::size_t>(w) * 4;
  return p;
}

TEST(PreviewRenderer, InvalidRequestsAnswerAtOnce) {
  FNWAPreviewRenderer r;
  int calls = 0;
  bool got = true;
  r.renderSVG("", 10, 10, 1, false, nullptr, 0, [&](std::optional<PreviewImage> i) {
    ++calls;
    got = i.has_value();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(got);
  r.renderSVG(kSvg, 0.5, 100, 1, false, nullptr, 0, [&](std::optional<PreviewImage> i) {
    ++calls;
    got = i.has_value();
  });
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(got);
  EXPECT_FALSE(render_sync(r, "<g/>", 10, 10, 1));  // no svg root
  EXPECT_EQ(r.cacheEntries(), 0u);
}

TEST(PreviewRenderer, ScalesShareOneCacheEntry) {
  FNWAPreviewRenderer r;
  EXPECT_EQ(r.lastBackendName(), "—");
  const auto one = render_sync(r, kSvg, 100, 100, 1);
  const auto two = render_sync(r, kSvg, 100, 100, 2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->pixels, two->pixels);
  EXPECT_EQ(one->pixels->width, 100);
  EXPECT_EQ(one->pixels->height, 50);
  EXPECT_DOUBLE_EQ(two->point_width, 50);
  EXPECT_EQ(r.cacheEntries(), 1u);
  EXPECT_EQ(r.lastBackendName(), "CPU");
  // The red fill arrives premultiplied BGRA.
  const std::uint8_t* px = one->pixels->data.data();
  EXPECT_EQ(px[2], 255);
  EXPECT_EQ(px[3], 255);
}

TEST(PreviewRenderer, LargeBoxesAreCapped) {
  FNWAPreviewRenderer r;
  bool gpu = true;
  const PreviewImagePtr img = r.copyImageForSVG(kSvg, 10000, 5000, false, 0, nullptr, &gpu);
  ASSERT_TRUE(img);
  EXPECT_FALSE(gpu);
  EXPECT_LE(img->width, 4096);
  EXPECT_LE(img->height, 2048);
  EXPECT_EQ(r.cacheEntries(), 0u);  // the synchronous path bypasses the cache
  EXPECT_FALSE(r.copyImageForSVG(kSvg, 10, 10, false, 1, nullptr, nullptr));  // GPU only: none here
}

TEST(PreviewRenderer, StaleTicketsSkipTheirRender) {
  FNWAPreviewRenderer r;
  const std::string channel = "brush.options";
  EXPECT_TRUE(r.isCurrent(&channel, 7));  // no tickets yet
  const std::uint64_t t1 = r.beginRequestOnChannel(channel);
  const std::uint64_t t2 = r.beginRequestOnChannel(channel);
  const std::uint64_t t3 = r.beginRequestOnChannel(channel);
  EXPECT_EQ(t1, 1u);
  EXPECT_EQ(t3, 3u);
  EXPECT_FALSE(render_sync(r, kSvg, 40, 40, 1, &channel, t1));
  EXPECT_FALSE(render_sync(r, kSvg, 41, 40, 1, &channel, t2));
  EXPECT_TRUE(render_sync(r, kSvg, 42, 40, 1, &channel, t3));
  EXPECT_TRUE(r.isCurrent(nullptr, 0));
  EXPECT_EQ(r.cacheEntries(), 1u);
}

TEST(PreviewRenderer, CacheLimits) {
  FNWAPreviewRenderer r;
  PreviewCacheKey big{1, 1, 4000, 1000, false};
  r.storeImage(pixels(4000, 1000), big);  // 16,000,000 bytes: never cached
  EXPECT_EQ(r.cacheEntries(), 0u);
  for (std::uint64_t i = 0; i < 301; ++i)
    r.storeImage(pixels(1, 1), PreviewCacheKey{i, 1, 1, 1, false});
  EXPECT_EQ(r.cacheEntries(), 300u);
  EXPECT_FALSE(r.cachedImageForKey(PreviewCacheKey{0, 1, 1, 1, false}));
  // A hit moves the entry to the front, so it survives the next eviction.
  EXPECT_TRUE(r.cachedImageForKey(PreviewCacheKey{1, 1, 1, 1, false}));
  r.storeImage(pixels(1, 1), PreviewCacheKey{1000, 1, 1, 1, false});
  EXPECT_TRUE(r.cachedImageForKey(PreviewCacheKey{1, 1, 1, 1, false}));
  EXPECT_FALSE(r.cachedImageForKey(PreviewCacheKey{2, 1, 1, 1, false}));
  r.purgeCache();
  EXPECT_EQ(r.cacheEntries(), 0u);
  EXPECT_EQ(r.cacheBytes(), 0u);
}

}  // namespace
}  // namespace fenwa
