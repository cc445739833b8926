#include "facade/perf_spans.h"

#include <array>
#include <atomic>
#include <mutex>

namespace fenwa {
namespace {

struct PerfRing {
  std::mutex lock;
  std::array<FNWAPerfRecord, kFNWAPerfRingSize> records;
  std::size_t next = 0;
  std::size_t size = 0;
};

PerfRing& ring() {
  static PerfRing* r = new PerfRing();  // never destroyed: spans may end during exit
  return *r;
}

std::atomic<std::uint64_t> g_signpost{0};

}  // namespace

FNWAPerfSpan FNWAPerfSpanBegin(std::string_view kind) {
  FNWAPerfSpan span;
  span.kind.assign(kind);
  span.signpost = g_signpost.fetch_add(1, std::memory_order_relaxed) + 1;
  span.start = std::chrono::steady_clock::now();
  return span;
}

double FNWAPerfSpanEnd(const FNWAPerfSpan& span, std::int64_t count) {
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - span.start)
          .count();
  PerfRing& r = ring();
  std::lock_guard<std::mutex> g(r.lock);
  FNWAPerfRecord& rec = r.records[r.next];
  rec.kind = span.kind;
  rec.count = count;
  rec.ms = ms;
  r.next = (r.next + 1) % kFNWAPerfRingSize;
  if (r.size < kFNWAPerfRingSize) ++r.size;
  return ms;
}

double fnwa_perf_span_close(const FNWAPerfSpan& span) { return FNWAPerfSpanEnd(span, span.extra); }

std::vector<FNWAPerfRecord> FNWAPerfRingSnapshot() {
  PerfRing& r = ring();
  std::lock_guard<std::mutex> g(r.lock);
  std::vector<FNWAPerfRecord> out;
  out.reserve(r.size);
  const std::size_t first = (r.next + kFNWAPerfRingSize - r.size) % kFNWAPerfRingSize;
  for (std::size_t i = 0; i < r.size; ++i)
    out.push_back(r.records[(first + i) % kFNWAPerfRingSize]);
  return out;
}

}  // namespace fenwa
