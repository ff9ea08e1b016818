#include "platform/chromium/task_loop.hpp"

namespace velomarch::chromium {

TaskLoop::TaskLoop() : owner_(std::this_thread::get_id()) {}

void TaskLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskLoop::quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
}

bool TaskLoop::run_one(std::chrono::steady_clock::time_point deadline, bool wake_on_quit) {
  Task task;
  {
    std::unique_lock lock(mutex_);
    if (!wake_.wait_until(lock, deadline, [&] { return (wake_on_quit && quit_) || !tasks_.empty(); })) return false;
    if (tasks_.empty()) return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
  return true;
}

void TaskLoop::run() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (quit_) {
        quit_ = false;
        return;
      }
    }
    run_one(std::chrono::steady_clock::time_point::max(), true);
  }
}

bool TaskLoop::run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    run_one(deadline, false);
  }
  return true;
}

}  // namespace velomarch::chromium
