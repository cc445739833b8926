#include "image/decode_queue.h"

namespace svgscene {

void decodeImageTask(DecodeJob job) {
  SharedImage image = loadImageFromHref(job.href, job.base_directory, job.options);
  std::function<void()> callback;
  {
    std::lock_guard<std::mutex> lock(job.mailbox->mutex);
    job.mailbox->ready.emplace_back(job.key, std::move(image));
    callback = job.mailbox->callback;
  }
  if (callback) callback();
}

DecodeQueue::DecodeQueue(std::string label) : label_(std::move(label)) {
  worker_ = std::thread([this] { run(); });
}

DecodeQueue::~DecodeQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void DecodeQueue::submit(DecodeJob job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void DecodeQueue::wait_idle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [&] { return stop_ || (jobs_.empty() && !busy_); });
}

void DecodeQueue::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
    if (stop_) break;
    DecodeJob job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    decodeImageTask(std::move(job));
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  busy_ = false;
  idle_.notify_all();
}

}  // namespace svgscene
