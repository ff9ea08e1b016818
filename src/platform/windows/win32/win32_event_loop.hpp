#pragma once
// The Win32 message loop of the main thread, and the one door other threads use to reach it.
#include <windows.h>

#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "shell/event_loop.hpp"

namespace velomarch::windows {

// An unrecoverable error; its text is the whole line for standard error. The process exits 101.
struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Win32EventLoop final : public shell::EventLoop {
 public:
  // Must be created on the thread that will run the loop.
  Win32EventLoop();
  ~Win32EventLoop() override;
  Win32EventLoop(const Win32EventLoop&) = delete;
  Win32EventLoop& operator=(const Win32EventLoop&) = delete;

  VELOMARCH_ANY_THREAD void post_to_loop(shell::LoopTask task) override;
  VELOMARCH_ANY_THREAD bool is_loop_thread() const override;

  // Dispatches messages until an exit is requested; returns the exit code. An error raised inside
  // a window procedure (see raise_fatal) is rethrown from here.
  VELOMARCH_LOOP_THREAD int run();
  // Ends the loop with `code` once the messages already queued are handled.
  VELOMARCH_ANY_THREAD void request_exit(int code);
  // Window procedures must not let exceptions unwind through Windows: they park them here.
  VELOMARCH_LOOP_THREAD void raise_fatal(std::exception_ptr error);
  // Runs the posted tasks now; waits on the loop thread (e.g. for WebView2) call it through
  // their own message pumps, which dispatch to the same window anyway.
  VELOMARCH_LOOP_THREAD void run_pending_tasks();
  // Sees every message run() takes before it is translated and dispatched; returning true means
  // the filter has dealt with it (menu accelerators, for instance).
  using MessageFilter = std::function<bool(MSG& msg)>;
  VELOMARCH_LOOP_THREAD void add_message_filter(MessageFilter filter) { filters_.push_back(std::move(filter)); }
  // A message that never came through run() (a key the webview's browser kept, for instance) meets
  // the same filters; true when one of them dealt with it.
  VELOMARCH_LOOP_THREAD bool offer_to_filters(MSG& msg) { return filtered(msg); }

 private:
  static LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);
  bool filtered(MSG& msg);

  DWORD thread_id_;
  HWND message_window_ = nullptr;
  std::mutex mutex_;
  std::deque<shell::LoopTask> tasks_;
  bool wake_posted_ = false;
  std::exception_ptr fatal_;
  std::vector<MessageFilter> filters_;
};

// Wraps a window procedure body: any exception goes to the loop instead of through Windows.
template <class F>
LRESULT guarded(Win32EventLoop& loop, LRESULT on_error, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    loop.raise_fatal(std::current_exception());
    return on_error;
  }
}

}  // namespace velomarch::windows
