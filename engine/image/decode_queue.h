// The renderer's serial image-decode worker and the mailbox through which decoded pictures come
// back to the rendering thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "image/image_loader.h"

namespace svgscene {

// Shared by the image cache and every decode job in flight; the only structure the worker and
// the rendering thread both touch.
struct SceneRenderImageMailbox {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, SharedImage>> ready;
  std::function<void()> callback;
};

struct DecodeJob {
  std::shared_ptr<SceneRenderImageMailbox> mailbox;
  std::uint64_t key = 0;
  std::string href;
  std::string base_directory;
  ImageLoadOptions options;
};

// Decodes one job and posts (key, picture or null) into its mailbox; calls the mailbox's ready
// callback outside the lock.
void decodeImageTask(DecodeJob job);

// One worker thread running jobs in submission order. Destroying the queue drops the jobs not yet
// started and waits for the running one.
class DecodeQueue {
 public:
  explicit DecodeQueue(std::string label);
  ~DecodeQueue();
  DecodeQueue(const DecodeQueue&) = delete;
  DecodeQueue& operator=(const DecodeQueue&) = delete;

  void submit(DecodeJob job);
  const std::string& label() const { return label_; }
  // Blocks until every job submitted so far has run (tests and benchmarks).
  void wait_idle();

 private:
  void run();
  std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<DecodeJob> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace svgscene
