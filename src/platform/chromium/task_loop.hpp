#pragma once
// The host's event loop: one thread runs posted tasks in order. Pages deliver their requests,
// messages and evaluation results here, as a real webview does on its UI thread.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velomarch::chromium {

class TaskLoop {
 public:
  using Task = std::function<void()>;

  // The thread that constructs the loop is its thread until `adopt_current_thread`.
  TaskLoop();

  // Any thread.
  void post(Task task);
  bool is_loop_thread() const { return std::this_thread::get_id() == owner_; }
  void adopt_current_thread() { owner_ = std::this_thread::get_id(); }

  // Loop thread: runs tasks until `quit`.
  void run();
  // Any thread.
  void quit();
  // Loop thread: runs tasks until `done` holds (checked after every task) or `limit` has passed
  // without it; returns whether it holds. Nested calls from inside a task are fine.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

 private:
  bool run_one(std::chrono::steady_clock::time_point deadline, bool wake_on_quit);

  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool quit_ = false;
};

}  // namespace velomarch::chromium
