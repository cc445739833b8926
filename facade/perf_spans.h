// Timed sections of the drawing paths: a span is begun, ended with a count, and its (kind, count,
// milliseconds) kept in a small ring that the diagnostics read. Linux has no signposts: the span's
// signpost identity is a process-wide serial number, kept so records can be told apart.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fenwa {

struct FNWAPerfSpan {
  std::chrono::steady_clock::time_point start;
  std::uint64_t signpost = 0;
  std::string kind;
  std::int64_t extra = -1;  // the count a scoped span closes with; -1 when none was set
};

struct FNWAPerfRecord {
  std::string kind;
  std::int64_t count = 0;
  double ms = 0;
};

inline constexpr std::size_t kFNWAPerfRingSize = 512;

FNWAPerfSpan FNWAPerfSpanBegin(std::string_view kind);
// Records (kind, count, elapsed ms) in the ring, overwriting the oldest record when it is full;
// returns the elapsed milliseconds. Safe from any thread.
double FNWAPerfSpanEnd(const FNWAPerfSpan& span, std::int64_t count);
// Ends a span with its own extra count.
double fnwa_perf_span_close(const FNWAPerfSpan& span);

// The ring's records, oldest first (at most kFNWAPerfRingSize).
std::vector<FNWAPerfRecord> FNWAPerfRingSnapshot();

// Closes its span with fnwa_perf_span_close when it goes out of scope, on every exit.
class FNWAScopedPerfSpan {
 public:
  explicit FNWAScopedPerfSpan(std::string_view kind) : span_(FNWAPerfSpanBegin(kind)) {}
  ~FNWAScopedPerfSpan() { fnwa_perf_span_close(span_); }
  FNWAScopedPerfSpan(const FNWAScopedPerfSpan&) = delete;
  FNWAScopedPerfSpan& operator=(const FNWAScopedPerfSpan&) = delete;
  void set_extra(std::int64_t count) { span_.extra = count; }

 private:
  FNWAPerfSpan span_;
};

}  // namespace fenwa
