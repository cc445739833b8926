// A small pool of worker threads that splits a range of rows into chunks and runs them at once.
// Work is divided by rows only, never by reductions across rows, so any row function that writes
// only its own rows gives the same pixels on one thread or many.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace svgscene {

class RowPool {
 public:
  // `threads` workers besides the caller; negative: one fewer than the hardware threads, at most
  // 15. A pool of 0 workers runs everything on the caller.
  explicit RowPool(int threads = -1);
  ~RowPool();
  RowPool(const RowPool&) = delete;
  RowPool& operator=(const RowPool&) = delete;

  // Threads that take part in a run, the caller included.
  int concurrency() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls fn(begin, end) on disjoint chunks covering [0, count), at least `min_chunk` rows each
  // (the last may be shorter), and returns when all are done. Runs on the caller alone when the
  // range is small, when called from inside a run, or when another thread's run is in progress.
  void run(int count, const std::function<void(int, int)>& fn, int min_chunk = 1);

  // The process-wide pool, made on first use (thread-safe one-time initialisation) and kept
  // until exit. The filter engine uses it; the renderer's tiles may share it.
  static RowPool& shared();

 private:
  void worker_loop();
  void work_on_job(std::unique_lock<std::mutex>& lock);

  std::vector<std::thread> workers_;
  std::mutex submit_;  // one run at a time; a second caller works alone
  std::mutex m_;
  std::condition_variable wake_;
  std::condition_variable done_;
  bool stop_ = false;
  std::uint64_t generation_ = 0;
  // The current job, valid while a run is in progress.
  const std::function<void(int, int)>* fn_ = nullptr;
  int count_ = 0;
  int chunk_ = 1;
  int next_ = 0;  // next row to hand out (guarded by m_)
  int busy_ = 0;  // workers still inside the current job
};

// Runs `fn` over [0, count) with `pool` when there is one, else on the caller.
inline void run_rows(RowPool* pool, int count, const std::function<void(int, int)>& fn,
                     int min_chunk = 1) {
  if (count <= 0) return;
  if (pool) {
    pool->run(count, fn, min_chunk);
  } else {
    fn(0, count);
  }
}

}  // namespace svgscene
