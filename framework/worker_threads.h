// Threads the application starts for short background jobs (notice
// downloads). They are joined, never detached: a job still running when the
// program ends is waited for before what it uses is torn down.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CWorkerThreads {
 public:
  CWorkerThreads() = default;
  CWorkerThreads(const CWorkerThreads&) = delete;
  CWorkerThreads& operator=(const CWorkerThreads&) = delete;
  ~CWorkerThreads() { JoinAll(); }

  // Runs `job` on a thread of its own; first joins the jobs that have ended,
  // so a long session does not keep their stacks.
  void Start(std::function<void()> job) {
    JoinFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([job = std::move(job), finished] {
      job();
      finished->store(true, std::memory_order_release);
    });
    workers_.push_back({std::move(thread), std::move(finished)});
  }

  void JoinAll() {
    for (Worker& worker : workers_) worker.thread.join();
    workers_.clear();
  }

  size_t Count() const { return workers_.size(); }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  void JoinFinished() {
    std::erase_if(workers_, [](Worker& worker) {
      if (!worker.finished->load(std::memory_order_acquire)) return false;
      worker.thread.join();
      return true;
    });
  }

  std::vector<Worker> workers_;
};
