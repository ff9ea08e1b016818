#pragma once
// Closing a window that a page holds open. A page that listens for "shell://close-requested" keeps
// its window open when the user asks to close it; the page API then answers with
// "plugin:window|destroy" unless a handler prevented the close. The permission table does not
// grant that command, and granting it would let any page close its window at any time, so the
// bridge honours exactly this answer instead: once per pending user request, for the caller's own
// window, from a local page.
//
// The user's close wins in the end: a request the page leaves unanswered for kCloseAnswerTimeout,
// or a second request by the user while one is unanswered, closes the window. A page that prevents
// the close says so at once with "plugin:window|internal_close_prevented" (answered the same way)
// and keeps its window open, and its right to close it later, as long as it does so each time.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

#include "shell/event_loop.hpp"
#include "wire/page_call.hpp"

namespace velomarch::bridge {

inline constexpr std::string_view kCloseAnswerCommand = "plugin:window|destroy";
inline constexpr std::string_view kClosePreventedCommand = "plugin:window|internal_close_prevented";
inline constexpr std::chrono::milliseconds kCloseAnswerTimeout{5000};

// The call names the caller's own window as the page API's destroy does: {"label": "<window>"}.
bool is_close_answer(const wire::PageCall& call, std::string_view window_label);
// Likewise for the page API's word that a handler prevented the close.
bool is_close_prevented_answer(const wire::PageCall& call, std::string_view window_label);

// Runs a task on the event loop once its delay has passed, from one waiting thread, started when
// first needed. Tasks still waiting when it is destroyed never run.
class LoopTimer {
 public:
  explicit LoopTimer(shell::EventLoop& loop) : loop_(loop) {}
  ~LoopTimer();
  LoopTimer(const LoopTimer&) = delete;
  LoopTimer& operator=(const LoopTimer&) = delete;

  VELOMARCH_ANY_THREAD void after(std::chrono::milliseconds delay, std::function<void()> task);

 private:
  void run(std::stop_token stop);

  shell::EventLoop& loop_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> due_;
  std::jthread thread_;
};

}  // namespace velomarch::bridge
