#pragma once
// Which thread may call what. The event-loop thread owns windows, webviews and the extension list;
// everything else reaches them by posting to the loop. The markers below sit on declarations so a
// reader sees the rule where the call is made, and GCC/Clang ignore them when compiling.
//
//   VELOMARCH_ANY_THREAD   safe to call from any thread, concurrently
//   VELOMARCH_LOOP_THREAD  event-loop thread only; other threads post_to_loop() first
//
// The implementation of a loop-only call states the rule with VELOMARCH_ASSERT_LOOP_THREAD(owner),
// where `owner` is anything with `bool is_loop_thread() const` (an EventLoop, a LoopThreadId). A
// call from another thread prints where it happened and aborts, in Debug and sanitizer builds
// always, in other builds once the process has called enable_thread_checks() (the test programs
// do; the shipped executable does not).
#include <atomic>
#include <thread>

#define VELOMARCH_ANY_THREAD
#define VELOMARCH_LOOP_THREAD

#if !defined(NDEBUG) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define VELOMARCH_THREAD_CHECKS_ALWAYS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define VELOMARCH_THREAD_CHECKS_ALWAYS 1
#endif
#endif
#ifndef VELOMARCH_THREAD_CHECKS_ALWAYS
#define VELOMARCH_THREAD_CHECKS_ALWAYS 0
#endif

namespace velomarch {

namespace detail {
inline constinit std::atomic<bool> thread_checks{VELOMARCH_THREAD_CHECKS_ALWAYS != 0};
}

VELOMARCH_ANY_THREAD inline bool thread_checks_enabled() noexcept {
  return detail::thread_checks.load(std::memory_order_relaxed);
}
// For test programs, before they start threads of their own.
inline void enable_thread_checks() noexcept { detail::thread_checks.store(true, std::memory_order_relaxed); }

// Writes "<function> called off the event-loop thread (<file>:<line>)" to standard error and aborts.
[[noreturn]] void fail_thread_check(const char* function, const char* file, int line) noexcept;

// The thread something belongs to: the thread that created it, until `bind_to_current_thread`
// moves it (a loop that starts running on another thread than the one that built it).
class LoopThreadId {
 public:
  LoopThreadId() noexcept : id_(std::this_thread::get_id()) {}
  VELOMARCH_ANY_THREAD void bind_to_current_thread() noexcept {
    id_.store(std::this_thread::get_id(), std::memory_order_release);
  }
  VELOMARCH_ANY_THREAD bool is_loop_thread() const noexcept {
    return id_.load(std::memory_order_acquire) == std::this_thread::get_id();
  }

 private:
  std::atomic<std::thread::id> id_;
};

}  // namespace velomarch

#define VELOMARCH_ASSERT_LOOP_THREAD(owner)                                                   \
  do {                                                                                        \
    if (::velomarch::thread_checks_enabled() && !(owner).is_loop_thread())                    \
      ::velomarch::fail_thread_check(static_cast<const char*>(__func__), __FILE__, __LINE__); \
  } while (false)
