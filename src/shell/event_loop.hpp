#pragma once
// The platform's event loop as the portable layers see it: the thread that owns windows and
// webviews, and the one way for other threads to reach it.
#include "core/thread_affinity.hpp"
#include "core/unique_function.hpp"

namespace velomarch::shell {

using LoopTask = UniqueFunction<void()>;

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Runs `task` on the event-loop thread, after the tasks posted before it.
  VELOMARCH_ANY_THREAD virtual void post_to_loop(LoopTask task) = 0;
  VELOMARCH_ANY_THREAD virtual bool is_loop_thread() const = 0;
};

}  // namespace velomarch::shell
