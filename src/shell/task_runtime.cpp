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
// so tasks spawned by tasks during the join still run. A worker starts only when a task finds none
// idle, so a program that runs no asynchronous command has no worker thread.
struct TaskRuntime::Impl {
  explicit Impl(std::size_t threads) : limit(threads) {}

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      ready.wait(lock, [this] { return joining || !tasks.empty(); });
      --idle;
      if (tasks.empty()) return;
      {
        UniqueFunction<void()> task = std::move(tasks.front());
        tasks.pop_front();
        lock.unlock();
        run_guarded(task);
      }
      lock.lock();
    }
  }

  // With the mutex held, before `task` joins the queue.
  bool needs_worker() const { return !joining && idle <= tasks.size() && workers.size() < limit; }

  const std::size_t limit;
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<UniqueFunction<void()>> tasks;
  std::size_t idle = 0;  // workers waiting for a task
  bool joining = false;
  std::vector<std::thread> workers;  // changes only under the mutex and never once joining
};

TaskRuntime::TaskRuntime(std::size_t threads) : impl_(std::make_unique<Impl>(pool_size(threads))) {}

TaskRuntime::~TaskRuntime() { join(); }

void TaskRuntime::spawn(UniqueFunction<void()> task) {
  {
    std::lock_guard lock(impl_->mutex);
    // A worker that cannot be started throws here, before the task is queued where none would run it.
    if (impl_->needs_worker()) impl_->workers.emplace_back([impl = impl_.get()] { impl->work(); });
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
