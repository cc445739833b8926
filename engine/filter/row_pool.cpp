#include "filter/row_pool.h"

#include <algorithm>

namespace svgscene {
namespace {

// Set while a thread executes a chunk, so a nested run stays on that thread instead of waiting
// for workers that are busy with the outer run.
thread_local bool tl_in_run = false;

}  // namespace

RowPool::RowPool(int threads) {
  if (threads < 0) {
    const unsigned hw = std::thread::hardware_concurrency();
    threads = hw > 1 ? static_cast<int>(std::min(hw, 16u)) - 1 : 0;
  }
  workers_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { worker_loop(); });
}

RowPool::~RowPool() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
}

RowPool& RowPool::shared() {
  static RowPool pool;  // one-time initialisation; lives until exit
  return pool;
}

void RowPool::work_on_job(std::unique_lock<std::mutex>& lock) {
  // Takes chunks until none are left; `lock` holds m_ on entry and on return.
  while (next_ < count_) {
    const int begin = next_;
    const int end = std::min(count_, begin + chunk_);
    next_ = end;
    const auto* fn = fn_;
    lock.unlock();
    tl_in_run = true;
    (*fn)(begin, end);
    tl_in_run = false;
    lock.lock();
  }
}

void RowPool::worker_loop() {
  std::uint64_t seen = 0;
  std::unique_lock<std::mutex> lock(m_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    ++busy_;
    work_on_job(lock);
    if (--busy_ == 0) done_.notify_all();
  }
}

void RowPool::run(int count, const std::function<void(int, int)>& fn, int min_chunk) {
  if (count <= 0) return;
  min_chunk = std::max(1, min_chunk);
  if (workers_.empty() || tl_in_run || count <= min_chunk) {
    fn(0, count);
    return;
  }
  std::unique_lock<std::mutex> submit(submit_, std::try_to_lock);
  if (!submit.owns_lock()) {
    fn(0, count);
    return;
  }
  // About four chunks per thread balances uneven rows without much hand-out traffic.
  const int threads = concurrency();
  const int chunk = std::max(min_chunk, (count + threads * 4 - 1) / (threads * 4));
  {
    std::lock_guard<std::mutex> lock(m_);
    fn_ = &fn;
    count_ = count;
    chunk_ = chunk;
    next_ = 0;
    ++generation_;
  }
  wake_.notify_all();
  std::unique_lock<std::mutex> lock(m_);
  work_on_job(lock);
  // Workers that woke late may still hold a chunk; wait until every one has left the job.
  done_.wait(lock, [&] { return busy_ == 0; });
  fn_ = nullptr;
  count_ = 0;
  next_ = 0;
}

}  // namespace svgscene
