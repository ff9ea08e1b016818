#include "shell/task_runtime.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velomarch::shell {
namespace {
std::size_t pool_size(std::size_t requested) {
  if (requested) return requested;
  return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

void run_guarded(UniqueFunction<void()>& task) {
  // An escaping exception would end the worker and the process; whatever the task owned (a
  // reply route among it) has been released by the time it lands here.
  try {
    task();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velomarch: an asynchronous task failed: %s\n", e.what());
  } catch (...) {
    std::fputs("velomarch: an asynchronous task failed\n", stderr);
  }
}
}  // namespace

// One queue, a few workers; workers leave only once the runtime is joined and the queue is empty,
// so tasks spawned by tasks during the join still run.
struct TaskRuntime::Impl {
  explicit Impl(std::size_t threads) {
    workers.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
  }

  void work() {
    for (;;) {
      UniqueFunction<void()> task;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [this] { return joining || !tasks.empty(); });
        if (tasks.empty()) return;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      run_guarded(task);
    }
  }

  std::mutex mutex;
  std::condition_variable ready;
  std::deque<UniqueFunction<void()>> tasks;
  bool joining = false;
  std::vector<std::thread> workers;
};

TaskRuntime::TaskRuntime(std::size_t threads) : impl_(std::make_unique<Impl>(pool_size(threads))) {}

TaskRuntime::~TaskRuntime() { join(); }

void TaskRuntime::spawn(UniqueFunction<void()> task) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->tasks.push_back(std::move(task));
  }
  impl_->ready.notify_one();
}

void TaskRuntime::join() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->joining = true;
  }
  impl_->ready.notify_all();
  for (auto& worker : impl_->workers)
    if (worker.joinable()) worker.join();
}

}  // namespace velomarch::shell
